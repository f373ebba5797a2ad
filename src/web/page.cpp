#include "page.h"

#include "design/fingering.h"

#include "pagecontrols.h"

#include "design/access.h"
#include "design/fit.h"
#include "design/layout.h"
#include "design/menu.h"
#include "design/score.h"
#include "design/texts.h"
#include "melody/melodycode.h"
#include "melody/pupil.h"

#include <algorithm>
#include <cmath>
#include <map>

using emscripten::val;

namespace {

// The names browsers give these keys in KeyboardEvent.key. A key that is not listed moves nothing.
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

// The pupil's choice as the page keeps it between visits.
constexpr std::pair<design::ArrangementChoice, std::string_view> choiceNames[] = {
    { design::ArrangementChoice::Designed, "designed" },
    { design::ArrangementChoice::LargeButtons, "largeButtons" },
};

// Fitting has no name in the table: it is what an empty or unknown name gives.
design::ArrangementChoice choiceNamed(const std::string &name)
{
    for (const auto &[choice, named] : choiceNames)
        if (named == name)
            return choice;
    return design::ArrangementChoice::Fitting;
}

} // namespace

Page::Page()
    : m_document(val::global("document"))
    , m_noteButtons(melody::ButtonCount, val::undefined())
    , m_notePictures(melody::ButtonCount, val::undefined())
    , m_endSession([] {})
    , m_display(val::module_property("display"))
    , m_choice(choiceNamed(m_display.call<std::string>("chosen")))
    , m_files([this](const melody::Choices &choices, double scale, bool noteNames,
                  const std::string &caption, design::Fingering fingering) {
        return scoreCanvas(choices, scale, noteNames, caption, fingering);
    })
    , m_class(m_files,
          [this](const melody::Choices &choices,
              double scale) { return scoreCanvas(choices, scale, false, {}); })
    , m_form(*this, m_files)
{
    m_document.set("title", std::string(design::window().caption));
    setupControls();
    setupMessage();
    m_files.setup();
    m_class.setup();
    fitToViewport();
}

// Finds an element only once it is attached to the document; setupControls therefore keeps its new
// elements in a map of its own.
val Page::element(const std::string &designerName) const
{
    return m_document.call<val>("getElementById", elementId(designerName));
}

val Page::scoreCanvas(const melody::Choices &choices, double scale, bool noteNames,
    const std::string &caption, design::Fingering fingering) const
{
    val canvas = makeElement(m_document, "canvas");
    // The whole staff, and below it the band of the fingering where it needs more room.
    design::StaffSystem picture = design::wholeStaff({});
    picture.bottom = int(std::ceil(design::scorePictureHeight(noteNames, fingering)));
    CanvasPainter painter(canvas, val::module_property("staffPicture"), picture);
    painter.setResolution(scale);
    design::RedrawScore(choices, painter);
    if (noteNames)
        painter.drawNoteNames(choices);
    painter.drawFingering(choices, fingering, noteNames);
    if (!caption.empty())
        painter.drawCaption(caption);
    return canvas;
}

void Page::setupControls()
{
    m_window = makeElement(m_document, "div");
    m_window.set("id", std::string("Form1"));
    setStyle(m_window, "backgroundColor", cssColor(design::window().background));

    std::map<std::string, val> made;
    int layer = 0;
    for (const design::Control &c : design::controls()) {
        // Each control gets the next layer number, from 0 in the design's order, whatever its
        // later place in the document.
        val e = makeControl(m_document, c, layer++);
        // A note button is stored under its design index, the number by which setPicture,
        // setBackground and moveFocus find it again.
        if (c.array == "Command4") {
            m_noteButtons[std::size_t(c.index)] = e;
            m_notePictures[std::size_t(c.index)] = e.call<val>("querySelector", std::string("img"));
        } else if (c.kind == design::Kind::PictureBox) {
            // staff() dereferences m_staff, so nothing may draw before the picture box has been
            // made.
            m_staff.emplace(e, val::module_property("staffPicture"));
            m_staffBox = e;
        }
        // Pushed for every control in the design's order: arrange pairs these elements with the
        // design's controls by position.
        m_controls.push_back(e);
        made.emplace(c.name, e);
    }

    // The order in the document is the reading order and, for the controls that take the
    // keyboard focus, the design's focus order; the layers keep the design's overlaps.
    for (const design::Control &c : design::controls())
        if (c.kind == design::Kind::Label)
            m_window.call<void>("appendChild", made.at(c.name));
    // A control that is neither a label nor a text box reaches the page only if the focus order
    // names it.
    for (const std::string &name : design::focusOrder())
        m_window.call<void>("appendChild", made.at(name));
    for (const design::Control &c : design::controls())
        if (c.kind == design::Kind::TextBox)
            m_window.call<void>("appendChild", made.at(c.name));
    m_document["body"].call<void>("appendChild", m_window);
    // No system has a canvas yet, so this drawing is only recorded; arrange replays it once the
    // canvases exist.
    m_form.RedrawScore();
    // The focus starts on the first control of the focus order.
    made.at(design::focusOrder().front()).call<void>("focus");
}

