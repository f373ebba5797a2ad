#pragma once

// The sound chosen in the window, as the computer keeps it between sessions in the user's
// settings: its id (design/sounds.h), empty where none was ever chosen. The command line's
// exports sound in it too.

#include <string>
#include <string_view>

std::string keptSound();
void keepSound(std::string_view id);
