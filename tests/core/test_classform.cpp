// The class's overview as a form of its own, seen through a recording view: one melody plays
// at a time (再生 on another row stops the one playing, its own button stops it), rows taken
// out and the list emptied and taken back, the class list's missing pupils, the pages printed.

#include "fakeclock.h"
#include "recordedoutputs.h"
#include "words.h"

#include "design/texts.h"
#include "form/classform.h"
#include "melody/midifile.h"
#include "melody/playback.h"
#include "sound/module1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace form;

namespace {

class RecordingClassView final : public ClassView {
public:
    void showClass(const ClassWork &work) override
    {
        names.clear();
        for (const ClassMelody &m : work.melodies())
            names.push_back(m.shownName());
    }
    void showPlaying(std::optional<std::size_t> row) override
    {
        playing.push_back(row ? int(*row) : -1);
    }
    void showUndoable(bool can) override { undoable = can; }

    std::vector<std::string> names;
    // Each row shown playing, -1 for none.
    std::vector<int> playing;
    bool undoable = false;
};

// Only the printing is asked of the files here.
class PrintingFiles final : public FileService {
public:
    void chooseFile() override { }
    void write(design::MenuAction, const Melody &) override { }
    void print(const Melody &) override { }
    void copyText(const std::string &) override { }
    void requestPaste() override { }
    void requestCode() override { }
    std::string link() override { return {}; }
    std::vector<KeptMelody> keptMelodies() override { return {}; }
    void keepMelody(const KeptMelody &) override { }
    void chooseKept(const std::vector<KeptMelody> &) override { }
    void keepNow() override { }
    melody::Pupil pupil() override { return {}; }
    void keepPupil(const melody::Pupil &) override { }
    bool sharedComputer() override { return false; }
    void keepSharedComputer(bool) override { }
    void askPupil(const melody::Pupil &) override { }
    std::string keptSound() override { return {}; }
    void keepSound(std::string_view) override { }
    void askSound(std::size_t) override { }
    void printPages(const std::vector<PrintedPage> &pages, const std::string &title) override
    {
        calls.push_back("print " + std::to_string(pages.size()) + " pages of " + title);
    }
    void writePages(const std::vector<PrintedPage> &pages, const std::string &proposed) override
    {
        calls.push_back("write " + std::to_string(pages.size()) + " pages as " + proposed);
    }
    std::vector<std::string> calls;
};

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

} // namespace
