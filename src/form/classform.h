#pragma once

// The teacher's overview of a class's melodies, as a form of its own beside the pupil's: what
// every control of the overview does, once for all front ends. Files, folders and ZIPs read in
// (classreader.h), links and codes pasted, the class list given; any melody played as the
// pupil's four-bar playback sounds, one at a time (再生 on another row stops the one playing,
// and the playing row's button stops it), the pupil's own melody left as it is; a row taken
// out, the list emptied, and either taken back; the class printed or written as a PDF,
// `perPage` to a page. The front end shows it through ClassView.
//
// For the class to hear them together, melodies are chosen to be joined, in the order the
// teacher chooses them, and played as one piece: each one's four bars after the other's in the
// one rhythm, through the same playback as a pupil's, with no pause but the rhythm's own rests.
// The piece is saved as one MIDI file or one sound file and printed as one score. The names can
// be hidden, for listening without knowing whose a melody is: then neither the presentation
// (presentation.h) nor the joined piece's files and pages name anyone.

#include "classreader.h"
#include "classwork.h"
#include "formview.h"
#include "printout.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace form {

class ClassView {
public:
    virtual ~ClassView() = default;
    // The class as it is now (its rows, the failed inputs, who is missing), shown afresh.
    virtual void showClass(const ClassWork &work) = 0;
    // The row whose melody is playing, or none: its button says 停止 meanwhile.
    virtual void showPlaying(std::optional<std::size_t> row) = 0;
    // Whether there is a removal to take back.
    virtual void showUndoable(bool undoable) = 0;
    // The rows chosen to be joined, in the order they play, and whether they play now (the
    // joined piece's button says 停止 meanwhile).
    virtual void showJoined(const std::vector<std::size_t> &rows, bool playing) = 0;
    virtual void showNamesHidden(bool hidden) = 0;
};

class ClassForm {
public:
    // `files` prints and writes the pages.
    ClassForm(ClassView &view, FileService &files);
    ClassForm(const ClassForm &) = delete;
    ClassForm &operator=(const ClassForm &) = delete;

    // What the teacher chose, read through the front end's way to the files.
    void Add(ClassFiles &files, const std::vector<ClassFiles::Item> &chosen);
    void AddCodes(std::string_view text);
    // An input that gave nothing to read.
    void AddFailure(std::string_view name, std::string_view reason);
    // The class list pasted (see parseClassList); empty text for none.
    void SetClassList(std::string_view text);

    // Plays a row's melody, stopping any other row's first; the playing row's own button stops
    // it. Returns when nothing of the overview plays any more.
    void Play(std::size_t row);
    void Stop();
    // A row taken out, the whole list emptied; Undo takes the last of them back.
    void Remove(std::size_t row);
    void Clear();
    void Undo();
    bool canUndo() const { return !m_undo.empty(); }

    // A row's melody chosen to be joined, after those chosen before it, or taken out of the
    // piece; at most maxJoined are chosen.
    void Join(std::size_t row, bool joined);
    // The melodies chosen, played as one piece, as Play plays one melody (it stops whatever
    // plays first); while the piece plays, it stops it.
    void PlayJoined();
    // The joined piece printed as one score (four bars a system, each system named), or written
    // as one MIDI file or one sound file (`file`), or as the front end asks.
    void PrintJoined();
    void WriteJoined(PieceFile file);
    JoinedPiece joinedPiece() const;
    // Names hidden, or shown again: see the header's comment.
    void HideNames(bool hidden);

    void Print(int perPage);
    void Write(int perPage);
    std::vector<PrintedPage> pages(int perPage) const;

    const ClassWork &work() const { return m_work; }
    // The row playing, if any; whether it plays as part of the joined piece, and which part.
    std::optional<std::size_t> playing() const;
    bool playingJoined() const { return m_playing && m_joinedPlaying; }
    // The rows chosen to be joined, in the order they play.
    std::vector<std::size_t> joined() const;
    bool namesHidden() const { return m_namesHidden; }
    bool noteNames() const { return m_noteNames; }
    // What its printout shows under the notes, as the pupil's does.
    design::Fingering fingering() const { return m_fingering; }
    void setNoteNames(bool on) { m_noteNames = on; }
    void setFingering(design::Fingering fingering) { m_fingering = fingering; }
    // Where the time comes from (seconds since 1970): the system's clock, or a test's.
    void setClock(std::function<std::int64_t()> now) { m_now = std::move(now); }

    // What is told to one more part of the program as it sounds (the presentation): the melody
    // whose four bars begin, with its place in the joined piece where it is part of it; each
    // event of the rhythm as it sounds; the end of what played; and any change of the list, of
    // the melodies chosen to be joined or of the names' being hidden.
    class Watcher {
    public:
        virtual ~Watcher() = default;
        virtual void playing(std::size_t row, std::optional<std::size_t> part) = 0;
        virtual void sounding(int event) = 0;
        virtual void stopped() = 0;
        virtual void classChanged() = 0;
    };
    void setWatcher(Watcher *watcher) { m_watcher = watcher; }

    // At least this many removals are kept to take back.
    static constexpr std::size_t undoSteps = 20;
    // The most melodies joined into one piece: ten minutes and more of sound.
    static constexpr std::size_t maxJoined = 100;

private:
    void changed();
    void joinedChanged();
    void step();
    // Plays `ids` one after the other; `joined` where they are the joined piece.
    void play(std::vector<std::uint64_t> ids, bool joined);
    std::optional<std::size_t> rowOf(std::uint64_t id) const;

    ClassView &m_view;
    FileService &m_files;
    ClassWork m_work;
    std::vector<ClassWork> m_undo;
    bool m_noteNames = false;
    design::Fingering m_fingering = design::Fingering::None;
    bool m_namesHidden = false;
    // The melodies chosen to be joined, by their ids, in the order they play.
    std::vector<std::uint64_t> m_joined;
    // The melody playing, by its id; what is to play once it has stopped, and whether that is
    // the joined piece.
    std::optional<std::uint64_t> m_playing;
    bool m_joinedPlaying = false;
    std::vector<std::uint64_t> m_next;
    bool m_nextJoined = false;
    bool m_stop = false;
    std::size_t m_inputs = 0;
    std::function<std::int64_t()> m_now;
    Watcher *m_watcher = nullptr;
};

// A melody of the joined piece as its score and its file name it: by 組, 番号 and name, or, with
// the names hidden, by its place in the piece (「旋律　2」).
std::string joinedPartName(const ClassMelody &melody, std::size_t part, bool namesHidden);

} // namespace form
