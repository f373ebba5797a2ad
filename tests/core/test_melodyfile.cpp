// The melody code and the melody's Standard MIDI File: writing, reading back, and refusing
// everything else without reading outside the input.

#include "namedcase.h"
#include "writtencodes.h"

#include "melody/melodycode.h"
#include "melody/midifile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using namespace melody;

namespace {

std::vector<std::uint8_t> fromHex(std::string_view hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ' || hex[i] == '\n') {
            ++i;
            continue;
        }
        bytes.push_back(std::uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

const Choices chosen { 1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 1, 6 };

struct CodeCase : table::NamedCase {
    const char *text;
    std::optional<Choices> choices;
};

class CodeTest : public ::testing::TestWithParam<CodeCase> { };

TEST_P(CodeTest, Parses)
{
    EXPECT_EQ(parseMelodyCode(GetParam().text), GetParam().choices);
}

INSTANTIATE_TEST_SUITE_P(Codes, CodeTest,
    ::testing::Values(CodeCase { "empty_melody", "00000000000000", Choices {} },
        CodeCase { "every_value", "16253416253416", chosen },
        CodeCase { "spaces_and_line_end_around", "  16253416253416\r\n", chosen },
        CodeCase { "page_address", "https://school.example/tonvelo/#m=16253416253416", chosen },
        CodeCase { "local_address", "http://localhost:8080/#m=00000000000000", Choices {} },
        CodeCase { "thirteen_digits", "1625341625341", std::nullopt },
        CodeCase { "fifteen_digits", "162534162534160", std::nullopt },
        CodeCase { "choice_seven", "16253416253417", std::nullopt },
        CodeCase { "a_letter", "1625341625341a", std::nullopt },
        CodeCase { "line_break_inside", "1625341\n6253416", std::nullopt },
        CodeCase { "separators_only", " - ー ", std::nullopt },
        CodeCase { "address_with_another_fragment", "http://x/#n=16253416253416", std::nullopt },
        CodeCase { "address_with_more_after", "http://x/#m=16253416253416&x", std::nullopt },
        CodeCase { "nothing", "", std::nullopt }),
    table::caseName);

// A code as a teacher writes it on the board or a pupil types it: the same table the front
// ends' tests give each of their entries.
TEST(MelodyCode, ReadAsPeopleWriteIt)
{
    for (const table::WrittenCode &written : table::writtenCodes) {
        SCOPED_TRACE(written.name);
        const auto parsed = parseMelodyCode(written.text);
        if (written.code) {
            ASSERT_TRUE(parsed);
            EXPECT_EQ(melodyCode(*parsed), written.code);
        } else {
            EXPECT_EQ(parsed, std::nullopt);
        }
        // Even a code that is no melody's is written as a code.
        EXPECT_TRUE(looksLikeMelodyCode(written.text) || !written.code);
    }
}

TEST(MelodyCode, WhatLooksLikeACode)
{
    for (const char *code : { "1234", "１２３４", "1625 3416 2534 17", "16253416253416",
             "https://school.example/#m=12", "http://x/#m=abc" })
        EXPECT_TRUE(looksLikeMelodyCode(code)) << code;
    for (const char *other : { "", "  ", "taro.mid", "1234.mid", "class/", "-", "12a" })
        EXPECT_FALSE(looksLikeMelodyCode(other)) << other;
}

TEST(MelodyCode, WrittenAsDigitsAndReadBack)
{
    EXPECT_EQ(melodyCode({}), "00000000000000");
    EXPECT_EQ(melodyCode(chosen), "16253416253416");
    EXPECT_EQ(parseMelodyCode(melodyCode(chosen)), chosen);
}

// A page address's fragment is taken only when it is exactly the melody's: anything else a
// link may carry leaves the page empty.
class FragmentTest : public ::testing::TestWithParam<CodeCase> { };

TEST_P(FragmentTest, Parses)
{
    EXPECT_EQ(parseMelodyFragment(GetParam().text), GetParam().choices);
}

INSTANTIATE_TEST_SUITE_P(Fragments, FragmentTest,
    ::testing::Values(CodeCase { "empty_melody", "#m=00000000000000", Choices {} },
        CodeCase { "every_value", "#m=16253416253416", chosen },
        CodeCase { "no_fragment", "", std::nullopt }, CodeCase { "bare_hash", "#", std::nullopt },
        CodeCase { "code_without_key", "#16253416253416", std::nullopt },
        CodeCase { "another_key", "#n=16253416253416", std::nullopt },
        CodeCase { "upper_case_key", "#M=16253416253416", std::nullopt },
        CodeCase { "thirteen_digits", "#m=1625341625341", std::nullopt },
        CodeCase { "fifteen_digits", "#m=162534162534160", std::nullopt },
        CodeCase { "choice_seven", "#m=16253416253417", std::nullopt },
        CodeCase { "space_after", "#m=16253416253416 ", std::nullopt },
        CodeCase { "escaped_space_before", "#m=%2016253416253416", std::nullopt },
        CodeCase { "second_key_after", "#m=16253416253416&m=1", std::nullopt },
        CodeCase { "fragment_inside_fragment", "#x#m=16253416253416", std::nullopt },
        CodeCase { "non_ascii", "#m=１６２５３４１６２５３４１６", std::nullopt }),
    table::caseName);

TEST(MelodyFragment, WrittenAndReadBack)
{
    EXPECT_EQ(melodyFragment({}), "#m=00000000000000");
    EXPECT_EQ(melodyFragment(chosen), "#m=16253416253416");
    EXPECT_EQ(parseMelodyFragment(melodyFragment(chosen)), chosen);
}

// The two files, byte for byte: header (format 0, one track, 480 ticks a quarter), the code's
// text event, tempo 400,000 us a quarter, 4/4, then each note's on and off, a rest's length
// carried in the next delta, and the last rest before the end of track.
const char *emptyFile = "4D546864 00000006 0000 0001 01E0 4D54726B 000000E2"
                        "00FF011D 546F6E76656C6F206D656C6F647920 3030303030303030303030303030"
                        "00FF5103 061A80 00FF5804 04021808"
                        "00 90457F 8360 804540  00 903C7F 8170 803C40  00 903C7F 8170 803C40"
                        "00 90457F 8360 804540  8360 90457F 8360 804540"
                        "00 903C7F 8170 803C40  00 903C7F 8170 803C40  00 90457F 8360 804540"
                        "8360 903C7F 8360 803C40  00 903C7F 8170 803C40  00 903C7F 8170 803C40"
                        "00 903C7F 8360 803C40  00 903C7F 8170 803C40  00 903C7F 8170 803C40"
                        "00 903C7F 8170 803C40  00 903C7F 8170 803C40  00 903C7F 8170 803C40"
                        "00 903C7F 8170 803C40  00 90457F 8360 804540  8360 FF2F00";

TEST(MidiFile, EmptyMelodyBytes)
{
    EXPECT_EQ(WriteMidiFile({}), fromHex(emptyFile));
}

TEST(MidiFile, ChosenMelodyBytes)
{
    const auto bytes = WriteMidiFile(chosen);
    ASSERT_EQ(bytes.size(), 248u);
    // The code in the text event.
    EXPECT_EQ(std::string(bytes.begin() + 26, bytes.begin() + 55), "Tonvelo melody 16253416253416");
    // Columns 0 and 1 (D5 and D4, eighths) after the first fixed A4; column 4 (A4, a quarter)
    // opens bar 3.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 79, bytes.begin() + 97),
        fromHex("00 90 4A 7F 81 70 80 4A 40 00 90 3E 7F 81 70 80 3E 40"));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 145, bytes.begin() + 154),
        fromHex("90 45 7F 83 60 80 45 40 00"));
}

