#pragma once

// The class's presentation on the page (the overview's 「発表」): what it does is
// form::Presentation's; the page's shell (site/presentation.js) fills the screen with it, places
// its texts, canvases and controls where the design lays them out for the screen's size
// (design/presentation.h), and hands on its keys and clicks. The staff's systems are drawn on
// the shell's canvases at the screen's resolution only when the shell asks (after the melody,
// the note names or the size changed), which comes as an event of the page's queue, handled
// inside the program's waits: a melody following another in a joined piece costs the playback
// nothing.

#include "form/presentation.h"

#include "design/presentation.h"

#include <emscripten/val.h>

#include <string>

class PagePresentation final : private form::PresentationView {
public:
    explicit PagePresentation(form::ClassForm &classForm);

    // An event of the presentation's (its type starts with "classPresent").
    void handle(const std::string &type, const emscripten::val &event);

private:
    void showPresented(const form::Presented &presented) override;
    void showSounding(std::optional<int> event) override;
    void endPresentation() override;
    void show(bool redraw);
    void draw();
    emscripten::val shell() const;

    form::Presentation m_presentation;
    form::Presented m_presented;
    design::PresentationLayout m_layout;
    design::Size m_size;
    double m_ratio = 1;
};
