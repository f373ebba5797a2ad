// The program's behaviour, once for every front end, seen through a recording window: a press
// chooses, replaces and empties, with its preview; reset; exit; start-up without a device; the
// file menu's items and what they bring back (a file, a code, the last melody) with their
// messages; presses nested in a preview keep the melody whole; every change a step to undo and
// redo; what is kept when a session ends; the file a melody belongs to, and its name.

#include "bursts.h"
#include "fakeclock.h"
#include "invariants.h"
#include "recordedoutputs.h"
#include "words.h"

#include "design/access.h"
#include "design/drawing.h"
#include "design/sounds.h"
#include "design/texts.h"
#include "form/form.h"
#include "melody/midifile.h"
#include "sound/module1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <string>
#include <vector>

using namespace melody;
using form::FileRead;
using form::Form;
using form::Melody;

namespace {

const Choices chosen { 1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 1, 6 };

// What the window shows, with the clock's time of each change of a button's look.
class RecordingView final : public form::FormView {
public:
    explicit RecordingView(const FakeClock &clock)
        : m_clock(clock)
    {
    }

    void setPicture(int button, Look look) override
    {
        picture[std::size_t(button)] = look;
        looks.push_back({ "picture", button, look, m_clock.elapsedMs() });
    }
    void setBackground(int button, Look look) override
    {
        background[std::size_t(button)] = look;
        looks.push_back({ "background", button, look, m_clock.elapsedMs() });
    }
    design::Painter &staff() override { return staffPainter; }
    void showStaffText(const std::string &text) override { staffText = text; }
    void tell(std::string_view message) override { told.emplace_back(message); }
    void showStartUpMessage(std::string_view message) override
    {
        startUpMessages.emplace_back(message);
    }
    void showMenu() override { ++menus; }
    void endProgram() override { ++ends; }
    void melodyChanged() override { ++changes; }
    void showFileName(const std::string &name, bool changed, const std::string &pupil) override
    {
        fileName = name;
        fileChanged = changed;
        pupilLine = pupil;
    }
    void showClassOverview(bool noteNames, design::Fingering fingering) override
    {
        classShown.push_back({ noteNames, fingering });
    }
    void chooseArrangement(design::ArrangementChoice choice) override
    {
        arrangements.push_back(choice);
    }

    struct LookChange {
        std::string what;
        int button;
        Look look;
        std::uint64_t atMs;
        bool operator==(const LookChange &) const = default;
    };

    std::array<Look, ButtonCount> picture {};
    std::array<Look, ButtonCount> background {};
    std::vector<LookChange> looks;
    design::RecordingPainter staffPainter;
    std::string staffText;
    std::vector<std::string> told;
    std::vector<std::string> startUpMessages;
    int menus = 0;
    int ends = 0;
    int changes = 0;
    std::string fileName;
    bool fileChanged = false;
    std::vector<design::ArrangementChoice> arrangements;
    std::string pupilLine;
    // Each time the class's overview was shown: whether with the note names.
    std::vector<std::pair<bool, design::Fingering>> classShown;

private:
    const FakeClock &m_clock;
};

// A menu item by its id, as the page knows it: "saveAs".
std::string idOf(design::MenuAction item)
{
    for (const auto frontEnd : { design::FrontEnd::Window, design::FrontEnd::Page })
        for (const design::MenuItem &i : design::menuItems(frontEnd))
            if (i.action == item)
                return std::string(i.id);
    return "?";
}

// The front end's way with files, as the calls the Form makes of it.
class RecordingFiles final : public form::FileService {
public:
    void chooseFile() override { calls.push_back("choose a file"); }
    void write(design::MenuAction item, const form::Melody &melody) override
    {
        calls.push_back("write " + idOf(item) + " " + melody.title + " "
            + melodyCode(melody.choices) + (melody.path.empty() ? "" : " to " + melody.path));
    }
    void print(const form::Melody &melody) override
    {
        calls.push_back("print " + melody.title + " " + melodyCode(melody.choices));
    }
    void copyText(const std::string &text) override { calls.push_back("copy " + text); }
    void requestPaste() override { calls.push_back("paste"); }
    void requestCode() override { calls.push_back("type a code"); }
    std::string link() override { return "https://school.example/#m=00000000000000"; }
    std::vector<form::KeptMelody> keptMelodies() override
    {
        ++reads;
        return kept;
    }
    void keepMelody(const form::KeptMelody &melody) override { own.push_back(melody); }
    void keepNow() override { ++keptNow; }
    void chooseKept(const std::vector<form::KeptMelody> &melodies) override
    {
        calls.push_back("choose among " + std::to_string(melodies.size()));
    }
    Pupil pupil() override { return kept_pupil; }
    void keepPupil(const Pupil &pupil) override { kept_pupil = pupil; }
    bool sharedComputer() override { return shared; }
    void keepSharedComputer(bool isShared) override { shared = isShared; }
    void askPupil(const Pupil &current) override
    {
        calls.push_back("ask for the pupil " + pupilLine(current));
    }
    std::string keptSound() override { return kept_sound; }
    void keepSound(std::string_view id) override { kept_sound = id; }
    void askSound(std::size_t current) override
    {
        calls.push_back("ask for the sound " + std::to_string(current));
    }
    void printPages(const std::vector<form::PrintedPage> &pages, const std::string &title) override
    {
        calls.push_back("print " + std::to_string(pages.size()) + " pages of " + title);
    }
    void writePages(
        const std::vector<form::PrintedPage> &pages, const std::string &proposed) override
    {
        calls.push_back("write " + std::to_string(pages.size()) + " pages as " + proposed);
    }
    void writePiece(const form::JoinedPiece &piece, form::PieceFile) override
    {
        calls.push_back("write the piece " + piece.title);
    }

