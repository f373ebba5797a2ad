// The class's presentation as a form of its own, seen through a recording view: the keys and
// controls that go through the melodies, play and leave; the note shown as it sounds; the
// screen following the joined piece; the names hidden everywhere it shows; and its layout on
// the classroom's screens, readable from the back.

#include "classfakes.h"
#include "fakeclock.h"
#include "recordedoutputs.h"
#include "words.h"

#include "design/fingering.h"
#include "design/presentation.h"
#include "design/staff.h"
#include "form/presentation.h"
#include "melody/midifile.h"
#include "melody/rhythmtemplate.h"
#include "sound/module1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace form;
using namespace classfakes;

namespace {

class RecordingPresentationView final : public PresentationView {
public:
    explicit RecordingPresentationView(FakeClock &clock)
        : m_clock(clock)
    {
    }
    void showPresented(const Presented &shown) override { presented.push_back(shown); }
    void showSounding(std::optional<int> event) override
    {
        sounding.push_back({ event ? *event : -1, m_clock.elapsedMs() });
    }
    void endPresentation() override { ++ended; }

    const Presented &now() const { return presented.back(); }

    std::vector<Presented> presented;
    // Each event shown sounding (-1 for none) and when.
    std::vector<std::pair<int, std::uint64_t>> sounding;
    int ended = 0;

private:
    FakeClock &m_clock;
};

class PresentationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Module1::OpenOutput();
        PupilsFiles files;
        form.Add(files, files.items());
    }
    void TearDown() override { Module1::CloseOutput(); }

    RecordedOutputs outputs;
    FakeClock clock;
    ScriptedPump pump { clock };
    RecordingClassView classView;
    PrintingFiles files;
    ClassForm form { classView, files };
    RecordingPresentationView view { clock };
    Presentation presentation { form, view };
};

TEST_F(PresentationTest, KeysAndControlsGoThroughTheMelodiesPlayAndLeave)
{
    presentation.Open(1);
    EXPECT_EQ(view.now().who, "3年1組　2番　いとう");
    EXPECT_EQ(view.now().position, "2 / 3");
    EXPECT_EQ(view.now().title, "3年1組　2番　いとう — 発表");

    // Each key as a keyboard or a presenter's remote sends it, where it leads from row 1.
    const struct {
        PresentationKey key;
        std::size_t row;
    } moves[] = {
        { PresentationKey::Right, 2 },
        { PresentationKey::Left, 0 },
        { PresentationKey::Down, 2 },
        { PresentationKey::Up, 0 },
        { PresentationKey::PageDown, 2 },
        { PresentationKey::PageUp, 0 },
        { PresentationKey::End, 2 },
        { PresentationKey::Home, 0 },
    };
    for (const auto &[key, row] : moves) {
        presentation.Open(1);
        EXPECT_TRUE(presentation.Key(key));
        EXPECT_EQ(presentation.shown(), row) << int(key);
    }
    // No further than the ends.
    presentation.Previous();
    EXPECT_EQ(presentation.shown(), 0u);
    EXPECT_TRUE(view.now().first);
    presentation.Last();
    presentation.Next();
    EXPECT_EQ(presentation.shown(), 2u);
    EXPECT_TRUE(view.now().last);

    // Space plays the melody shown, as the pupil's four-bar playback, shown playing meanwhile.
    bool shownPlaying = false;
    pump.at(clock.elapsedMs() + 100, [&] { shownPlaying = view.now().playing; });
    const platform::DWORD start = clock.tick();
    outputs->words.clear();
    presentation.Key(PresentationKey::Space);
    EXPECT_EQ(describe(asExpected(outputs->words, start)),
        describe(expectedPlayback(std::vector<int>(19, 69), 22)));
    EXPECT_TRUE(shownPlaying);
    EXPECT_FALSE(view.now().playing);

    // Enter plays, and Space stops it at its next note; moving on stops it too.
    pump.at(clock.elapsedMs() + 500, [&] { presentation.Key(PresentationKey::Space); });
    auto began = clock.elapsedMs();
    presentation.Key(PresentationKey::Enter);
    EXPECT_LE(clock.elapsedMs() - began, 500u + 400u);
    pump.at(clock.elapsedMs() + 500, [&] { presentation.Key(PresentationKey::Left); });
    began = clock.elapsedMs();
    presentation.Play();
    EXPECT_LE(clock.elapsedMs() - began, 500u + 400u);
    EXPECT_EQ(presentation.shown(), 1u);

    // Escape leaves, stopping what plays; keys then do nothing.
    pump.at(clock.elapsedMs() + 500, [&] { presentation.Key(PresentationKey::Escape); });
    began = clock.elapsedMs();
    presentation.Play();
    EXPECT_LE(clock.elapsedMs() - began, 500u + 400u);
    EXPECT_EQ(view.ended, 1);
    EXPECT_FALSE(presentation.isOpen());
    EXPECT_FALSE(presentation.Key(PresentationKey::Right));
}

