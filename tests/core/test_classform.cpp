// The class's overview as a form of its own, seen through a recording view: one melody plays
// at a time (再生 on another row stops the one playing, its own button stops it), rows taken
// out and the list emptied and taken back, the class list's missing pupils, the pages printed;
// melodies chosen and played joined as one piece on one timeline, stopped, passed over where
// taken out, and the piece's score and MIDI file, with the names shown or hidden.

#include "classfakes.h"
#include "fakeclock.h"
#include "recordedoutputs.h"
#include "words.h"

#include "design/fingering.h"
#include "design/texts.h"
#include "form/classform.h"
#include "melody/midifile.h"
#include "melody/playback.h"
#include "melody/rhythmtemplate.h"
#include "sound/module1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace form;
using namespace classfakes;

namespace {

class ClassFormTest : public ::testing::Test {
protected:
    // Three pupils by code: rows 0, 1, 2 in the class's order.
    void SetUp() override
    {
        Module1::OpenOutput();
        form.AddCodes("10000000000000\n20000000000000\n30000000000000");
        view.playing.clear();
    }
    void TearDown() override { Module1::CloseOutput(); }

    RecordedOutputs outputs;
    FakeClock clock;
    ScriptedPump pump { clock };
    RecordingClassView view;
    PrintingFiles files;
    ClassForm form { view, files };
};

TEST_F(ClassFormTest, OneMelodyPlaysAtATime)
{
    // Alone: the whole four bars, the row shown playing, then none.
    auto start = clock.elapsedMs();
    form.Play(0);
    EXPECT_EQ(clock.elapsedMs() - start, 6400u);
    EXPECT_EQ(view.playing, (std::vector<int> { 0, -1 }));

    // 再生 on row 1 during row 0's playback: row 0 stops at its next note, row 1 plays whole,
    // one after the other, never both.
    outputs->words.clear();
    view.playing.clear();
    pump.at(clock.elapsedMs() + 1000, [&] { form.Play(1); });
    start = clock.elapsedMs();
    form.Play(0);
    const auto took = clock.elapsedMs() - start;
    EXPECT_GE(took, 1000u + 6400u);
    EXPECT_LE(took, 1000u + 400u + 6400u);
    EXPECT_EQ(view.playing, (std::vector<int> { 0, 1, -1 }));
    // Row 0's beginning (the fixed ラ, then its high レ), then row 1's whole 19 notes.
    const std::vector<int> keys = soundedKeys(outputs->words);
    ASSERT_GT(keys.size(), 19u);
    ASSERT_LT(keys.size(), 2 * 19u);
    EXPECT_EQ(keys[1], 74);
    EXPECT_EQ(keys[keys.size() - 19], 69);
    EXPECT_EQ(keys[keys.size() - 18], 72);

    // The playing row's own button stops it.
    view.playing.clear();
    pump.at(clock.elapsedMs() + 500, [&] { form.Play(1); });
    start = clock.elapsedMs();
    form.Play(1);
    EXPECT_LE(clock.elapsedMs() - start, 500u + 400u);
    EXPECT_EQ(view.playing, (std::vector<int> { 1, -1 }));
}

// In the sound the pupil chose and slowly where asked, as the pupil's own playbacks: the one
// program change went out when it was chosen, and the overview sends none of its own.
TEST_F(ClassFormTest, PlaysInTheChosenSoundAndSpeed)
{
    outputs->words.clear();
    Module1::ChooseProgram(107);
    melody::SetSlow(true);
    const auto start = clock.elapsedMs();
    form.Play(0);
    const auto took = clock.elapsedMs() - start;
    const std::vector<platform::SentWord> sent = outputs->words;
    melody::SetSlow(false);
    Module1::ChooseProgram(0);
    EXPECT_EQ(took, 8534u) << "6400 ms at three quarters of the speed";
    ASSERT_GT(sent.size(), 1u);
    EXPECT_EQ(sent.front().word, Module1::programChangeWord(107));
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                  [](const platform::SentWord &w) { return (w.word & 0xF0) == 0xC0; }),
        1);
}

TEST_F(ClassFormTest, RowsTakenOutAndTheListEmptiedComeBack)
{
    form.Remove(1);
    EXPECT_EQ(view.names, (std::vector<std::string> { "10000000000000", "30000000000000" }));
    EXPECT_TRUE(view.undoable);
    form.Clear();
    EXPECT_TRUE(view.names.empty());
    form.Undo();
    EXPECT_EQ(view.names.size(), 2u);
    form.Undo();
    EXPECT_EQ(view.names.size(), 3u);
    EXPECT_FALSE(view.undoable);

    // Taking out the row that plays stops it; a row above it moves it up, still playing.
    view.playing.clear();
    pump.at(clock.elapsedMs() + 500, [&] { form.Remove(0); });
    pump.at(
        clock.elapsedMs() + 600, [&] { EXPECT_EQ(form.playing(), std::optional<std::size_t>(1)); });
    pump.at(clock.elapsedMs() + 700, [&] { form.Remove(1); });
    const auto start = clock.elapsedMs();
    form.Play(2);
    EXPECT_LE(clock.elapsedMs() - start, 700u + 400u);
    EXPECT_EQ(view.names, (std::vector<std::string> { "20000000000000" }));
}

