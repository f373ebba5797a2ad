#pragma once

// The page's controls made from the design's table (design/layout.h) as HTML elements, and the
// few things the page does to elements: each control placed at the design's pixels, in its
// colours and font, named for assistive technology, with its designer name as id
// ("Command4(20)" as "Command4-20").

#include "design/layout.h"
#include "melody/noteselection.h"

#include <emscripten/val.h>

#include <string>
#include <string_view>

// A control as an element, `layer` deep among the controls (later ones lie on top).
emscripten::val makeControl(const emscripten::val &document, const design::Control &c, int layer);
// An element at a place of the design's pixels (or an arrangement's).
void placeElement(const emscripten::val &element, const design::Rect &rect);
// A label's text; `broken` on two lines where the control says it may be broken.
void showLabelText(emscripten::val label, const design::Control &c, bool broken);

std::string elementId(std::string_view designerName);
// The index of a note button from its element id, "Command4-20"; -1 for any other id.
int noteButtonOf(std::string_view id);

emscripten::val makeElement(
    const emscripten::val &document, const char *tag, const char *className = nullptr);
void setStyle(const emscripten::val &element, const char *property, const std::string &value);
void setAttribute(const emscripten::val &element, const char *name, const std::string &value);
std::string px(double value);

// The site's picture file of a row and look, and the picture built into the site.
std::string pictureUrl(int row, melody::Look look);
std::string builtInPictureUrl(int row, melody::Look look);