// How to play the notes: as the printouts have it when opened, then the presentation's own
// toggle; always the instrument of the sound chosen now, offered only for one that has a way.
TEST_F(PresentationTest, TheFingeringIsTheSoundsInstrumentsAndAToggle)
{
    presentation.Open(0);
    EXPECT_EQ(view.now().fingering, design::Fingering::None);
    EXPECT_TRUE(view.now().fingerable) << "the piano's keyboard";
    presentation.ShowFingering(true);
    EXPECT_EQ(view.now().fingering, design::Fingering::Keyboard);
    const struct {
        std::uint8_t program;
        design::Fingering fingering;
    } sounds[] = {
        { 74, design::Fingering::Recorder },
        { 107, design::Fingering::Koto },
        { 77, design::Fingering::None },
        { 22, design::Fingering::Keyboard },
    };
    for (const auto &[program, fingering] : sounds) {
        Module1::ChooseProgram(program);
        presentation.Next();
        presentation.Previous();
        EXPECT_EQ(view.now().fingering, fingering) << int(program);
        EXPECT_EQ(view.now().fingerable, fingering != design::Fingering::None) << int(program);
    }
    presentation.ShowFingering(false);
    EXPECT_EQ(view.now().fingering, design::Fingering::None);
    presentation.Leave();

    Module1::ChooseProgram(107);
    form.setFingering(design::Fingering::Koto);
    presentation.Open(0);
    EXPECT_EQ(view.now().fingering, design::Fingering::Koto);
}

TEST_F(PresentationTest, TheNoteIsShownAsItSounds)
{
    presentation.Open(0);
    view.sounding.clear();
    const std::uint64_t start = clock.elapsedMs();
    presentation.Play();
    // Each of the 22 events when its word is sent, then none.
    ASSERT_EQ(view.sounding.size(), 23u);
    std::uint64_t at = start;
    for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(view.sounding[std::size_t(i)].first, i);
        EXPECT_EQ(view.sounding[std::size_t(i)].second, at) << "event " << i;
        at += std::uint64_t(melody::RhythmTemplate[std::size_t(i)].milliseconds);
    }
    EXPECT_EQ(view.sounding.back(), (std::pair<int, std::uint64_t> { -1, start + 6400 }));
}

TEST_F(PresentationTest, TheScreenFollowsTheJoinedPiece)
{
    form.Join(2, true);
    form.Join(0, true);
    presentation.Open(1);
    EXPECT_TRUE(view.now().joinable);

    std::vector<std::string> positions;
    pump.at(clock.elapsedMs() + 100, [&] { positions.push_back(view.now().position); });
    pump.at(clock.elapsedMs() + 6500, [&] { positions.push_back(view.now().position); });
    pump.at(clock.elapsedMs() + 6600, [&] { EXPECT_TRUE(view.now().joinedPlaying); });
    presentation.PlayJoined();
    EXPECT_EQ(
        positions, (std::vector<std::string> { "つなげて再生　1 / 2", "つなげて再生　2 / 2" }));
    // It stays on the last, in its place among the class's.
    EXPECT_EQ(presentation.shown(), 0u);
    EXPECT_EQ(view.now().position, "1 / 3");
    EXPECT_FALSE(view.now().joinedPlaying);
}

TEST_F(PresentationTest, HiddenNamesStayHiddenWhereverItShows)
{
    form.Join(1, true);
    form.Join(2, true);
    presentation.Open(0);
    presentation.HideNames(true);
    EXPECT_TRUE(form.namesHidden());
    // Through every melody, a joined playback and the notes names.
    presentation.Next();
    presentation.ShowNoteNames(true);
    presentation.PlayJoined();
    presentation.First();
    std::string everything;
    std::size_t since = 0;
    for (std::size_t i = 0; i < view.presented.size(); ++i)
        if (view.presented[i].namesHidden && !since)
            since = i;
    for (std::size_t i = since; i < view.presented.size(); ++i) {
        const Presented &p = view.presented[i];
        EXPECT_TRUE(p.namesHidden);
        EXPECT_TRUE(p.who.empty());
        everything += p.title + "\n" + p.position + "\n";
    }
    const JoinedPiece piece = form.joinedPiece();
    everything += std::string(piece.midi.begin(), piece.midi.end());
    for (const PrintedPage &page : piece.pages)
        for (const PrintedText &text : page.texts)
            everything += text.text + "\n";
    for (const char *secret : { "あおき", "いとう", "うえだ", "3年1組", "番" })
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret << " in " << everything;
    EXPECT_NE(everything.find("3 / 3 — 発表"), std::string::npos) << everything;

    // Shown again where the teacher asks.
    presentation.HideNames(false);
    EXPECT_EQ(view.now().who, "3年1組　1番　あおき");
}