    std::vector<std::string> calls;
    Pupil kept_pupil;
    std::string kept_sound;
    bool shared = false;
    // The other sessions' melodies, newest first, and how often they were read; this
    // session's, each as it was kept in place of the one before; the ends of the session.
    std::vector<form::KeptMelody> kept;
    int reads = 0;
    std::vector<form::KeptMelody> own;
    int keptNow = 0;
};

FileRead fileOf(const std::string &name, const Choices &choices)
{
    return { name, WriteMidiFile(choices) };
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.setClock([this] { return now; });
        form.Load();
    }

    // The model consistent, and the window showing it: looks, staff and its text.
    void expectShows(const Choices &choices)
    {
        const MelodyModel &model = form.model();
        EXPECT_EQ(model.ColumnChoice, choices);
        EXPECT_EQ(modelViolation(model), "");
        for (int n = 0; n < ButtonCount; ++n) {
            const Look look = model.ButtonOn[std::size_t(n)] ? Look::Chosen : Look::Normal;
            EXPECT_EQ(view.picture[std::size_t(n)], look) << "button " << n;
            EXPECT_EQ(view.background[std::size_t(n)], look) << "button " << n;
        }
        design::RecordingPainter reference;
        design::RedrawScore(choices, reference);
        EXPECT_TRUE(view.staffPainter.drawing() == reference.drawing()) << "the staff";
        EXPECT_EQ(view.staffText, design::staffText(choices));
    }

    Words words() const { return asExpected(outputs->words, 1000); }

    RecordedOutputs outputs;
    FakeClock clock;
    ScriptedPump pump { clock };
    RecordingView view { clock };
    RecordingFiles files;
    Form form { view, files };
    // 2026-12-24 21:53:20 UTC.
    std::int64_t now = 1798148000;
};

TEST_F(FormTest, APressChoosesReplacesAndEmptiesItsColumn)
{
    // Button 20 (column 3, ラ): the chosen picture before the note, the background after it.
    form.Command4_Click(20);
    EXPECT_EQ(words(), (Words { { 69, true, 0 }, { 69, false, 100 } }));
    const std::vector<RecordingView::LookChange> pressed { { "picture", 20, Look::Chosen, 0 },
        { "background", 20, Look::Chosen, 100 } };
    EXPECT_EQ(std::vector(view.looks.end() - 2, view.looks.end()), pressed);
    Choices expected {};
    expected[3] = 3;
    expectShows(expected);
    EXPECT_EQ(view.staffPainter.drawing().size(), 2u + 1u) << "head, stem and flag";
    EXPECT_EQ(view.changes, 1);

    // Another row of the same column takes its place.
    form.Command4_Click(21);
    expected[3] = 4;
    expectShows(expected);

    // The chosen button again empties the column, without a sound.
    outputs->words.clear();
    form.Command4_Click(21);
    EXPECT_TRUE(outputs->words.empty());
    expectShows({});
    EXPECT_TRUE(view.staffPainter.drawing().empty());
    EXPECT_EQ(view.changes, 3);
}

TEST_F(FormTest, ResetEmptiesTheGridAndTheStaffInSilence)
{
    form.OpenMelody(chosen);
    outputs->words.clear();
    view.looks.clear();
    form.Command1_Click();
    EXPECT_TRUE(outputs->words.empty());
    // Every button is reloaded, the chosen ones and the others.
    EXPECT_EQ(view.looks.size(), 2u * ButtonCount);
    expectShows({});
}

TEST_F(FormTest, PlaybackPlaysTheMelodyAsItIsWhenEachEventStarts)
{
    form.OpenMelody(chosen);
    outputs->words.clear();
    // Column 1 changes to ミ during the first note: the playback hears the new one.
    pump.at(100, [&] { form.Command4_Click(10); });
    form.Command2_Click();
    const std::vector<int> keys = soundedKeys(outputs->words);
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(keys[0], 69);
    EXPECT_EQ(keys[1], 64) << "the preview of the press during the playback";
    EXPECT_EQ(keys[2], 74) << "column 0 as opened";
    EXPECT_EQ(keys[3], 64) << "column 1 as pressed during the first note";
}

TEST_F(FormTest, ExitKeepsTheMelodyClosesTheOutputAndEnds)
{
    form.OpenMelody(chosen);
    form.Command5_Click();
    EXPECT_EQ(files.own, (std::vector<form::KeptMelody> { { chosen, now } }));
    EXPECT_EQ(files.keptNow, 1) << "kept at once, before the end";
    EXPECT_EQ(Module1::hMidiOut, 0u);
    EXPECT_EQ(outputs->closes, 1);
    EXPECT_EQ(outputs->resets, 1) << "what still sounds is silenced first";
    EXPECT_EQ(view.ends, 1);
}

