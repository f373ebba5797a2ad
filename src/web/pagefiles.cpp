#include "pagefiles.h"

#include "canvaspainter.h"

#include "design/menu.h"
#include "design/sounds.h"
#include "design/texts.h"
#include "form/form.h"
#include "form/printout.h"
#include "melody/midifile.h"

#include <map>
#include <tuple>
#include <vector>

using emscripten::val;

namespace {

// Copies the bytes into an array that JavaScript owns. typed_memory_view only points into the
// WebAssembly memory: it would dangle once a temporary vector is freed, and becomes unusable when
// the memory grows. The copy is complete on return, so callers may pass the result of
// WriteMidiFile directly.
val bytesOf(std::span<const std::uint8_t> bytes)
{
    val array = val::global("Uint8Array").new_(bytes.size());
    array.call<void>("set", val(emscripten::typed_memory_view(bytes.size(), bytes.data())));
    return array;
}

} // namespace

// The module's "files" property is read once, here, so it must be set before a PageFiles is
// constructed.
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
        entry.set("checkable", items[i].checkable);
        list.call<void>("push", entry);
    }
    val texts = val::object();
    texts.set("typeCodePrompt", std::string(design::typeCodePrompt));
    texts.set("earlierTitle", std::string(design::earlierMelodiesTitle));
    texts.set("cancel", std::string(design::cancelText));
    texts.set("pupilTitle", std::string(design::pupil::title));
    texts.set("pupilName", std::string(design::pupil::name));
    texts.set("pupilGroup", std::string(design::pupil::group));
    texts.set("pupilNumber", std::string(design::pupil::number));
    texts.set("numberSuffix", std::string(design::pupil::numberSuffix));
    texts.set("gradeName", std::string(design::pupil::gradeName));
    texts.set("className", std::string(design::pupil::className));
    texts.set("unreadable", std::string(design::unreadableFileMessage));
    texts.set("soundTitle", std::string(design::soundTitle));
    m_files.call<void>(
        "setup", list, double(melody::maxMidiFileBytes), texts, double(form::keptMelodyCount));
}

void PageFiles::showMenuUnder(const val &element)
{
    m_files.call<void>("openUnder", element);
}

void PageFiles::showItem(design::MenuAction item, bool shown)
{
    // An action that the page's menu doesn't have matches no item, and the call then does nothing.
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
    const std::string name = form::fileNameOf(melody.title);
    switch (item) {
    case design::MenuAction::ExportSound:
        // Played from the soundfont of the file's instrument.
        m_files.call<void>("renderSound",
            bytesOf(melody::WriteMidiFile(melody.choices, {}, melody.sounding)),
            melody::soundFileSeconds(1, melody.sounding.slow), name + ".wav",
            double(melody.sounding.program));
        return;
    case design::MenuAction::ExportPicture:
        m_files.call<void>("downloadCanvas",
            m_score(melody.choices, 1, melody.noteNames, melody::pupilLine(melody.pupil),
                melody.fingering),
            name + ".png");
        return;
    case design::MenuAction::ExportLargePicture:
        m_files.call<void>("downloadCanvas",
            m_score(melody.choices, 2, melody.noteNames, melody::pupilLine(melody.pupil),
                melody.fingering),
            name + "@2x.png");
        return;
    default:
        // A melody file is the playback as written: its instrument, never its slowness.
        m_files.call<void>("download",
            bytesOf(melody::WriteMidiFile(
                melody.choices, melody.pupil, { melody.sounding.program, false })),
            name + ".mid", std::string("audio/midi"));
        return;
    }
}

void PageFiles::print(const form::Melody &melody)
{
    // A single melody takes the same route as a whole class, as a list of one page.
    printPages({ form::pageOf(melody) }, melody.title);
}