TEST_F(PresentationTest, ItKeepsUpWithTheList)
{
    presentation.Open(1);
    // The melody shown taken out: the next takes its place; the list emptied: it is over.
    form.Remove(1);
    EXPECT_EQ(view.now().who, "3年1組　3番　うえだ");
    EXPECT_EQ(view.now().position, "2 / 2");
    form.Clear();
    EXPECT_EQ(view.ended, 1);
    EXPECT_FALSE(presentation.isOpen());
    // Nothing to show: it does not open.
    presentation.Open(0);
    EXPECT_FALSE(presentation.isOpen());
}

bool inside(const design::Rect &inner, const design::Rect &outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right() <= outer.right()
        && inner.bottom() <= outer.bottom();
}

bool apart(const design::Rect &a, const design::Rect &b)
{
    return a.right() <= b.left || b.right() <= a.left || a.bottom() <= b.top || b.bottom() <= a.top;
}

TEST(PresentationLayout, ReadableFromTheBackOfTheClassroom)
{
    using design::Fingering;
    const struct {
        design::Size screen;
        bool noteNames;
        std::size_t systems;
        Fingering fingering = Fingering::None;
    } screens[] = {
        { { 1920, 1080 }, false, 2 },
        { { 1920, 1080 }, true, 2 },
        { { 1280, 720 }, false, 2 },
        { { 1280, 720 }, true, 2 },
        { { 3840, 1080 }, false, 1 },
        { { 390, 844 }, false, 4 },
        // The band of the fingering takes its room from the staff's (see the README).
        { { 1920, 1080 }, false, 2, Fingering::Recorder },
        { { 1920, 1080 }, true, 1, Fingering::Recorder },
        { { 1280, 720 }, true, 2, Fingering::Keyboard },
        { { 390, 844 }, false, 4, Fingering::Koto },
    };
    for (const auto &[screen, noteNames, systems, fingering] : screens) {
        const std::string what = std::to_string(int(screen.width)) + "x"
            + std::to_string(int(screen.height)) + (noteNames ? " with note names" : "")
            + (fingering != Fingering::None ? " with the fingering" : "");
        const design::PresentationLayout layout
            = design::presentationLayout(screen, noteNames, fingering);
        const design::Rect all { 0, 0, int(screen.width), int(screen.height) };
        ASSERT_EQ(layout.systems.size(), systems) << what;
        if (fingering != Fingering::None)
            for (const design::StaffSystem &system : layout.systems)
                EXPECT_GE(system.bottom,
                    design::fingeringBottom(noteNames, fingering, design::Band::UnderNotes))
                    << what;
        if ((screen.width == 1920 || screen.width == 1280) && fingering == Fingering::None) {
            EXPECT_GE(layout.whoSize, 48) << what;
            EXPECT_LE(layout.whoSize * 1.1, layout.who.height) << what;
            // The lines 22.5 of the staff picture's pixels apart, in both directions.
            for (const design::StaffSystem &system : layout.systems) {
                EXPECT_GE(22.5 * system.magnification(), 24) << what;
                EXPECT_GE(
                    22.5 * (system.place.height - 2 * design::staffBorder) / system.height(), 24)
                    << what;
            }
        }
        // Everything on the screen, nothing over anything else.
        std::vector<design::Rect> parts { layout.who, layout.position, layout.controls };
        for (const design::StaffSystem &system : layout.systems)
            parts.push_back(system.place);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(inside(parts[i], all)) << what << ", part " << i;
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_TRUE(apart(parts[i], parts[j])) << what << ", parts " << j << " and " << i;
        }
        // The four bars, each in one system, in order, the note names' row included.
        EXPECT_EQ(layout.systems.front().firstColumn, 0);
        EXPECT_EQ(layout.systems.back().lastColumn, melody::ColumnCount - 1);
        EXPECT_EQ(layout.systems.back().barsTo, design::barLines.back().last + 3);
        for (std::size_t i = 1; i < layout.systems.size(); ++i)
            EXPECT_EQ(layout.systems[i].barsFrom, layout.systems[i - 1].barsTo) << what;
        if (noteNames)
            EXPECT_GT(layout.systems.front().bottom, design::noteNameY + design::noteNameSize / 2);

        // Every event marked within its system, over its own note or rest, left to right.
        design::Rect before;
        for (int event = 0; event < melody::FourBarEvents; ++event) {
            const design::Rect box = design::soundingBox(layout, event);
            bool placed = false;
            for (const design::StaffSystem &system : layout.systems)
                placed = placed || inside(box, system.place);
            EXPECT_TRUE(placed && box.width > 0) << what << ", event " << event;
            if (event > 0 && box.top == before.top)
                EXPECT_LE(before.right(), box.left + 1) << what << ", event " << event;
            before = box;
        }
    }
}

} // namespace
