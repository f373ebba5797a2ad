#include "commandline.h"

#include "desktop/classfiles.h"
#include "desktop/designfonts.h"
#include "desktop/designlook.h"
#include "desktop/exports.h"
#include "desktop/filenames.h"
#include "desktop/keptsound.h"
#include "desktop/qttexts.h"

#include "design/sounds.h"
#include "design/texts.h"
#include "form/classreader.h"
#include "form/form.h"
#include "form/printout.h"
#include "melody/midifile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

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

// A text of the command line's own, in the locale's language: Japanese, or else English.
struct Said {
    const char *english;
    const char *japanese;
};

bool inJapanese()
{
    return QLocale::system().language() == QLocale::Japanese;
}

QString say(const Said &said)
{
    return QString::fromUtf8(inJapanese() ? said.japanese : said.english);
}

namespace words {
constexpr Said description {
    "Tonvelo: melodies in a Japanese pentatonic scale, for school music lessons.",
    "Tonvelo：日本の音階で旋律を作る、音楽の授業のためのプログラム。"
};
constexpr Said exportTo {
    "Write OUTPUT from the melody files, folders or ZIPs of them, melody codes or "
    "page links given, without a window. OUTPUT's extension gives the format: "
    ".mid, .wav, .png or .pdf. Several melodies go into one PDF in the class's "
    "order (class, number, then name), ending with a page of the inputs that "
    "could not be read, or into an OUTPUT folder, a file each.",
    "ウィンドウを開かずに、指定した旋律のファイル、そのフォルダーやZIPファイル、"
    "旋律コードやリンクからOUTPUTを書き出します。"
    "形式はOUTPUTの拡張子で決まります（.mid、.wav、.png、.pdf）。"
    "複数の旋律は、組・番号・名前の順に1つのPDFにまとめ、"
    "最後に読めなかったファイルの一覧を付けます。"
    "OUTPUTがフォルダーなら、旋律ごとに1つのファイルにします。"
};
constexpr Said format {
    "The format of the files written into an OUTPUT folder: mid, wav, png or pdf "
    "(default pdf).",
    "OUTPUTのフォルダーに書き出すファイルの形式：mid、wav、png、pdf（指定しなければpdf）。"
};
constexpr Said perPage {
    "Melodies on a page of the PDF, 1 to 8 (default 1; 6 fit a class of 40 on 7 "
    "pages).",
    "PDFの1ページに入れる旋律の数、1から8まで（指定しなければ1。6なら40人のクラスが7ページ）。"
};
constexpr Said noteNames {
    "Write the note names (in katakana) under the notes of the PDF and the pictures.",
    "PDFと画像の音符の下に、音名をカタカナで書きます。"
};
constexpr Said sound {
    "The sound the melody files and the sound files are in, whose instrument's fingering "
    "--fingering shows: piano, koto, shamisen, shakuhachi, recorder, keyboardHarmonica or "
    "xylophone, or its Japanese name (default: the one a melody file was saved in, else the "
    "one chosen in the window).",
    "旋律のファイルと音のファイルの音色。--fingeringの運指もこの楽器のものになります。"
    "piano、koto、shamisen、shakuhachi、recorder、keyboardHarmonica、xylophone、"
    "または「箏」のような日本語の名前（指定しなければ旋律のファイルの音色、"
    "それもなければウィンドウで選んだ音色）。"
};
constexpr Said fingering {
    "Show how to play each note on the sound's instrument under the notes of the PDF and the "
    "pictures: the recorder's holes, the keyboard's key, the koto's string (nothing for the "
    "shamisen and the shakuhachi).",
    "PDFと画像の音符の下に、音色の楽器での運指を付けます"
    "（リコーダーの穴、鍵盤の鍵、箏の弦。三味線と尺八にはありません）。"
};
constexpr Said slow { "Write the sound file at three quarters of the speed, as ゆっくり再生 "
                      "plays in the window.",
    "音のファイルを、ウィンドウのゆっくり再生と同じ4分の3の速さで書き出します。" };
constexpr Said midiPort {
    "Play through the MIDI port whose name contains NAME (or TONVELO_MIDI_PORT).",
    "名前にNAMEを含むMIDIポートで演奏します（TONVELO_MIDI_PORTでも指定できます）。"
};
constexpr Said soundfont { "Let the built-in synthesizer play with the soundfont FILE (or "
                           "TONVELO_SOUNDFONT).",
    "内蔵シンセサイザーでサウンドフォントFILEを使います（TONVELO_SOUNDFONTでも指定できます）。" };
constexpr Said listOutputs { "List the outputs Tonvelo chooses from, and why, then exit.",
    "Tonveloが選ぶ出力とその理由を一覧にして終わります。" };
constexpr Said file { "A melody file to open; with --export, the inputs.",
    "開く旋律のファイル。--exportでは書き出すもの。" };
constexpr Said needsInput { "--export needs at least one input",
    "--exportには書き出すものが必要です" };
constexpr Said oneFile { "not opened: the window opens one melody file at a time",
    "ウィンドウで開く旋律のファイルは1つなので、開きませんでした" };
constexpr Said badPerPage { "--per-page takes a number from 1 to 8",
    "--per-pageには1から8までの数を指定してください" };
constexpr Said notAFormat { "not a format: mid, wav, png or pdf",
    "形式ではありません：mid、wav、png、pdf" };
constexpr Said notASound { "not a sound: %1", "音色ではありません：%1" };
constexpr Said badName { "the name must end in .mid, .wav, .png or .pdf",
    "名前の終わりは.mid、.wav、.png、.pdfのどれかにしてください" };
constexpr Said otherFormat { "the extension says another format than --format %1",
    "拡張子が--format %1の形式と違います" };
constexpr Said several { "several melodies go into a PDF or a folder",
    "複数の旋律はPDFかフォルダーに書き出してください" };
constexpr Said summary { "%1 melodies, %2 files failed", "旋律 %1、読めなかったファイル %2" };
constexpr Said writtenAs { "written as %1, another input has its name",
    "ほかのファイルと同じ名前なので、%1として書き出しました" };
} // namespace words

