#pragma once

// What the program is asked on its command line: to open the window (with a melody file to
// open at start-up), or, for teachers, to write melody files out without a window or a sound
// device:
//
//     tonvelo [--midi-port NAME] [--soundfont FILE] [FILE]
//     tonvelo --list-outputs
//     tonvelo --export OUTPUT INPUT...     (OUTPUT's extension: .mid, .wav, .png or .pdf)
//
// An environment variable stands in for an option not given: TONVELO_MIDI_PORT,
// TONVELO_SOUNDFONT.

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Run { Window, Export, ListOutputs, Finished };
    Run run = Run::Window;
    // For Finished: the exit status, after the help, the version or a usage error was printed.
    int exitStatus = 0;
    // The melody file to open in the window.
    QString file;
    QString output;
    QStringList inputs;
    // Of each file written into an OUTPUT folder.
    QString format;
    // The output chosen by the user: a part of a MIDI port's name, the built-in synthesizer's
    // soundfont (for exported sound too). Empty for the program's own choice.
    QString midiPort;
    QString soundfont;
};

// Prints what --help and --version ask for, and usage errors, on the way.
CommandLine parseCommandLine(const QStringList &arguments);

// Writes OUTPUT from INPUTs: a melody file, a folder of them, or a melody code. One melody
// makes one file; several make a PDF with a page each, or a file each in an OUTPUT folder,
// named after the inputs. An input that fails is reported on stderr with its name, and the
// others are still written; the status is then 1. Needs a QGuiApplication, not a display.
int runExport(const CommandLine &line);
