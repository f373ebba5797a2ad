// A class's melodies together: the order people count in, reading files, ZIPs and pasted
// links into the list with what failed and why, and the printed pages laid out from it.

#include "namedcase.h"

#include "design/texts.h"
#include "form/classwork.h"
#include "form/printout.h"
#include "melody/midifile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace form;
using melody::Choices;

namespace {

// One row of the table: names in the order given and the order they must come out in. The
// inherited name labels the case through table::caseName.
struct OrderCase : table::NamedCase {
    std::vector<std::string> given;
    std::vector<std::string> ordered;
};

class NaturalOrderTest : public ::testing::TestWithParam<OrderCase> { };

TEST_P(NaturalOrderTest, Sorts)
{
    std::vector<std::string> names = GetParam().given;
    // The comparator turns the three-way result into the strict "comes before" that the sort
    // requires. A stable sort leaves names that compare equal in the order given, so a tie cannot
    // make the result depend on the library.
    std::stable_sort(names.begin(), names.end(),
        [](const std::string &a, const std::string &b) { return compareNaturally(a, b) < 0; });
    EXPECT_EQ(names, GetParam().ordered);
}

// Digits in a row count as one number wherever they stand: after the equal "3年", 2 comes before
// 10, although the character "1" sorts before "2". Leading zeros add nothing, so "02" comes before
// "009" as 2 before 9.
INSTANTIATE_TEST_SUITE_P(Names, NaturalOrderTest,
    ::testing::Values(OrderCase { "numbers_by_value", { "10ばん", "1ばん", "2ばん", "3ばん" },
                          { "1ばん", "2ばん", "3ばん", "10ばん" } },
        OrderCase {
            "leading_zeros_or_not", { "10", "02", "1", "009" }, { "1", "02", "009", "10" } },
        OrderCase { "full_width_digits", { "１０ばん", "2ばん", "１ばん" },
            { "１ばん", "2ばん", "１０ばん" } },
        OrderCase { "numbers_inside_names", { "3年10組", "3年2組", "2年11組" },
            { "2年11組", "3年2組", "3年10組" } },
        OrderCase { "kana_in_goju_on_order", { "さとう", "あおき", "かとう", "いとう" },
            { "あおき", "いとう", "かとう", "さとう" } },
        OrderCase { "katakana_among_hiragana", { "タナカ", "すずき", "アベ" },
            { "アベ", "すずき", "タナカ" } },
        OrderCase { "letters_without_case", { "taro", "Hanako", "jiro", "ＡＩ" },
            { "ＡＩ", "Hanako", "jiro", "taro" } },
        OrderCase {
            "a_prefix_first", { "pupil10", "pupil", "pupil2" }, { "pupil", "pupil2", "pupil10" } }),
    table::caseName);

// A sorted list cannot tell a tie from a narrow order, so the result itself is checked here. Zero
// means that neither comes first, and the last two lines fix which sign means which direction.
TEST(NaturalOrder, AlikeWhereOnlyTheWritingDiffers)
{
    EXPECT_EQ(compareNaturally("０７", "7"), 0);
    EXPECT_EQ(compareNaturally("タロウ", "たろう"), 0);
    EXPECT_EQ(compareNaturally("TARO", "taro"), 0);
    EXPECT_LT(compareNaturally("9", "10"), 0);
    EXPECT_GT(compareNaturally("1ばん", "1"), 0);
}

// Makes the bytes with the program's own writer, so the tests need no files on disk and cover
// writing and reading together. Without a pupil the file holds no name, and the list must fall
// back on the file's name.
FileRead fileOf(const std::string &name, const Choices &choices, const melody::Pupil &pupil = {})
{
    return { name, melody::WriteMidiFile(choices, pupil) };
}

// The result is dereferenced unchecked, so pass only text that is a valid melody code.
Choices code(const char *text)
{
    return *melody::parseMelodyCode(text);
}

// By 番号 first (as a number, in whatever digits), those without one after; then the name.
TEST(ClassWork, InTheClassesOrderWithWhatFailed)
{
    ClassWork work;
    // Left empty, since none of the inputs below is a ZIP.
    const Unzip none;
    // The numbers １０, 2 and 02 count as 10, 2 and 2. The tie at 2 is settled by name, あおき before
    // いとう, and さとう follows with 10. あべ has no number and so comes after さとう, though its name alone
    // would put it ahead of いとう.
    work.add(fileOf("a.mid", {}, { "さとう", "3年1組", "１０" }), none);
    work.add(fileOf("b.mid", {}, { "あおき", "3年1組", "2" }), none);
    work.add(fileOf("c.mid", {}, { "いとう", "3年1組", "02" }), none);
    work.add(fileOf("かとう.mid", {}), none);
    work.add(fileOf("あべ.mid", {}), none);
    // "MThd" opens a MIDI file, so four bytes that stop there are recognised but damaged, while
    // "hi" is not MIDI at all. The two must give different reasons.
    work.add({ "broken.mid", std::vector<std::uint8_t> { 'M', 'T', 'h', 'd' } }, none);
    work.add({ "text.mid", std::vector<std::uint8_t> { 'h', 'i' } }, none);
    std::vector<std::string> names;
    for (const ClassMelody &m : work.melodies())
        names.push_back(m.shownName());
    EXPECT_EQ(names, (std::vector<std::string> { "あおき", "いとう", "さとう", "あべ", "かとう" }));
    ASSERT_EQ(work.failed().size(), 2u);
    EXPECT_EQ(work.failed()[0].name, "broken.mid");
    EXPECT_EQ(work.failed()[0].reason, design::messageFor(melody::MidiFileError::Damaged));
    EXPECT_EQ(work.failed()[1].reason, design::messageFor(melody::MidiFileError::NotMidi));
}

TEST(ClassWork, AZipsMelodyFilesOnly)
{
    // The ZIP's entries as the front end's library gives them: a folder, a Mac's own files, a
    // text file, a melody file too large, a ZIP inside, and two melodies.
    const std::vector<FileRead> entries {
        { "3年1組/", std::vector<std::uint8_t> {} },
        { "__MACOSX/3年1組/._たろう.mid", std::vector<std::uint8_t> { 0, 5 } },
        { "3年1組/readme.txt", std::vector<std::uint8_t> { 'h', 'i' } },
        { "3年1組/big.mid", std::vector<std::uint8_t>(melody::maxMidiFileBytes + 1) },
        { "3年1組/inner.zip", std::vector<std::uint8_t> { 'P', 'K', 3, 4 } },
        { "3年1組/inner.MID", std::vector<std::uint8_t> { 'P', 'K', 3, 4 } },
        fileOf("3年1組/たろう.mid", code("16253416253416")),
        fileOf("3年1組/はなこ.MIDI", code("00000000000006")),
    };
    // Stands in for the ZIP library: it ignores the bytes and hands back a copy of the entries.
    // They are captured by reference, so they must outlive each call.
    const Unzip unzip = [&](std::span<const std::uint8_t>) { return std::optional(entries); };
    ClassWork work;
    // The content begins with the ZIP mark "PK", 3, 4. The 7 is the number of the input, which
    // must reach the melodies that came out of the ZIP.
    work.add({ "class.zip", std::vector<std::uint8_t> { 'P', 'K', 3, 4, 0 } }, unzip, 7);
    // Of the eight entries two are read and two fail. The folder, the file under __MACOSX, the
    // text file and the inner ZIP are passed over without a failure, as they are not a pupil's
    // lost melody.
    ASSERT_EQ(work.melodies().size(), 2u);
    // The title drops the folders and the extension, while the source keeps the whole path behind
    // the ZIP's name, so that a file can be found again.
    EXPECT_EQ(work.melodies()[0].title, "たろう");
    EXPECT_EQ(work.melodies()[0].source, "class.zip/3年1組/たろう.mid");
    EXPECT_EQ(work.melodies()[0].input, 7u);
    EXPECT_EQ(work.melodies()[1].choices, code("00000000000006"));
    ASSERT_EQ(work.failed().size(), 2u);
    EXPECT_EQ(work.failed()[0].name, "class.zip/3年1組/big.mid");
    EXPECT_EQ(work.failed()[0].reason, design::messageFor(melody::MidiFileError::TooLarge));
    // The extension counts in capitals too, so this is taken for a melody file. Its ZIP content is
    // reported as a failure and not unpacked in turn.
    EXPECT_EQ(work.failed()[1].name, "class.zip/3年1組/inner.MID");

    // A damaged ZIP, and one without melody files, are each one failure.
    ClassWork bad;
    // An empty optional says that the ZIP could not be opened. The next case returns an optional
    // holding an empty list: opened, but with nothing in it. Each has its own message.
    bad.add({ "damaged.zip", std::vector<std::uint8_t> { 'P', 'K', 3, 4 } },
        [](std::span<const std::uint8_t>) { return std::optional<std::vector<FileRead>>(); });
    bad.add({ "empty.zip", std::vector<std::uint8_t> { 'P', 'K', 5, 6 } },
        [](std::span<const std::uint8_t>) { return std::optional(std::vector<FileRead> {}); });
    ASSERT_EQ(bad.failed().size(), 2u);
    EXPECT_EQ(bad.failed()[0].reason, design::overview::brokenZipMessage);
    EXPECT_EQ(bad.failed()[1].reason, design::overview::emptyZipMessage);
    EXPECT_TRUE(bad.melodies().empty());
}

TEST(ClassWork, PastedLinksAndCodesALineEach)
{
    ClassWork work;
    // The five lines cover a link ended by CR LF, a blank line to skip, a code in full-width
    // digits between full-width spaces, a link that carries no code, and one with too few digits.
    work.addCodes("https://school.example/tonvelo/#m=16253416253416\r\n"
                  "\n"
                  "　００００００００００００００　\n"
                  "https://school.example/tonvelo/\n"
                  "1234");
    ASSERT_EQ(work.melodies().size(), 2u);
    // A pasted code has no name, so the code in plain digits becomes the title. Titles decide the
    // order, which puts the zeros first although they were pasted second.
    EXPECT_EQ(work.melodies()[0].title, "00000000000000");
    EXPECT_EQ(work.melodies()[1].choices, code("16253416253416"));
    ASSERT_EQ(work.failed().size(), 2u);
    // A failed line is listed under its own text, so the person who pasted it can recognise it.
    EXPECT_EQ(work.failed()[0].name, "https://school.example/tonvelo/");
    EXPECT_EQ(work.failed()[1].reason, design::notACodeMessage);
}

// Builds a class whose pupils are numbered from 1, so the list keeps the order in which they are
// added.
ClassWork classOf(int pupils, int failures)
{
    ClassWork work;
    for (int n = 1; n <= pupils; ++n) {
        Choices choices {};
        // One note for each pupil, in column n % 14 with choice 1 + n % 6: pupil 15 has column 1
        // and choice 4. The pair repeats only after 42 pupils, so among 40 a melody printed in the
        // wrong place shows.
        choices[std::size_t(n % 14)] = std::int16_t(1 + n % 6);
        work.add(
            fileOf("f.mid", choices, { "pupil" + std::to_string(n), "3年1組", std::to_string(n) }),
            {});
    }
    for (int n = 0; n < failures; ++n)
        work.addFailure("lost" + std::to_string(n) + ".mid", "gone");
    return work;
}

// Keeps the page's own order, because callers take the first text as the heading or name and the
// last as the page number.
std::vector<std::string> textsOf(const PrintedPage &page)
{
    std::vector<std::string> texts;
    for (const PrintedText &t : page.texts)
        texts.push_back(t.text);
    return texts;
}

// The small allowance at the right and bottom is for rounding in the sums: an area that fills the
// paper's width exactly must still count as inside.
bool inside(const Area &a)
{
    return a.left >= 0 && a.top >= 0 && a.left + a.width <= printedWidth + 1e-9
        && a.top + a.height <= printedHeight + 1e-9;
}

// The comparisons are strict, so areas that merely share an edge do not overlap.
bool overlap(const Area &a, const Area &b)
{
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height
        && b.top < a.top + a.height;
}

// 40 pupils six to a page are 7 pages, then the failed files; each page numbered of all, each
// melody once, in order, its staff, name and code on the page, nothing outside the paper.
TEST(ClassPages, SeveralToAPageThenTheFailedFiles)
{
    const ClassWork work = classOf(40, 2);
    const auto pages = classPages(work, 6, "2026年12月24日", true);
    ASSERT_EQ(pages.size(), 8u);
    // Runs on across the pages instead of starting again on each, so a melody left out, repeated
    // or moved at a page break puts the later comparisons out of step.
    std::size_t melody = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        const auto texts = textsOf(pages[p]);
        EXPECT_EQ(texts.back(), std::to_string(p + 1) + " / 8");
        for (const PrintedText &t : pages[p].texts)
            EXPECT_TRUE(inside(t.area)) << t.text;
        for (std::size_t i = 0; i < pages[p].scores.size(); ++i) {
            const PrintedScore &score = pages[p].scores[i];
            const ClassMelody &m = work.melodies()[melody++];
            EXPECT_EQ(score.choices, m.choices);
            EXPECT_TRUE(score.noteNames);
            EXPECT_TRUE(inside(score.area));
            // The staff keeps the same proportions whatever its size on the page, so the notes are
            // not stretched.
            EXPECT_NEAR(score.area.height / score.area.width, 349.0 / 1848, 1e-9);
            EXPECT_NE(std::find(texts.begin(), texts.end(), m.pupil.name), texts.end());
            EXPECT_NE(std::find(texts.begin(), texts.end(),
                          "旋律コード　" + melody::melodyCode(m.choices)),
                texts.end());
            // Frame i belongs to score i, so the two lists must be filled in the same order.
            EXPECT_FALSE(overlap(score.area, pages[p].frames[i])) << "the comment box";
            if (i > 0) {
                EXPECT_FALSE(overlap(score.area, pages[p].scores[i - 1].area));
            }
        }
        // The last page lists the failed files and has no scores, so the pairing is asked of the
        // first seven only.
        if (p < 7) {
            EXPECT_EQ(pages[p].frames.size(), pages[p].scores.size());
        }
    }
    EXPECT_EQ(melody, 40u);
    // Six full pages take 36 of the 40 melodies, which leaves four.
    EXPECT_EQ(pages[6].scores.size(), 4u);
    const auto failed = textsOf(pages[7]);
    EXPECT_EQ(failed.front(), design::overview::failedHeading);
    EXPECT_NE(std::find(failed.begin(), failed.end(), "lost1.mid"), failed.end());
    EXPECT_TRUE(pages[7].scores.empty());
}