TEST_F(ClassFormTest, TheClassListAndThePages)
{
    form.SetClassList("1 あおき\n2 いとう");
    EXPECT_EQ(form.work().missing().size(), 2u) << "codes name nobody";
    form.Print(6);
    form.Write(1);
    EXPECT_EQ(files.calls,
        (std::vector<std::string> {
            "print 2 pages of クラスの旋律", "write 4 pages as クラスの旋律" }));
    form.Clear();
    form.SetClassList("");
    files.calls.clear();
    form.Print(1);
    EXPECT_TRUE(files.calls.empty()) << "nothing to print";
}

// The keys a playback of `code` sounds, as the pupil's four-bar playback plays it.
std::vector<int> keysOf(const char *code)
{
    const melody::Choices choices = *melody::parseMelodyCode(code);
    std::vector<int> keys;
    for (const melody::RhythmEvent &event : melody::RhythmTemplate) {
        melody::MelodyModel model;
        model.ColumnChoice = choices;
        model.PitchTable = melody::scalePitches;
        if (event.kind != melody::RhythmEvent::Kind::Rest)
            keys.push_back(60 + melody::pitchOffsetOf(event, model));
    }
    return keys;
}

// What the playback tells as it sounds, and when.
class WatchingLog final : public ClassForm::Watcher {
public:
    explicit WatchingLog(FakeClock &clock)
        : m_clock(clock)
    {
    }
    void playing(std::size_t row, std::optional<std::size_t> part) override
    {
        melodies.push_back({ int(row), part ? int(*part) : -1 });
    }
    void sounding(int event) override { events.push_back({ event, m_clock.elapsedMs() }); }
    void stopped() override { ++stops; }
    void classChanged() override { }

    std::vector<std::pair<int, int>> melodies;
    std::vector<std::pair<int, std::uint64_t>> events;
    int stops = 0;

private:
    FakeClock &m_clock;
};

} // namespace

TEST_F(ClassFormTest, TheChosenPlayJoinedOnOneTimeline)
{
    // Chosen in the teacher's order, not the list's; a row chosen twice stays where it was.
    form.Join(2, true);
    form.Join(0, true);
    form.Join(2, true);
    EXPECT_EQ(view.joined, (std::vector<std::size_t> { 2, 0 }));
    WatchingLog watched(clock);
    form.setWatcher(&watched);

    // The one piece: row 2's four bars, then row 0's, each word where a playback of eight bars
    // puts it; the last rest of the first is the only silence between them.
    const platform::DWORD startTick = clock.tick();
    outputs->words.clear();
    form.PlayJoined();
    Words expected = expectedPlayback(keysOf("30000000000000"), 22);
    for (const ExpectedWord &word : expectedPlayback(keysOf("10000000000000"), 22, 6400))
        expected.push_back(word);
    EXPECT_EQ(describe(asExpected(outputs->words, startTick)), describe(expected));
    EXPECT_EQ(view.playing, (std::vector<int> { 2, 0, -1 }));
    EXPECT_EQ(view.joinedPlaying.back(), false);
    EXPECT_TRUE(std::find(view.joinedPlaying.begin(), view.joinedPlaying.end(), true)
        != view.joinedPlaying.end());
    // What shows the piece follows it: each melody with its part, each event as it sounds.
    EXPECT_EQ(watched.melodies, (std::vector<std::pair<int, int>> { { 2, 0 }, { 0, 1 } }));
    ASSERT_EQ(watched.events.size(), 44u);
    const std::uint64_t start = watched.events.front().second;
    for (std::size_t i = 0; i < watched.events.size(); ++i) {
        EXPECT_EQ(watched.events[i].first, int(i % 22));
        EXPECT_EQ(
            watched.events[i].second - start,
            expected[0].atMs +
                [&] {
            std::int64_t at = 6400 * std::int64_t(i / 22);
            for (std::size_t e = 0; e < i % 22; ++e)
                at += melody::RhythmTemplate[e].milliseconds;
            return at;
            }())
            << "event " << i;
    }
    EXPECT_EQ(watched.stops, 1);

    // Its button during the piece stops it at the next note; a row taken out meanwhile is
    // passed over; a single row's 再生 stops the piece and plays that row.
    form.Join(1, true);
    view.playing.clear();
    pump.at(clock.elapsedMs() + 300, [&] { form.Remove(0); });
    pump.at(clock.elapsedMs() + 6400 + 500, [&] { form.PlayJoined(); });
    auto began = clock.elapsedMs();
    form.PlayJoined();
    EXPECT_LE(clock.elapsedMs() - began, 6400u + 500u + 400u);
    // Row 2 shown playing, moved up to 1 by the removal; row 0 passed over; row 1, now 0.
    EXPECT_EQ(view.playing, (std::vector<int> { 2, 1, 0, -1 }));
    view.playing.clear();
    pump.at(clock.elapsedMs() + 300, [&] { form.Play(0); });
    began = clock.elapsedMs();
    form.PlayJoined();
    EXPECT_GE(clock.elapsedMs() - began, 300u + 6400u);
    EXPECT_LE(clock.elapsedMs() - began, 300u + 400u + 6400u);
    EXPECT_EQ(view.playing, (std::vector<int> { 1, 0, -1 }));
    form.setWatcher(nullptr);

    // Nothing chosen plays nothing; at most maxJoined are chosen.
    form.Join(1, false);
    form.Join(0, false);
    view.playing.clear();
    form.PlayJoined();
    EXPECT_TRUE(view.playing.empty());
    for (int i = 0; i < int(ClassForm::maxJoined) + 5; ++i)
        form.AddCodes("4444444444444" + std::to_string(i % 7));
    for (std::size_t row = 0; row < form.work().melodies().size(); ++row)
        form.Join(row, true);
    EXPECT_EQ(view.joined.size(), ClassForm::maxJoined);
}