void Page::setupMessage()
{
    val dialog = makeElement(m_document, "dialog");
    dialog.set("id", std::string("message"));
    val text = makeElement(m_document, "p");
    text.set("id", std::string("messageText"));
    text.set("textContent", std::string(design::noDeviceMessage));
    val form = makeElement(m_document, "form");
    // With this method the browser closes the dialog when the button is pressed, without a script
    // and without sending anything.
    form.set("method", std::string("dialog"));
    val ok = makeElement(m_document, "button");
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
    const bool touch = m_display.call<bool>("touch");
    double width = 0;
    design::Shown shown;
    // Where the page comes to scroll, a scroll bar may take some of the width: fitted again.
    for (int pass = 0; pass < 2 && width != viewport["clientWidth"].as<double>(); ++pass) {
        width = viewport["clientWidth"].as<double>();
        const double height = viewport["clientHeight"].as<double>();
        shown = design::arrangementFor({ width, height }, touch, m_choice);
        if (shown.arrangement != m_arrangement)
            arrange(*shown.arrangement);
        const design::Arrangement &a = *shown.arrangement;
        setStyle(m_window, "transform", "scale(" + std::to_string(shown.scale) + ")");
        setStyle(m_window, "left", px(std::max(0.0, (width - a.width * shown.scale) / 2)));
        // Below the design's smallest scale, and on a phone, the page scrolls.
        setStyle(viewport, "width", px(a.width * shown.scale));
        setStyle(viewport, "height", px(a.height * shown.scale));
    }
    m_staff->setResolution(shown.scale * window["devicePixelRatio"].as<double>());
    // The captions and labels large enough to read where a touch arrangement is shown small.
    const std::vector<design::Control> &designed = design::controls();
    for (std::size_t i = 0; i < designed.size(); ++i)
        if (designed[i].face != design::Face::None)
            setStyle(m_controls[i], "fontSize",
                px(design::textPixels(*shown.arrangement, designed[i], shown.scale)));
}

void Page::arrange(const design::Arrangement &arrangement)
{
    // Only the address is kept, so the arrangement has to stay alive as long as the page may
    // compare it.
    m_arrangement = &arrangement;
    setAttribute(m_window, "data-arrangement", std::string(arrangement.name));
    setStyle(m_window, "width", px(arrangement.width));
    setStyle(m_window, "height", px(arrangement.height));
    const std::vector<design::Control> &designed = design::controls();
    // One index serves the design's controls, the arrangement's and m_controls; all three must
    // keep the same order.
    for (std::size_t i = 0; i < designed.size(); ++i) {
        const design::Rect &rect = arrangement.controls[i].rect;
        placeElement(m_controls[i], rect);
        if (designed[i].kind == design::Kind::Label)
            showLabelText(m_controls[i], designed[i], rect.width < designed[i].rect.width);
    }
    m_staff->arrange(arrangement.systems, arrangement.control("Picture1").rect);
    // The menu offers the other arrangement.
    const bool large = arrangement.id != design::ArrangementId::Designed;
    // Exactly one of the two items shows: any arrangement but the designed one offers the way
    // back.
    m_files.showItem(design::MenuAction::LargeButtons, !large);
    m_files.showItem(design::MenuAction::AsDesigned, large);
}

// Applies the choice at once and hands its name to the page. Fitting has no name, so choosing it
// would hand over nothing.
void Page::chooseArrangement(design::ArrangementChoice choice)
{
    m_choice = choice;
    for (const auto &[named, name] : choiceNames)
        if (named == choice)
            m_display.call<void>("choose", std::string(name));
    fitToViewport();
}

void Page::Load()
{
    m_form.Load();
    for (const design::MenuItem &item : design::menuItems(design::FrontEnd::Page))
        if (item.checkable)
            m_files.showChecked(std::string(item.id), m_form.isChecked(item.action));
    const std::string hash = val::global("location")["hash"].as<std::string>();
    if (const auto choices = melody::parseMelodyFragment(hash)) {
        // Already in the address: opened, not written there again.
        m_fragment = hash;
        m_form.OpenMelody(*choices);
    }
    m_form.Shown();
}

