#include "pageclass.h"

#include "design/texts.h"
#include "form/classreader.h"
#include "melody/midifile.h"

#include <map>
#include <set>

using emscripten::val;

namespace {

// The staff in a row: wide enough for a tablet's row, scaled down to a phone's by the page.
constexpr double rowScale = 0.4;

val bytesOf(std::span<const std::uint8_t> bytes)
{
    val array = val::global("Uint8Array").new_(bytes.size());
    array.call<void>("set", val(emscripten::typed_memory_view(bytes.size(), bytes.data())));
    return array;
}

// A ZIP as the shell reads it: the entries of its central directory, each unpacked on its own.
class PageZip final : public form::ZipArchive {
public:
    PageZip(val shell, const val &opened)
        : m_shell(std::move(shell))
        , m_id(opened["id"].as<int>())
    {
        const val entries = opened["entries"];
        const int count = entries["length"].as<int>();
        for (int i = 0; i < count; ++i) {
            const val e = entries[i];
            m_entries.push_back(
                { e["name"].as<std::string>(), std::uint64_t(e["size"].as<double>()),
                    std::int64_t(e["time"].as<double>()), e["encrypted"].as<bool>() });
        }
    }
    ~PageZip() override { m_shell.call<void>("closeZip", m_id); }

    const std::vector<Entry> &entries() const override { return m_entries; }
    std::optional<std::vector<std::uint8_t>> read(std::size_t index) override
    {
        const val bytes = m_shell.call<val>("readZip", m_id, int(index));
        if (bytes.isNull())
            return std::nullopt;
        return emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes);
    }

private:
    val m_shell;
    int m_id;
    std::vector<Entry> m_entries;
};

// The files a picker gave, by their paths within what was chosen ("3-1/late/taro.mid"): the
// folders are the paths' own.
class PickedFiles final : public form::ClassFiles {
public:
    PickedFiles(val shell, const val &files)
        : m_shell(std::move(shell))
        , m_files(files)
    {
        const int count = files["length"].as<int>();
        for (int i = 0; i < count; ++i) {
            const std::string path = files[i]["path"].as<std::string>();
            m_index[path] = i;
            for (auto slash = path.find('/'); slash != std::string::npos;
                 slash = path.find('/', slash + 1))
                m_folders.insert(path.substr(0, slash));
        }
    }

    // What was chosen: each file given alone, and each folder at the top of the paths.
    std::vector<Item> chosen() const
    {
        std::vector<Item> items;
        std::set<std::string> taken;
        for (const auto &[path, index] : m_index) {
            const std::string top = path.substr(0, path.find('/'));
            if (taken.insert(top).second)
                items.push_back(item(top));
        }
        return items;
    }

    std::optional<std::vector<Item>> list(const Item &folder) override
    {
        std::vector<Item> items;
        std::set<std::string> taken;
        const std::string prefix = folder.path + "/";
        for (auto at = m_index.lower_bound(prefix);
             at != m_index.end() && at->first.starts_with(prefix); ++at) {
            const std::string rest = at->first.substr(prefix.size());
            const std::string name = rest.substr(0, rest.find('/'));
            if (taken.insert(name).second)
                items.push_back(item(prefix + name));
        }
        return items;
    }

    form::FileRead read(const Item &file, std::size_t) override
    {
        const auto at = m_index.find(file.path);
        if (at == m_index.end())
            return { file.name, std::nullopt };
        const val f = m_files[at->second];
        if (f["tooLarge"].as<bool>())
            return { .name = file.name, .bytes = std::nullopt, .tooLarge = true };
        if (f["bytes"].isNull())
            return { file.name, std::nullopt };
        return { file.name, emscripten::convertJSArrayToNumberVector<std::uint8_t>(f["bytes"]) };
    }

    std::unique_ptr<form::ZipArchive> openZip(std::vector<std::uint8_t> bytes) override
    {
        const val opened
            = m_shell.call<val>("openZip", bytesOf(bytes), double(form::maxZipEntries + 1));
        if (opened.isNull())
            return nullptr;
        return std::make_unique<PageZip>(m_shell, opened);
    }

private:
    Item item(const std::string &path) const
    {
        const auto slash = path.find_last_of('/');
        Item i;
        i.path = path;
        i.name = slash == std::string::npos ? path : path.substr(slash + 1);
        i.folder = m_folders.contains(path);
        if (const auto at = m_index.find(path); at != m_index.end() && !i.folder)
            i.time = std::int64_t(m_files[at->second]["time"].as<double>());
        return i;
    }

    val m_shell;
    val m_files;
    std::map<std::string, int> m_index;
    std::set<std::string> m_folders;
};

} // namespace

PageClass::PageClass(form::FileService &files, Score score)
    : m_class(*this, files)
    , m_score(std::move(score))
    , m_shell(val::module_property("classes"))
{
}

