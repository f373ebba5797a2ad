// A class's melodies together: the order people count in; what the teacher chose (folders
// within folders, ZIPs, ZIPs in folders, links) read into the list once each, with what failed
// and why and every limit said; the same pupil twice; the class list and who is missing; and
// the printed pages laid out from it.

#include "namedcase.h"

#include "design/fingering.h"
#include "design/layout.h"
#include "design/texts.h"
#include "form/classreader.h"
#include "form/classwork.h"
#include "form/printout.h"
#include "melody/midifile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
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

std::vector<std::uint8_t> midi(const Choices &choices = {}, const melody::Pupil &pupil = {})
{
    return melody::WriteMidiFile(choices, pupil);
}

// The result is dereferenced unchecked, so pass only text that is a valid melody code.
Choices code(const char *text)
{
    return *melody::parseMelodyCode(text);
}

// A ZIP as a front end's library would open it: its entries, each with the bytes it unpacks to
// (nothing where its checksum is wrong).
struct FakeZip {
    struct Entry {
        std::string name;
        std::optional<std::vector<std::uint8_t>> bytes;
        std::uint64_t size = 0;
        bool encrypted = false;
        std::int64_t time = 0;
    };
    std::vector<Entry> entries;
};

class FakeArchive final : public ZipArchive {
public:
    FakeArchive(const FakeZip &zip, int &reads)
        : m_zip(zip)
        , m_reads(reads)
    {
        for (const auto &e : zip.entries)
            m_entries.push_back(
                { e.name, e.bytes && !e.size ? e.bytes->size() : e.size, e.time, e.encrypted });
    }
    const std::vector<Entry> &entries() const override { return m_entries; }
    std::optional<std::vector<std::uint8_t>> read(std::size_t index) override
    {
        ++m_reads;
        return m_zip.entries[index].bytes;
    }

private:
    const FakeZip &m_zip;
    int &m_reads;
    std::vector<Entry> m_entries;
};

// Files and folders by their paths ("class/3-1/taro.mid"), a ZIP's bytes naming the FakeZip
// they stand for; a link is a path whose identity is another's.
class FakeFiles final : public ClassFiles {
public:
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::map<std::string, FakeZip> zips;
    std::set<std::string> folders;
    std::map<std::string, std::string> links;
    std::set<std::string> tooLarge;
    int zipReads = 0;

