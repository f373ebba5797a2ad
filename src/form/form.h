#pragma once

// The program's behaviour, written once for every front end.
//
// How the layers meet: src/platform (the MIDI calls and the millisecond counter, a folder per
// back end) is reached only through src/sound (Module1: the output, notes, rests, the waits);
// src/melody holds the melody, its rhythm, note selection, playback, codes and files; src/design
// the window as data (controls, score geometry, texts, the menu, the fit); src/form, here, what
// every click does. The front ends, src/window (Form1, Qt) and src/web (Page), build the
// controls from the design, hand every click to the Form, and show what it asks through
// FormView and FileService (formview.h). Calls go down this list, never up: a change of
// behaviour is made here, a change of look in src/design, a change of platform in its folder.
//
// The handlers keep the designer's names: Load at start-up, and the clicks of Command1 (reset),
// Command2 and Command3 (play two or four bars), Command4 (a note button, with its index),
// Command5 (exit) and Command6 (the file menu, whose items run through Menu). A click runs to
// its end on the one thread; the waits of a preview or a playback run the clicks that come
// meanwhile, nested, as the event loop would.
//
// Nothing a pupil makes is lost: every change of the melody (a press, the reset, a melody
// opened, pasted or brought back, an undo) is a step that Undo takes back and Redo makes
// again, in silence, with the file the melody belonged to then, and is kept as the session's
// melody at once, so that it outlives a crash or a session that ends without a word; never an
// empty melody, nor, until it changes, the one an earlier session kept; and a melody that
// belongs to a file shows that, and whether it was changed since, and is saved to it again as
// editors save.
//
// A pupil gives a name once (名前, 組, 番号), which the device keeps: every melody file saved
// carries it, the title shows it, and every printed page and export names the pupil. On a
// computer the pupils share, the name is asked at every start and kept for that session only. The
// file menu also opens the teacher's overview of a class's melodies, which is a form of its own
// (classform.h).

#include "formview.h"
#include "printout.h"

#include "design/menu.h"
#include "melody/melodymodel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace form {

class Form {
public:
    Form(FormView &view, FileService &files);
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    // Start-up: run once, before the window is first shown.
    void Load();
    // The window is on the screen: on a shared computer, the pupil is asked for a name.
    void Shown();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click(int index);
    void Command5_Click();
    void Command6_Click();
    // An item of the file menu, from the menu, its shortcut or the page's events.
    void Menu(design::MenuAction item);

    // Draws the melody on the staff afresh: heads and stems of the chosen columns, then a beam
    // for every pair of eighths both chosen and a flag for an eighth whose partner is empty.
    void RedrawScore();
    // The melody as if the pupil had pressed it into an empty grid, without a sound.
    void OpenMelody(const melody::Choices &choices);

    // What the front end's part of a menu item brought back: a file read to open, the
    // clipboard's text, the melody written to a file (which it belongs to from now on: its name,
    // and where the front end can write it again), or a write that failed (with the file's name).
    void OpenFile(const FileRead &file);
    void PasteCode(std::string_view text);
    void Saved(std::string_view fileName, std::string_view path = {});
    void WriteFailed(std::string_view fileName = {});
    // The window is closing by its frame, or the session is ending: the melody is kept now.
    void Closing();

    // The name, 組 and 番号 entered: on every melody from now on, and kept on the device unless
    // it is shared.
    void SetPupil(const melody::Pupil &pupil);
    const melody::Pupil &pupil() const { return m_pupil; }
    // Whether a check item of the menu is on.
    bool isChecked(design::MenuAction item) const;
    // The sound every playback plays in from now on (design::sounds), kept on the device.
    void ChooseSound(std::size_t sound);
    std::size_t sound() const { return m_sound; }

    // One step back or forward through the changes of the melody; nothing where there is none.
    void Undo();
    void Redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    melody::MelodyModel &model() { return m_model; }
    const melody::MelodyModel &model() const { return m_model; }
    // The melody with the name its files take: the file it belongs to, 「旋律」 at first (the
    // pupil's number and name where the pupil gave them), and after a reset that with the date
    // and time; and the file itself, where it has one.
    Melody melody() const;

    // Where the time comes from (seconds since 1970): the system's clock, or a test's.
    void setClock(std::function<std::int64_t()> now) { m_now = std::move(now); }

    // At least this many steps are kept to go back through.
    static constexpr std::size_t undoSteps = 200;

private:
    // The piece of work the melody is: the file it belongs to (its name, where the front end can
    // write it again, the melody as that file holds it and whose the file says it is), or the
    // name a new one takes. A reset begins another, a file opened is another; saving names it.
    struct Document {
        std::string fileName;
        std::string path;
        melody::Choices inFile {};
        melody::Pupil pupil;
        std::string untitled;
    };
    // A melody as a step left it, in its piece of work.
    struct Step {
        melody::Choices choices {};
        std::shared_ptr<Document> document;
        bool operator==(const Step &) const = default;
    };

    // After anything that may have changed the melody: a step, if it did.
    void openLast();
    void stepDone();
    // What every change of the melody tells the front end.
    void changed();
    void restore(const Step &step);
    void travel(std::vector<Step> &from, std::vector<Step> &to);
    void soundIn(std::size_t sound);
    design::Fingering fingering() const;
    void keep();
    void showFileName();

    FormView &m_view;
    FileService &m_files;
    melody::MelodyModel m_model;
    std::shared_ptr<Document> m_document;
    // Whose the melody is: the pupil of this device, or where none was given, the file's.
    melody::Pupil m_pupil;
    bool m_noteNames = false;
    bool m_fingering = false;
    std::size_t m_sound = design::pianoSound;
    bool m_shared = false;
    // The melody as the last step left it, and the steps to go back and forward to.
    Step m_shown;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    // The newest melody an earlier session kept, as read at start-up, and this session's own.
    std::optional<melody::Choices> m_keptBefore;
    std::optional<melody::Choices> m_kept;
    std::function<std::int64_t()> m_now;
};

// What opening a file gives: its melody and the title its name gives, or what to tell the user
// (unreadable, too large, not MIDI, damaged, another program's).
struct Opened {
    melody::Choices choices {};
    std::string title;
    melody::Pupil pupil;
    std::uint8_t program = 0;
};
std::variant<Opened, std::string> openMelodyFile(const FileRead &file);

// A file's name without its folders and its last extension: 「たろう.mid」 is 「たろう」. A name
// that is nothing but an extension keeps it.
std::string titleOf(std::string_view fileName);
// A title as a file's name to propose: the characters a file name holds on no system the files
// go to (/ \ : * ? " < > |) as their full-width forms, and leading dots, which would hide the
// file; control characters as spaces. So 「山田/たろう」 is one file's name in the folder shown.
std::string fileNameOf(std::string_view title);

// 「旋律」 with the local date and time of `time` (seconds since 1970).
std::string freshTitle(std::int64_t time);
// The local time of `time` as strftime's `format` writes it; empty where it cannot.
std::string localTimeText(std::int64_t time, std::string_view format);

} // namespace form
