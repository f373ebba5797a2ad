#include "classreader.h"

#include "form.h"

#include "design/texts.h"
#include "melody/midifile.h"

#include <algorithm>
#include <set>

namespace form {

namespace {

bool isZip(std::span<const std::uint8_t> bytes)
{
    // A local file header, or the end record of an empty ZIP.
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K'
        && ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::string_view lastPartOf(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The system's own files and folders, which no pupil made: a Mac's, and hidden ones.
bool isSystemName(std::string_view path)
{
    return path.starts_with("__MACOSX/") || path.find("/__MACOSX/") != std::string_view::npos
        || lastPartOf(path).starts_with('.');
}

bool endsWith(std::string_view name, std::initializer_list<std::string_view> endings)
{
    const std::string file = lower(lastPartOf(name));
    return std::any_of(endings.begin(), endings.end(),
        [&](std::string_view e) { return file.size() > e.size() && file.ends_with(e); });
}

std::string said(std::string_view text)
{
    return std::string(text);
}

class Reading {
public:
    Reading(ClassWork &work, ClassFiles &files)
        : m_work(work)
        , m_files(files)
    {
    }

    void readItem(const ClassFiles::Item &item, std::size_t input)
    {
        m_input = input;
        if (!item.folder) {
            readFile(item, item.name);
            return;
        }
        const std::size_t found = m_found;
        readFolder(item, item.name, 0);
        if (m_found == found)
            fail(item.name, said(design::overview::emptyFolderMessage));
    }

private:
    void fail(const std::string &name, std::string reason)
    {
        m_work.addFailure(name, std::move(reason), m_input);
    }

    // Whether a file of this identity was read already (in this reading, or into the list).
    bool once(const std::string &identity)
    {
        return m_seen.insert(identity).second && !m_work.has(identity);
    }

    void readFolder(const ClassFiles::Item &folder, const std::string &shown, int depth)
    {
        // A folder reached again through a link: read once, which also ends a loop of links.
        if (!m_folders.insert(folder.identity.empty() ? folder.path : folder.identity).second)
            return;
        if (depth > maxFolderDepth) {
            fail(shown, said(design::overview::tooDeepMessage));
            return;
        }
        auto items = m_files.list(folder);
        if (!items) {
            fail(shown, said(design::overview::unreadableFolderMessage));
            return;
        }
        std::stable_sort(items->begin(), items->end(),
            [](const auto &a, const auto &b) { return compareNaturally(a.name, b.name) < 0; });
        for (const ClassFiles::Item &item : *items) {
            if (isSystemName(item.name))
                continue;
            const std::string name = shown + (shown.ends_with('/') ? "" : "/") + item.name;
            if (item.folder)
                readFolder(item, name, depth + 1);
            else if (isMelodyName(item.name) || isZipName(item.name))
                readFile(item, name);
        }
    }

    void readFile(const ClassFiles::Item &item, const std::string &shown)
    {
        ++m_found;
        const std::string identity = item.identity.empty() ? item.path : item.identity;
        if (!once(identity))
            return;
        if (m_work.full()) {
            fail(shown, limitMessage(design::overview::tooManyMelodiesMessage, maxClassMelodies));
            return;
        }
        const bool zipNamed = isZipName(item.name);
        FileRead read = m_files.read(item, zipNamed ? maxZipBytes : melody::maxMidiFileBytes);
        if (read.tooLarge) {
            fail(shown,
                zipNamed ? said(design::overview::zipTooLargeMessage)
                         : said(design::messageFor(melody::MidiFileError::TooLarge)));
            return;
        }
        if (!read.bytes) {
            fail(shown, said(design::unreadableFileMessage));
            return;
        }
        if (isZip(*read.bytes))
            readZip(std::move(*read.bytes), shown, identity);
        else
            addMelody(*read.bytes, item.name, shown, item.time, identity, item.path);
    }

    void addMelody(std::span<const std::uint8_t> bytes, std::string_view name,
        const std::string &shown, std::int64_t time, const std::string &identity,
        const std::string &path = {})
    {
        const auto read = melody::ReadMidiFile(bytes);
        if (const auto *error = std::get_if<melody::MidiFileError>(&read)) {
            fail(shown, said(design::messageFor(*error)));
            return;
        }
        const melody::MelodyFile &file = std::get<melody::MelodyFile>(read);
        ClassMelody melody;
        melody.choices = file.choices;
        melody.pupil = file.pupil;
        melody.program = file.program;
        melody.title = titleOf(shownText(name));
        melody.source = shownText(shown);
        melody.saved = time;
        melody.input = m_input;
        melody.identity = identity;
        melody.path = path;
        m_work.addMelody(std::move(melody));
    }

    void readZip(
        std::vector<std::uint8_t> bytes, const std::string &shown, const std::string &identity)
    {
        const std::unique_ptr<ZipArchive> zip = m_files.openZip(std::move(bytes));
        if (!zip) {
            fail(shown, said(design::overview::brokenZipMessage));
            return;
        }
        const std::vector<ZipArchive::Entry> &entries = zip->entries();
        std::size_t melodies = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i == maxZipEntries) {
                fail(shown, limitMessage(design::overview::tooManyEntriesMessage, maxZipEntries));
                return;
            }
            const ZipArchive::Entry &entry = entries[i];
            if (entry.name.ends_with('/') || isSystemName(entry.name))
                continue;
            const std::string name = shown + "/" + entry.name;
            // A ZIP inside the ZIP is not opened: a melody file is what is looked for.
            if (isZipName(entry.name)) {
                fail(name, said(design::messageFor(melody::MidiFileError::NotMidi)));
                continue;
            }
            if (!isMelodyName(entry.name))
                continue;
            ++melodies;
            if (!once(identity + "\n" + std::to_string(i)))
                continue;
            if (m_work.full()) {
                fail(
                    name, limitMessage(design::overview::tooManyMelodiesMessage, maxClassMelodies));
            } else if (entry.encrypted) {
                fail(name, said(design::overview::encryptedMessage));
            } else if (entry.size > melody::maxMidiFileBytes) {
                fail(name, said(design::messageFor(melody::MidiFileError::TooLarge)));
            } else if (m_unpacked + entry.size > maxUnpackedBytes) {
                fail(name, said(design::overview::unpackedTooLargeMessage));
            } else {
                m_unpacked += entry.size;
                const auto read = zip->read(i);
                if (!read)
                    fail(name, said(design::overview::damagedEntryMessage));
                else if (isZip(*read))
                    fail(name, said(design::messageFor(melody::MidiFileError::NotMidi)));
                else
                    addMelody(
                        *read, entry.name, name, entry.time, identity + "\n" + std::to_string(i));
            }
        }
        if (melodies == 0)
            fail(shown, said(design::overview::emptyZipMessage));
    }

    ClassWork &m_work;
    ClassFiles &m_files;
    std::set<std::string> m_seen;
    std::set<std::string> m_folders;
    std::uint64_t m_unpacked = 0;
    std::size_t m_input = 0;
    // Melody files and ZIPs come upon, for a folder that holds none.
    std::size_t m_found = 0;
};

} // namespace

bool isMelodyName(std::string_view name)
{
    return !isSystemName(name) && endsWith(name, { ".mid", ".midi" });
}

bool isZipName(std::string_view name)
{
    return !isSystemName(name) && endsWith(name, { ".zip" });
}

void readClass(ClassWork &work, ClassFiles &files, const std::vector<ClassFiles::Item> &chosen,
    std::size_t firstInput)
{
    Reading reading(work, files);
    for (std::size_t i = 0; i < chosen.size(); ++i)
        reading.readItem(chosen[i], firstInput + i);
    work.order();
}

} // namespace form