// A sound by its id (in any case) or its name.
std::optional<std::size_t> soundNamed(const QString &name)
{
    for (std::size_t i = 0; i < design::sounds.size(); ++i)
        if (name.compare(toText(design::sounds[i].id), Qt::CaseInsensitive) == 0
            || name == toText(design::sounds[i].name))
            return i;
    return std::nullopt;
}

QString soundIds()
{
    QStringList ids;
    for (const design::Sound &sound : design::sounds)
        ids << toText(sound.id);
    return ids.join(inJapanese() ? QStringLiteral("、") : QStringLiteral(", "));
}

// A file's name without its folder and extension, as a visible name: a name that is nothing
// but an extension loses its leading dot, rather than making a hidden file.
QString outputNameOf(const QString &file)
{
    const std::filesystem::path stem = nativePath(file).stem();
    QString name = nameFromBytes(QByteArray::fromStdString(stem.string()));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? toText(design::files::untitled) : name;
}

// Reads each argument into the class: a file (a ZIP too), a folder with the folders inside it,
// or a melody code or page link as people write them, each marked with its place among the
// arguments. What is no file but is written as a code is one, even a code too short: it is told
// about as a code.
void readInputs(const QStringList &arguments, form::ClassWork &work)
{
    DiskFiles files(DiskFiles::Names::Exact);
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString &argument = arguments[at];
        const std::string text = argument.toStdString();
        std::error_code error;
        if (!std::filesystem::exists(nativePath(argument), error)
            && melody::looksLikeMelodyCode(text)) {
            work.addCodes(text, std::size_t(at));
            continue;
        }
        // Named as given, folders and all.
        form::readClass(work, files, { files.itemOf(argument, argument) }, std::size_t(at));
    }
}

bool isFolder(const QString &path)
{
    std::error_code error;
    return std::filesystem::is_directory(nativePath(path), error)
        || path.endsWith(QLatin1Char('/'));
}

// Each melody's file in the folder under a name of its own: a second 「taro」 is 「taro (2)」.
// Names are told apart as a case-blind file system would.
QString distinctName(const QString &name, QSet<QString> &taken)
{
    QString candidate = name;
    for (int n = 2; taken.contains(candidate.toCaseFolded()); ++n)
        candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
    taken.insert(candidate.toCaseFolded());
    return candidate;
}

// A melody's own file name in a folder: its file's, or a ZIP's entry's or a code's title.
QString outputNameOf(const form::ClassMelody &melody)
{
    if (melody.path.empty())
        return toText(melody.title);
    return outputNameOf(nameFromBytes(QByteArray::fromStdString(melody.path)));
}