TEST_F(FormTest, ClosingTheWindowKeepsTheMelodyAndGoesOn)
{
    form.OpenMelody(chosen);
    form.Closing();
    EXPECT_EQ(files.own, (std::vector<form::KeptMelody> { { chosen, now } }));
    EXPECT_EQ(files.keptNow, 1);
    EXPECT_EQ(view.ends, 0);
    EXPECT_NE(Module1::hMidiOut, 0u);
}

TEST(FormStartUp, WithoutADeviceTellsOnceAndRunsSilently)
{
    RecordedOutputs none(0);
    FakeClock clock;
    ScriptedPump pump { clock };
    RecordingView view { clock };
    RecordingFiles files;
    Form form { view, files };
    form.Load();
    EXPECT_EQ(
        view.startUpMessages, std::vector<std::string> { std::string(design::noDeviceMessage) });
    EXPECT_TRUE(view.looks.empty()) << "the buttons keep their designed face";
    EXPECT_EQ(form.model().PitchTable, (std::array<std::int16_t, PitchTableSize> {}));

    // A press still chooses and takes its time, in silence.
    form.Command4_Click(0);
    EXPECT_EQ(form.model().ColumnChoice[0], 1);
    EXPECT_EQ(clock.elapsedMs(), 100u);
    EXPECT_EQ(none->opens, 0);
}

TEST_F(FormTest, TheMenuHandsEachItemToItsPart)
{
    form.OpenFile(fileOf("たろう.mid", chosen));
    const std::string code = melodyCode(chosen);
    const struct {
        design::MenuAction item;
        std::string call;
    } items[] = {
        { design::MenuAction::Open, "choose a file" },
        // A file the front end cannot write again, as the page's: saved under a name.
        { design::MenuAction::Save, "write saveAs たろう " + code },
        { design::MenuAction::SaveAs, "write saveAs たろう " + code },
        { design::MenuAction::Export, "write export たろう " + code },
        { design::MenuAction::ExportSound, "write sound たろう " + code },
        { design::MenuAction::ExportPicture, "write picture たろう " + code },
        { design::MenuAction::ExportLargePicture, "write largePicture たろう " + code },
        { design::MenuAction::Print, "print たろう " + code },
        { design::MenuAction::CopyCode, "copy " + code },
        { design::MenuAction::PasteCode, "paste" },
        { design::MenuAction::CopyLink, "copy https://school.example/#m=00000000000000" },
        { design::MenuAction::TypeCode, "type a code" },
    };
    for (const auto &[item, call] : items) {
        SCOPED_TRACE(call);
        files.calls.clear();
        form.Menu(item);
        EXPECT_EQ(files.calls, std::vector<std::string> { call });
    }
    EXPECT_TRUE(view.told.empty());
    form.Command6_Click();
    EXPECT_EQ(view.menus, 1);
}

TEST_F(FormTest, TheArrangementsItemsAskTheWindowForAnArrangementAndChangeNothingElse)
{
    form.OpenFile(fileOf("たろう.mid", chosen));
    const std::size_t looks = view.looks.size();
    const int changes = view.changes;
    const std::size_t words = outputs->words.size();
    form.Menu(design::MenuAction::LargeButtons);
    form.Menu(design::MenuAction::AsDesigned);
    EXPECT_EQ(view.arrangements,
        (std::vector {
            design::ArrangementChoice::LargeButtons, design::ArrangementChoice::Designed }));
    // The melody, its name, the buttons and the staff as they were; no sound, no file.
    expectShows(chosen);
    EXPECT_EQ(form.melody().title, "たろう");
    EXPECT_EQ(view.looks.size(), looks);
    EXPECT_EQ(view.changes, changes);
    EXPECT_EQ(outputs->words.size(), words);
    EXPECT_TRUE(files.calls.empty());
    EXPECT_TRUE(view.told.empty());
}