// Each page as the shell lays it out in millimetres: its texts, frames and staves, these as
// pictures drawn at twice the design's size.
void PageFiles::printPages(const std::vector<form::PrintedPage> &pages, const std::string &title)
{
    val list = val::array();
    // One picture for each melody drawn, however many times it is printed.
    std::map<std::tuple<std::string, bool, design::Fingering>, std::string> pictures;
    for (const form::PrintedPage &page : pages) {
        val texts = val::array(), frames = val::array(), scores = val::array();
        for (const form::PrintedText &t : page.texts) {
            val text = boxOf(t.area);
            text.set("text", t.text);
            text.set("size", t.size);
            text.set("align",
                std::string(t.align == form::Align::Centre ? "center"
                        : t.align == form::Align::Right    ? "right"
                                                           : "left"));
            texts.call<void>("push", text);
        }
        for (const form::Area &a : page.frames)
            frames.call<void>("push", boxOf(a));
        for (const form::PrintedScore &s : page.scores) {
            val score = boxOf(s.area);
            auto &picture = pictures[{ melody::melodyCode(s.choices), s.noteNames, s.fingering }];
            if (picture.empty())
                picture = m_score(s.choices, 2, s.noteNames, {}, s.fingering)
                              .call<std::string>("toDataURL");
            score.set("picture", picture);
            scores.call<void>("push", score);
        }
        val entry = val::object();
        entry.set("texts", texts);
        entry.set("frames", frames);
        entry.set("scores", scores);
        list.call<void>("push", entry);
    }
    m_files.call<void>("printPages", list, title);
}

void PageFiles::writePages(const std::vector<form::PrintedPage> &pages, const std::string &proposed)
{
    // On the page, writing pages means printing them, with the proposed file name as the title.
    printPages(pages, proposed);
}

void PageFiles::writePiece(const form::JoinedPiece &piece, form::PieceFile file)
{
    const std::string name = form::fileNameOf(piece.title);
    if (file == form::PieceFile::Sound)
        m_files.call<void>("renderSound", bytesOf(piece.sound), piece.seconds, name + ".wav",
            double(piece.program));
    else
        m_files.call<void>(
            "download", bytesOf(piece.midi), name + ".mid", std::string("audio/midi"));
}

melody::Pupil PageFiles::pupil()
{
    const val kept = m_files.call<val>("pupil");
    // With nothing kept, the result is a pupil with empty fields; otherwise name, group and number
    // must all be strings.
    if (kept.isNull() || kept.isUndefined())
        return {};
    return { kept["name"].as<std::string>(), kept["group"].as<std::string>(),
        kept["number"].as<std::string>() };
}

void PageFiles::keepPupil(const melody::Pupil &pupil)
{
    m_files.call<void>("keepPupil", pupil.name, pupil.group, pupil.number);
}

std::string PageFiles::keptSound()
{
    return m_files.call<std::string>("keptSound");
}

void PageFiles::keepSound(std::string_view id)
{
    m_files.call<void>("keepSound", std::string(id));
}

void PageFiles::askSound(std::size_t current)
{
    val names = val::array();
    for (const design::Sound &sound : design::sounds)
        names.call<void>("push", std::string(sound.name));
    m_files.call<void>("askSound", names, double(current));
}

bool PageFiles::sharedComputer()
{
    return m_files.call<bool>("sharedComputer");
}

void PageFiles::keepSharedComputer(bool shared)
{
    m_files.call<void>("keepSharedComputer", shared);
}

// 組 as a grade and a class, each offered from a list or written freely.
void PageFiles::askPupil(const melody::Pupil &current)
{
    const auto [grade, schoolClass] = melody::gradeAndClassOf(current.group);
    const auto list = [](const std::vector<std::string> &items) {
        val array = val::array();
        for (const std::string &item : items)
            array.call<void>("push", item);
        return array;
    };
    m_files.call<void>("askPupil", current.name, grade, schoolClass, current.number,
        list(melody::offeredGrades()), list(melody::offeredClasses()));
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

// The browser keeps each session's melody as its code and time (storage of the page's own,
// each value checked for its shape as it is read); they open as the melodies they are.
std::vector<form::KeptMelody> PageFiles::keptMelodies()
{
    std::vector<form::KeptMelody> kept;
    const val list = m_files.call<val>("keptMelodies");
    const int count = list["length"].as<int>();
    // Only codes that parse count towards the limit. Were it 3, a list of one bad code followed by
    // A, B, C and D would give A, B and C, in the list's order.
    for (int i = 0; i < count && kept.size() < form::keptMelodyCount; ++i) {
        const auto choices = melody::parseMelodyCode(list[i]["code"].as<std::string>());
        if (choices)
            kept.push_back({ *choices, std::int64_t(list[i]["time"].as<double>()) });
    }
    return kept;
}

void PageFiles::keepMelody(const form::KeptMelody &melody)
{
    // Code and time are the pair that keptMelodies reads back, so both must change together. The
    // time goes over as a double and is cut to a whole number on return.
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

void PageFiles::showChecked(const std::string &id, bool checked)
{
    m_files.call<void>("showChecked", id, checked);
}