void PageClass::setup()
{
    namespace o = design::overview;
    val texts = val::object();
    const std::pair<const char *, std::string_view> all[] = {
        { "classTitle", o::title },
        { "addFiles", o::addFiles },
        { "addFolder", o::addFolder },
        { "addCodes", o::addCodes },
        { "codesPrompt", o::codesPrompt },
        { "classList", o::classList },
        { "classListPrompt", o::classListPrompt },
        { "clear", o::clear },
        { "undo", o::undo },
        { "play", o::play },
        { "stop", o::stop },
        { "remove", o::remove },
        { "print", o::print },
        { "onePerPage", o::onePerPage },
        { "sixPerPage", o::sixPerPage },
        { "close", o::close },
        { "empty", o::empty },
        { "missingHeading", o::missingHeading },
        { "allHandedIn", o::allHandedIn },
        { "failedHeading", o::failedHeading },
        { "numberSuffix", design::pupil::numberSuffix },
        { "present", o::present },
        { "join", o::join },
        { "playJoined", o::playJoined },
        { "joinedMidi", o::joinedMidi },
        { "joinedSound", o::joinedSound },
        { "printJoined", o::printJoined },
        { "hideNames", o::hideNames },
        { "previous", design::presentation::previous },
        { "next", design::presentation::next },
        { "noteNames", design::presentation::noteNames },
        { "fingering", design::presentation::fingering },
    };
    for (const auto &[key, text] : all)
        texts.set(key, std::string(text));
    m_shell.call<void>("setup", texts, double(melody::maxMidiFileBytes), double(form::maxZipBytes));
}

void PageClass::open(bool noteNames, design::Fingering fingering)
{
    m_class.setNoteNames(noteNames);
    m_class.setFingering(fingering);
    m_shell.call<void>("show");
    showClass(m_class.work());
}

void PageClass::handle(const std::string &type, const val &event)
{
    if (type.starts_with("classPresent")) {
        m_presentation.handle(type, event);
    } else if (type == "classFiles") {
        PickedFiles files(m_shell, event["files"]);
        m_class.Add(files, files.chosen());
    } else if (type == "classCodes") {
        m_class.AddCodes(event["text"].as<std::string>());
    } else if (type == "classList") {
        m_class.SetClassList(event["text"].as<std::string>());
    } else if (type == "classClear") {
        m_class.Clear();
    } else if (type == "classUndo") {
        m_class.Undo();
    } else if (type == "classRemove") {
        m_class.Remove(std::size_t(event["index"].as<int>()));
    } else if (type == "classStop") {
        m_class.Stop();
    } else if (type == "classPlay") {
        m_class.Play(std::size_t(event["index"].as<int>()));
    } else if (type == "classPrint") {
        m_class.Print(event["perPage"].as<int>());
    } else if (type == "classJoin") {
        m_class.Join(std::size_t(event["index"].as<int>()), event["on"].as<bool>());
    } else if (type == "classPlayJoined") {
        m_class.PlayJoined();
    } else if (type == "classWriteJoined") {
        m_class.WriteJoined(event["file"].as<std::string>() == "sound" ? form::PieceFile::Sound
                                                                       : form::PieceFile::Midi);
    } else if (type == "classPrintJoined") {
        m_class.PrintJoined();
    } else if (type == "classHideNames") {
        m_class.HideNames(event["on"].as<bool>());
    } else if (type == "classScores") {
        // The staves of the rows come into view, drawn now.
        const val rows = event["rows"];
        const auto &melodies = m_class.work().melodies();
        for (int i = 0; i < rows["length"].as<int>(); ++i) {
            const auto row = std::size_t(rows[i].as<int>());
            if (row < melodies.size())
                m_shell.call<void>("putScore", int(row), m_score(melodies[row].choices, rowScale));
        }
    }
}

void PageClass::showClass(const form::ClassWork &work)
{
    val rows = val::array();
    for (const form::ClassMelody &m : work.melodies()) {
        val entry = val::object();
        entry.set("name", m.shownName());
        entry.set("group", m.pupil.group);
        entry.set("number", m.pupil.number);
        entry.set("code", melody::melodyCode(m.choices));
        entry.set("source", m.source);
        if (m.samePupil)
            entry.set(
                "same", std::string(design::overview::samePupil) + "　" + form::savedText(m.saved));
        rows.call<void>("push", entry);
    }
    val missing = val::null();
    if (!work.classList().empty()) {
        missing = val::array();
        for (const form::ListedPupil &pupil : work.missing())
            missing.call<void>("push", form::listedLine(pupil));
    }
    val failed = val::array();
    for (const form::FailedInput &f : work.failed()) {
        val entry = val::object();
        entry.set("name", f.name);
        entry.set("reason", f.reason);
        failed.call<void>("push", entry);
    }
    m_shell.call<void>("showClass", rows, missing, failed);
}

void PageClass::showPlaying(std::optional<std::size_t> row)
{
    m_shell.call<void>("showPlaying", row ? int(*row) : -1);
}

void PageClass::showUndoable(bool undoable)
{
    m_shell.call<void>("showUndoable", undoable);
}

void PageClass::showJoined(const std::vector<std::size_t> &rows, bool playing)
{
    val list = val::array();
    for (const std::size_t row : rows)
        list.call<void>("push", int(row));
    m_shell.call<void>("showJoined", list, playing);
}

void PageClass::showNamesHidden(bool hidden)
{
    m_shell.call<void>("showNamesHidden", hidden);
}
