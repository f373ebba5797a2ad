#pragma once

// The teacher's overview of a class's melodies on the page: what it does is form::ClassForm's,
// shown by the page's shell (site/class.js) as a dialog whose rows are filled as they scroll
// into view; the files the device's pickers gave and the ZIPs among them are read through the
// program's own reader (form/classreader.h), the ZIPs' entries unpacked in the page. Its
// presentation (発表) is pagepresentation.h's.

#include "pagepresentation.h"

#include "form/classform.h"

#include <emscripten/val.h>

#include <functional>

class PageClass final : private form::ClassView {
public:
    // A canvas of the staff with `choices` drawn on it, `scale` times the design's size.
    using Score = std::function<emscripten::val(const melody::Choices &choices, double scale)>;
    PageClass(form::FileService &files, Score score);

    // Puts the dialog's texts and limits in the shell.
    void setup();
    // Shown, the note names on its printout as the pupil's are.
    void open(bool noteNames, design::Fingering fingering);
    // An event of the overview's (its type starts with "class").
    void handle(const std::string &type, const emscripten::val &event);

private:
    void showClass(const form::ClassWork &work) override;
    void showPlaying(std::optional<std::size_t> row) override;
    void showUndoable(bool undoable) override;
    void showJoined(const std::vector<std::size_t> &rows, bool playing) override;
    void showNamesHidden(bool hidden) override;

    form::ClassForm m_class;
    PagePresentation m_presentation { m_class };
    Score m_score;
    emscripten::val m_shell;
};
