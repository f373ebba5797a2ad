#include "zipfiles.h"

#include "filenames.h"

#include "form/classwork.h"
#include "melody/midifile.h"
#include "melody/pupil.h"

#include <zip.h>

#include <memory>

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

} // namespace

std::optional<std::vector<form::FileRead>> unzipFiles(std::span<const std::uint8_t> bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source)
        return std::nullopt;
    std::unique_ptr<zip_t, ZipClose> zip(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(source);
        return std::nullopt;
    }
    std::vector<form::FileRead> files;
    // However large the ZIP says its files are, no more than a whole class's ZIP is unpacked:
    // the files past that count as unreadable.
    std::size_t budget = form::maxZipBytes;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count && files.size() < form::maxZipMelodies * 2; ++i) {
        zip_stat_t stat;
        const char *raw = zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw || zip_stat_index(zip.get(), zip_uint64_t(i), 0, &stat) != 0)
            return std::nullopt;
        form::FileRead file { entryName(raw), std::nullopt };
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > melody::maxMidiFileBytes) {
            file.bytes.emplace(melody::maxMidiFileBytes + 1);
        } else if ((stat.valid & ZIP_STAT_SIZE) && stat.size <= budget) {
            budget -= std::size_t(stat.size);
            std::unique_ptr<zip_file_t, EntryClose> entry(
                zip_fopen_index(zip.get(), zip_uint64_t(i), 0));
            std::vector<std::uint8_t> data(std::size_t(stat.size));
            // An entry that does not read whole (a bad checksum, say) is unreadable.
            if (entry
                && zip_fread(entry.get(), data.data(), data.size()) == zip_int64_t(data.size()))
                file.bytes = std::move(data);
        }
        files.push_back(std::move(file));
    }
    return files;
}