void Page::handle(const val &event)
{
    const std::string type = event["type"].as<std::string>();
    if (type == "resize") {
        fitToViewport();
    } else if (type == "menu") {
        if (const design::MenuItem *item = design::menuItem(event["action"].as<std::string>())) {
            m_form.Menu(item->action);
            if (item->checkable)
                m_files.showChecked(std::string(item->id), m_form.isChecked(item->action));
        }
    } else if (type == "file") {
        form::FileRead file { event["name"].as<std::string>() };
        file.tooLarge = event["tooLarge"].as<bool>();
        if (!file.tooLarge)
            file.bytes = emscripten::convertJSArrayToNumberVector<std::uint8_t>(event["bytes"]);
        m_form.OpenFile(file);
    } else if (type == "paste") {
        m_form.PasteCode(event["text"].as<std::string>());
    } else if (type == "kept") {
        if (const auto choices = melody::parseMelodyCode(event["code"].as<std::string>()))
            m_form.OpenMelody(*choices);
    } else if (type == "address") {
        addressChanged(event["fragment"].as<std::string>());
    } else if (type == "failed") {
        const val name = event["name"];
        m_form.WriteFailed(name.isString() ? name.as<std::string>() : std::string());
    } else if (type == "sound") {
        m_form.ChooseSound(std::size_t(event["index"].as<int>()));
    } else if (type == "storageFull") {
        tell(design::storageFullMessage);
    } else if (type == "pupil") {
        m_form.SetPupil({ event["name"].as<std::string>(),
            melody::groupOf(
                event["grade"].as<std::string>(), event["schoolClass"].as<std::string>()),
            event["number"].as<std::string>() });
    } else if (type.starts_with("class")) {
        m_class.handle(type, event);
    } else if (type == "click") {
        // Each click's handler, from its start to its end, in the browser's performance tools.
        const std::string id = event["id"].as<std::string>();
        const val performance = val::global("performance");
        val span = val::object();
        span.set("start", performance.call<double>("now"));
        click(id);
        span.set("end", performance.call<double>("now"));
        performance.call<void>("measure", id, span);
    } else if (type == "key") {
        const int button = noteButtonOf(event["id"].as<std::string>());
        if (button >= 0)
            moveFocus(button, event["key"].as<std::string>());
    }
}

// Note buttons are recognised first, by number; the other ids are compared by name, and one that
// matches none does nothing.
void Page::click(const std::string &id)
{
    if (const int button = noteButtonOf(id); button >= 0)
        m_form.Command4_Click(button);
    else if (id == "Command1")
        m_form.Command1_Click();
    else if (id == "Command2")
        m_form.Command2_Click();
    else if (id == "Command3")
        m_form.Command3_Click();
    else if (id == "Command5")
        m_form.Command5_Click();
    else if (id == "Command6")
        m_form.Command6_Click();
}

// Moves the keyboard focus and nothing else: the choice changes only on a click.
void Page::moveFocus(int button, const std::string &key)
{
    const auto move = gridKeys().find(key);
    if (move != gridKeys().end())
        m_noteButtons[std::size_t(design::gridNeighbour(button, move->second))].call<void>("focus");
}

design::Painter &Page::staff()
{
    return *m_staff;
}

void Page::showStaffText(const std::string &text)
{
    const design::Accessible staff = design::accessibleFor("Picture1");
    // Built afresh from the design's description each time, so that earlier texts do not pile up.
    // The Japanese full stop parts the two sentences.
    setAttribute(m_staffBox, "aria-description", staff.description + "。" + text);
}

// Writes the present melody into the address, unless the address already holds it. This is why
// Load and addressChanged set m_fragment before they open a melody.
void Page::melodyChanged()
{
    const std::string fragment = melody::melodyFragment(m_form.model().ColumnChoice);
    if (fragment == m_fragment)
        return;
    m_fragment = fragment;
    // In place of the current entry: the melody's steps do not fill the browser's history.
    val::global("history").call<void>("replaceState", val::null(), std::string(), fragment);
}

// A melody in the address is opened, as a step the pupil can take back; anything else there is
// put back to the melody on the screen, so that the address never hands out another.
void Page::addressChanged(const std::string &fragment)
{
    if (fragment == m_fragment)
        return;
    if (const auto choices = melody::parseMelodyFragment(fragment)) {
        // Set before the melody is opened, so that melodyChanged finds the address up to date.
        m_fragment = fragment;
        m_form.OpenMelody(*choices);
        return;
    }
    val::global("history").call<void>("replaceState", val::null(), std::string(), m_fragment);
}

// Puts the file's name before the pupil's and the pupil's before the caption: a changed file
// "tune" of pupil "Class 2" gives "*tune — Class 2 — " and the caption. Without a file name there
// is no star, even when `changed` is true.
void Page::showFileName(const std::string &name, bool changed, const std::string &pupil)
{
    std::string title(design::window().caption);
    if (!pupil.empty())
        title = pupil + " — " + title;
    if (!name.empty())
        title = (changed ? "*" : "") + name + " — " + title;
    m_document.set("title", title);
}

void Page::showClassOverview(bool noteNames, design::Fingering fingering)
{
    m_class.open(noteNames, fingering);
}

// The picture depends only on the row and the look, so the buttons of a row share it.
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
    // Only the chosen look counts as pressed for assistive technology; every other look is
    // announced as not pressed.
    setAttribute(e, "aria-pressed", look == melody::Look::Chosen ? "true" : "false");
}

void Page::showMenu()
{
    m_files.showMenuUnder(element("Command6"));
}

// Does nothing while m_endSession is still the constructor's empty function.
void Page::endProgram()
{
    m_endSession();
}

void Page::showStartUpMessage(std::string_view message)
{
    // The page stays usable behind the message, and silent.
    tell(message);
}

void Page::tell(std::string_view message)
{
    element("messageText").set("textContent", std::string(message));
    val dialog = element("message");
    // A dialog already on the screen only has its text replaced; showModal is meant for a closed
    // one.
    if (!dialog["open"].as<bool>())
        dialog.call<void>("showModal");
}
