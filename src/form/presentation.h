#pragma once

// The class's melodies on the classroom's screen, one at a time (発表): a form of its own over
// the class's overview (classform.h), for every front end. The screen shows the pupil's 組,
// 番号 and name, or nothing of them while the names are hidden, where the melody stands among
// the class's (「12 / 38」), and its staff as large as the screen allows (design/presentation.h),
// with the note names and how to play the notes on the sound's instrument under them where
// asked. The melody shown plays as the pupil's four-bar playback sounds (in the sound chosen,
// slowly where the playbacks are), through the overview, so that one melody plays at a time
// wherever it was started; the note sounding is shown as it sounds.
// The melodies chosen to be joined play as one piece from here too, and the screen follows the
// sound: it shows the melody that sounds, and where it stands in the piece. Next and previous
// come by the controls and by the keys a keyboard and a presenter's remote send; moving on
// stops what plays. The front end shows it through PresentationView.

#include "classform.h"

#include "melody/melodycode.h"

#include <cstdint>
#include <optional>
#include <string>

namespace form {

// What the screen shows.
struct Presented {
    melody::Choices choices {};
    // 組, 番号 and the name on one line; empty while the names are hidden.
    std::string who;
    // 「12 / 38」 among the class's melodies, or while the joined piece plays, its place in it.
    std::string position;
    // The presentation's title, for its window or the page: never a name while they are hidden.
    std::string title;
    // The melody written out for assistive technology, as the window's staff gives it.
    std::string staffText;
    bool namesHidden = false;
    bool noteNames = false;
    // How to play the notes, shown under them (design/fingering.h), or none; and whether the
    // instrument of the sound chosen has a way to show, which the presentation then offers.
    design::Fingering fingering = design::Fingering::None;
    bool fingerable = false;
    // Something plays: the play button says 停止. The joined piece plays: its button says 停止.
    bool playing = false;
    bool joinedPlaying = false;
    // Melodies are chosen to be joined: the presentation offers to play them.
    bool joinable = false;
    // The melody shown is the class's first, its last: there is no going further that way.
    bool first = false;
    bool last = false;
};

class PresentationView {
public:
    virtual ~PresentationView() = default;
    // The presentation filling its screen, or shown afresh as it is now.
    virtual void showPresented(const Presented &presented) = 0;
    // The event of the rhythm (RhythmTemplate's index) that sounds now, or none.
    virtual void showSounding(std::optional<int> event) = 0;
    // The presentation is over: the screen shows what it showed before.
    virtual void endPresentation() = 0;
};

// The keys it answers: the arrows, Page Up and Page Down (a presenter's remote sends these)
// and Home and End go through the melodies; Space, Enter and F5 (a remote's start button)
// play; Escape leaves.
enum class PresentationKey {
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Space,
    Enter,
    F5,
    Escape
};

class Presentation final : private ClassForm::Watcher {
public:
    Presentation(ClassForm &classForm, PresentationView &view);
    ~Presentation() override;
    Presentation(const Presentation &) = delete;
    Presentation &operator=(const Presentation &) = delete;

    // Shown from the melody of `row`, or the first where there is no such row; nothing where
    // the class has no melody. The note names and the fingering as the printouts have them.
    void Open(std::size_t row);
    void Next();
    void Previous();
    void First();
    void Last();
    // The melody shown played, stopping what plays first; while it plays (or the joined piece
    // does), it is stopped.
    void Play();
    // The joined piece played, or stopped while it plays.
    void PlayJoined();
    void HideNames(bool hidden);
    void ShowNoteNames(bool shown);
    // How to play the notes on the instrument of the sound chosen, under them.
    void ShowFingering(bool shown);
    // Back to the overview; what plays stops.
    void Leave();
    // True where the key is one of the presentation's.
    bool Key(PresentationKey key);

    bool isOpen() const { return m_open; }
    // The row of the melody shown.
    std::optional<std::size_t> shown() const;
    Presented presented() const;

private:
    void playing(std::size_t row, std::optional<std::size_t> part) override;
    void sounding(int event) override;
    void stopped() override;
    void classChanged() override;
    void moveTo(std::size_t row);
    void show();

    ClassForm &m_class;
    PresentationView &m_view;
    bool m_open = false;
    bool m_noteNames = false;
    bool m_fingering = false;
    // The melody shown, by its id (which stays while rows come and go), and its last row.
    std::uint64_t m_shown = 0;
    std::size_t m_row = 0;
    // Its place in the joined piece while that plays.
    std::optional<std::size_t> m_part;
};

} // namespace form
