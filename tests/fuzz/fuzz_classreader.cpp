// The class's reader, on any input, with the desktop's own ZIPs (libzip): the first byte says
// what the rest is. A file the teacher chose (a melody file or a ZIP), a folder that holds it
// under several names, through a link and beside a link back to the folder, pasted links and
// codes, or a class list. Whatever it is, the reading ends, the class stays in its order, every
// file is read once and every input is either read or failed, and no entry of a ZIP is unpacked
// beyond the reader's limits, however large the ZIP says its entries are.

#include "fuzzing.h"

#include "desktop/zipfiles.h"
#include "form/classreader.h"
#include "melody/midifile.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace {

// A ZIP as libzip opens it, each entry unpacked checked against the limits it must be read in.
class CheckedArchive final : public form::ZipArchive {
public:
    explicit CheckedArchive(std::unique_ptr<form::ZipArchive> zip)
        : m_zip(std::move(zip))
    {
        expect(m_zip->entries().size() <= form::maxZipEntries + 1, "at most one entry too many");
    }
    const std::vector<Entry> &entries() const override { return m_zip->entries(); }
    std::optional<std::vector<std::uint8_t>> read(std::size_t index) override
    {
        expect(index < form::maxZipEntries, "only the first entries looked at");
        const Entry &entry = entries().at(index);
        expect(!entry.encrypted && entry.size <= melody::maxMidiFileBytes,
            "only an entry of a melody file's size unpacked");
        m_unpacked += entry.size;
        expect(m_unpacked <= form::maxUnpackedBytes, "no more unpacked than a reading's limit");
        auto bytes = m_zip->read(index);
        expect(!bytes || bytes->size() == entry.size, "an entry unpacked to the size it says");
        return bytes;
    }

private:
    std::unique_ptr<form::ZipArchive> m_zip;
    std::uint64_t m_unpacked = 0;
};

// The input's bytes as the one file there is, reached by every path but a folder's.
class MemoryFiles final : public form::ClassFiles {
public:
    explicit MemoryFiles(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes.begin(), bytes.end())
    {
    }
    std::optional<std::vector<Item>> list(const Item &folder) override
    {
        if (folder.path != "組")
            return std::vector<Item> {};
        return std::vector<Item> {
            { "組/1 たろう.mid", "1 たろう.mid", false, "taro", 1000 },
            { "組/link.mid", "link.mid", false, "taro", 1000 },
            { "組/2 はなこ.zip", "2 はなこ.zip", false, "hanako", 2000 },
            { "組/._3 じろう.mid", "._3 じろう.mid", false, "jiro", 3000 },
            { "組/loop", "loop", true, "組", 0 },
        };
    }
    form::FileRead read(const Item &file, std::size_t limit) override
    {
        expect(!file.name.starts_with("._"), "a Mac's own files passed over");
        if (m_bytes.size() > limit)
            return { .name = file.name, .bytes = std::nullopt, .tooLarge = true };
        return { file.name, m_bytes };
    }
    std::unique_ptr<form::ZipArchive> openZip(std::vector<std::uint8_t> bytes) override
    {
        auto zip = ::openZip(std::move(bytes));
        return zip ? std::make_unique<CheckedArchive>(std::move(zip)) : nullptr;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

void expectInOrder(const form::ClassWork &work)
{
    const auto &melodies = work.melodies();
    expect(melodies.size() <= form::maxClassMelodies, "no more melodies than the list holds");
    expect(std::is_sorted(melodies.begin(), melodies.end(), form::inClassOrder),
        "the melodies in the class's order");
    std::set<std::string> identities;
    for (const form::ClassMelody &melody : melodies) {
        expect(!melody.shownName().empty(), "every melody shown by a name");
        expect(melody.identity.empty() || identities.insert(melody.identity).second,
            "every file read once");
    }
    for (const form::FailedInput &failed : work.failed())
        expect(!failed.name.empty() && !failed.reason.empty(), "every failure named and said");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    form::ClassWork work;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char *>(rest.data()), rest.size());
    MemoryFiles files(rest);
    switch (data[0] % 4) {
    case 0: {
        const bool zipNamed = data[0] / 4 % 2;
        const std::string name = zipNamed ? "class.zip" : "たろう.mid";
        form::readClass(work, files, { { "pupils/" + name, name, false, {}, 0 } });
        expect(!work.melodies().empty() || !work.failed().empty(), "the file read or failed");
        break;
    }
    case 1:
        work.addCodes(text);
        break;
    case 2:
        form::readClass(work, files, { { "組", "組", true, {}, 0 } });
        expect(!work.melodies().empty() || !work.failed().empty(), "the folder read or failed");
        for (const form::ClassMelody &melody : work.melodies())
            expect(!melody.identity.starts_with("jiro"), "a Mac's own files passed over");
        break;
    default: {
        work.setClassList(form::parseClassList(text));
        const auto &listed = work.classList();
        expect(listed.size() <= form::maxListedPupils, "no longer a class list than is taken");
        for (const form::ListedPupil &pupil : work.missing())
            expect(std::find(listed.begin(), listed.end(), pupil) != listed.end(),
                "only the listed pupils missing");
        break;
    }
    }
    expectInOrder(work);
    return 0;
}
