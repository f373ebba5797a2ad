#pragma once

// The page's way with files, for the program's file menu (form/form.h decides what each item
// does): the menu's items from the design's table, handed to the page's shell (site/files.js),
// which shows the menu, the device's file picker, downloads, the clipboard and printing, and
// keeps the melody in the browser's storage for the next visit. What the browser brings back
// (a file, the clipboard's text, a failure) comes as an event of the page's queue.

#include "form/formview.h"

#include "design/fingering.h"

#include <emscripten/val.h>

#include <functional>
#include <string>

class PageFiles final : public form::FileService {
public:
    // A canvas of the staff with `choices` drawn on it, `scale` times the design's size, with
    // the note names and how to play the notes under them where asked, and whose it is at its
    // top-left (the pupil's line, empty for none).
    using Score = std::function<emscripten::val(const melody::Choices &choices, double scale,
        bool noteNames, const std::string &caption, design::Fingering fingering)>;
    explicit PageFiles(Score score);

    // Puts the menu's items on the page.
    void setup();
    void showMenuUnder(const emscripten::val &element);
    // Shows or hides an item of the menu: of the two arrangements' items, the one the page
    // does not show.
    void showItem(design::MenuAction item, bool shown);

    void chooseFile() override;
    void write(design::MenuAction item, const form::Melody &melody) override;
    void print(const form::Melody &melody) override;
    void copyText(const std::string &text) override;
    void requestPaste() override;
    void requestCode() override;
    std::string link() override;
    std::vector<form::KeptMelody> keptMelodies() override;
    // At once: the browser's storage takes it at no cost.
    void keepMelody(const form::KeptMelody &melody) override;
    void keepNow() override { }
    void chooseKept(const std::vector<form::KeptMelody> &melodies) override;
    // In the browser's storage of the page's own.
    melody::Pupil pupil() override;
    void keepPupil(const melody::Pupil &pupil) override;
    bool sharedComputer() override;
    void keepSharedComputer(bool shared) override;
    void askPupil(const melody::Pupil &current) override;
    // In the browser's storage too; chosen in a small dialog of the page's.
    std::string keptSound() override;
    void keepSound(std::string_view id) override;
    void askSound(std::size_t current) override;
    // The browser's print dialog, which also saves a PDF.
    void printPages(const std::vector<form::PrintedPage> &pages, const std::string &title) override;
    void writePages(
        const std::vector<form::PrintedPage> &pages, const std::string &proposed) override;
    // Downloaded as a MIDI file, or as a sound file the page renders.
    void writePiece(const form::JoinedPiece &piece, form::PieceFile file) override;
    // A check item's mark.
    void showChecked(const std::string &id, bool checked);

private:
    Score m_score;
    emscripten::val m_files;
};