TEST_F(FormTest, WhatTheMenuBringsBackOpensOrIsToldAbout)
{
    const auto message = [](MidiFileError error) { return std::string(design::messageFor(error)); };
    Choices pasted {};
    pasted[5] = 3;
    pasted[13] = 1;
    const struct {
        const char *name;
        std::function<void(Form &)> bring;
        std::optional<Choices> opened; // empty: refused, nothing changes
        std::string told;
    } cases[] = {
        { "a melody file", [](Form &f) { f.OpenFile(fileOf("a.mid", chosen)); }, chosen, "" },
        { "a file that could not be read", [](Form &f) { f.OpenFile({ "a.mid", std::nullopt }); },
            std::nullopt, "a.mid：" + std::string(design::unreadableFileMessage) },
        { "not a MIDI file",
            [](Form &f) { f.OpenFile({ "a.mid", std::vector<std::uint8_t> { 'h', 'i' } }); },
            std::nullopt, "a.mid：" + message(MidiFileError::NotMidi) },
        { "over the limit",
            [](Form &
                    f) { f.OpenFile({ "a.mid", std::vector<std::uint8_t>(maxMidiFileBytes + 1) }); },
            std::nullopt, "a.mid：" + message(MidiFileError::TooLarge) },
        { "a page address with a code",
            [](Form &f) { f.PasteCode("https://school.example/tonvelo/#m=00000300000001\n"); },
            pasted, "" },
        { "text that is no code", [](Form &f) { f.PasteCode("hello"); }, std::nullopt,
            std::string(design::notACodeMessage) },
        { "nothing kept yet", [](Form &f) { f.Menu(design::MenuAction::OpenLast); }, std::nullopt,
            std::string(design::noLastMelodyMessage) },
        { "nothing kept yet to choose from",
            [](Form &f) { f.Menu(design::MenuAction::OpenEarlier); }, std::nullopt,
            std::string(design::noLastMelodyMessage) },
        { "a write that failed", [](Form &f) { f.WriteFailed("a.wav"); }, std::nullopt,
            "a.wav：" + std::string(design::unwritableFileMessage) },
        { "a write with no file of its own that failed", [](Form &f) { f.WriteFailed(); },
            std::nullopt, std::string(design::unwritableFileMessage) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Choices before {};
        before[7] = 2;
        form.OpenMelody(before);
        view.told.clear();
        outputs->words.clear();
        c.bring(form);
        expectShows(c.opened.value_or(before));
        EXPECT_EQ(view.told, c.told.empty() ? std::vector<std::string> {} : std::vector { c.told });
        EXPECT_TRUE(outputs->words.empty()) << "a melody opened sounds nothing";
    }
}

TEST_F(FormTest, AMelodyTakesTheNameOfItsFileButNotOfTheLastSession)
{
    EXPECT_EQ(form.melody().title, "旋律");
    form.OpenFile(fileOf("pupils/たろう.mid", chosen));
    EXPECT_EQ(form.melody().title, "たろう");
    form.Saved("はなこ.mid");
    EXPECT_EQ(form.melody().title, "はなこ");

    // The last session's melody comes back under the name the melody has now.
    Choices last {};
    last[4] = 2;
    files.kept = { { last, now - 60 } };
    form.Menu(design::MenuAction::OpenLast);
    expectShows(last);
    EXPECT_EQ(form.melody().title, "はなこ");

    // After the reset the melody is a new one: no file, and a fresh name to save it under.
    form.Command1_Click();
    EXPECT_EQ(form.melody().title, form::freshTitle(now));
    EXPECT_NE(form.melody().title.find("旋律"), std::string::npos);
    EXPECT_EQ(view.fileName, "");
}

TEST_F(FormTest, TheWindowShowsTheFileAndWhetherTheMelodyDiffersFromIt)
{
    EXPECT_EQ(view.fileName, "");
    form.OpenFile(fileOf("たろう.mid", chosen));
    EXPECT_EQ(view.fileName, "たろう");
    EXPECT_FALSE(view.fileChanged);
    form.Command4_Click(0); // column 0 emptied
    EXPECT_TRUE(view.fileChanged);
    form.Undo();
    EXPECT_FALSE(view.fileChanged) << "back to what the file holds";
    form.Command4_Click(0);
    form.Saved("たろう.mid");
    EXPECT_FALSE(view.fileChanged);
    EXPECT_EQ(view.fileName, "たろう");
}

TEST_F(FormTest, EveryChangeIsAStepToUndoAndRedoInSilence)
{
    Choices before {};
    before[7] = 2;
    Choices pasted {};
    pasted[5] = 3;
    const struct {
        const char *name;
        std::function<void()> step;
        Choices after;
    } steps[] = {
        // Column 7's chosen button (row 1) again: the column emptied.
        { "a press", [&] { form.Command4_Click(43); }, {} },
        { "the reset", [&] { form.Command1_Click(); }, {} },
        { "a file opened", [&] { form.OpenFile(fileOf("a.mid", chosen)); }, chosen },
        { "a code pasted", [&] { form.PasteCode("00000300000000"); }, pasted },
        { "the last melody", [&] {
             files.kept = { { chosen, now } };
             form.Menu(design::MenuAction::OpenLast);
         },
            chosen },
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        form.OpenMelody(before);
        s.step();
        expectShows(s.after);
        outputs->words.clear();
        form.Menu(design::MenuAction::Undo);
        expectShows(before);
        form.Menu(design::MenuAction::Redo);
        expectShows(s.after);
        EXPECT_TRUE(outputs->words.empty()) << "a step is taken back and made again silently";
        // A new step after an undo leaves nothing to redo.
        form.Undo();
        form.Command4_Click(0);
        EXPECT_FALSE(form.canRedo());
    }
}

TEST_F(FormTest, SavingWritesTheMelodysOwnFileAndAsksOnlyForANewName)
{
    const std::string code = melodyCode(chosen);
    // A file the front end can write again: saved there, without a question.
    form.OpenFile({ "たろう.mid", WriteMidiFile(chosen), "/home/pupil/たろう.mid" });
    form.Command4_Click(0);
    const std::string changed = melodyCode(form.model().ColumnChoice);
    form.Menu(design::MenuAction::Save);
    form.Menu(design::MenuAction::SaveAs);
    EXPECT_EQ(files.calls,
        (std::vector<std::string> { "write save たろう " + changed + " to /home/pupil/たろう.mid",
            "write saveAs たろう " + changed + " to /home/pupil/たろう.mid" }));

    // Saved under another name, the melody belongs to that file, and so does every step of it.
    form.Saved("はなこ.mid", "/home/pupil/はなこ.mid");
    EXPECT_EQ(view.fileName, "はなこ");
    EXPECT_FALSE(view.fileChanged);
    form.Undo();
    EXPECT_EQ(view.fileName, "はなこ");
    EXPECT_TRUE(view.fileChanged) << "the press taken back differs from what the file holds";
    files.calls.clear();
    form.Menu(design::MenuAction::Save);
    EXPECT_EQ(files.calls,
        std::vector<std::string> { "write save はなこ " + code + " to /home/pupil/はなこ.mid" });
}

// The reset begins another piece of work; taking it back brings the melody back in its file,
// so that the next save goes there and not to a second file.
TEST_F(FormTest, UndoAndRedoBringBackTheFileTheMelodyBelongedTo)
{
    form.OpenFile({ "たろう.mid", WriteMidiFile(chosen), "/home/pupil/たろう.mid" });
    form.Command1_Click();
    EXPECT_EQ(view.fileName, "");
    form.Menu(design::MenuAction::Undo);
    expectShows(chosen);
    EXPECT_EQ(view.fileName, "たろう");
    EXPECT_FALSE(view.fileChanged);
    files.calls.clear();
    form.Menu(design::MenuAction::Save);
    EXPECT_EQ(files.calls,
        std::vector<std::string> {
            "write save たろう " + melodyCode(chosen) + " to /home/pupil/たろう.mid" });

    // Forward again: the new melody, no file, a fresh name; and back to the file once more.
    form.Menu(design::MenuAction::Redo);
    EXPECT_EQ(view.fileName, "");
    EXPECT_EQ(form.melody().title, form::freshTitle(now));
    EXPECT_EQ(form.melody().path, "");
    form.Undo();
    EXPECT_EQ(form.melody().path, "/home/pupil/たろう.mid");

    // An empty melody in a file emptied by the reset is a step too: its file comes back.
    form.OpenFile({ "空.mid", WriteMidiFile({}), "/home/pupil/空.mid" });
    form.Command1_Click();
    form.Undo();
    EXPECT_EQ(view.fileName, "空");

    // Another file opened, and taken back: the melody before, in its own file.
    form.OpenFile({ "じろう.mid", WriteMidiFile({}), "/home/pupil/じろう.mid" });
    form.OpenFile({ "たろう.mid", WriteMidiFile(chosen), "/home/pupil/たろう.mid" });
    form.Undo();
    EXPECT_EQ(view.fileName, "じろう");
    expectShows({});
}

TEST_F(FormTest, AHundredStepsAndMoreGoBackToTheStart)
{
    // Column 0's six notes in turn, 150 presses, each a step.
    for (int i = 0; i < 150; ++i)
        form.Command4_Click(i % 6);
    for (int i = 0; i < 150; ++i)
        form.Undo();
    expectShows({});
    EXPECT_FALSE(form.canUndo());
    form.Undo(); // nothing more: nothing happens
    expectShows({});
    for (int i = 0; i < 150; ++i)
        form.Redo();
    Choices last {};
    last[0] = 149 % 6 + 1;
    expectShows(last);
}

TEST(FormKeeping, EveryChangeIsKeptButNeverWorseThanBefore)
{
    RecordedOutputs outputs;
    FakeClock clock;
    ScriptedPump pump { clock };
    RecordingView view { clock };
    RecordingFiles files;
    std::int64_t now = 1798148000;
    Choices one {}, two {};
    one[0] = 1;
    two[0] = 1;
    two[1] = 1;
    files.kept = { { chosen, now - 3600 }, { two, now - 7200 } };
    Form form { view, files };
    form.setClock([&] { return now; });
    form.Load();

    // An untouched session keeps nothing; nor the melody kept last, opened again, nor an
    // emptied one: what was kept before stays the newest.
    form.Command1_Click();
    form.OpenMelody(chosen);
    form.Command1_Click();
    form.Closing();
    EXPECT_TRUE(files.own.empty());

    // Each change from then on is the session's melody, kept at once: a press, an undo, a
    // code pasted, the last melody opened; an emptied grid leaves the one before.
    const struct {
        const char *name;
        std::function<void()> change;
        std::optional<Choices> kept; // empty: nothing kept anew
    } steps[] = {
        { "a press", [&] { form.Command4_Click(0); }, one },
        { "the same press, emptying", [&] { form.Command4_Click(0); }, std::nullopt },
        { "the undo", [&] { form.Undo(); }, std::nullopt }, // the melody kept already
        { "a code pasted", [&] { form.PasteCode("11000000000000"); }, two },
        { "the reset", [&] { form.Command1_Click(); }, std::nullopt },
        { "the last melody", [&] { form.Menu(design::MenuAction::OpenLast); }, chosen },
        { "a file opened", [&] { form.OpenFile(fileOf("a.mid", one)); }, one },
        { "an undo", [&] { form.Undo(); }, chosen },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        now += 10;
        const std::size_t before = files.own.size();
        step.change();
        if (step.kept) {
            ASSERT_EQ(files.own.size(), before + 1);
            EXPECT_EQ(files.own.back(), (form::KeptMelody { *step.kept, now }));
        } else {
            EXPECT_EQ(files.own.size(), before);
        }
    }
    // The other sessions' melodies were read once, at start-up, not at every change; the menu
    // reads them afresh and offers them.
    EXPECT_EQ(files.reads, 2) << "at start-up and for the last melody";
    form.Menu(design::MenuAction::OpenEarlier);
    EXPECT_EQ(files.calls, std::vector<std::string> { "choose among 2" });
}

TEST(FormTitles, AFileNameWithoutItsFoldersAndLastExtension)
{
    const struct {
        const char *name;
        const char *title;
    } cases[] = {
        { "たろう.mid", "たろう" },
        { "/home/pupil/たろう.mid", "たろう" },
        { "C:\\Users\\pupil\\taro.MID", "taro" },
        { "3年1組.taro.midi", "3年1組.taro" },
        { "taro", "taro" },
        { ".mid", ".mid" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(form::titleOf(c.name), c.title) << c.name;
}

TEST(FormTitles, AFileNameProposedIsOneNameInTheFolderShown)
{
    const struct {
        const char *title;
        const char *name;
    } cases[] = {
        { "7 山田たろう", "7 山田たろう" },
        { "山田/たろう", "山田／たろう" },
        { "../../evil", "．．／..／evil" },
        { "...たろう.", "．．．たろう." },
        { "a\\b:c*d?e\"f<g>h|i", "a＼b：c＊d？e＂f＜g＞h｜i" },
        { "山田\tたろう\n", "山田 たろう " },
        { "del\x7f, next line\u0085", "del , next line " },
        { "たろう💖 はなこ💕 \uFEFF", "たろう💖 はなこ💕 \uFEFF" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(form::fileNameOf(c.title), c.name) << c.title;
}

TEST_F(FormTest, ThePupilsNameIsKeptShownAndOnEveryMelody)
{
    // Asked for from the menu with what is kept; entered, it is kept on the device.
    form.Menu(design::MenuAction::Pupil);
    EXPECT_EQ(files.calls, std::vector<std::string> { "ask for the pupil " });
    form.SetPupil({ " 山田たろう ", "3年1組", "7" });
    EXPECT_EQ(files.kept_pupil, (Pupil { "山田たろう", "3年1組", "7" }));
    EXPECT_EQ(view.pupilLine, "3年1組 7番 山田たろう");

    // The melody's files take the pupil's number and name, and say whose they are.
    form.OpenMelody(chosen);
    Melody melody = form.melody();
    EXPECT_EQ(melody.title, "7 山田たろう");
    EXPECT_EQ(melody.pupil, files.kept_pupil);
    form.Command1_Click();
    EXPECT_EQ(form.melody().title,
        "7 山田たろう" + form::freshTitle(now).substr(std::string("旋律").size()));
    form.Menu(design::MenuAction::Save);
    EXPECT_EQ(files.calls.back().rfind("write saveAs 7 山田たろう 2026年", 0), 0u)
        << files.calls.back();

    // A file of another pupil opens under its own name; a device without a pupil's name takes
    // the file's pupil for the melody's.
    form.OpenFile({ "はなこ.mid", WriteMidiFile(chosen, { "はなこ", "3年2組", "" }) });
    EXPECT_EQ(form.melody().title, "はなこ");
    EXPECT_EQ(form.melody().pupil.name, "山田たろう");
    form.SetPupil({});
    EXPECT_EQ(form.melody().pupil.name, "はなこ");
    EXPECT_EQ(view.pupilLine, "3年2組 はなこ");

    // The next start-up has it again.
    files.kept_pupil = { "じろう", "", "12" };
    Form next { view, files };
    next.Load();
    EXPECT_EQ(next.melody().pupil, files.kept_pupil);
    EXPECT_EQ(view.pupilLine, "12番 じろう");
}

// One login for a class: after the choice, every start asks for the name, and the device keeps
// none past the session.
TEST_F(FormTest, OnASharedComputerTheNameIsAskedAtEveryStartAndNotKept)
{
    form.SetPupil({ "山田たろう", "3年1組", "7" });
    EXPECT_FALSE(form.isChecked(design::MenuAction::SharedComputer));
    form.Shown();
    EXPECT_TRUE(files.calls.empty()) << "a computer of one pupil asks nothing at the start";

    // Chosen: the name holds for this session, and the device forgets it.
    form.Menu(design::MenuAction::SharedComputer);
    EXPECT_TRUE(form.isChecked(design::MenuAction::SharedComputer));
    EXPECT_TRUE(files.shared);
    EXPECT_EQ(files.kept_pupil, Pupil {});
    EXPECT_EQ(form.pupil().name, "山田たろう");

    // The next start: nobody's name, asked for once the window is up; the one given goes with
    // the session.
    Form next { view, files };
    next.Load();
    EXPECT_EQ(next.pupil(), Pupil {});
    EXPECT_EQ(view.pupilLine, "");
    EXPECT_TRUE(next.isChecked(design::MenuAction::SharedComputer));
    files.calls.clear();
    next.Shown();
    EXPECT_EQ(files.calls, std::vector<std::string> { "ask for the pupil " });
    next.SetPupil({ "はなこ", "3年2組", "４" });
    EXPECT_EQ(view.pupilLine, "3年2組 4番 はなこ");
    EXPECT_EQ(files.kept_pupil, Pupil {});
    next.OpenMelody(chosen);
    EXPECT_EQ(next.melody().title, "4 はなこ");

    // Chosen again, the device is one pupil's: the name is kept once more.
    next.Menu(design::MenuAction::SharedComputer);
    EXPECT_FALSE(files.shared);
    EXPECT_EQ(files.kept_pupil, (Pupil { "はなこ", "3年2組", "4" }));
}

TEST_F(FormTest, NoteNamesAreAnOptionOfThePrintedPage)
{
    EXPECT_FALSE(form.melody().noteNames);
    EXPECT_FALSE(form.isChecked(design::MenuAction::NoteNames));
    form.Menu(design::MenuAction::NoteNames);
    EXPECT_TRUE(form.isChecked(design::MenuAction::NoteNames));
    EXPECT_TRUE(form.melody().noteNames);
    EXPECT_TRUE(form::pageOf(form.melody()).scores.front().noteNames);
    form.Menu(design::MenuAction::NoteNames);
    EXPECT_FALSE(form.melody().noteNames);
}

// Every sound plays a melody as the piano does, word for word and at the same times, after one
// program change for its instrument; the piano, the default, sends none.
TEST(FormSound, EachSoundIsOneProgramChangeThenTheNotesAsBefore)
{
    const std::map<std::string_view, std::uint8_t> programs { { "piano", 0 }, { "koto", 107 },
        { "shamisen", 106 }, { "shakuhachi", 77 }, { "recorder", 74 }, { "keyboardHarmonica", 22 },
        { "xylophone", 13 } };
    ASSERT_EQ(programs.size(), design::sounds.size());
    std::optional<Words> piano;
    for (const design::Sound &sound : design::sounds) {
        SCOPED_TRACE(std::string(sound.id));
        RecordedOutputs outputs;
        FakeClock clock;
        ScriptedPump pump { clock };
        RecordingView view { clock };
        RecordingFiles files;
        files.kept_sound = sound.id;
        Form form { view, files };
        form.Load();
        form.OpenMelody(chosen);
        form.Command3_Click();
        form.Command4_Click(20);
        std::vector<platform::SentWord> sent = outputs->words;
        const auto programChanges = std::count_if(sent.begin(), sent.end(),
            [](const platform::SentWord &w) { return (w.word & 0xF0) == 0xC0; });
        const std::uint8_t program = programs.at(sound.id);
        EXPECT_EQ(sound.program, program);
        if (program == 0) {
            EXPECT_EQ(programChanges, 0);
        } else {
            ASSERT_EQ(programChanges, 1);
            EXPECT_EQ(sent.front().word, 0xC0u | program << 8) << "before the first note";
            sent.erase(sent.begin());
        }
        const Words notes = asExpected(sent, sent.front().tick);
        if (!piano)
            piano = notes;
        EXPECT_EQ(notes, *piano);
    }
}

// Chosen in the menu's dialog: sent at once and kept on the device, once for each change;
// the files carry it, and a file opened with one brings it back.
TEST_F(FormTest, TheSoundIsChosenKeptAndCarriedByTheFiles)
{
    outputs->words.clear();
    form.Menu(design::MenuAction::Sound);
    EXPECT_EQ(files.calls.back(), "ask for the sound 0");
    const std::size_t koto = *design::soundWithId("koto");
    form.ChooseSound(koto);
    form.ChooseSound(koto);
    EXPECT_EQ(files.kept_sound, "koto");
    ASSERT_EQ(outputs->words.size(), 1u);
    EXPECT_EQ(outputs->words.front().word, 0x6BC0u);
    EXPECT_EQ(form.melody().sounding.program, 107);
    EXPECT_EQ(Module1::ChosenProgram(), 107);

    // The piano again is program 0, sent, as the output plays the koto now.
    form.ChooseSound(design::pianoSound);
    ASSERT_EQ(outputs->words.size(), 2u);
    EXPECT_EQ(outputs->words.back().word, 0x00C0u);
    EXPECT_EQ(files.kept_sound, "piano");
    EXPECT_EQ(form.melody().sounding.program, 0);

    // A file with the recorder's program sets the sound; one without leaves it.
    form.OpenFile({ "ふえ.mid", WriteMidiFile(chosen, {}, { 74, false }) });
    EXPECT_EQ(form.sound(), *design::soundWithId("recorder"));
    EXPECT_EQ(files.kept_sound, "recorder");
    EXPECT_EQ(outputs->words.back().word, 0x4AC0u);
    form.OpenFile(fileOf("ピアノ.mid", {}));
    EXPECT_EQ(form.sound(), *design::soundWithId("recorder"));
    // Another program than the seven is not a sound to choose.
    form.OpenFile({ "オルガン.mid", WriteMidiFile(chosen, {}, { 19, false }) });
    EXPECT_EQ(form.sound(), *design::soundWithId("recorder"));
}

// ゆっくり: a check item, off at first, that the sound files follow and the melody files do not.
TEST_F(FormTest, SlowIsACheckItemOfThePlaybacksAndTheSoundFile)
{
    EXPECT_FALSE(form.isChecked(design::MenuAction::Slow));
    EXPECT_FALSE(form.melody().sounding.slow);
    form.Menu(design::MenuAction::Slow);
    EXPECT_TRUE(form.isChecked(design::MenuAction::Slow));
    EXPECT_TRUE(form.melody().sounding.slow);
    form.Menu(design::MenuAction::Slow);
    EXPECT_FALSE(form.melody().sounding.slow);
}

// How to play it: a check item; what it shows is the chosen sound's instrument's.
TEST_F(FormTest, FingeringIsAnOptionOfThePrintedPageForTheSoundsInstrument)
{
    EXPECT_EQ(form.melody().fingering, design::Fingering::None);
    form.Menu(design::MenuAction::Fingering);
    EXPECT_TRUE(form.isChecked(design::MenuAction::Fingering));
    EXPECT_EQ(form.melody().fingering, design::Fingering::Keyboard) << "the piano's";
    const std::pair<const char *, design::Fingering> shown[] = {
        { "recorder", design::Fingering::Recorder },
        { "keyboardHarmonica", design::Fingering::Keyboard },
        { "koto", design::Fingering::Koto },
        { "shakuhachi", design::Fingering::None },
    };
    for (const auto &[id, fingering] : shown) {
        form.ChooseSound(*design::soundWithId(id));
        EXPECT_EQ(form.melody().fingering, fingering) << id;
        EXPECT_EQ(form::pageOf(form.melody()).scores.front().fingering, fingering) << id;
    }
    // The class's overview is opened with it, for its printout.
    form.ChooseSound(*design::soundWithId("recorder"));
    form.Menu(design::MenuAction::ClassOverview);
    EXPECT_EQ(view.classShown.back().second, design::Fingering::Recorder);
    form.Menu(design::MenuAction::Fingering);
    EXPECT_EQ(form.melody().fingering, design::Fingering::None);
}

// The pupil's window only opens the class's overview, its printout with the note names as the
// pupil's own has them.
TEST_F(FormTest, TheMenuOpensTheClassOverview)
{
    form.Menu(design::MenuAction::ClassOverview);
    form.Menu(design::MenuAction::NoteNames);
    form.Menu(design::MenuAction::ClassOverview);
    ASSERT_EQ(view.classShown.size(), 2u);
    EXPECT_FALSE(view.classShown[0].first);
    EXPECT_TRUE(view.classShown[1].first);
    EXPECT_EQ(view.classShown[1].second, design::Fingering::None);
}

TEST_F(FormTest, PressesNestedInAPreviewKeepTheMelodyWhole)
{
    // During button 20's preview (column 3), each of these; then the outer press ends.
    const struct {
        const char *name;
        std::function<void()> nested;
        Choices expected;
    } cases[] = {
        { "the same button again", [&] { form.Command4_Click(20); }, {} },
        { "another row of the column", [&] { form.Command4_Click(23); },
            [] {
                Choices c {};
                c[3] = 6;
                return c;
            }() },
        { "the reset", [&] { form.Command1_Click(); }, {} },
        { "a melody opened", [&] { form.OpenMelody(chosen); }, chosen },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        form.Command1_Click();
        pump.at(clock.elapsedMs() + 50, c.nested);
        form.Command4_Click(20);
        expectShows(c.expected);
    }
}

// However quick the fingers, a burst ends as the same clicks one after another leave it: each
// press runs inside the previews and playbacks before it, as deep as the program lets them go.
TEST_F(FormTest, ABurstOfPressesEndsAsThePressesOneAfterAnother)
{
    for (const Burst &burst : bursts()) {
        SCOPED_TRACE(burst.name);
        form.Command1_Click();
        const std::uint64_t start = clock.elapsedMs();
        for (const Burst::Click &click : burst.clicks)
            pump.at(start + std::uint64_t(click.atMs), [&, button = click.button] {
                if (button == Burst::playTwoBars)
                    form.Command2_Click();
                else
                    form.Command4_Click(button);
            });
        // The event loop, idle between the clicks, until the last has been handled.
        Module1::WaitMilliseconds(burst.clicks.back().atMs + 15000);

        RecordingView oneView { clock };
        RecordingFiles oneFiles;
        Form oneByOne { oneView, oneFiles };
        oneByOne.Load();
        for (const Burst::Click &click : burst.clicks)
            if (click.button != Burst::playTwoBars)
                oneByOne.Command4_Click(click.button);
        EXPECT_EQ(form.model().ButtonOn, oneByOne.model().ButtonOn);
        expectShows(oneByOne.model().ColumnChoice);
    }
}

} // namespace
