#pragma once

// The files and folders a teacher chose on this computer, for the class's reader
// (form/classreader.h): folders listed by the system's own bytes (names that are no UTF-8
// kept, see filenames.h), each file and folder known by where its links lead, so that a
// folder reached twice or a loop of links is read once.

#include "form/classreader.h"

#include <QString>

class DiskFiles final : public form::ClassFiles {
public:
    // Names that are no UTF-8 read as Shift-JIS where they can be, as titles are (the window's
    // lists), or shown byte for byte (\xNN, the command line's messages).
    enum class Names { Readable, Exact };
    explicit DiskFiles(Names names = Names::Readable)
        : m_names(names)
    {
    }

    // A file or folder as chosen: `shown` is how it is named in the lists (by default its own
    // name, without the folders above).
    Item itemOf(const QString &path, const QString &shown = {}) const;

    std::optional<std::vector<Item>> list(const Item &folder) override;
    form::FileRead read(const Item &file, std::size_t limit) override;
    std::unique_ptr<form::ZipArchive> openZip(std::vector<std::uint8_t> bytes) override;

private:
    std::string nameOf(const QString &name) const;

    Names m_names;
};
