#include "commandline.h"

#include "designlook.h"
#include "exports.h"

#include "design/texts.h"
#include "form/form.h"
#include "melody/midifile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void report(const QString &name, const QString &message)
{
    print(stderr, QStringLiteral("tonvelo: %1: %2\n").arg(name, message));
}

// One melody to write, or why it cannot be read.
struct Input {
    QString name;
    exports::Melody melody;
    QString error;
};

Input readInput(const QString &argument, const QString &path)
{
    // Not a file: perhaps a melody code, or a page address holding one.
    if (!QFileInfo::exists(path)) {
        if (const auto choices = melody::parseMelodyCode(argument.toStdString()))
            return { argument, { melody::melodyCode(*choices), *choices }, {} };
    }
    const auto opened = form::openMelodyFile(exports::readFile(path));
    if (const auto *message = std::get_if<std::string>(&opened))
        return { argument, {}, toText(*message) };
    const form::Opened &melody = std::get<form::Opened>(opened);
    return { argument, { melody.title, melody.choices }, {} };
}

// A folder stands for the melody files in it, by name.
QList<Input> readInputs(const QStringList &arguments)
{
    QList<Input> inputs;
    for (const QString &argument : arguments) {
        const QFileInfo info(argument);
        if (!info.isDir()) {
            inputs << readInput(argument, argument);
            continue;
        }
        const QDir folder(argument);
        for (const QString &name : folder.entryList(
                 { QStringLiteral("*.mid"), QStringLiteral("*.midi") }, QDir::Files, QDir::Name))
            inputs << readInput(folder.filePath(name), folder.filePath(name));
    }
    return inputs;
}

bool isFolder(const QString &path)
{
    return QFileInfo(path).isDir() || path.endsWith(QLatin1Char('/'));
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Tonvelo: melodies in a Japanese pentatonic scale, for school music lessons."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption exportTo(QStringLiteral("export"),
        QStringLiteral("Write OUTPUT from the melody files, folders of them or melody codes "
                       "given, without a window. OUTPUT's extension gives the format: .mid, "
                       ".wav, .png or .pdf. Several melodies go into one PDF, a page each, or "
                       "into an OUTPUT folder, a file each."),
        QStringLiteral("OUTPUT"));
    const QCommandLineOption format(QStringLiteral("format"),
        QStringLiteral("The format of the files written into an OUTPUT folder: mid, wav, png or "
                       "pdf (default pdf)."),
        QStringLiteral("FORMAT"), QStringLiteral("pdf"));
    const QCommandLineOption midiPort(QStringLiteral("midi-port"),
        QStringLiteral("Play through the MIDI port whose name contains NAME "
                       "(or TONVELO_MIDI_PORT)."),
        QStringLiteral("NAME"), qEnvironmentVariable("TONVELO_MIDI_PORT"));
    const QCommandLineOption soundfont(QStringLiteral("soundfont"),
        QStringLiteral("Let the built-in synthesizer play with the soundfont FILE "
                       "(or TONVELO_SOUNDFONT)."),
        QStringLiteral("FILE"), qEnvironmentVariable("TONVELO_SOUNDFONT"));
    const QCommandLineOption listOutputs(QStringLiteral("list-outputs"),
        QStringLiteral("List the outputs Tonvelo chooses from, and why, then exit."));
    parser.addOptions({ exportTo, format, midiPort, soundfont, listOutputs });
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("A melody file to open; with --export, the inputs."),
        QStringLiteral("[FILE...]"));

    CommandLine line;
    line.run = CommandLine::Run::Finished;
    if (!parser.parse(arguments)) {
        print(stderr, QStringLiteral("tonvelo: %1\n").arg(parser.errorText()));
        line.exitStatus = 2;
        return line;
    }
    if (parser.isSet(help)) {
        // Parsed before any application exists, which would give the program's name.
        print(stdout,
            parser.helpText().replace(
                QStringLiteral("<executable_name>"), QStringLiteral("tonvelo")));
        return line;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("tonvelo %1\n").arg(QCoreApplication::applicationVersion()));
        return line;
    }
    const QStringList positional = parser.positionalArguments();
    line.midiPort = parser.value(midiPort);
    line.soundfont = parser.value(soundfont);
    if (parser.isSet(listOutputs)) {
        line.run = CommandLine::Run::ListOutputs;
        return line;
    }
    if (parser.isSet(exportTo)) {
        line.output = parser.value(exportTo);
        line.inputs = positional;
        line.format = parser.value(format);
        if (line.inputs.isEmpty()) {
            print(stderr, QStringLiteral("tonvelo: --export needs at least one input\n"));
            line.exitStatus = 2;
            return line;
        }
        line.run = CommandLine::Run::Export;
        return line;
    }
    if (positional.size() > 1) {
        print(stderr, QStringLiteral("tonvelo: one melody file at a time\n"));
        line.exitStatus = 2;
        return line;
    }
    line.run = CommandLine::Run::Window;
    line.file = positional.value(0);
    return line;
}

int runExport(const CommandLine &line)
{
    const QList<Input> inputs = readInputs(line.inputs);
    int status = 0;
    QList<exports::Melody> melodies;
    for (const Input &input : inputs) {
        if (input.error.isEmpty())
            melodies << input.melody;
        else {
            report(input.name, input.error);
            status = 1;
        }
    }
    if (inputs.isEmpty()) {
        report(line.inputs.join(QLatin1Char(' ')), QStringLiteral("no melody files"));
        return 1;
    }
    auto write
        = [&](const QString &path, exports::Format format, const QList<exports::Melody> &some) {
        if (const QString error = exports::write(path, format, some); !error.isEmpty()) {
            report(path, error);
            status = 1;
        }
    };

    if (isFolder(line.output)) {
        const auto format = exports::formatFor(QStringLiteral("x.") + line.format);
        if (!format) {
            report(line.format, QStringLiteral("not a format: mid, wav, png or pdf"));
            return 2;
        }
        QDir().mkpath(line.output);
        for (const exports::Melody &melody : melodies)
            write(QDir(line.output).filePath(toText(melody.title) + QLatin1Char('.') + line.format),
                *format, { melody });
        return status;
    }
    const auto format = exports::formatFor(line.output);
    if (!format) {
        report(line.output, QStringLiteral("the name must end in .mid, .wav, .png or .pdf"));
        return 2;
    }
    if (melodies.size() > 1 && *format != exports::Format::Pdf) {
        report(line.output, QStringLiteral("several melodies go into a PDF or a folder"));
        return 2;
    }
    if (!melodies.isEmpty())
        write(line.output, *format, melodies);
    return status;
}