// The joined piece sounds as its melodies' own playbacks do, one after the other: in the sound
// chosen, whose one program change went out when it was chosen, and slowly where asked, each
// melody's words as its own slow playback's, the next one 8534 ms on.
TEST_F(ClassFormTest, TheJoinedPiecePlaysInTheChosenSoundAndSpeed)
{
    form.Join(2, true);
    form.Join(0, true);
    outputs->words.clear();
    Module1::ChooseProgram(107);
    melody::SetSlow(true);
    const platform::DWORD joinedStart = clock.tick();
    form.PlayJoined();
    const auto took = clock.tick() - joinedStart;
    std::vector<platform::SentWord> joined = outputs->words;
    Words alone;
    for (const std::size_t row : { 2, 0 }) {
        outputs->words.clear();
        const platform::DWORD start = clock.tick();
        form.Play(row);
        for (ExpectedWord word : asExpected(outputs->words, start)) {
            word.atMs += row == 0 ? 8534 : 0;
            alone.push_back(word);
        }
    }
    EXPECT_EQ(took, 2 * 8534u);
    ASSERT_FALSE(joined.empty());
    EXPECT_EQ(joined.front().word, Module1::programChangeWord(107));
    EXPECT_EQ(std::count_if(joined.begin(), joined.end(),
                  [](const platform::SentWord &w) { return (w.word & 0xF0) == 0xC0; }),
        1);
    joined.erase(joined.begin());
    EXPECT_EQ(describe(asExpected(joined, joinedStart)), describe(alone));
}

TEST(ClassFormPiece, TheJoinedScoreAndFileNameThePupilsOrHideThem)
{
    RecordedOutputs outputs;
    RecordingClassView view;
    PrintingFiles files;
    ClassForm form { view, files };
    form.setClock([] { return std::int64_t(1700000000); });
    PupilsFiles pupils;
    form.Add(pupils, pupils.items());
    for (std::size_t row : { 2, 0, 1, 2 })
        form.Join(row, true);

    // Shown: each system named by 組, 番号 and name, in the piece's order, three a page.
    form.PrintJoined();
    form.WriteJoined(PieceFile::Sound);
    EXPECT_EQ(files.calls,
        (std::vector<std::string> {
            "print 1 pages of つなげた旋律", "write the piece つなげた旋律 as sound" }));
    const JoinedPiece shown = form.joinedPiece();
    EXPECT_DOUBLE_EQ(shown.seconds, 2 * 6.4 + 6.0 + 1);
    ASSERT_EQ(shown.pages.size(), 1u);
    std::vector<std::string> named;
    for (const PrintedText &text : shown.pages[0].texts)
        if (text.text.find("3年1組") != std::string::npos)
            named.push_back(text.text);
    EXPECT_EQ(named,
        (std::vector<std::string> {
            "3年1組　3番　うえだ", "3年1組　1番　あおき", "3年1組　2番　いとう" }));
    EXPECT_EQ(shown.pages[0].scores.size(), 3u);
    const std::string midi(shown.midi.begin(), shown.midi.end());
    EXPECT_NE(midi.find("3年1組　1番　あおき"), std::string::npos) << "a marker names it";
    EXPECT_EQ(std::get<melody::MidiFileError>(melody::ReadMidiFile(shown.midi)),
        melody::MidiFileError::NoMelody)
        << "no one melody of the piece opens from it";

    // Hidden: not a name, 組 or 番号 anywhere in the pages or the file; the systems numbered.
    form.HideNames(true);
    EXPECT_TRUE(view.namesHidden);
    const JoinedPiece hidden = form.joinedPiece();
    std::string everything(hidden.midi.begin(), hidden.midi.end());
    for (const PrintedPage &page : hidden.pages)
        for (const PrintedText &text : page.texts)
            everything += text.text + "\n";
    for (const char *secret : { "あおき", "いとう", "うえだ", "3年1組", "番" })
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret << " in " << everything;
    EXPECT_NE(everything.find("旋律　1"), std::string::npos);
    EXPECT_NE(everything.find("旋律　3"), std::string::npos);
}

