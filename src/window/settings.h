#pragma once

// Where the program keeps what it keeps: its settings under its own organisation's and
// program's names (~/.config/Tonvelo/Tonvelo.conf; on Windows the registry's
// Software\Tonvelo\Tonvelo), and its data in the user's data folder (~/.local/share/Tonvelo).

#include <QString>

// The program's names, for its settings, its data and the desktop; before anything is kept.
void nameTheProgram();
// What an earlier version kept under Qt's stand-in for an organisation ("Unknown
// Organization"), moved into the program's own settings once; left where it was if they
// cannot be written.
void moveFormerSettings();
// The folder of the program's data: the user's data folder's, named after the program.
QString dataFolder();
