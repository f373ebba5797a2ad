#pragma once

// What the program is asked on its command line: to open the window (with a melody file to
// open at start-up), or, for teachers, to write melody files out without a window or a sound
// device:
//
//     tonvelo [--midi-port NAME] [--soundfont FILE] [FILE...]     (of several, the first opens)
//     tonvelo --list-outputs
//     tonvelo --export OUTPUT [--per-page N] [--note-names] [--sound SOUND] [--fingering]
//             [--slow] INPUT...            (OUTPUT's extension: .mid, .wav, .png or .pdf)
//
// An environment variable stands in for an option not given: TONVELO_MIDI_PORT,
// TONVELO_SOUNDFONT. The help and the messages are in Japanese where the locale is Japanese
// (LANG=ja_JP.UTF-8, say), Qt's own lines among them, in English otherwise, the help wrapped to
// a terminal's 80 columns; the melodies' own messages are Japanese.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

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
    // Melodies on a page of the PDF, and whether the note names stand under the notes (of the
    // PDF and the pictures).
    int perPage = 1;
    bool noteNames = false;
    // The sound asked for (design::sounds), for the melody files, the sound files and the
    // fingering; none for the melody's own, or else the one the window keeps. Whether how to
    // play each note stands under the notes, and whether the sound file plays slowly.
    std::optional<std::size_t> sound;
    bool fingering = false;
    bool slow = false;
    // The output chosen by the user: a part of a MIDI port's name, the built-in synthesizer's
    // soundfont (for exported sound too). Empty for the program's own choice.
    QString midiPort;
    QString soundfont;
};

// Prints what --help and --version ask for, and usage errors, on the way.
CommandLine parseCommandLine(const QStringList &arguments);

// Writes OUTPUT from INPUTs: a melody file, a folder of them (with the folders and ZIPs in it),
// a ZIP of them, or a melody code or page link, read as the class's overview reads them
// (form/classreader.h). One melody makes one file; several make a PDF in the class's order
// (組, 番号, then name), a page each or --per-page to a page, ending with a page of the inputs
// that failed, or a file each in an OUTPUT folder, named after the inputs. Each melody sounds in
// the sound asked for, else in the one its file was saved in (as the window opens it), else in
// the one the window keeps; a PDF's fingering is that of the sound its melodies all sound in,
// where they agree, else of the kept one. An input that fails is reported on stderr with its name,
// and the others are still written; the status is then 1. A class ends with one line on stdout of
// the melodies read and the files failed. Needs a QGuiApplication, not a display; the PDF is in
// the window's fonts.
int runExport(const CommandLine &line);
