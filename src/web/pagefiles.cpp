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
        if (items[i].key) {
            const char key = items[i].key;
            entry.set("key", std::string(1, char(key - 'A' + 'a')));
            entry.set("keys", std::string("Ctrl+") + key);
        }
        list.call<void>("push", entry);
    }
    // A file far too large to be a melody is refused unread, as the program would refuse it.
    m_files.call<void>("setup", list, double(melody::maxMidiFileBytes));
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

void PageFiles::melodyChanged(const melody::Choices &choices)
{
    m_files.call<void>("setCurrent", melody::melodyCode(choices));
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

std::optional<form::FileRead> PageFiles::keptMelody()
{
    // The browser keeps the melody's code; it opens as the file of that melody would.
    const auto kept = melody::parseMelodyCode(m_files.call<std::string>("lastMelody"));
    if (!kept)
        return std::nullopt;
    return form::FileRead { {}, melody::WriteMidiFile(*kept) };
}

void PageFiles::keepMelody(const melody::Choices &choices)
{
    m_files.call<void>("keepLast", melody::melodyCode(choices));
}
