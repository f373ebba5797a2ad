#include "classfiles.h"

#include "exports.h"
#include "filenames.h"
#include "zipfiles.h"

#include <QFileInfo>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::int64_t savedTime(const fs::path &path)
{
    std::error_code error;
    const auto written = fs::last_write_time(path, error);
    if (error)
        return 0;
    const auto system = std::chrono::file_clock::to_sys(written);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

form::ClassFiles::Item itemAt(const fs::path &path, const std::string &name)
{
    std::error_code error;
    form::ClassFiles::Item item;
    item.path = path.string();
    item.name = name;
    item.folder = fs::is_directory(path, error);
    const fs::path real = fs::canonical(path, error);
    item.identity = error ? item.path : real.string();
    item.time = item.folder ? 0 : savedTime(path);
    return item;
}

} // namespace

std::string DiskFiles::nameOf(const QString &name) const
{
    return (m_names == Names::Readable ? readableName(name) : shownName(name)).toStdString();
}

form::ClassFiles::Item DiskFiles::itemOf(const QString &path, const QString &shown) const
{
    return itemAt(nativePath(path), nameOf(shown.isEmpty() ? QFileInfo(path).fileName() : shown));
}

std::optional<std::vector<form::ClassFiles::Item>> DiskFiles::list(const Item &folder)
{
    std::error_code error;
    fs::directory_iterator it(fs::path(folder.path), error);
    if (error)
        return std::nullopt;
    std::vector<Item> items;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return std::nullopt;
        const fs::directory_entry &entry = *it;
        const QString name
            = nameFromBytes(QByteArray::fromStdString(entry.path().filename().string()));
        Item item = itemAt(entry.path(), nameOf(name));
        // Only files and folders: a pipe or a device is nothing a pupil handed in.
        if (item.folder || entry.is_regular_file(error))
            items.push_back(std::move(item));
    }
    return items;
}

form::FileRead DiskFiles::read(const Item &file, std::size_t limit)
{
    form::FileRead read
        = exports::readFile(nameFromBytes(QByteArray::fromStdString(file.path)), limit);
    read.name = file.name;
    return read;
}

std::unique_ptr<form::ZipArchive> DiskFiles::openZip(std::vector<std::uint8_t> bytes)
{
    return ::openZip(std::move(bytes));
}
