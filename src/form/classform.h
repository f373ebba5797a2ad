#pragma once

// The teacher's overview of a class's melodies, as a form of its own beside the pupil's: what
// every control of the overview does, once for all front ends. Files, folders and ZIPs read in
// (classreader.h), links and codes pasted, the class list given; any melody played as the
// pupil's four-bar playback sounds, one at a time (再生 on another row stops the one playing,
// and the playing row's button stops it), the pupil's own melody left as it is; a row taken
// out, the list emptied, and either taken back; the class printed or written as a PDF,
// `perPage` to a page. The front end shows it through ClassView.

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

    void Print(int perPage);
    void Write(int perPage);
    std::vector<PrintedPage> pages(int perPage) const;

    const ClassWork &work() const { return m_work; }
    // The row playing, if any.
    std::optional<std::size_t> playing() const;
    // What its printout shows under the notes, as the pupil's does.
    void setNoteNames(bool on) { m_noteNames = on; }
    void setFingering(design::Fingering fingering) { m_fingering = fingering; }
    // Where the time comes from (seconds since 1970): the system's clock, or a test's.
    void setClock(std::function<std::int64_t()> now) { m_now = std::move(now); }

    // At least this many removals are kept to take back.
    static constexpr std::size_t undoSteps = 20;

private:
    void changed();
    void step();
    std::optional<std::size_t> rowOf(std::uint64_t id) const;

    ClassView &m_view;
    FileService &m_files;
    ClassWork m_work;
    std::vector<ClassWork> m_undo;
    bool m_noteNames = false;
    design::Fingering m_fingering = design::Fingering::None;
    // The melody playing, by its id, and the one to play once it has stopped.
    std::optional<std::uint64_t> m_playing;
    std::optional<std::uint64_t> m_next;
    bool m_stop = false;
    std::size_t m_inputs = 0;
    std::function<std::int64_t()> m_now;
};

} // namespace form
