#include "page.h"

#include "design/access.h"
#include "design/fit.h"
#include "design/layout.h"
#include "design/pictures.h"
#include "design/score.h"
#include "design/texts.h"
#include "melody/melodycode.h"
#include "melody/playback.h"
#include "melody/startup.h"
#include "sound/module1.h"

#include <algorithm>
#include <cstdio>
#include <map>

using emscripten::val;

namespace {

// "Command4(20)" as an element id: "Command4-20".
std::string elementId(std::string_view designerName)
{
    std::string id(designerName);
    std::replace(id.begin(), id.end(), '(', '-');
    id.erase(std::remove(id.begin(), id.end(), ')'), id.end());
    return id;
}

std::string px(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4gpx", value);
    return text;
}

// The design's typeface where the device has it (Windows, under either of its names), the
// metric-compatible IPA fonts where they are installed, and last the IPA subsets the site
// carries as web fonts (declared in tonvelo.css).
std::string fontStack(design::Face face)
{
    const std::string designed = "\"" + std::string(design::familyOf(face)) + "\"";
    if (face == design::Face::Mincho)
        return designed
            + ", \"MS PMincho\", \"IPAPMincho\", \"IPA P明朝\", \"Tonvelo Mincho\", serif";
    return designed
        + ", \"MS PGothic\", \"IPAPGothic\", \"IPA Pゴシック\", \"Tonvelo Gothic\", sans-serif";
}

std::string pictureUrl(int row, melody::Look look)
{
    return design::pictureFileName(row, look);
}

std::string builtInPictureUrl(int row, melody::Look look)
{
    return "artwork/" + design::builtInPictureName(row, look);
}

void setStyle(const val &element, const char *property, const std::string &value)
{
    element["style"].set(property, value);
}

void place(const val &element, const design::Rect &rect, int layer)
{
    setStyle(element, "left", px(rect.left));
    setStyle(element, "top", px(rect.top));
    setStyle(element, "width", px(rect.width));
    setStyle(element, "height", px(rect.height));
    setStyle(element, "zIndex", std::to_string(layer));
}

void setAccessible(const val &element, const design::Control &c)
{
    const design::Accessible accessible = design::accessibleFor(c.name);
    element.call<void>("setAttribute", std::string("aria-label"), accessible.name);
    if (!accessible.description.empty())
        element.call<void>("setAttribute", std::string("aria-description"), accessible.description);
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
        if (text.substr(i, 2) == "\r\n") {
            lines += '\n';
            ++i;
        } else {
            lines += text[i];
        }
    }
    return lines;
}

const std::map<std::string, design::GridMove> &gridKeys()
{
    static const std::map<std::string, design::GridMove> keys {
        { "ArrowLeft", design::GridMove::Left },
        { "ArrowRight", design::GridMove::Right },
        { "ArrowUp", design::GridMove::Up },
        { "ArrowDown", design::GridMove::Down },
        { "Home", design::GridMove::First },
        { "End", design::GridMove::Last },
    };
    return keys;
}

} // namespace

Page::Page()
    : m_document(val::global("document"))
    , m_noteButtons(melody::ButtonCount, val::undefined())
    , m_notePictures(melody::ButtonCount, val::undefined())
    , m_endSession([] {})
{
    m_document.set("title", std::string(design::window().caption));
    setupControls();
    setupMessage();
    fitToViewport();
    m_files.emplace(PageFiles::Window {
        [this]() -> const melody::Choices & { return m_model.ColumnChoice; },
        [this](const melody::Choices &choices) { OpenMelody(choices); },
        [this](const std::string &message) { tell(message); },
        [this](double scale) {
        // A staff of its own, off the page, at `scale` times the design's size.
        val canvas = m_document.call<val>("createElement", std::string("canvas"));
        CanvasPainter painter(canvas, val::module_property("staffPicture"));
        painter.setResolution(scale);
        design::RedrawScore(m_model.ColumnChoice, painter);
        return canvas;
        },
    });
    m_files->setup();
}

val Page::element(const std::string &designerName) const
{
    return m_document.call<val>("getElementById", elementId(designerName));
}