TEST(MidiFile, RoundTrip)
{
    std::mt19937 random(14);
    for (int i = 0; i < 200; ++i) {
        Choices choices {};
        for (auto &choice : choices)
            choice = std::int16_t(random() % 7);
        const auto read = ReadMidiFile(WriteMidiFile(choices));
        ASSERT_TRUE(std::holds_alternative<MelodyFile>(read)) << melodyCode(choices);
        EXPECT_EQ(std::get<MelodyFile>(read), (MelodyFile { choices, {} }));
    }
}

// A file with the pupil's name: the track name other programs show first, the code where it
// always was after it, the name's fields in Tonvelo's own text event; read back as written.
TEST(MidiFile, NamedFileCarriesThePupil)
{
    // The number in ASCII digits, however it was typed.
    const Pupil pupil { "山田たろう", "3年1組", "7" };
    const auto bytes = WriteMidiFile(chosen, { "山田たろう", "3年1組", "７" });
    const std::string line = "3年1組 7番 山田たろう";
    ASSERT_GT(bytes.size(), 26u + line.size());
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 22, bytes.begin() + 26),
        (std::vector<std::uint8_t> { 0x00, 0xFF, 0x03, std::uint8_t(line.size()) }));
    EXPECT_EQ(std::string(bytes.begin() + 26, bytes.begin() + 26 + long(line.size())), line);
    const std::string fields = "Tonvelo pupil 山田たろう\t3年1組\t7";
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(fields), std::string::npos);
    EXPECT_EQ(std::get<MelodyFile>(ReadMidiFile(bytes)), (MelodyFile { chosen, pupil }));

    // Written cleaned: no control characters, no spaces around, no bytes that are no UTF-8,
    // and no more than a field may hold.
    const Pupil typed { "\u3000はなこ\n ", "2組\t",
        std::string("1\xff"
                    "2") };
    EXPECT_EQ(std::get<MelodyFile>(ReadMidiFile(WriteMidiFile({}, typed))).pupil,
        (Pupil { "はなこ", "2組", "12" }));
    const std::string long_(400, 'a');
    EXPECT_EQ(std::get<MelodyFile>(ReadMidiFile(WriteMidiFile({}, { long_, {}, {} }))).pupil.name,
        std::string(maxPupilFieldBytes, 'a'));
    // Nobody: the file is the nameless one, byte for byte.
    EXPECT_EQ(WriteMidiFile(chosen, { " ", "", "" }), WriteMidiFile(chosen));
}

