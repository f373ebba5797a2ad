#pragma once

// A ZIP, as a learning platform's download holds a class's work, opened with libzip from its
// bytes in memory: each entry's name as text (a Windows ZIP's Shift-JIS names, with or without
// the UTF-8 flag, read as Shift-JIS), what it says it unpacks to, and each entry unpacked on its
// own, read to its end so that a wrong checksum is found. Nothing where the ZIP is damaged.

#include "form/classreader.h"

#include <memory>
#include <vector>

std::unique_ptr<form::ZipArchive> openZip(std::vector<std::uint8_t> bytes);
