#include "zipfiles.h"

#include "filenames.h"

#include "melody/pupil.h"

#include <zip.h>

namespace {

struct ZipClose {
    void operator()(zip_t *zip) const { zip_discard(zip); }
};
struct EntryClose {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// UTF-8 as it is (flagged or not: ASCII is both); otherwise the bytes as a Windows ZIP writes
// them, Shift-JIS, where they read as that.
std::string entryName(const char *raw)
{
    const std::string bytes(raw);
    if (melody::isUtf8(bytes))
        return bytes;
    return readableName(nameFromBytes(QByteArray::fromStdString(bytes))).toStdString();
}

// A name flagged as UTF-8 that is not (a Shift-JIS one, as some Windows programs write it) makes
// libzip refuse the whole ZIP: the flag is taken off such names, in the central directory and
// in their local headers, and their names are then read as a Windows ZIP's are.
bool unflagFalseUtf8(std::vector<std::uint8_t> &b)
{
    const auto u16 = [&](std::size_t at) { return std::size_t(b[at] | b[at + 1] << 8); };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (b.size() < 22)
        return false;
    std::size_t end = b.size() - 22;
    while (end > 0 && u32(end) != 0x06054b50 && b.size() - end <= 22 + 65535)
        --end;
    if (u32(end) != 0x06054b50)
        return false;
    bool changed = false;
    std::size_t at = u32(end + 16);
    for (std::size_t i = 0, count = u16(end + 10);
         i < count && at + 46 <= b.size() && u32(at) == 0x02014b50; ++i) {
        const std::size_t length = u16(at + 28);
        if (at + 46 + length > b.size())
            break;
        const std::string_view name(reinterpret_cast<const char *>(&b[at + 46]), length);
        if ((b[at + 9] & 0x08) && !melody::isUtf8(name)) {
            b[at + 9] &= 0xF7;
            if (const std::size_t local = u32(at + 42);
                local + 30 <= b.size() && u32(local) == 0x04034b50)
                b[local + 7] &= 0xF7;
            changed = true;
        }
        at += 46 + length + u16(at + 30) + u16(at + 32);
    }
    return changed;
}

class LibZipArchive final : public form::ZipArchive {
public:
    explicit LibZipArchive(std::vector<std::uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
    }

    bool open() { return openAsIs() || (unflagFalseUtf8(m_bytes) && openAsIs()); }

    const std::vector<Entry> &entries() const override { return m_entries; }

    std::optional<std::vector<std::uint8_t>> read(std::size_t index) override
    {
        if (index >= m_entries.size())
            return std::nullopt;
        std::unique_ptr<zip_file_t, EntryClose> entry(
            zip_fopen_index(m_zip.get(), zip_uint64_t(index), 0));
        if (!entry)
            return std::nullopt;
        std::vector<std::uint8_t> data(std::size_t(m_entries[index].size));
        if (zip_fread(entry.get(), data.data(), data.size()) != zip_int64_t(data.size()))
            return std::nullopt;
        // Read past the end: only there does libzip compare the checksum, and an entry longer
        // than it says is no entry to trust either.
        std::uint8_t past = 0;
        if (zip_fread(entry.get(), &past, 1) != 0)
            return std::nullopt;
        return data;
    }

private:
    bool openAsIs()
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source = zip_source_buffer_create(m_bytes.data(), m_bytes.size(), 0, &error);
        if (!source)
            return false;
        m_zip.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
        zip_error_fini(&error);
        if (!m_zip) {
            zip_source_free(source);
            return false;
        }
        // One more than are looked at, to say there were more.
        const auto count = std::min<zip_int64_t>(
            zip_get_num_entries(m_zip.get(), 0), zip_int64_t(form::maxZipEntries) + 1);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char *raw = zip_get_name(m_zip.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
            zip_stat_t stat;
            Entry entry { raw ? entryName(raw) : std::string(), 0, 0, false };
            if (zip_stat_index(m_zip.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW, &stat) == 0) {
                entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
                entry.time = (stat.valid & ZIP_STAT_MTIME) ? std::int64_t(stat.mtime) : 0;
                entry.encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD)
                    && stat.encryption_method != ZIP_EM_NONE;
            }
            m_entries.push_back(std::move(entry));
        }
        return true;
    }

    std::vector<std::uint8_t> m_bytes;
    std::unique_ptr<zip_t, ZipClose> m_zip;
    std::vector<Entry> m_entries;
};

} // namespace

std::unique_ptr<form::ZipArchive> openZip(std::vector<std::uint8_t> bytes)
{
    auto zip = std::make_unique<LibZipArchive>(std::move(bytes));
    if (!zip->open())
        return nullptr;
    return zip;
}
