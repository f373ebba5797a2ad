/*
 * Turns entries of the design's table into HTML elements and restyles elements afterwards.
 * makeControl builds the element by the control's kind, then writes id, place, layer, colours,
 * font and accessible name onto it through the small setters further down. Nothing is kept here:
 * the state lives in the elements, and a new element is returned unattached, so the caller has to
 * put it into the page. elementId and noteButtonOf belong together, the second reading back the
 * ids the first makes for note buttons.
 */
#include "pagecontrols.h"

#include "canvaspainter.h"

#include "design/access.h"
#include "design/pictures.h"
#include "design/score.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

using emscripten::val;

namespace {

// The face's families in the design's order (design::typefaceOf), as the site's generated
// style sheet declares them.
std::string fontStack(design::Face face)
{
    return face == design::Face::Mincho ? "var(--font-mincho)" : "var(--font-gothic)";
}

void setAccessible(const val &element, const design::Control &c)
{
    const design::Accessible accessible = design::accessibleFor(c.name);
    setAttribute(element, "aria-label", accessible.name);
    if (!accessible.description.empty())
        setAttribute(element, "aria-description", accessible.description);
}

void setFont(const val &element, const design::Control &c)
{
    setStyle(element, "fontFamily", fontStack(c.face));
    setStyle(element, "fontSize", px(design::pixelSize(c.points)));
}

// The marker's lines as the box shows them; CR LF is how the text ends each of them.
std::string shownLines(std::string_view text)
{
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "A\r\nB" becomes "A\nB", while a lone CR or LF is copied as it stands. At the last
        // character substr yields just one character, so the comparison fails there.
        if (text.substr(i, 2) == "\r\n") {
            lines += '\n';
            ++i;
        } else {
            lines += text[i];
        }
    }
    return lines;
}

val makeButton(const val &document, const design::Control &c)
{
    val button = makeElement(document, "button", "button");
    // Without an explicit type, a button inside a form would submit it.
    button.set("type", std::string("button"));
    if (c.picture != design::Picture::None) {
        val picture = makeElement(document, "img", "picture");
        // An empty alt keeps the picture out of what is read aloud; makeControl names the button
        // itself.
        picture.set("alt", std::string());
        picture.set("draggable", false);
        picture.set("src",
            c.picture == design::Picture::Play
                ? std::string("artwork/play.png")
                : builtInPictureUrl(melody::rowOf(c.index), melody::Look::Normal));
        button.call<void>("appendChild", picture);
    }
    if (!c.text.empty()) {
        val caption = makeElement(document, "span", "caption");
        caption.set("textContent", c.text);
        button.call<void>("appendChild", caption);
    }
    if (c.array == "Command4")
        setAttribute(button, "aria-pressed", "false");
    return button;
}

val makeElementFor(const val &document, const design::Control &c)
{
    switch (c.kind) {
    case design::Kind::Label: {
        val label = makeElement(document, "div", "label");
        showLabelText(label, c, false);
        return label;
    }
    case design::Kind::Button:
        return makeButton(document, c);
    case design::Kind::PictureBox: {
        // The staff's systems go in it (PageStaff), each in the picture box's look.
        val box = makeElement(document, "div", "picturebox");
        box.set("role", std::string("img"));
        box.set("tabIndex", 0);
        return box;
    }
    // A text box leaves the switch and becomes the marker below: text presented as one image, not
    // a field to type in.
    case design::Kind::TextBox:
        break;
    }
    val marker = makeElement(document, "div", "marker");
    marker.set("role", std::string("img"));
    setAttribute(marker, "aria-disabled", "true");
    marker.set("textContent", shownLines(c.text));
    return marker;
}

} // namespace

val makeControl(const val &document, const design::Control &c, int layer)
{
    val e = makeElementFor(document, c);
    e.set("id", elementId(c.name));
    placeElement(e, c.rect);
    // Left, top and z-index act only on positioned elements, so the style sheet has to position
    // these classes.
    setStyle(e, "zIndex", std::to_string(layer));
    if (c.background && c.kind != design::Kind::PictureBox)
        setStyle(e, "backgroundColor", cssColor(*c.background));
    if (c.foreground)
        setStyle(e, "color", cssColor(*c.foreground));
    if (c.face != design::Face::None)
        setFont(e, c);
    // A label is read by its own text and needs no separate name.
    if (c.kind != design::Kind::Label)
        setAccessible(e, c);
    return e;
}

void placeElement(const val &element, const design::Rect &rect)
{
    setStyle(element, "left", px(rect.left));
    setStyle(element, "top", px(rect.top));
    setStyle(element, "width", px(rect.width));
    setStyle(element, "height", px(rect.height));
}

void showLabelText(val label, const design::Control &c, bool broken)
{
    label.set("textContent", c.text);
    // Setting the whole text above also removes an earlier br, so a repeated call can switch
    // between one and two lines. lineBreak is an offset into the text, 0 meaning no break: "ab cd"
    // with 3 gives "ab " and "cd".
    if (!broken || c.lineBreak == 0)
        return;
    const val document = val::global("document");
    label.set("textContent", c.text.substr(0, c.lineBreak));
    label.call<void>("append", makeElement(document, "br"),
        document.call<val>("createTextNode", c.text.substr(c.lineBreak)));
}

std::string elementId(std::string_view designerName)
{
    std::string id(designerName);
    std::replace(id.begin(), id.end(), '(', '-');
    id.erase(std::remove(id.begin(), id.end(), ')'), id.end());
    return id;
}

int noteButtonOf(std::string_view id)
{
    constexpr std::string_view prefix = "Command4-";
    if (!id.starts_with(prefix))
        return -1;
    int n = -1;
    const auto [end, error] = std::from_chars(id.data() + prefix.size(), id.data() + id.size(), n);
    // The number must fill the rest of the id and be a valid index. "Command4-20" gives 20;
    // "Command4-" and "Command4-20x" give -1, as does "Command4--3", which parses as -3.
    if (error != std::errc() || end != id.data() + id.size() || n < 0 || n >= melody::ButtonCount)
        return -1;
    return n;
}

val makeElement(const val &document, const char *tag, const char *className)
{
    val element = document.call<val>("createElement", std::string(tag));
    if (className)
        element.set("className", std::string(className));
    return element;
}

void setStyle(const val &element, const char *property, const std::string &value)
{
    element["style"].set(property, value);
}

void setAttribute(const val &element, const char *name, const std::string &value)
{
    element.call<void>("setAttribute", std::string(name), value);
}

std::string px(double value)
{
    char text[32];
    // Four significant digits, without trailing zeros: 123.456 gives "123.5px" and 80.0 gives
    // "80px". Whole pixels are exact only below 10000.
    std::snprintf(text, sizeof text, "%.4gpx", value);
    return text;
}

std::string pictureUrl(int row, melody::Look look)
{
    return design::pictureFileName(row, look);
}

std::string builtInPictureUrl(int row, melody::Look look)
{
    return "artwork/" + design::builtInPictureName(row, look);
}
