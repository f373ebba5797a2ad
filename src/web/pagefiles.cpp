#include "pagefiles.h"

#include "design/menu.h"
#include "design/texts.h"
#include "melody/midifile.h"

#include <vector>

using emscripten::val;

namespace {

val bytesOf(const std::vector<std::uint8_t> &bytes)
{
    val array = val::global("Uint8Array").new_(bytes.size());
    array.call<void>("set", val(emscripten::typed_memory_view(bytes.size(), bytes.data())));
    return array;
}

} // namespace

PageFiles::PageFiles(Score score)
    : m_score(std::move(score))
    , m_files(val::module_property("files"))
{
}

void PageFiles::setup()
{
    val list = val::array();
    const std::vector<design::MenuItem> items = design::menuItems(design::FrontEnd::Page);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (design::startsGroup(design::FrontEnd::Page, i))
            list.call<void>("push", val::null());
        val entry = val::object();
        entry.set("id", std::string(items[i].id));
        entry.set("text", std::string(items[i].text));
        // Each shortcut as the event's key and Shift, and as the menu shows it.
        val shortcuts = val::array();
        std::string shown;
        for (const design::Shortcut &shortcut : items[i].shortcuts) {
            if (!shortcut.key)
                continue;
            val keys = val::object();
            keys.set("key", std::string(1, char(shortcut.key - 'A' + 'a')));
            keys.set("shift", shortcut.shift);
            shortcuts.call<void>("push", keys);
            if (shown.empty())
                shown = std::string("Ctrl+") + (shortcut.shift ? "Shift+" : "") + shortcut.key;
        }
        entry.set("shortcuts", shortcuts);
        entry.set("keys", shown);
        list.call<void>("push", entry);
    }
    // A file far too large to be a melody is refused unread, as the program would refuse it.
    val texts = val::object();
    texts.set("typeCodePrompt", std::string(design::typeCodePrompt));
    texts.set("earlierTitle", std::string(design::earlierMelodiesTitle));
    texts.set("cancel", std::string(design::cancelText));
    m_files.call<void>(
        "setup", list, double(melody::maxMidiFileBytes), texts, double(form::keptMelodyCount));
}

void PageFiles::showMenuUnder(const val &element)
{
    m_files.call<void>("openUnder", element);
}

void PageFiles::showItem(design::MenuAction item, bool shown)
{
    for (const design::MenuItem &i : design::menuItems(design::FrontEnd::Page))
        if (i.action == item)
            m_files.call<void>("showItem", std::string(i.id), shown);
}

void PageFiles::chooseFile()
{
    m_files.call<void>("chooseFile");
}

void PageFiles::write(design::MenuAction item, const form::Melody &melody)
{
    switch (item) {
    case design::MenuAction::ExportSound:
        m_files.call<void>("renderSound", bytesOf(melody::WriteMidiFile(melody.choices)),
            melody::soundFileSeconds, melody.title + ".wav");
        return;
    case design::MenuAction::ExportPicture:
        m_files.call<void>("downloadCanvas", m_score(melody.choices, 1), melody.title + ".png");
        return;
    case design::MenuAction::ExportLargePicture:
        m_files.call<void>("downloadCanvas", m_score(melody.choices, 2), melody.title + "@2x.png");
        return;
    default:
        m_files.call<void>("download", bytesOf(melody::WriteMidiFile(melody.choices)),
            melody.title + ".mid", std::string("audio/midi"));
        return;
    }
}

void PageFiles::print(const form::Melody &melody)
{
    m_files.call<void>("print", m_score(melody.choices, 2), melody.title,
        std::string(design::files::codeLabel) + melody::melodyCode(melody.choices));
}

void PageFiles::copyText(const std::string &text)
{
    m_files.call<void>("copyText", text);
}

void PageFiles::requestPaste()
{
    m_files.call<void>("readClipboard");
}

std::string PageFiles::link()
{
    return m_files.call<std::string>("link");
}

void PageFiles::requestCode()
{
    m_files.call<void>("askForCode");
}

// The browser keeps each melody's code and time (storage of the page's own); they open as the
// melodies they are.
std::vector<form::KeptMelody> PageFiles::keptMelodies()
{
    std::vector<form::KeptMelody> kept;
    const val list = m_files.call<val>("keptMelodies");
    const int count = list["length"].as<int>();
    for (int i = 0; i < count && kept.size() < form::keptMelodyCount; ++i) {
        const auto choices = melody::parseMelodyCode(list[i]["code"].as<std::string>());
        if (choices)
            kept.push_back({ *choices, std::int64_t(list[i]["time"].as<double>()) });
    }
    return kept;
}

void PageFiles::keepMelody(const form::KeptMelody &melody)
{
    m_files.call<void>("keep", melody::melodyCode(melody.choices), double(melody.time));
}

void PageFiles::chooseKept(const std::vector<form::KeptMelody> &melodies)
{
    val list = val::array();
    for (const form::KeptMelody &kept : melodies) {
        val entry = val::object();
        entry.set("code", melody::melodyCode(kept.choices));
        entry.set("time", double(kept.time));
        list.call<void>("push", entry);
    }
    m_files.call<void>("chooseKept", list);
}

void PageFiles::keepOnLeaving(const std::optional<form::KeptMelody> &melody)
{
    if (melody)
        m_files.call<void>(
            "keepOnLeaving", melody::melodyCode(melody->choices), double(melody->time));
    else
        m_files.call<void>("keepOnLeaving", val::null(), 0.0);
}
