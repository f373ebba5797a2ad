#pragma once

// How a class's inputs are read, the same in every front end: what the teacher chose (melody
// files, folders with the folders inside them, ZIPs as a learning platform downloads them, ZIPs
// inside folders) read into the class's list (classwork.h), every file once however often it is
// reached, everything that gave no melody listed with the reason, each limit reached said.
// A front end only reaches the files (ClassFiles) and opens a ZIP with its own library
// (ZipArchive); what is read, in what order and how far, is decided here.

#include "classwork.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace form {

// A ZIP opened by a front end's library, as its central directory lists its entries.
class ZipArchive {
public:
    struct Entry {
        // The path inside the ZIP, as text (a Windows ZIP's Shift-JIS names read as such).
        std::string name;
        // What it says the entry unpacks to, and when it was saved (seconds since 1970).
        std::uint64_t size = 0;
        std::int64_t time = 0;
        bool encrypted = false;
    };
    virtual ~ZipArchive() = default;
    virtual const std::vector<Entry> &entries() const = 0;
    // The entry unpacked, read to its end so that its checksum is checked; nothing where it does
    // not unpack whole to its size or its checksum is wrong.
    virtual std::optional<std::vector<std::uint8_t>> read(std::size_t index) = 0;
};

// What the teacher chose, as a front end reaches it.
class ClassFiles {
public:
    struct Item {
        // Where the front end finds it, and its name as the teacher sees it (the file's or the
        // folder's own, without the folders above).
        std::string path;
        std::string name;
        bool folder = false;
        // The same for every way to one file or folder (through a link, given twice); empty to
        // take the path for it.
        std::string identity;
        // When it was saved, seconds since 1970; 0 where unknown.
        std::int64_t time = 0;
    };
    virtual ~ClassFiles() = default;
    // What a folder holds, or nothing where it cannot be read.
    virtual std::optional<std::vector<Item>> list(const Item &folder) = 0;
    // A file's bytes, if it has at most `limit` of them; beyond that flagged too large, unread.
    virtual FileRead read(const Item &file, std::size_t limit) = 0;
    // A ZIP's bytes opened, or nothing where they are no ZIP its library can read.
    virtual std::unique_ptr<ZipArchive> openZip(std::vector<std::uint8_t> bytes) = 0;
};

// The limits of one reading. Beyond them nothing is read, and each file left unread is listed.
inline constexpr std::size_t maxZipBytes = 64 * 1024 * 1024;
// Entries of one ZIP looked at: melody files, and the others passed over.
inline constexpr std::size_t maxZipEntries = 50000;
// What the melody files of one reading unpack to, all together.
inline constexpr std::uint64_t maxUnpackedBytes = 256ull * 1024 * 1024;
// Folders within the folder given.
inline constexpr int maxFolderDepth = 16;

// Whether a file of this name is one the class is read from: a melody file or a ZIP (not the
// system's own files beside them: a Mac's __MACOSX folder and "._" files).
bool isMelodyName(std::string_view name);
bool isZipName(std::string_view name);

// Reads `chosen` into `work`, in the order given (a folder's files by name), each marked with
// its place in `chosen` plus `firstInput`; then puts the list in the class's order.
void readClass(ClassWork &work, ClassFiles &files, const std::vector<ClassFiles::Item> &chosen,
    std::size_t firstInput = 0);

} // namespace form
