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

#include "formview.h"

#include "design/menu.h"
#include "melody/melodymodel.h"

#include <string>
#include <string_view>
#include <variant>

namespace form {

class Form {
public:
    Form(FormView &view, FileService &files);
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    // Start-up: run once, before the window is first shown.
    void Load();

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
    // clipboard's text, a file written under a name (which the melody takes), or a write that
    // failed.
    void OpenFile(const FileRead &file);
    void PasteCode(std::string_view text);
    void Saved(std::string_view fileName);
    void WriteFailed();
    // The window is closing by its frame, or the page is being left: the melody is kept.
    void Closing();

    melody::MelodyModel &model() { return m_model; }
    const melody::MelodyModel &model() const { return m_model; }
    // The melody with the name of the file it came from (at first 「旋律」).
    Melody melody() const { return { m_title, m_model.ColumnChoice }; }

private:
    void openLast();

    FormView &m_view;
    FileService &m_files;
    melody::MelodyModel m_model;
    std::string m_title;
};

// What opening a file gives: its melody and the title its name gives, or what to tell the user
// (unreadable, too large, not MIDI, damaged, another program's).
struct Opened {
    melody::Choices choices {};
    std::string title;
};
std::variant<Opened, std::string> openMelodyFile(const FileRead &file);

// A file's name without its folders and its last extension: 「たろう.mid」 is 「たろう」. A name
// that is nothing but an extension keeps it.
std::string titleOf(std::string_view fileName);

} // namespace form
