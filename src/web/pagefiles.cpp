#include "pagefiles.h"

#include "design/texts.h"
#include "melody/midifile.h"

#include <vector>

using emscripten::val;

namespace {

struct Item {
    const char *id;
    std::string_view text;
    // The shortcut's letter with Ctrl (⌘ on a Mac), if it has one.
    const char *key;
};

// As the desktop's menu, but for what a browser cannot do: it prints the page's picture of the
// score, and the exports are an item each, with no dialog to choose a kind of file in.
const Item items[] = {
    { "open", design::menu::open, "o" },
    { "save", design::menu::save, "s" },
    { nullptr, {}, nullptr },
    { "sound", design::menu::exportSound, nullptr },
    { "picture", design::menu::exportPicture, nullptr },
    { "largePicture", design::menu::exportLargePicture, nullptr },
    { "print", design::menu::print, "p" },
    { nullptr, {}, nullptr },
    { "copyCode", design::menu::copyCode, "c" },
    { "pasteCode", design::menu::pasteCode, "v" },
    { "copyLink", design::menu::copyLink, nullptr },
    { nullptr, {}, nullptr },
    { "openLast", design::menu::openLast, nullptr },
};

val bytesOf(const std::vector<std::uint8_t> &bytes)
{
    val array = val::global("Uint8Array").new_(bytes.size());
    array.call<void>("set", val(emscripten::typed_memory_view(bytes.size(), bytes.data())));
    return array;
}

} // namespace

PageFiles::PageFiles(Window window)
    : m_window(std::move(window))
    , m_files(val::module_property("files"))
    , m_title(design::files::untitled)
{
}

void PageFiles::setup()
{
    val list = val::array();
    for (const Item &item : items) {
        if (!item.id) {
            list.call<void>("push", val::null());
            continue;
        }
        val entry = val::object();
        entry.set("id", std::string(item.id));
        entry.set("text", std::string(item.text));
        if (item.key) {
            entry.set("key", std::string(item.key));
            entry.set("keys", std::string("Ctrl+") + char(std::toupper(item.key[0])));
        }
        list.call<void>("push", entry);
    }
    m_files.call<void>("setup", list);
    melodyChanged();
}

void PageFiles::showMenuUnder(const val &element)
{
    m_files.call<void>("openUnder", element);
}

std::string PageFiles::fileName(const std::string &extension) const
{
    return m_title + "." + extension;
}

void PageFiles::run(const std::string &action)
{
    const melody::Choices &melody = m_window.melody();
    const std::string code = melody::melodyCode(melody);
    if (action == "open")
        m_files.call<void>("chooseFile");
    else if (action == "save")
        m_files.call<void>("download", bytesOf(melody::WriteMidiFile(melody)), fileName("mid"),
            std::string("audio/midi"));
    else if (action == "sound")
        m_files.call<void>("renderSound", bytesOf(melody::WriteMidiFile(melody)),
            melody::soundFileSeconds, fileName("wav"));
    else if (action == "picture" || action == "largePicture")
        m_files.call<void>("downloadCanvas", m_window.score(action == "picture" ? 1 : 2),
            m_title + (action == "picture" ? ".png" : "@2x.png"));
    else if (action == "print")
        m_files.call<void>(
            "print", m_window.score(2), m_title, std::string(design::files::codeLabel) + code);
    else if (action == "copyCode")
        m_files.call<void>("copyText", code);
    else if (action == "pasteCode")
        m_files.call<void>("readClipboard");
    else if (action == "copyLink")
        m_files.call<void>("copyText", m_files.call<std::string>("link"));
    else if (action == "openLast") {
        const auto last = melody::parseMelodyCode(m_files.call<std::string>("lastMelody"));
        if (last)
            m_window.open(*last);
        else
            m_window.tell(std::string(design::noLastMelodyMessage));
    }
}

void PageFiles::openFile(const std::string &name, const val &bytes)
{
    const std::vector<std::uint8_t> data
        = emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
    const auto read = melody::ReadMidiFile(data);
    if (const auto *error = std::get_if<melody::MidiFileError>(&read)) {
        m_window.tell(std::string(design::messageFor(*error)));
        return;
    }
    m_window.open(std::get<melody::Choices>(read));
    const auto dot = name.rfind('.');
    m_title = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void PageFiles::pasteCode(const std::string &text)
{
    if (const auto choices = melody::parseMelodyCode(text))
        m_window.open(*choices);
    else
        m_window.tell(std::string(design::notACodeMessage));
}

void PageFiles::melodyChanged()
{
    m_files.call<void>("setCurrent", melody::melodyCode(m_window.melody()));
}

void PageFiles::keepLastMelody()
{
    m_files.call<void>("keepLast", melody::melodyCode(m_window.melody()));
}