void Page::setupControls()
{
    const design::Window &designed = design::window();
    m_form = m_document.call<val>("createElement", std::string("div"));
    m_form.set("id", std::string("Form1"));
    setStyle(m_form, "width", px(designed.client.width));
    setStyle(m_form, "height", px(designed.client.height));
    setStyle(m_form, "backgroundColor", cssColor(designed.background));

    std::map<std::string, val> made;
    int layer = 0;
    for (const design::Control &c : design::controls()) {
        val e = val::undefined();
        switch (c.kind) {
        case design::Kind::Label:
            e = m_document.call<val>("createElement", std::string("div"));
            e.set("className", std::string("label"));
            e.set("textContent", c.text);
            break;
        case design::Kind::Button: {
            e = m_document.call<val>("createElement", std::string("button"));
            e.set("type", std::string("button"));
            e.set("className", std::string("button"));
            if (c.picture != design::Picture::None) {
                val picture = m_document.call<val>("createElement", std::string("img"));
                picture.set("className", std::string("picture"));
                picture.set("alt", std::string());
                picture.set("draggable", false);
                if (c.picture == design::Picture::Play) {
                    picture.set("src", std::string("artwork/play.png"));
                } else {
                    const int row = melody::rowOf(c.index);
                    picture.set("src", builtInPictureUrl(row, melody::Look::Normal));
                    m_notePictures[std::size_t(c.index)] = picture;
                }
                e.call<void>("appendChild", picture);
            }
            if (!c.text.empty()) {
                val caption = m_document.call<val>("createElement", std::string("span"));
                caption.set("className", std::string("caption"));
                caption.set("textContent", c.text);
                e.call<void>("appendChild", caption);
            }
            if (c.array == "Command4") {
                e.call<void>("setAttribute", std::string("aria-pressed"), std::string("false"));
                m_noteButtons[std::size_t(c.index)] = e;
            }
            break;
        }
        case design::Kind::PictureBox: {
            e = m_document.call<val>("createElement", std::string("div"));
            e.set("className", std::string("picturebox"));
            e.set("role", std::string("img"));
            e.set("tabIndex", 0);
            val canvas = m_document.call<val>("createElement", std::string("canvas"));
            setStyle(canvas, "width", px(design::staffWidth));
            setStyle(canvas, "height", px(design::staffHeight));
            e.call<void>("appendChild", canvas);
            m_painter.emplace(canvas, val::module_property("staffPicture"));
            m_staff = e;
            break;
        }
        case design::Kind::TextBox:
            e = m_document.call<val>("createElement", std::string("div"));
            e.set("className", std::string("marker"));
            e.set("role", std::string("img"));
            e.call<void>("setAttribute", std::string("aria-disabled"), std::string("true"));
            e.set("textContent", shownLines(c.text));
            break;
        }
        e.set("id", elementId(c.name));
        place(e, c.rect, layer++);
        if (c.background)
            setStyle(e, "backgroundColor", cssColor(*c.background));
        if (c.foreground)
            setStyle(e, "color", cssColor(*c.foreground));
        if (c.face != design::Face::None)
            setFont(e, c);
        if (c.kind != design::Kind::Label)
            setAccessible(e, c);
        made.emplace(c.name, e);
    }

    // The order in the document is the reading order and, for the controls that take the
    // keyboard focus, the design's focus order; the layers keep the design's overlaps.
    for (const design::Control &c : design::controls())
        if (c.kind == design::Kind::Label)
            m_form.call<void>("appendChild", made.at(c.name));
    for (const std::string &name : design::focusOrder())
        m_form.call<void>("appendChild", made.at(name));
    for (const design::Control &c : design::controls())
        if (c.kind == design::Kind::TextBox)
            m_form.call<void>("appendChild", made.at(c.name));
    m_document["body"].call<void>("appendChild", m_form);
    RedrawScore();
    // The focus starts on the first control of the focus order.
    made.at(design::focusOrder().front()).call<void>("focus");
}

void Page::setupMessage()
{
    val dialog = m_document.call<val>("createElement", std::string("dialog"));
    dialog.set("id", std::string("message"));
    val text = m_document.call<val>("createElement", std::string("p"));
    text.set("id", std::string("messageText"));
    text.set("textContent", std::string(design::noDeviceMessage));
    val form = m_document.call<val>("createElement", std::string("form"));
    form.set("method", std::string("dialog"));
    val ok = m_document.call<val>("createElement", std::string("button"));
    ok.set("textContent", std::string("OK"));
    form.call<void>("appendChild", ok);
    dialog.call<void>("appendChild", text);
    dialog.call<void>("appendChild", form);
    m_document["body"].call<void>("appendChild", dialog);
}

void Page::fitToViewport()
{
    const val window = val::global("window");
    // The layout viewport: on a phone the window's inner size is the zoomed visual viewport.
    const val viewport = m_document["documentElement"];
    const double width = viewport["clientWidth"].as<double>();
    const double height = viewport["clientHeight"].as<double>();
    const design::Rect &client = design::window().client;
    const double scale = design::fitScale({ width, height });
    setStyle(m_form, "transform", "scale(" + std::to_string(scale) + ")");
    setStyle(m_form, "left", px(std::max(0.0, (width - client.width * scale) / 2)));
    // Below the smallest scale the page scrolls instead.
    val sizer = m_document["documentElement"];
    setStyle(sizer, "width", px(client.width * scale));
    setStyle(sizer, "height", px(client.height * scale));
    m_painter->setResolution(scale * window["devicePixelRatio"].as<double>());
}

