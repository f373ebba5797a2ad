#pragma once

// The program as a web page: the designed window built as HTML elements from the design's table
// (design/layout.h), each with its designer name as id ("Command4(20)" as "Command4-20"), and
// scaled as a whole to the browser's viewport by the design's fit rule. On a touch screen too
// small for the design's note buttons, and when the pupil asks for large buttons, the same
// elements stand in a touch arrangement of the design (design/arrangement.h) instead; the
// pupil's choice is kept for the next visit.
//
// It is the page's front end of the program's behaviour (form/form.h): input reaches the Form
// through the page's pump (pagepump.h), from the page's idle loop or from inside a wait, as on
// the desktop, and the Form shows what it does through this page (FormView) and its file menu
// (pagefiles.h). The melody is kept in the address's fragment.

#include "canvaspainter.h"
#include "pageclass.h"
#include "pagefiles.h"

#include "design/arrangement.h"
#include "form/form.h"

#include <emscripten/val.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Page final : private form::FormView {
public:
    Page();

    form::Form &form() { return m_form; }

    // Start-up, then the melody of the address, if it holds one.
    void Load();

    // One input event of the page's queue: a click or a key on a control, a menu item, what
    // the browser brought back for the file menu, or a new viewport.
    void handle(const emscripten::val &event);
    // Shows the arrangement that suits the viewport, scaled to it, never above its own size,
    // centred at the top.
    void fitToViewport();

    // What the exit button does once the output is closed: end the session.
    void setSessionEnd(std::function<void()> end) { m_endSession = std::move(end); }

private:
    void setupControls();
    void setupMessage();
    void arrange(const design::Arrangement &arrangement);
    void click(const std::string &id);
    void moveFocus(int button, const std::string &key);
    emscripten::val element(const std::string &designerName) const;
    // A canvas of its own, off the page, with `choices` on the staff at `scale`, the note names
    // and how to play them under the notes where asked, and the caption at its top-left.
    emscripten::val scoreCanvas(const melody::Choices &choices, double scale, bool noteNames,
        const std::string &caption, design::Fingering fingering = design::Fingering::None) const;

    // What the Form shows.
    void setPicture(int button, melody::Look look) override;
    void setBackground(int button, melody::Look look) override;
    design::Painter &staff() override;
    void showStaffText(const std::string &text) override;
    void tell(std::string_view message) override;
    void showStartUpMessage(std::string_view message) override;
    void showMenu() override;
    void endProgram() override;
    void melodyChanged() override;
    void showFileName(const std::string &name, bool changed, const std::string &pupil) override;
    void showClassOverview(bool noteNames, design::Fingering fingering) override;
    // The address changed by the pupil (a link pasted into the tab, the back button).
    void addressChanged(const std::string &fragment);
    void chooseArrangement(design::ArrangementChoice choice) override;

    emscripten::val m_document;
    // Form1 as an element: the designed window.
    emscripten::val m_window = emscripten::val::undefined();
    emscripten::val m_staffBox = emscripten::val::undefined();
    // Every control, in the order of the design's table.
    std::vector<emscripten::val> m_controls;
    // By button index.
    std::vector<emscripten::val> m_noteButtons;
    std::vector<emscripten::val> m_notePictures;
    std::optional<PageStaff> m_staff;
    std::string m_fragment;
    std::function<void()> m_endSession;
    // The device's side of the arrangements (site/display.js): touch, and the choice kept.
    emscripten::val m_display;
    design::ArrangementChoice m_choice = design::ArrangementChoice::Fitting;
    const design::Arrangement *m_arrangement = nullptr;
    PageFiles m_files;
    PageClass m_class;
    form::Form m_form;
};