// How many columns of a terminal a character takes: two for the wide ones of East Asian
// scripts (kana, kanji, full-width forms), one for the rest.
int columnsOf(char32_t c)
{
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

int columnsOf(const QString &text)
{
    int columns = 0;
    for (const char32_t c : text.toUcs4())
        columns += columnsOf(c);
    return columns;
}

// Where a line may not break: before a closing mark, after an opening one.
bool closes(char32_t c)
{
    return QStringView(u"、。，．）」』】・ー：；！？)").contains(QChar(c));
}

bool opens(char32_t c)
{
    return QStringView(u"（「『【([").contains(QChar(c));
}

// `text` in lines of at most `width` columns: broken at spaces, and between the characters of
// Japanese, as it is written, but never before a closing mark or after an opening one.
QStringList wrapped(const QString &text, int width)
{
    // Pieces that stay together, each with whether a space stood before it.
    struct Piece {
        QString text;
        bool afterSpace = false;
    };
    QList<Piece> pieces;
    bool space = false;
    for (const char32_t c : text.toUcs4()) {
        if (c == ' ') {
            space = true;
            continue;
        }
        const QString character = QString::fromUcs4(&c, 1);
        const bool joins = !pieces.isEmpty() && !space
            && (closes(c) || opens(pieces.back().text.toUcs4().back())
                || (columnsOf(c) == 1 && columnsOf(pieces.back().text.toUcs4().back()) == 1));
        if (joins)
            pieces.back().text += character;
        else
            pieces.push_back({ character, space });
        space = false;
    }
    QStringList lines;
    QString line;
    for (const Piece &piece : pieces) {
        const QString joined = line + (piece.afterSpace && !line.isEmpty() ? " " : "") + piece.text;
        if (!line.isEmpty() && columnsOf(joined) > width) {
            lines << line;
            line = piece.text;
        } else {
            line = joined;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// The help as Qt's parser lays it out, in Qt's words in the locale's language, but wrapped to
// the columns of a terminal as Japanese takes them.
constexpr int helpColumns = 79;

QString optionNames(const QCommandLineOption &option)
{
    QStringList names;
    for (const QString &name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString shown = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        shown += QStringLiteral(" <%1>").arg(option.valueName());
    return shown;
}

QString helpText(const QList<QCommandLineOption> &options, const QString &argument,
    const QString &argumentSyntax, const QString &argumentDescription)
{
    const auto qt
        = [](const char *text) { return QCoreApplication::translate("QCommandLineParser", text); };
    QList<std::pair<QString, QString>> rows;
    for (const QCommandLineOption &option : options)
        if (!(option.flags() & QCommandLineOption::HiddenFromHelp))
            rows.push_back({ optionNames(option), option.description() });
    int nameColumns = columnsOf(argument);
    for (const auto &row : rows)
        nameColumns = std::max(nameColumns, columnsOf(row.first));
    const QString indent(2 + nameColumns + 2, QLatin1Char(' '));
    const auto table = [&](const QList<std::pair<QString, QString>> &entries) {
        QString text;
        for (const auto &[names, description] : entries) {
            const QStringList lines = wrapped(description, helpColumns - int(indent.size()));
            text += QStringLiteral("  ") + names
                + QString(nameColumns + 2 - columnsOf(names), QLatin1Char(' '))
                + lines.join(QLatin1Char('\n') + indent) + QLatin1Char('\n');
        }
        return text;
    };
    const QString usage = QStringLiteral("tonvelo %1 %2").arg(qt("[options]"), argumentSyntax);
    return qt("Usage: %1").arg(usage) + QLatin1Char('\n')
        + wrapped(say(words::description), helpColumns).join(QLatin1Char('\n'))
        + QStringLiteral("\n\n") + qt("Options:") + QLatin1Char('\n') + table(rows)
        + QLatin1Char('\n') + qt("Arguments:") + QLatin1Char('\n')
        + table({ { argument, argumentDescription } });
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    // Qt's own words (its parser's lines and messages) are in the locale's language through
    // Qt's translations, which need an application: one of the moment where none exists yet.
    static int argc = 1;
    static char name[] = "tonvelo";
    static char *argv[] = { name, nullptr };
    std::optional<QCoreApplication> reading;
    if (!QCoreApplication::instance())
        reading.emplace(argc, argv);
    std::optional<JapaneseQtTexts> japanese;
    if (inJapanese())
        japanese.emplace();
    const auto qt
        = [](const char *text) { return QCoreApplication::translate("QCommandLineParser", text); };
    QCommandLineParser parser;
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
        qt("Displays help on commandline options."));
    // As Qt's programs have it; the program takes no options of Qt's, so it is the same help.
    QCommandLineOption helpAll(
        QStringLiteral("help-all"), qt("Displays help including Qt specific options."));
    helpAll.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption version(
        { QStringLiteral("v"), QStringLiteral("version") }, qt("Displays version information."));
    const QCommandLineOption exportTo(
        QStringLiteral("export"), say(words::exportTo), QStringLiteral("OUTPUT"));
    const QCommandLineOption format(QStringLiteral("format"), say(words::format),
        QStringLiteral("FORMAT"), QStringLiteral("pdf"));
    const QCommandLineOption perPage(
        QStringLiteral("per-page"), say(words::perPage), QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption midiPort(QStringLiteral("midi-port"), say(words::midiPort),
        QStringLiteral("NAME"), qEnvironmentVariable("TONVELO_MIDI_PORT"));
    const QCommandLineOption soundfont(QStringLiteral("soundfont"), say(words::soundfont),
        QStringLiteral("FILE"), qEnvironmentVariable("TONVELO_SOUNDFONT"));
    const QCommandLineOption listOutputs(QStringLiteral("list-outputs"), say(words::listOutputs));
    const QCommandLineOption noteNames(QStringLiteral("note-names"), say(words::noteNames));
    const QCommandLineOption sound(
        QStringLiteral("sound"), say(words::sound), QStringLiteral("SOUND"));
    const QCommandLineOption fingering(QStringLiteral("fingering"), say(words::fingering));
    const QCommandLineOption slow(QStringLiteral("slow"), say(words::slow));
    const QList<QCommandLineOption> options { help, helpAll, version, exportTo, format, perPage,
        noteNames, sound, fingering, slow, midiPort, soundfont, listOutputs };
    parser.addOptions(options);
    const QString argument = QStringLiteral("FILE"), argumentSyntax = QStringLiteral("[FILE...]");
    parser.addPositionalArgument(argument, say(words::file), argumentSyntax);

    CommandLine line;
    line.run = CommandLine::Run::Finished;
    if (!parser.parse(arguments)) {
        print(stderr, QStringLiteral("tonvelo: %1\n").arg(parser.errorText()));
        line.exitStatus = 2;
        return line;
    }
    if (parser.isSet(help) || parser.isSet(helpAll)) {
        print(stdout, helpText(options, argument, argumentSyntax, say(words::file)));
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
        line.noteNames = parser.isSet(noteNames);
        line.fingering = parser.isSet(fingering);
        line.slow = parser.isSet(slow);
        if (parser.isSet(sound)) {
            line.sound = soundNamed(parser.value(sound));
            if (!line.sound) {
                print(stderr,
                    QStringLiteral("tonvelo: %1: %2\n")
                        .arg(parser.value(sound), say(words::notASound).arg(soundIds())));
                line.exitStatus = 2;
                return line;
            }
        }
        bool number = false;
        line.perPage = parser.value(perPage).toInt(&number);
        if (!number || line.perPage < 1 || line.perPage > form::maxPerPage) {
            print(stderr, QStringLiteral("tonvelo: %1\n").arg(say(words::badPerPage)));
            line.exitStatus = 2;
            return line;
        }
        if (line.inputs.isEmpty()) {
            print(stderr, QStringLiteral("tonvelo: %1\n").arg(say(words::needsInput)));
            line.exitStatus = 2;
            return line;
        }
        // Of a file, the extension says the format: one given besides must say the same.
        const auto named = exports::formatFor(line.output);
        if (parser.isSet(format) && named && !isFolder(line.output)
            && exports::formatFor(QStringLiteral("x.") + line.format) != named) {
            print(stderr,
                QStringLiteral("tonvelo: %1: %2\n")
                    .arg(shownName(line.output), say(words::otherFormat).arg(line.format)));
            line.exitStatus = 2;
            return line;
        }
        line.run = CommandLine::Run::Export;
        return line;
    }
    // A file manager hands over every file chosen: the first opens.
    for (const QString &other : positional.mid(1))
        print(
            stderr, QStringLiteral("tonvelo: %1: %2\n").arg(shownName(other), say(words::oneFile)));
    line.run = CommandLine::Run::Window;
    line.file = positional.value(0);
    return line;
}

int runExport(const CommandLine &line)
{
    // The window's typefaces, or their IPA stand-ins, or the window's own subsets.
    registerDesignFontSubstitutes();
    form::ClassWork work;
    readInputs(line.inputs, work);
    for (const form::FailedInput &failed : work.failed())
        report(toText(failed.name), toText(failed.reason));
    const std::vector<form::ClassMelody> &melodies = work.melodies();
    // What was read of a class, and what not, in one line at the end.
    const auto finished = [&](int status) {
        if (line.inputs.size() > 1 || melodies.size() > 1 || !work.failed().empty())
            print(stdout,
                say(words::summary).arg(melodies.size()).arg(work.failed().size())
                    + QLatin1Char('\n'));
        return status;
    };
    int status = work.failed().empty() ? 0 : 1;
    auto written = [&](const QString &path, const QString &error) {
        if (!error.isEmpty()) {
            report(shownName(path), error);
            status = 1;
        }
    };
    // The sound asked for, else the one the file was saved in, else the window's.
    const std::size_t kept = design::soundWithId(keptSound()).value_or(design::pianoSound);
    const auto soundOf = [&](const form::ClassMelody &m) {
        if (line.sound)
            return *line.sound;
        if (m.program != 0)
            if (const auto own = design::soundWithProgram(m.program))
                return *own;
        return kept;
    };
    const auto fingeringOf = [&](std::size_t sound) {
        return line.fingering ? design::sounds[sound].fingering : design::Fingering::None;
    };
    const auto melodyOf = [&](const form::ClassMelody &m) {
        // A file is written as it came: a pupil taken from its name is not written into it.
        const std::size_t sound = soundOf(m);
        return exports::Melody { m.title, m.choices, m.pupilFromName ? melody::Pupil {} : m.pupil,
            line.noteNames, form::printedDate(std::time(nullptr)), fingeringOf(sound),
            { design::sounds[sound].program, line.slow } };
    };

    if (isFolder(line.output)) {
        const auto format = exports::formatFor(QStringLiteral("x.") + line.format);
        if (!format) {
            report(line.format, say(words::notAFormat));
            return 2;
        }
        std::error_code error;
        std::filesystem::create_directories(nativePath(line.output), error);
        QSet<QString> taken;
        // In the order given, so that a name taken twice goes to the one given first.
        std::vector<const form::ClassMelody *> given;
        for (const form::ClassMelody &m : melodies)
            given.push_back(&m);
        std::stable_sort(given.begin(), given.end(), [](const auto *a, const auto *b) {
            return a->input != b->input ? a->input < b->input
                                        : form::compareNaturally(a->source, b->source) < 0;
        });
        for (const form::ClassMelody *m : given) {
            const QString own = outputNameOf(*m);
            const QString name = distinctName(own, taken);
            if (name != own)
                report(toText(m->source),
                    say(words::writtenAs).arg(shownName(name + QLatin1Char('.') + line.format)));
            const QString path = QDir(line.output).filePath(name + QLatin1Char('.') + line.format);
            written(path, exports::write(path, *format, { melodyOf(*m) }));
        }
        return finished(status);
    }
    const auto format = exports::formatFor(line.output);
    if (!format) {
        report(shownName(line.output), say(words::badName));
        return 2;
    }
    if (melodies.size() > 1 && *format != exports::Format::Pdf) {
        report(shownName(line.output), say(words::several));
        return 2;
    }
    if (melodies.empty())
        return finished(status);
    if (*format == exports::Format::Pdf) {
        // One instrument's fingering for the whole class: theirs where they agree.
        const std::size_t first = soundOf(melodies.front());
        const bool agree = std::all_of(melodies.begin(), melodies.end(),
            [&](const form::ClassMelody &m) { return soundOf(m) == first; });
        const std::size_t sound = agree ? first : kept;
        const auto pages = form::classPages(work, line.perPage,
            form::printedDate(std::time(nullptr)), line.noteNames, fingeringOf(sound));
        written(
            line.output, exports::writePdf(line.output, pages, toText(design::overview::title)));
    } else {
        written(line.output, exports::write(line.output, *format, { melodyOf(melodies.front()) }));
    }
    return finished(status);
}