void Page::Load()
{
    if (!Module1::OutputDeviceExists()) {
        // The page stays usable behind the message, and silent.
        tell(std::string(design::noDeviceMessage));
    } else {
        melody::StartUp(m_model, *this);
    }
    const std::string hash = val::global("location")["hash"].as<std::string>();
    if (const auto choices = melody::parseMelodyFragment(hash)) {
        melody::ChooseMelody(m_model, *this, *choices);
        RedrawScore();
        m_fragment = hash;
    }
}

void Page::handle(const val &event)
{
    const std::string type = event["type"].as<std::string>();
    if (type == "resize") {
        fitToViewport();
        return;
    }
    if (type == "menu") {
        m_files->run(event["action"].as<std::string>());
        return;
    }
    if (type == "file") {
        m_files->openFile(event["name"].as<std::string>(), event["bytes"]);
        return;
    }
    if (type == "paste") {
        m_files->pasteCode(event["text"].as<std::string>());
        return;
    }
    if (type == "failed") {
        tell(std::string(design::unwritableFileMessage));
        return;
    }
    const std::string id = event["id"].as<std::string>();
    if (type == "click") {
        // Each click's handler, from its start to its end, in the browser's performance tools.
        const val performance = val::global("performance");
        val span = val::object();
        span.set("start", performance.call<double>("now"));
        click(id);
        span.set("end", performance.call<double>("now"));
        performance.call<void>("measure", id, span);
        return;
    }
    if (type == "key") {
        for (int n = 0; n < melody::ButtonCount; ++n)
            if (id == elementId(design::noteButtonName(n)))
                moveFocus(n, event["key"].as<std::string>());
    }
}

void Page::click(const std::string &id)
{
    if (id == "Command1")
        Command1_Click();
    else if (id == "Command2")
        Command2_Click();
    else if (id == "Command3")
        Command3_Click();
    else if (id == "Command5")
        Command5_Click();
    else if (id == "Command6")
        Command6_Click();
    else
        for (int n = 0; n < melody::ButtonCount; ++n)
            if (id == elementId(design::noteButtonName(n)))
                Command4_Click(n);
}

void Page::moveFocus(int button, const std::string &key)
{
    const auto move = gridKeys().find(key);
    if (move != gridKeys().end())
        m_noteButtons[std::size_t(design::gridNeighbour(button, move->second))].call<void>("focus");
}

void Page::RedrawScore()
{
    design::RedrawScore(m_model.ColumnChoice, *m_painter);
    describeStaff();
}

void Page::describeStaff()
{
    const design::Accessible staff = design::accessibleFor("Picture1");
    m_staff.call<void>("setAttribute", std::string("aria-description"),
        staff.description + "。" + design::staffText(m_model.ColumnChoice));
}

void Page::melodyChanged()
{
    const std::string fragment = melody::melodyFragment(m_model.ColumnChoice);
    if (fragment == m_fragment)
        return;
    m_fragment = fragment;
    // In place of the current entry: the melody's steps do not fill the browser's history.
    val::global("history").call<void>("replaceState", val::null(), std::string(), fragment);
    if (m_files)
        m_files->melodyChanged();
}

void Page::setPicture(int button, melody::Look look)
{
    const int row = melody::rowOf(button);
    // The site's picture file, or the built-in picture where it is missing or broken.
    val::module_property("input").call<void>("showPicture", m_notePictures[std::size_t(button)],
        pictureUrl(row, look), builtInPictureUrl(row, look));
}

void Page::setBackground(int button, melody::Look look)
{
    const val &e = m_noteButtons[std::size_t(button)];
    setStyle(e, "backgroundColor", cssColor(design::noteBackground(look)));
    e.call<void>("setAttribute", std::string("aria-pressed"),
        std::string(look == melody::Look::Chosen ? "true" : "false"));
}

void Page::Command1_Click()
{
    melody::ResetNoteGrid(m_model, *this);
    m_painter->clear();
    describeStaff();
    melodyChanged();
}

void Page::Command2_Click()
{
    melody::PlayTwoBars(m_model);
}

void Page::Command3_Click()
{
    melody::PlayFourBars(m_model);
}

void Page::Command4_Click(int index)
{
    melody::PressNoteButton(m_model, *this, index);
    RedrawScore();
    melodyChanged();
}

void Page::Command5_Click()
{
    // Nothing is lost by a click: the melody is kept for the menu's "last melody".
    m_files->keepLastMelody();
    Module1::CloseOutput();
    m_endSession();
}

void Page::Command6_Click()
{
    m_files->showMenuUnder(element("Command6"));
}

void Page::OpenMelody(const melody::Choices &choices)
{
    melody::ChooseMelody(m_model, *this, choices);
    RedrawScore();
    melodyChanged();
}

void Page::tell(const std::string &message)
{
    element("messageText").set("textContent", message);
    val dialog = element("message");
    if (!dialog["open"].as<bool>())
        dialog.call<void>("showModal");
}