// Another instrument than the piano: one program change on channel 1 at the start of the
// track, after its meta events and before the first note, and the rest as the piano's file;
// read back, it names the program. A slow sound file's tempo is three quarters of the speed.
TEST(MidiFile, AnInstrumentIsOneProgramChangeBeforeTheNotes)
{
    const auto piano = WriteMidiFile(chosen);
    EXPECT_EQ(WriteMidiFile(chosen, {}, { 0, false }), piano) << "the piano writes none";
    EXPECT_EQ(std::get<MelodyFile>(ReadMidiFile(piano)).program, 0);
    for (const int program : { 13, 22, 74, 77, 106, 107 }) {
        SCOPED_TRACE(program);
        const auto koto = WriteMidiFile(chosen, {}, { std::uint8_t(program), false });
        ASSERT_EQ(koto.size(), piano.size() + 3);
        // The track is 3 bytes longer (00 C0 pp), inserted after the time signature (at 70).
        std::vector<std::uint8_t> expected = piano;
        expected[21] = std::uint8_t(expected[21] + 3);
        expected.insert(expected.begin() + 70, { 0x00, 0xC0, std::uint8_t(program) });
        EXPECT_EQ(koto, expected);
        EXPECT_EQ(std::get<MelodyFile>(ReadMidiFile(koto)),
            (MelodyFile { chosen, {}, std::uint8_t(program) }));
        const Pupil pupil { "山田たろう", "3年1組", "7" };
        EXPECT_EQ(std::get<MelodyFile>(
                      ReadMidiFile(WriteMidiFile(chosen, pupil, { std::uint8_t(program), true }))),
            (MelodyFile { chosen, pupil, std::uint8_t(program) }));
    }
    // 533,333 us a quarter where the sound file is slow: 0x082355.
    const auto slow = WriteMidiFile(chosen, {}, { 0, true });
    ASSERT_EQ(slow.size(), piano.size());
    EXPECT_EQ(std::vector<std::uint8_t>(slow.begin() + 55, slow.begin() + 62),
        fromHex("00 FF 51 03 08 23 55"));
}

// A program change after the first note, or on another channel, is not the file's instrument;
// one written with running status is.
TEST(MidiFile, TheInstrumentIsTheFirstProgramChangeOfChannelOneBeforeANote)
{
    const auto withEvents = [](const char *events) {
        auto file = WriteMidiFile(chosen);
        const auto extra = fromHex(events);
        file.insert(file.begin() + 70, extra.begin(), extra.end());
        file[21] = std::uint8_t(file[21] + extra.size());
        return std::get<MelodyFile>(ReadMidiFile(file)).program;
    };
    EXPECT_EQ(withEvents("00 C1 6B"), 0) << "channel 2";
    EXPECT_EQ(withEvents("00 C0 4A 00 C0 6B"), 0x4A) << "the first";
    EXPECT_EQ(withEvents("00 C0 4A 00 6B"), 0x4A) << "running status";
    EXPECT_EQ(withEvents("00 903C7F 00 803C40 00 C0 6B"), 0) << "after a note";
}

