#pragma once

// The files of a ZIP, as a learning platform's download holds a class's work, read with libzip
// from the bytes in memory: each file's name as text (a Windows ZIP's Shift-JIS names without
// the UTF-8 flag read as Shift-JIS) and its bytes, a file far too large to be a melody only
// by its size. Nothing where the ZIP is damaged.

#include "form/formview.h"

#include <optional>
#include <span>
#include <vector>

std::optional<std::vector<form::FileRead>> unzipFiles(std::span<const std::uint8_t> bytes);
