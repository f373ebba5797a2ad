#include "commandline.h"

#include "designlook.h"
#include "exports.h"
#include "filenames.h"

#include "design/texts.h"
#include "form/form.h"
#include "melody/midifile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <filesystem>

namespace {

// The text goes out in the locale's encoding and is flushed at once, so that lines to stdout and
// stderr keep their order on a shared terminal.
void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

void report(const QString &name, const QString &message)
{
    // Both values go in with one arg call, so a "%2" in a file's name is not taken for a place to
    // fill.
    print(stderr, QStringLiteral("tonvelo: %1: %2\n").arg(name, message));
}

// One melody to write, or why it cannot be read; the input's name as given (a file's bytes
// kept, see filenames.h).
struct Input {
    QString name;
    exports::Melody melody;
    QString error;
    // The name a file written from it in a folder takes, before its extension.
    QString outputName;
};

// A file's name without its folder and extension, as a visible name: a name that is nothing
// but an extension loses its leading dot, rather than making a hidden file.
QString outputNameOf(const QString &file)
{
    // "a/taro.mid" gives "taro". For ".mid" the stem is the whole name, and the loop below makes
    // it "mid"; a name of nothing but dots ends up empty and becomes the untitled text.
    const std::filesystem::path stem = nativePath(file).stem();
    QString name = nameFromBytes(QByteArray::fromStdString(stem.string()));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? toText(design::files::untitled) : name;
}

Input readInput(const QString &argument)
{
    // Not a file: perhaps a melody code (typed with full-width digits, as a Japanese keyboard
    // does), or a page address holding one.
    std::error_code error;
    if (!std::filesystem::exists(nativePath(argument), error)) {
        const QString code = argument.normalized(QString::NormalizationForm_KC);
        if (const auto choices = melody::parseMelodyCode(code.toStdString())) {
            const std::string name = melody::melodyCode(*choices);
            return { argument, { name, *choices }, {}, QString::fromStdString(name) };
        }
    }
    const auto opened = form::openMelodyFile(exports::readFile(argument));
    if (const auto *message = std::get_if<std::string>(&opened))
        return { argument, {}, toText(*message), {} };
    const form::Opened &melody = std::get<form::Opened>(opened);
    return { argument, { melody.title, melody.choices }, {}, outputNameOf(argument) };
}

bool isMelodyFile(const std::filesystem::directory_entry &entry)
{
    // With an error code, an entry that cannot be examined counts as no melody file instead of
    // throwing.
    std::error_code error;
    if (!entry.is_regular_file(error))
        return false;
    // Lower case lets TARO.MID count. ZIPs inside a folder are not taken, though a ZIP named as an
    // argument is.
    const QString extension
        = nameFromBytes(QByteArray::fromStdString(entry.path().extension().string())).toLower();
    return extension == QLatin1String(".mid") || extension == QLatin1String(".midi");
}

// A folder stands for the melody files in it, by name; one without any is reported.
QList<Input> readInputs(const QStringList &arguments, int &status)
{
    QList<Input> inputs;
    for (const QString &argument : arguments) {
        std::error_code error;
        const std::filesystem::path path = nativePath(argument);
        if (!std::filesystem::is_directory(path, error)) {
            inputs << readInput(argument);
            continue;
        }
        QStringList names;
        for (const auto &entry : std::filesystem::directory_iterator(path, error))
            if (isMelodyFile(entry))
                names << nameFromBytes(QByteArray::fromStdString(entry.path().filename().string()));
        if (names.isEmpty()) {
            report(shownName(argument), QStringLiteral("no melody files in this folder"));
            status = 1;
        }
        names.sort();
        for (const QString &name : names)
            inputs << readInput(QDir(argument).filePath(name));
    }
    return inputs;
}

bool isFolder(const QString &path)
{
    // A trailing slash marks a folder that does not exist yet: "out/" will be created, while a
    // missing "out" is taken as a file's name and fails for want of an extension.
    std::error_code error;
    return std::filesystem::is_directory(nativePath(path), error)
        || path.endsWith(QLatin1Char('/'));
}

// Each melody's file in the folder under a name of its own: a second 「taro」 is 「taro (2)」.
// Names are told apart as a case-blind file system would.
QString distinctName(const QString &name, QSet<QString> &taken)
{
    // After "taro", a "Taro" becomes "Taro (2)"; another "taro" finds "taro (2)" taken as well,
    // since case is folded, and becomes "taro (3)".
    QString candidate = name;
    for (int n = 2; taken.contains(candidate.toCaseFolded()); ++n)
        candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
    taken.insert(candidate.toCaseFolded());
    return candidate;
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
    int status = 0;
    const QList<Input> inputs = readInputs(line.inputs, status);
    QList<const Input *> melodies;
    for (const Input &input : inputs) {
        if (input.error.isEmpty())
            melodies << &input;
        else {
            report(shownName(input.name), input.error);
            status = 1;
        }
    }
    if (inputs.isEmpty())
        return 1;
    auto write
        = [&](const QString &path, exports::Format format, const QList<exports::Melody> &some) {
        if (const QString error = exports::write(path, format, some); !error.isEmpty()) {
            report(shownName(path), error);
            status = 1;
        }
    };

    if (isFolder(line.output)) {
        const auto format = exports::formatFor(QStringLiteral("x.") + line.format);
        if (!format) {
            report(line.format, QStringLiteral("not a format: mid, wav, png or pdf"));
            return 2;
        }
        std::error_code error;
        std::filesystem::create_directories(nativePath(line.output), error);
        QSet<QString> taken;
        for (const Input *input : melodies) {
            const QString name = distinctName(input->outputName, taken);
            if (name != input->outputName)
                report(shownName(input->name),
                    QStringLiteral("written as %1, another input has its name")
                        .arg(shownName(name + QLatin1Char('.') + line.format)));
            write(QDir(line.output).filePath(name + QLatin1Char('.') + line.format), *format,
                { input->melody });
        }
        return status;
    }
    const auto format = exports::formatFor(line.output);
    if (!format) {
        report(shownName(line.output),
            QStringLiteral("the name must end in .mid, .wav, .png or .pdf"));
        return 2;
    }
    if (melodies.size() > 1 && *format != exports::Format::Pdf) {
        report(
            shownName(line.output), QStringLiteral("several melodies go into a PDF or a folder"));
        return 2;
    }
    QList<exports::Melody> some;
    for (const Input *input : melodies)
        some << input->melody;
    if (!some.isEmpty())
        write(line.output, *format, some);
    return status;
}