namespace {

// `file` with a program change inserted where a file of that instrument has it: after the
// time signature (FF 58 04 ...), its track 3 bytes longer.
std::vector<std::uint8_t> withProgram(std::vector<std::uint8_t> file, std::uint8_t program)
{
    const std::uint8_t timeSignature[] = { 0xFF, 0x58, 0x04, 4, 2, 24, 8 };
    const auto at
        = std::search(file.begin(), file.end(), std::begin(timeSignature), std::end(timeSignature))
        + std::size(timeSignature);
    file.insert(at, { 0x00, 0xC0, program });
    std::uint32_t length
        = std::uint32_t(file[18]) << 24 | file[19] << 16 | file[20] << 8 | file[21];
    length += 3;
    for (int i = 0; i < 4; ++i)
        file[std::size_t(18 + i)] = std::uint8_t(length >> (24 - 8 * i));
    return file;
}

} // namespace

// The piece's files as a melody's own: the piano's as they were, another sound's MIDI file with
// its one program change at the start of the track and then the same, its sound file the same
// again at three quarters of the tempo where the playbacks are slow; its score with the
// fingering under every system where the printouts have it.
TEST(ClassFormPiece, TheJoinedFilesSoundAndTheScoreShowsAsThePupilsOwn)
{
    RecordedOutputs outputs;
    RecordingClassView view;
    PrintingFiles files;
    ClassForm form { view, files };
    PupilsFiles pupils;
    form.Add(pupils, pupils.items());
    for (std::size_t row : { 2, 0, 1 })
        form.Join(row, true);

    const JoinedPiece piano = form.joinedPiece();
    EXPECT_EQ(piano.sound, piano.midi);
    EXPECT_EQ(piano.program, 0);
    for (const PrintedPage &page : piano.pages)
        for (const PrintedScore &score : page.scores)
            EXPECT_EQ(score.fingering, design::Fingering::None);

    Module1::ChooseProgram(74);
    melody::SetSlow(true);
    form.setFingering(design::Fingering::Recorder);
    const JoinedPiece recorder = form.joinedPiece();
    EXPECT_EQ(recorder.midi, withProgram(piano.midi, 74));
    EXPECT_EQ(recorder.program, 74);
    // 400,000 us a quarter (06 1A 80) in the MIDI file, 533,333 (08 23 55) in the sound's.
    std::vector<std::uint8_t> slowed = recorder.midi;
    const std::uint8_t tempo[] = { 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80 };
    const auto at = std::search(slowed.begin(), slowed.end(), std::begin(tempo), std::end(tempo));
    ASSERT_NE(at, slowed.end());
    const std::uint8_t slowTempo[] = { 0x08, 0x23, 0x55 };
    std::copy(std::begin(slowTempo), std::end(slowTempo), at + 3);
    EXPECT_EQ(recorder.sound, slowed);
    EXPECT_DOUBLE_EQ(recorder.seconds, (2 * 6400 + 6000) / 750.0 + 1);
    ASSERT_EQ(recorder.pages.size(), 1u);
    ASSERT_EQ(recorder.pages[0].scores.size(), 3u);
    double lowest = 0;
    for (const PrintedPage &page : recorder.pages)
        for (const PrintedScore &score : page.scores) {
            EXPECT_EQ(score.fingering, design::Fingering::Recorder);
            // Each staff as tall as its band needs, all of it on the page above the footer.
            EXPECT_NEAR(score.area.height / score.area.width,
                design::scorePictureHeight(false, design::Fingering::Recorder) / design::staffWidth,
                1e-9);
            lowest = std::max(lowest, score.area.top + score.area.height);
        }
    EXPECT_LE(lowest, printedHeight - 7);
}