TEST(ClassPages, OneToAPageAsAPupilsOwn)
{
    const ClassWork work = classOf(3, 0);
    const auto pages = classPages(work, 1, "2026年12月24日", false);
    ASSERT_EQ(pages.size(), 3u) << "no failed files, no page for them";
    // The second page, so that its pupil, number and page count come from the melody's place and
    // not from the first entry.
    const auto texts = textsOf(pages[1]);
    for (const char *expected : { "pupil2", "3年1組　2番", "2026年12月24日", "先生から", "2 / 3" })
        EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
    ASSERT_EQ(pages[1].scores.size(), 1u);
    EXPECT_FALSE(pages[1].scores[0].noteNames);
    // With one melody to a page the staff takes the full printed width.
    EXPECT_NEAR(pages[1].scores[0].area.width, printedWidth, 1e-9);
    ASSERT_EQ(pages[1].frames.size(), 1u);
    EXPECT_TRUE(inside(pages[1].frames[0]));
    EXPECT_FALSE(overlap(pages[1].frames[0], pages[1].scores[0].area));

    // A pupil's own page: the file's name where no name was given.
    const PrintedPage own = pageOf({ "たろう", code("16253416253416"), {}, true, "2026年1月5日" });
    EXPECT_EQ(textsOf(own).front(), "たろう");
    EXPECT_EQ(textsOf(own).back(), "1 / 1");
    EXPECT_TRUE(own.scores.front().noteNames);
}

TEST(ClassPages, AsManyFailedPagesAsTheListNeeds)
{
    // No melodies at all, so the failed files begin on the first page.
    const auto pages = classPages(classOf(0, 60), 6, "", false);
    ASSERT_GE(pages.size(), 3u);
    std::size_t lines = 0;
    for (const PrintedPage &page : pages) {
        for (const PrintedText &t : page.texts) {
            EXPECT_TRUE(inside(t.area)) << t.text;
            // The comparison adds 1 for each row that shows the reason. A row lost or printed
            // twice at a page break would change the sum of 60.
            lines += t.text == "gone";
        }
    }
    EXPECT_EQ(lines, 60u);
}

} // namespace
