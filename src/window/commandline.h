#pragma once

// What the program is asked on its command line: to open the window (with a melody file to
// open at start-up), or, for teachers, to write melody files out without a window or a sound
// device:
//
//     tonvelo [FILE]
//     tonvelo --export OUTPUT INPUT...     (OUTPUT's extension: .mid, .wav, .png or .pdf)

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Run { Window, Export, Finished };
    Run run = Run::Window;
    // For Finished: the exit status, after the help, the version or a usage error was printed.
    int exitStatus = 0;
    // The melody file to open in the window.
    QString file;
    QString output;
    QStringList inputs;
    // Of each file written into an OUTPUT folder.
    QString format;
};

// Prints what --help and --version ask for, and usage errors, on the way.
CommandLine parseCommandLine(const QStringList &arguments);

// Writes OUTPUT from INPUTs: a melody file, a folder of them, or a melody code. One melody
// makes one file; several make a PDF with a page each, or a file each in an OUTPUT folder,
// named after the inputs. An input that fails is reported on stderr with its name, and the
// others are still written; the status is then 1. Needs a QGuiApplication, not a display.
int runExport(const CommandLine &line);
