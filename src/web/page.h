#pragma once

// The program as a web page: the designed window built as HTML elements from the design's table
// (design/layout.h), each with its designer name as id ("Command4(20)" as "Command4-20"), and
// scaled as a whole to the browser's viewport by the design's fit rule. The page owns the melody
// model; its handlers are the desktop window's: Load at start-up and the clicks of Command1 to
// Command6 (the file menu, pagefiles.h). Input reaches them through the page's pump (pagepump.h),
// from the page's idle loop or from inside a wait, as on the desktop; the melody is kept in the
// address's fragment.

#include "canvaspainter.h"
#include "pagefiles.h"

#include "melody/melodymodel.h"
#include "melody/noteselection.h"

#include <emscripten/val.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Page final : private melody::NoteButtons {
public:
    Page();

    // Start-up, then the melody of the address, if it holds one.
    void Load();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click(int index);
    void Command5_Click();
    void Command6_Click();

    // The melody as if the pupil had pressed it into an empty grid, without a sound.
    void OpenMelody(const melody::Choices &choices);
    // A message to the pupil, over the page, with an OK button.
    void tell(const std::string &message);

    void RedrawScore();

    // One input event of the page's queue: a click or a key on a control, or a new viewport.
    void handle(const emscripten::val &event);
    // Scales the design to the viewport, never above its own size, centred at the top.
    void fitToViewport();

    // What the exit button does once the output is closed: end the session.
    void setSessionEnd(std::function<void()> end) { m_endSession = std::move(end); }

private:
    void setupControls();
    void setupMessage();
    void setPicture(int button, melody::Look look) override;
    void setBackground(int button, melody::Look look) override;
    void click(const std::string &id);
    void moveFocus(int button, const std::string &key);
    void melodyChanged();
    // The staff's melody as text, for assistive technology.
    void describeStaff();
    emscripten::val element(const std::string &designerName) const;

    melody::MelodyModel m_model;
    emscripten::val m_document;
    emscripten::val m_form = emscripten::val::undefined();
    emscripten::val m_staff = emscripten::val::undefined();
    // By button index.
    std::vector<emscripten::val> m_noteButtons;
    std::vector<emscripten::val> m_notePictures;
    std::optional<CanvasPainter> m_painter;
    std::optional<PageFiles> m_files;
    std::string m_fragment;
    std::function<void()> m_endSession;
};