    void file(const std::string &path, std::vector<std::uint8_t> bytes)
    {
        files[path] = std::move(bytes);
        for (auto slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            folders.insert(path.substr(0, slash));
    }
    void zip(const std::string &path, FakeZip zip)
    {
        file(path, { 'P', 'K', 3, 4, std::uint8_t(zips.size()) });
        zips[std::string(1, char(zips.size()))] = std::move(zip);
    }

    Item item(const std::string &path) const
    {
        const auto slash = path.find_last_of('/');
        Item i { path, slash == std::string::npos ? path : path.substr(slash + 1),
            folders.contains(real(path)), real(path), 0 };
        return i;
    }
    std::string real(const std::string &path) const
    {
        for (const auto &[link, target] : links)
            if (path == link || path.starts_with(link + "/"))
                return target + path.substr(link.size());
        return path;
    }
    std::optional<std::vector<Item>> list(const Item &folder) override
    {
        std::vector<Item> items;
        std::set<std::string> names;
        const std::string prefix = real(folder.path) + "/";
        const auto take = [&](const std::string &path) {
            if (!path.starts_with(prefix))
                return;
            const std::string rest = path.substr(prefix.size());
            const std::string name = rest.substr(0, rest.find('/'));
            if (names.insert(name).second)
                items.push_back(item(folder.path + "/" + name));
        };
        for (const auto &[path, bytes] : files)
            take(path);
        for (const auto &[link, target] : links)
            take(link);
        return items;
    }
    FileRead read(const Item &file, std::size_t limit) override
    {
        if (tooLarge.contains(file.path))
            return { .name = file.name, .bytes = std::nullopt, .tooLarge = true };
        const auto at = files.find(real(file.path));
        if (at == files.end())
            return { file.name, std::nullopt };
        EXPECT_LE(at->second.size(), limit);
        return { file.name, at->second };
    }
    std::unique_ptr<ZipArchive> openZip(std::vector<std::uint8_t> bytes) override
    {
        const auto at = zips.find(std::string(1, char(bytes.back())));
        if (bytes.size() != 5 || at == zips.end())
            return nullptr;
        return std::make_unique<FakeArchive>(at->second, zipReads);
    }
};

std::vector<std::string> namesOf(const ClassWork &work)
{
    std::vector<std::string> names;
    for (const ClassMelody &m : work.melodies())
        names.push_back(m.shownName());
    return names;
}

std::vector<std::string> failuresOf(const ClassWork &work)
{
    std::vector<std::string> lines;
    for (const FailedInput &f : work.failed())
        lines.push_back(f.name + ": " + f.reason);
    return lines;
}

const std::string broken(design::overview::brokenZipMessage);
const std::string damaged(design::messageFor(melody::MidiFileError::Damaged));
const std::string tooLarge(design::messageFor(melody::MidiFileError::TooLarge));
const std::string notMidi(design::messageFor(melody::MidiFileError::NotMidi));

// What the teacher chose, as a learning platform or a teacher's own folders hold a class: every
// melody once, named by where it was found, what failed listed with the reason.
struct InputCase : table::NamedCase {
    std::function<void(FakeFiles &)> make;
    std::vector<std::string> chosen;
    std::vector<std::string> names;
    std::vector<std::string> failures;
};

class ClassInputsTest : public ::testing::TestWithParam<InputCase> { };

TEST_P(ClassInputsTest, ReadsEveryPupilOnce)
{
    FakeFiles files;
    GetParam().make(files);
    std::vector<ClassFiles::Item> chosen;
    for (const std::string &path : GetParam().chosen)
        chosen.push_back(files.item(path));
    ClassWork work;
    readClass(work, files, chosen);
    EXPECT_EQ(namesOf(work), GetParam().names);
    EXPECT_EQ(failuresOf(work), GetParam().failures);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ClassInputsTest,
    ::testing::Values(InputCase { "folders_within_folders",
                          [](FakeFiles &f) {
    f.file("class/1 あおき.mid", midi());
    f.file("class/late/2 いとう.mid", midi());
    f.file("class/late/later/3 うえだ.MIDI", midi());
    f.file("class/late/notes.txt", { 'h', 'i' });
    f.file("class/.hidden/4 えのき.mid", midi());
    f.file("class/late/broken.mid", { 'M', 'T', 'h', 'd' });
                                 },
                          { "class" }, { "あおき", "いとう", "うえだ" },
                          { "class/late/broken.mid: " + damaged } },
        InputCase { "a_folder_for_each_pupil",
            [](FakeFiles &f) {
    f.file("dl/山田たろう/melody.mid", midi({}, { "山田たろう", "3年1組", "7" }));
    f.file("dl/青木はな/melody.mid", midi({}, { "青木はな", "3年1組", "1" }));
                   },
            { "dl" }, { "青木はな", "山田たろう" }, {} },
    InputCase { "a_zip_inside_a_folder",
        [](FakeFiles &f) {
    f.file("class/2 いとう.mid", midi());
    f.zip("class/late.zip",
        { { { "3年1組/1 あおき.mid", midi() }, { "__MACOSX/3年1組/._x.mid", midi() },
            { "3年1組/", std::vector<std::uint8_t> {} } } });
               },
        { "class" }, { "あおき", "いとう" }, {} },
    InputCase { "a_zip_too_large_an_empty_one_a_damaged_one",
        [](FakeFiles &f) {
    f.file("big.zip", {});
    f.tooLarge.insert("big.zip");
    f.zip("empty.zip", { { { "readme.txt", std::vector<std::uint8_t> { 'h' } } } });
    f.file("damaged.zip", { 'P', 'K', 3, 4, 'x', 'y' });
    f.file("photos", {});
    f.folders.insert("photos");
    f.file("photos/a.jpg", { 1 });
               },
        { "big.zip", "empty.zip", "damaged.zip", "photos" }, {},
        { "big.zip: " + std::string(design::overview::zipTooLargeMessage),
            "empty.zip: " + std::string(design::overview::emptyZipMessage),
            "damaged.zip: " + broken,
            "photos: " + std::string(design::overview::emptyFolderMessage) } },
    InputCase { "a_loop_of_links_and_a_file_given_twice",
        [](FakeFiles &f) {
    f.file("class/1 あおき.mid", midi());
    f.file("class/sub/2 いとう.mid", midi());
    f.links["class/sub/back"] = "class";
    f.links["again.mid"] = "class/1 あおき.mid";
               },
        { "class", "class/1 あおき.mid", "again.mid" }, { "あおき", "いとう" }, {} },
    InputCase { "folders_too_deep",
        [](FakeFiles &f) {
    std::string path = "deep";
    for (int i = 0; i <= maxFolderDepth; ++i)
        path += "/d";
    f.file("deep/1 あおき.mid", midi());
    f.file(path + "/2 いとう.mid", midi());
               },
        { "deep" }, { "あおき" },
        { "deep" +
            [] {
    std::string p;
    for (int i = 0; i <= maxFolderDepth; ++i)
        p += "/d";
    return p;
        }() + ": "
            + std::string(design::overview::tooDeepMessage) } }),
    table::caseName);

// ZIPs made to hurt, and what a teacher pastes: each gives what it holds that can be read, and
// every file it leaves unread on the list with the reason, however large or many.
TEST(ClassInputs, HostileZipsAreReadAsFarAsTheLimits)
{
    FakeFiles files;
    // 40,000 entries each saying it unpacks to 60 KB: the budget runs out, each one past it said.
    FakeZip bomb;
    for (int i = 0; i < 40000; ++i)
        bomb.entries.push_back({ "p/" + std::to_string(i) + ".mid", midi(), 60 * 1024 });
    files.zip("bomb.zip", bomb);
    ClassWork work;
    readClass(work, files, { files.item("bomb.zip") });
    const std::size_t fits = maxUnpackedBytes / (60 * 1024);
    EXPECT_EQ(work.melodies().size(), fits);
    EXPECT_EQ(work.failed().size(), 40000 - fits);
    EXPECT_EQ(work.failed().back().reason, design::overview::unpackedTooLargeMessage);
    EXPECT_EQ(files.zipReads, int(fits)) << "nothing past the budget unpacked";

    // 4,400 photos, then 100 melodies: the photos passed over, every melody read.
    FakeZip photos;
    for (int i = 0; i < 4400; ++i)
        photos.entries.push_back(
            { "img" + std::to_string(i) + ".jpg", std::vector<std::uint8_t>(9) });
    for (int i = 0; i < 100; ++i)
        photos.entries.push_back({ std::to_string(i) + " x.mid", midi() });
    files.zip("photos.zip", photos);
    ClassWork second;
    readClass(second, files, { files.item("photos.zip") });
    EXPECT_EQ(second.melodies().size(), 100u);
    EXPECT_TRUE(second.failed().empty());

    // More entries than are looked at: the rest said once; a school year of melodies read.
    FakeZip year;
    for (std::size_t i = 0; i < maxZipEntries + 5; ++i)
        year.entries.push_back({ std::to_string(i) + ".mid", midi() });
    files.zip("year.zip", year);
    ClassWork third;
    readClass(third, files, { files.item("year.zip") });
    EXPECT_EQ(third.melodies().size(), maxClassMelodies);
    EXPECT_GE(maxClassMelodies, 5000u);
    ASSERT_EQ(third.failed().size(), maxZipEntries - maxClassMelodies + 1);
    EXPECT_EQ(third.failed().front().reason,
        limitMessage(design::overview::tooManyMelodiesMessage, maxClassMelodies));
    EXPECT_EQ(third.failed().back().name, "year.zip");
    EXPECT_EQ(third.failed().back().reason,
        limitMessage(design::overview::tooManyEntriesMessage, maxZipEntries));
}

TEST(ClassInputs, EntriesThatDoNotReadAndNamesMadeToMislead)
{
    FakeFiles files;
    files.zip("class.zip",
        { {
            { "1 あおき.mid", midi() },
            // A wrong checksum: its library reads nothing.
            { "2 いとう.mid", std::nullopt, 200 },
            { "3 うえだ.mid", midi(), 0, true },
            { "4 えのき.mid", std::vector<std::uint8_t>(10), melody::maxMidiFileBytes + 1 },
            // Two entries of one name: both are the pupil's, both shown.
            { "5 おか.mid", midi(code("10000000000000")), 0, false, 100 },
            { "5 おか.mid", midi(code("20000000000000")), 0, false, 200 },
            { "inner.zip", std::vector<std::uint8_t> { 'P', 'K', 3, 4 } },
            // Markup and a mark that turns the text, in a name.
            { "<img src=\"file:///etc\">\u202E6.mid",
                midi({}, { "<b>かとう</b>\u202Eabc\u0085", "", "" }) },
        } });
    ClassWork work;
    readClass(work, files, { files.item("class.zip") });
    EXPECT_EQ(
        namesOf(work), (std::vector<std::string> { "あおき", "おか", "おか", "<b>かとう</b>abc" }));
    EXPECT_EQ(work.melodies()[1].choices, code("20000000000000")) << "the newer first";
    EXPECT_TRUE(work.melodies()[1].samePupil && work.melodies()[2].samePupil);
    EXPECT_FALSE(work.melodies()[0].samePupil);
    EXPECT_EQ(failuresOf(work),
        (std::vector<std::string> {
            "class.zip/2 いとう.mid: " + std::string(design::overview::damagedEntryMessage),
            "class.zip/3 うえだ.mid: " + std::string(design::overview::encryptedMessage),
            "class.zip/4 えのき.mid: " + tooLarge, "class.zip/inner.zip: " + notMidi }));
    EXPECT_EQ(work.melodies()[3].source, "class.zip/<img src=\"file:///etc\">6.mid");
}

TEST(ClassInputs, PastedLinesAndCodesALineEach)
{
    ClassWork work;
    work.addCodes("https://school.example/tonvelo/#m=16253416253416\r\n"
                  "\n"
                  "\x14\x7f\u200e\n"
                  "　００００００００００００００　\n"
                  "https://school.example/tonvelo/\n"
                  "1234\n"
        + std::string(3000, '7') + "\n" + "\u202E<i>x</i>");
    EXPECT_EQ(namesOf(work), (std::vector<std::string> { "00000000000000", "16253416253416" }));
    EXPECT_EQ(failuresOf(work),
        (std::vector<std::string> {
            "https://school.example/tonvelo/: " + std::string(design::notACodeMessage),
            "1234: " + std::string(design::notACodeMessage),
            std::string(maxShownBytes, '7') + ": "
                + std::string(design::overview::lineTooLongMessage),
            "<i>x</i>: " + std::string(design::notACodeMessage) }));

    // More lines than are read at once: the first ones read, the rest said once.
    std::string many;
    for (std::size_t i = 0; i < maxPastedLines + 90000; ++i)
        many += "1625341625341" + std::to_string(i % 7) + "\n";
    ClassWork lines;
    lines.addCodes(many);
    EXPECT_EQ(lines.melodies().size(), maxPastedLines);
    ASSERT_EQ(lines.failed().size(), 1u);
    EXPECT_EQ(lines.failed()[0].reason,
        limitMessage(design::overview::tooManyLinesMessage, maxPastedLines));
}

// 組 first, as people count them, then 番号, then the name; a file that names nobody is the
// pupil its own name gives.
struct ClassOrderCase : table::NamedCase {
    std::vector<std::pair<std::string, melody::Pupil>> files;
    std::vector<std::string> ordered;
};

class ClassOrderTest : public ::testing::TestWithParam<ClassOrderCase> { };

TEST_P(ClassOrderTest, AsTheTeacherCounts)
{
    FakeFiles files;
    std::vector<ClassFiles::Item> chosen;
    for (const auto &[name, pupil] : GetParam().files) {
        files.file(name, midi({}, pupil));
        chosen.push_back(files.item(name));
    }
    ClassWork work;
    readClass(work, files, chosen);
    std::vector<std::string> shown;
    for (const ClassMelody &m : work.melodies())
        shown.push_back(
            melody::pupilLine(m.pupil).empty() ? m.shownName() : melody::pupilLine(m.pupil));
    EXPECT_EQ(shown, GetParam().ordered);
}

INSTANTIATE_TEST_SUITE_P(Classes, ClassOrderTest,
    ::testing::Values(
        ClassOrderCase { "two_classes_with_the_same_numbers",
            { { "a.mid", { "た", "3年2組", "7" } }, { "b.mid", { "ち", "3年1組", "7" } },
                { "c.mid", { "つ", "3年2組", "8" } }, { "d.mid", { "て", "4年1組", "1" } },
                { "e.mid", { "と", "3年10組", "1" } } },
            { "3年1組 7番 ち", "3年2組 7番 た", "3年2組 8番 つ", "3年10組 1番 と",
                "4年1組 1番 て" } },
        ClassOrderCase { "names_only_in_the_file_names",
            { { "21 中村.mid", {} }, { "x.mid", { "山田", "", "3" } }, { "２２　西村.mid", {} },
                { "4番 伊藤.mid", {} } },
            { "3番 山田", "4番 伊藤", "21番 中村", "22番 西村" } },
        ClassOrderCase { "no_numbers_at_all",
            { { "たなか.mid", {} }, { "10ban.mid", {} }, { "あべ.mid", {} }, { "2ban.mid", {} } },
            { "2ban", "10ban", "あべ", "たなか" } }),
    table::caseName);

TEST(ClassList, WhoIsMissingByNumberOrName)
{
    EXPECT_EQ(parseClassList("1 青木\n２　伊藤\n3番 上田\n佐藤\n\n"),
        (std::vector<ListedPupil> {
            { "1", "青木" }, { "2", "伊藤" }, { "3", "上田" }, { "", "佐藤" } }));
    EXPECT_EQ(parseClassList(" ３５ ").size(), 35u);
    EXPECT_EQ(parseClassList("35").back(), (ListedPupil { "35", "" }));
    EXPECT_EQ(parseClassList("100000").size(), maxListedPupils);

    FakeFiles files;
    files.file("1 あおき.mid", midi());
    files.file("x.mid", midi({}, { "佐藤", "3年1組", "" }));
    ClassWork work;
    readClass(work, files, { files.item("1 あおき.mid"), files.item("x.mid") });
    work.setClassList(parseClassList("1 青木\n2 伊藤\n3 上田\n佐藤"));
    EXPECT_EQ(work.missing(), (std::vector<ListedPupil> { { "2", "伊藤" }, { "3", "上田" } }));
    work.setClassList(parseClassList("4"));
    EXPECT_EQ(work.missing().size(), 3u);
    EXPECT_EQ(listedLine(work.missing().front()), "2番");
}

ClassWork classOf(int pupils, int failures, const std::string &group = "3年1組")
{
    ClassWork work;
    for (int n = 1; n <= pupils; ++n) {
        ClassMelody m;
        m.choices[std::size_t(n % 14)] = std::int16_t(1 + n % 6);
        m.pupil = { "pupil" + std::to_string(n), group, std::to_string(n) };
        m.identity = group + std::to_string(n);
        work.addMelody(m);
    }
    for (int n = 0; n < failures; ++n)
        work.addFailure("lost" + std::to_string(n) + ".mid", "gone");
    work.order();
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

bool contains(const PrintedPage &page, const std::string &text)
{
    const auto texts = textsOf(page);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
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
            EXPECT_NEAR(score.area.height / score.area.width, 349.0 / 1848, 1e-9);
            EXPECT_TRUE(contains(pages[p], m.pupil.name));
            EXPECT_TRUE(contains(pages[p], "旋律コード　" + melody::melodyCode(m.choices)));
            EXPECT_FALSE(overlap(score.area, pages[p].frames[i])) << "the comment box";
            if (i > 0) {
                EXPECT_FALSE(overlap(score.area, pages[p].scores[i - 1].area));
            }
        }
        if (p < 7) {
            EXPECT_EQ(pages[p].frames.size(), pages[p].scores.size());
            EXPECT_TRUE(contains(pages[p], "クラスの旋律　3年1組"));
        }
    }
    EXPECT_EQ(melody, 40u);
    EXPECT_EQ(pages[6].scores.size(), 4u);
    const auto failed = textsOf(pages[7]);
    EXPECT_EQ(failed.front(), design::overview::failedHeading);
    EXPECT_TRUE(contains(pages[7], "lost1.mid"));
    EXPECT_TRUE(pages[7].scores.empty());
}