TEST(Pupil, TheNumberInASCIIDigits)
{
    const struct {
        const char *typed;
        const char *kept;
    } cases[] = {
        { "7", "7" },
        { "７", "7" },
        { "０７", "07" },
        { "１２番", "12" },
        { "12番", "12" },
        { "番", "番" },
        { "7-2", "7-2" },
        { "なな", "なな" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleaned({ "たろう", "", c.typed }).number, c.kept) << c.typed;
    EXPECT_EQ(pupilLine(cleaned({ "たろう", "", "１５番" })), "15番 たろう");
}

TEST(Pupil, TheClassAsAGradeAndAClassOrAsWritten)
{
    const struct {
        const char *grade;
        const char *schoolClass;
        const char *group;
    } cases[] = {
        { "3年", "2組", "3年2組" },
        { "3", "2", "3年2組" },
        { "３", "２", "3年2組" },
        { "", "2", "2組" },
        { "3年", "", "3年" },
        { "", "1-2", "1-2" },
        { "", "さくら", "さくら" },
        { "5年", "A組", "5年A組" },
        { "", "", "" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(groupOf(c.grade, c.schoolClass), c.group) << c.grade << " " << c.schoolClass;
        // And back into the dialog's two boxes, as offered.
        const auto [grade, schoolClass] = gradeAndClassOf(c.group);
        EXPECT_EQ(groupOf(grade, schoolClass), c.group) << c.group;
    }
    EXPECT_EQ(gradeAndClassOf("3年2組"), (std::pair<std::string, std::string> { "3年", "2組" }));
    EXPECT_EQ(gradeAndClassOf("1-2"), (std::pair<std::string, std::string> { "", "1-2" }));
    EXPECT_EQ(offeredGrades().front(), "1年");
    EXPECT_EQ(offeredClasses().back(), "10組");
}

// A damaged name (bytes that are no UTF-8) is not taken, and the melody still opens.
TEST(MidiFile, ABrokenNameLeavesTheMelody)
{
    auto bytes = WriteMidiFile(chosen, { "たろう", "", "" });
    const std::string marker = "Tonvelo pupil ";
    const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
    ASSERT_NE(at, bytes.end());
    *(at + long(marker.size())) = 0xFF;
    EXPECT_EQ(std::get<MelodyFile>(ReadMidiFile(bytes)), (MelodyFile { chosen, {} }));
}

// A foreign file: format 1, two tracks, running status, a sysex and a copyright notice, no code.
const char *foreignFile = "4D546864 00000006 0001 0002 0060"
                          "4D54726B 00000011 00FF0203 414243 00F003 7E7F09 00FF2F00"
                          "4D54726B 0000000F 00903C40 10 3E40 10 803C00 00FF2F00";

struct RefusedCase : table::NamedCase {
    std::vector<std::uint8_t> bytes;
    MidiFileError error;
};

class RefusedTest : public ::testing::TestWithParam<RefusedCase> { };

TEST_P(RefusedTest, SaysWhy)
{
    const auto read = ReadMidiFile(GetParam().bytes);
    ASSERT_TRUE(std::holds_alternative<MidiFileError>(read));
    EXPECT_EQ(std::get<MidiFileError>(read), GetParam().error);
}

std::vector<std::uint8_t> truncated(std::size_t size)
{
    auto bytes = WriteMidiFile(chosen);
    bytes.resize(size);
    return bytes;
}

std::vector<std::uint8_t> withByte(std::size_t at, std::uint8_t value)
{
    auto bytes = WriteMidiFile(chosen);
    bytes[at] = value;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusedTest,
    ::testing::Values(RefusedCase { "empty_file", {}, MidiFileError::NotMidi },
        RefusedCase { "text_file", { 'h', 'e', 'l', 'l', 'o' }, MidiFileError::NotMidi },
        RefusedCase { "header_cut_short", truncated(10), MidiFileError::Damaged },
        RefusedCase { "track_cut_short", truncated(200), MidiFileError::Damaged },
        RefusedCase { "no_end_of_track", truncated(244), MidiFileError::Damaged },
        // The track claims more bytes than the file has.
        RefusedCase { "track_length_too_large", withByte(21, 0xFF), MidiFileError::Damaged },
        // A variable-length quantity of five bytes.
        RefusedCase { "endless_delta", withByte(22, 0xFF), MidiFileError::Damaged },
        RefusedCase { "code_with_a_seven", withByte(54, '7'), MidiFileError::NoMelody },
        RefusedCase { "foreign_midi_file", fromHex(foreignFile), MidiFileError::NoMelody },
        RefusedCase { "over_64_kilobytes", std::vector<std::uint8_t>(64 * 1024 + 1),
            MidiFileError::TooLarge }),
    table::caseName);

// Random damage to a good file and random bytes behind a good header: every input gets an
// answer, and (under the sanitizers) nothing is read outside it.
TEST(MidiFile, SurvivesRandomDamage)
{
    std::mt19937 random(20261222);
    const auto good = WriteMidiFile(chosen);
    int refused = 0;
    for (int i = 0; i < 20000; ++i) {
        auto bytes = good;
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
            bytes[random() % bytes.size()] = std::uint8_t(random());
        if (random() % 3 == 0)
            bytes.resize(random() % bytes.size());
        if (random() % 5 == 0)
            for (std::size_t at = 14; at < bytes.size(); ++at)
                bytes[at] = std::uint8_t(random());
        const auto read = ReadMidiFile(bytes);
        if (std::holds_alternative<MidiFileError>(read))
            ++refused;
        else
            for (const auto choice : std::get<MelodyFile>(read).choices)
                ASSERT_TRUE(choice >= 0 && choice <= 6);
    }
    EXPECT_GT(refused, 0);
}

} // namespace
