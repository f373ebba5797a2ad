#include "pagepresentation.h"

#include "canvaspainter.h"

#include <map>

using emscripten::val;

namespace {

const std::map<std::string, form::PresentationKey> &keys()
{
    using Key = form::PresentationKey;
    static const std::map<std::string, Key> all {
        { "ArrowLeft", Key::Left },
        { "ArrowRight", Key::Right },
        { "ArrowUp", Key::Up },
        { "ArrowDown", Key::Down },
        { "PageUp", Key::PageUp },
        { "PageDown", Key::PageDown },
        { "Home", Key::Home },
        { "End", Key::End },
        { " ", Key::Space },
        { "Enter", Key::Enter },
        { "F5", Key::F5 },
        { "Escape", Key::Escape },
    };
    return all;
}

} // namespace

PagePresentation::PagePresentation(form::ClassForm &classForm)
    : m_presentation(classForm, *this)
{
}

// Made by the overview's shell with its dialog, once the overview is first shown.
val PagePresentation::shell() const
{
    return val::module_property("classes")["presentation"];
}

void PagePresentation::handle(const std::string &type, const val &event)
{
    if (type == "classPresent" || type == "classPresentSize") {
        m_size = { event["width"].as<double>(), event["height"].as<double>() };
        m_ratio = event["ratio"].as<double>();
        if (type == "classPresent")
            m_presentation.Open(std::size_t(event["index"].as<int>()));
        else if (m_presentation.isOpen())
            showPresented(m_presentation.presented());
    } else if (type == "classPresentKey") {
        if (const auto key = keys().find(event["key"].as<std::string>()); key != keys().end())
            m_presentation.Key(key->second);
    } else if (type == "classPresentPrevious") {
        m_presentation.Previous();
    } else if (type == "classPresentNext") {
        m_presentation.Next();
    } else if (type == "classPresentPlay") {
        m_presentation.Play();
    } else if (type == "classPresentJoined") {
        m_presentation.PlayJoined();
    } else if (type == "classPresentNoteNames") {
        m_presentation.ShowNoteNames(event["on"].as<bool>());
    } else if (type == "classPresentFingering") {
        m_presentation.ShowFingering(event["on"].as<bool>());
    } else if (type == "classPresentHideNames") {
        m_presentation.HideNames(event["on"].as<bool>());
    } else if (type == "classPresentClose") {
        m_presentation.Leave();
    } else if (type == "classPresentDraw") {
        draw();
    }
}

void PagePresentation::showPresented(const form::Presented &presented)
{
    const design::PresentationLayout before = m_layout;
    m_layout = design::presentationLayout(m_size, presented.noteNames, presented.fingering);
    bool redraw = presented.choices != m_presented.choices
        || presented.noteNames != m_presented.noteNames
        || presented.fingering != m_presented.fingering
        || before.systems.size() != m_layout.systems.size();
    for (std::size_t i = 0; !redraw && i < m_layout.systems.size(); ++i)
        redraw = before.systems[i].place != m_layout.systems[i].place;
    m_presented = presented;
    show(redraw);
}

void PagePresentation::show(bool redraw)
{
    val shown = val::object();
    shown.set("who", m_presented.who);
    shown.set("position", m_presented.position);
    shown.set("title", m_presented.title);
    shown.set("staffText", m_presented.staffText);
    shown.set("namesHidden", m_presented.namesHidden);
    shown.set("noteNames", m_presented.noteNames);
    shown.set("fingering", m_presented.fingering != design::Fingering::None);
    shown.set("fingerable", m_presented.fingerable);
    shown.set("playing", m_presented.playing);
    shown.set("joinedPlaying", m_presented.joinedPlaying);
    shown.set("joinable", m_presented.joinable);
    shown.set("first", m_presented.first);
    shown.set("last", m_presented.last);
    val layout = val::object();
    layout.set("who", boxOf(m_layout.who));
    layout.set("position", boxOf(m_layout.position));
    layout.set("controls", boxOf(m_layout.controls));
    layout.set("whoSize", m_layout.whoSize);
    layout.set("positionSize", m_layout.positionSize);
    layout.set("controlSize", m_layout.controlSize);
    layout.set("controlRows", m_layout.controlRows);
    val systems = val::array();
    for (const design::StaffSystem &system : m_layout.systems) {
        // The canvas inside the border's room.
        const design::Rect &p = system.place;
        systems.call<void>("push",
            boxOf(design::Rect { p.left + design::staffBorder, p.top + design::staffBorder,
                p.width - 2 * design::staffBorder, p.height - 2 * design::staffBorder }));
    }
    layout.set("systems", systems);
    shell().call<void>("show", shown, layout, redraw);
}

void PagePresentation::draw()
{
    if (!m_presentation.isOpen())
        return;
    // The larger picture of the staff where the canvas shows it larger than its own size, once
    // the shell has it.
    const val large = val::module_property("largeStaffPicture");
    for (std::size_t i = 0; i < m_layout.systems.size(); ++i) {
        const design::StaffSystem &system = m_layout.systems[i];
        const double devicePixels = system.magnification() * m_ratio;
        const bool enlarged = devicePixels > 1 && !large.isUndefined() && !large.isNull();
        drawSystem(shell().call<val>("canvas", int(i)),
            enlarged ? large : val::module_property("staffPicture"), enlarged ? 3 : 1, system,
            m_ratio, m_presented.choices, m_presented.noteNames, m_presented.fingering);
    }
}

void PagePresentation::showSounding(std::optional<int> event)
{
    shell().call<void>(
        "showSounding", event ? boxOf(design::soundingBox(m_layout, *event)) : val::null());
}

void PagePresentation::endPresentation()
{
    shell().call<void>("end");
}