// Each 組 from a page of its own, named in its heading; the missing pupils' page before the
// failed files'.
TEST(ClassPages, EachClassFromANewPageThenWhoIsMissing)
{
    ClassWork work = classOf(8, 1, "3年2組");
    const ClassWork first = classOf(3, 0, "3年1組");
    for (const ClassMelody &m : first.melodies())
        work.addMelody(m);
    work.order();
    work.setClassList(parseClassList("10"));
    const auto pages = classPages(work, 6, "", false);
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_EQ(pages[0].scores.size(), 3u);
    EXPECT_TRUE(contains(pages[0], "クラスの旋律　3年1組"));
    EXPECT_EQ(pages[1].scores.size(), 6u);
    EXPECT_TRUE(contains(pages[1], "クラスの旋律　3年2組"));
    EXPECT_EQ(pages[2].scores.size(), 2u);
    EXPECT_EQ(textsOf(pages[3]).front(), design::overview::missingHeading);
    EXPECT_TRUE(contains(pages[3], "9番") && contains(pages[3], "10番"));
    EXPECT_FALSE(contains(pages[3], "8番"));
    EXPECT_EQ(textsOf(pages[4]).front(), design::overview::failedHeading);
}

// How to play each note, under every staff of every layout: the score taller by its band, and
// still clear of the comment boxes, the texts (a same pupil's line among them) and the paper's
// edge.
TEST(ClassPages, TheFingeringFitsEveryLayout)
{
    ClassWork work = classOf(8, 0, "3年2組");
    const ClassWork first = classOf(3, 0, "3年1組");
    for (const ClassMelody &m : first.melodies())
        work.addMelody(m);
    ClassMelody again = work.melodies().front();
    again.identity += " again";
    again.saved = 1767225600;
    work.addMelody(again);
    work.order();
    const double aspect
        = design::scorePictureHeight(true, design::Fingering::Recorder) / design::staffWidth;
    for (const int perPage : { 1, 6, maxPerPage }) {
        SCOPED_TRACE(perPage);
        const auto pages = classPages(work, perPage, "", true, design::Fingering::Recorder);
        std::size_t scores = 0, samePupils = 0;
        for (const PrintedPage &page : pages) {
            for (const PrintedScore &score : page.scores) {
                EXPECT_EQ(score.fingering, design::Fingering::Recorder);
                EXPECT_TRUE(inside(score.area));
                EXPECT_NEAR(score.area.height / score.area.width, aspect, 1e-9);
                for (const Area &frame : page.frames)
                    EXPECT_FALSE(overlap(score.area, frame));
                for (const PrintedText &t : page.texts)
                    EXPECT_FALSE(overlap(score.area, t.area)) << t.text;
            }
            for (const PrintedText &t : page.texts)
                samePupils += t.text.starts_with(design::overview::samePupil);
            scores += page.scores.size();
        }
        EXPECT_EQ(scores, 12u);
        EXPECT_EQ(samePupils, 2u);
    }
}

TEST(ClassPages, OneToAPageAsAPupilsOwn)
{
    const ClassWork work = classOf(3, 0);
    const auto pages = classPages(work, 1, "2026年12月24日", false);
    ASSERT_EQ(pages.size(), 3u) << "no failed files, no page for them";
    for (const char *expected : { "pupil2", "3年1組　2番", "2026年12月24日", "先生から", "2 / 3" })
        EXPECT_TRUE(contains(pages[1], expected)) << expected;
    ASSERT_EQ(pages[1].scores.size(), 1u);
    EXPECT_FALSE(pages[1].scores[0].noteNames);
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
