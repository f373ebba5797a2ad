// The command line a teacher uses, run as the program itself: exports without a window or a
// sound device, their exit statuses and messages, --help and --version, and a melody file
// opened at start-up.

#include "design/fingering.h"
#include "design/layout.h"
#include "design/sounds.h"
#include "design/texts.h"
#include "melody/midifile.h"
#include "testfiles.h"
#include "testzip.h"
#include "writtencodes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include <cstdio>

#include <sys/stat.h>

namespace {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

// Where the program finds the settings the window kept (XDG_CONFIG_HOME): the tests' own, so
// that nothing the developer chose in the window changes what is written.
const QTemporaryDir &configHome()
{
    static QTemporaryDir home;
    return home;
}

// Keeps `sound` as the window would, or nothing for none.
bool keepSound(const QString &sound)
{
    QDir folder(configHome().filePath("Tonvelo"));
    folder.removeRecursively();
    return sound.isEmpty()
        || (folder.mkpath(QStringLiteral("."))
            && writeFile(configHome().filePath("Tonvelo/Tonvelo.conf"),
                "[General]\nsound=" + sound.toUtf8() + "\n"));
}

Result tonvelo(const QStringList &arguments, const QString &directory, const QString &lang = {})
{
    QProcess process;
    process.setWorkingDirectory(directory);
    // As at a terminal of a session with no display: nothing may need one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome().path());
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The messages' language is the locale's: English unless a test asks for another.
    for (const char *name : { "LC_ALL", "LC_MESSAGES", "LANGUAGE" })
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), lang.isEmpty() ? QStringLiteral("C.UTF-8") : lang);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TONVELO_PROGRAM), arguments);
    Result result;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QByteArray midiFile(
    const char *code, const melody::Pupil &pupil = {}, const melody::Sounding &sounding = {})
{
    return bytesOf(melody::WriteMidiFile(*melody::parseMelodyCode(code), pupil, sounding));
}

// The program a written melody file plays in; -1 where it is no melody file.
int programOf(const QByteArray &file)
{
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    const auto read = melody::ReadMidiFile(bytes);
    const auto *melody = std::get_if<melody::MelodyFile>(&read);
    return melody ? melody->program : -1;
}

// A sound file's length in seconds: 16-bit stereo at 44.1 kHz after its data chunk's header.
double secondsOf(const QByteArray &wav)
{
    return double(wav.size() - (wav.indexOf("data") + 8)) / 4 / 44100;
}

// What poppler reads of a PDF: its text, page by page (form feeds between), or its fonts.
QString poppler(const QString &tool, const QString &pdf)
{
    QProcess process;
    process.start(tool,
        tool == QLatin1String("pdftotext") ? QStringList { pdf, QStringLiteral("-") }
                                           : QStringList { pdf });
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class tst_CommandLine : public QObject {
    Q_OBJECT

private slots:
    void init();
    void helpAndVersion();
    void usageErrors_data();
    void usageErrors();
    void oneMelodyEachFormat_data();
    void oneMelodyEachFormat();
    void classIntoOnePdf();
    void foldersWithinFoldersAndZipsInThem();
    void classIntoAFolder();
    void soundWithAnotherSoundfont();
    void soundWithADamagedSoundfont();
    void everyOutputGetsANameOfItsOwn();
    void anEmptyFolderIsReported();
    void namesThatAreNotUtf8();
    void pipesAreAnsweredAtOnce();
    void outputsListedWithoutADisplay();
    void aClassInItsOrderFromAZip();
    void severalToAPage();
    void theWindowsFonts();
    void helpInJapanese();
    void messagesNameWhatTheyAreAbout_data();
    void messagesNameWhatTheyAreAbout();
    void codesAsPeopleWriteThem();
    void soundOfTheMelodyFiles_data();
    void soundOfTheMelodyFiles();
    void soundFileInTheSoundAndSlowly();
    void fingeringOnThePictureAndThePdf();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_CommandLine::init()
{
    QVERIFY(keepSound({}));
    m_dir = std::make_unique<QTemporaryDir>();
    QDir(m_dir->path()).mkdir(QStringLiteral("class"));
    QVERIFY(writeFile(m_dir->filePath("class/hanako.mid"), midiFile("16253416253416")));
    QVERIFY(writeFile(m_dir->filePath("class/taro.mid"), midiFile("00000000000000")));
    QVERIFY(writeFile(m_dir->filePath("class/jiro.mid"), midiFile("30000000000004")));
    // A damaged file among the pupils' files.
    QVERIFY(writeFile(m_dir->filePath("class/broken.mid"), midiFile("30000000000004").left(60)));
}

void tst_CommandLine::helpAndVersion()
{
    const Result help = tonvelo({ "--help" }, m_dir->path());
    QCOMPARE(help.status, 0);
    QVERIFY2(help.out.startsWith("Usage: tonvelo"), qPrintable(help.out));
    QVERIFY(help.out.contains("--export"));
    const Result version = tonvelo({ "--version" }, m_dir->path());
    QCOMPARE(version.status, 0);
    QVERIFY2(QRegularExpression("^tonvelo \\d+\\.\\d+\\.\\d+\\n$").match(version.out).hasMatch(),
        qPrintable(version.out));
}

void tst_CommandLine::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("an unknown option") << QStringList { "--colour" };
    QTest::newRow("export without inputs") << QStringList { "--export", "x.pdf" };
    QTest::newRow("an unknown format") << QStringList { "--export", "x.doc", "class/taro.mid" };
    QTest::newRow("several melodies into one picture")
        << QStringList { "--export", "x.png", "class/taro.mid", "class/jiro.mid" };
    QTest::newRow("a format its extension contradicts")
        << QStringList { "--export", "x.pdf", "--format", "png", "class/taro.mid" };
    QTest::newRow("a sound there is not")
        << QStringList { "--export", "x.mid", "--sound", "violin", "class/taro.mid" };
}

void tst_CommandLine::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Result result = tonvelo(arguments, m_dir->path());
    QCOMPARE(result.status, 2);
    QVERIFY2(result.err.startsWith("tonvelo: "), qPrintable(result.err));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

void tst_CommandLine::oneMelodyEachFormat_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("input");
    QTest::newRow("MIDI file from a code") << "out.mid"
                                           << "16253416253416";
    QTest::newRow("MIDI file from a page address")
        << "out.mid"
        << "https://school.example/tonvelo/#m=16253416253416";
    QTest::newRow("picture from a file") << "out.png"
                                         << "class/hanako.mid";
    QTest::newRow("PDF from a file") << "out.pdf"
                                     << "class/hanako.mid";
}

void tst_CommandLine::oneMelodyEachFormat()
{
    QFETCH(QString, output);
    QFETCH(QString, input);
    const Result result = tonvelo({ "--export", output, input }, m_dir->path());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QString());
    const QByteArray written = readAll(m_dir->filePath(output));
    if (output.endsWith(".mid"))
        QCOMPARE(written, midiFile("16253416253416"));
    else if (output.endsWith(".png"))
        QCOMPARE(QImage::fromData(written).size(), QSize(1848, 349));
    else
        QCOMPARE(pdfPages(written), 1);
}

void tst_CommandLine::classIntoOnePdf()
{
    // The folder's files by name, the broken one reported and listed on a page of its own at
    // the end; a code given as well.
    const Result result
        = tonvelo({ "--export", "class.pdf", "class", "00000000000000" }, m_dir->path());
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err,
        QStringLiteral("tonvelo: class/broken.mid: このMIDIファイルは壊れています。\n"));
    QCOMPARE(result.out, QStringLiteral("4 melodies, 1 files failed\n"));
    QCOMPARE(pdfPages(readAll(m_dir->filePath("class.pdf"))), 4 + 1);
    const Result japanese = tonvelo(
        { "--export", "class.pdf", "class" }, m_dir->path(), QStringLiteral("ja_JP.UTF-8"));
    QCOMPARE(japanese.out, QStringLiteral("旋律 3、読めなかったファイル 1\n"));
}

void tst_CommandLine::foldersWithinFoldersAndZipsInThem()
{
    // As a learning platform's download: a folder for each pupil, late hand-ins in a ZIP inside
    // a folder, a loop of links, the same file reached twice: every pupil once, status 0.
    QDir(m_dir->path()).mkpath(QStringLiteral("dl/山田たろう"));
    QDir(m_dir->path()).mkpath(QStringLiteral("dl/青木はな/late"));
    QVERIFY(writeFile(m_dir->filePath("dl/山田たろう/melody.mid"),
        midiFile("11111111111111", { "山田たろう", "3年1組", "7" })));
    QVERIFY(writeFile(m_dir->filePath("dl/青木はな/melody.mid"),
        midiFile("22222222222222", { "青木はな", "3年1組", "1" })));
    QVERIFY(writeZip(m_dir->filePath("dl/青木はな/late/late.zip"),
        { { "3 上田.mid", midiFile("33333333333333") } }));
    QVERIFY(QFile::link(m_dir->filePath("dl"), m_dir->filePath("dl/青木はな/back")));
    QVERIFY(
        QFile::link(m_dir->filePath("dl/山田たろう/melody.mid"), m_dir->filePath("dl/again.mid")));
    const Result result = tonvelo({ "--export", "dl.pdf", "--per-page", "6", "dl" }, m_dir->path());
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out, QStringLiteral("3 melodies, 0 files failed\n"));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return;
    // 組 first: the pupil named only by a file name, without a 組, on a page after the class's.
    const QStringList pages = poppler(QStringLiteral("pdftotext"), m_dir->filePath("dl.pdf"))
                                  .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    QVERIFY2(pages[0].indexOf("青木はな") < pages[0].indexOf("山田たろう"), qPrintable(pages[0]));
    QVERIFY2(pages[1].contains("3番") && pages[1].contains("上田"), qPrintable(pages[1]));
}

void tst_CommandLine::classIntoAFolder()
{
    const Result result = tonvelo({ "--export", "pictures/", "--format", "png", "class/taro.mid",
                                      "class/missing.mid", "class/jiro.mid" },
        m_dir->path());
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains("class/missing.mid"), qPrintable(result.err));
    QCOMPARE(QDir(m_dir->filePath("pictures")).entryList(QDir::Files),
        QStringList({ "jiro.png", "taro.png" }));
}

void tst_CommandLine::soundWithAnotherSoundfont()
{
    // A file that is no soundfont: said once, and the default one plays.
    QVERIFY(writeFile(m_dir->filePath("fake.sf2"), "not a soundfont"));
    const Result result = tonvelo(
        { "--export", "out.wav", "--soundfont", "fake.sf2", "class/hanako.mid" }, m_dir->path());
    QCOMPARE(result.status, 0);
    QVERIFY2(result.err.startsWith("tonvelo: fake.sf2 is not a soundfont; using "),
        qPrintable(result.err));
    QCOMPARE(result.err.count('\n'), 1);
    const QByteArray wav = readAll(m_dir->filePath("out.wav"));
    QVERIFY(wav.startsWith("RIFF"));
    QVERIFY2(wav.size() > 44100 * 4 * 6, qPrintable(QString::number(wav.size())));
}

void tst_CommandLine::soundWithADamagedSoundfont()
{
    // A soundfont by its header, cut short after it: the window's fallback and its one line,
    // and nothing of the libraries' own on stderr.
    QFile real(QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"));
    if (!real.open(QIODevice::ReadOnly))
        QSKIP("no default soundfont (timgm6mb-soundfont)");
    QVERIFY(writeFile(m_dir->filePath("broken.sf2"), real.read(4096)));
    const Result result = tonvelo(
        { "--export", "out.wav", "--soundfont", "broken.sf2", "class/hanako.mid" }, m_dir->path());
    QCOMPARE(result.status, 0);
    QVERIFY2(result.err.startsWith("tonvelo: the soundfont broken.sf2 could not be read; using "),
        qPrintable(result.err));
    QCOMPARE(result.err.count('\n'), 1);
    QVERIFY(readAll(m_dir->filePath("out.wav")).startsWith("RIFF"));
}

void tst_CommandLine::everyOutputGetsANameOfItsOwn()
{
    // Two pupils' files of one name, a code given twice, and a file named only ".mid": each a
    // file of its own, visible, and a line for each that had to be named anew.
    QDir(m_dir->path()).mkdir(QStringLiteral("other"));
    QVERIFY(writeFile(m_dir->filePath("other/taro.mid"), midiFile("11111111111111")));
    QVERIFY(writeFile(m_dir->filePath(".mid"), midiFile("22222222222222")));
    const Result result
        = tonvelo({ "--export", "out/", "--format", "MID", "class/taro.mid", "other/taro.mid",
                      "33333333333333", "33333333333333", ".mid" },
            m_dir->path());
    QCOMPARE(result.status, 0);
    const QDir out(m_dir->filePath("out"));
    QCOMPARE(out.entryList(QDir::Files | QDir::Hidden),
        QStringList({ "33333333333333 (2).MID", "33333333333333.MID", "mid.MID", "taro (2).MID",
            "taro.MID" }));
    QCOMPARE(readAll(out.filePath("taro.MID")), midiFile("00000000000000"));
    QCOMPARE(readAll(out.filePath("taro (2).MID")), midiFile("11111111111111"));
    QCOMPARE(result.err.count('\n'), 2);
    QVERIFY2(
        result.err.contains("other/taro.mid: written as taro (2).MID"), qPrintable(result.err));

    // One output named in capitals is written as given.
    QCOMPARE(tonvelo({ "--export", "OUT.PNG", "33333333333333" }, m_dir->path()).status, 0);
    QCOMPARE(QImage(m_dir->filePath("OUT.PNG")).size(), QSize(1848, 349));
}

void tst_CommandLine::anEmptyFolderIsReported()
{
    QDir(m_dir->path()).mkdir(QStringLiteral("empty"));
    const Result result
        = tonvelo({ "--export", "out.pdf", "class/hanako.mid", "empty/" }, m_dir->path());
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.startsWith("tonvelo: empty/: "), qPrintable(result.err));
    QCOMPARE(result.err.count('\n'), 1);
    // The melody's page, and the empty folder's line on the failed files' page.
    QCOMPARE(pdfPages(readAll(m_dir->filePath("out.pdf"))), 2);
}

void tst_CommandLine::namesThatAreNotUtf8()
{
    // 「たろう.mid」 in Shift-JIS, as out of a Windows ZIP, and 「été.mid」 in Latin-1: read,
    // written under the same bytes, titled where they can be read.
    const QByteArray shiftJis("\x82\xbd\x82\xeb\x82\xa4"), latin1("\xe9t\xe9");
    const QByteArray folder = QFile::encodeName(m_dir->filePath("zip"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("zip")));
    for (const QByteArray &name : { shiftJis, latin1 }) {
        std::FILE *file = std::fopen((folder + '/' + name + ".mid").constData(), "wb");
        QVERIFY(file);
        const QByteArray bytes = midiFile("16253416253416");
        QCOMPARE(std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file),
            std::size_t(bytes.size()));
        std::fclose(file);
    }
    const Result folderExport
        = tonvelo({ "--export", "out/", "--format", "mid", "zip" }, m_dir->path());
    QCOMPARE(folderExport.status, 0);
    QCOMPARE(folderExport.err, QString());
    for (const QByteArray &name : { shiftJis, latin1 }) {
        std::FILE *file = std::fopen(
            (QFile::encodeName(m_dir->filePath("out")) + '/' + name + ".mid").constData(), "rb");
        QVERIFY2(file, name.toHex().constData());
        std::fclose(file);
    }

    // Given by its name, through a shell that hands the bytes on as they are.
    QProcess shell;
    shell.setWorkingDirectory(m_dir->path());
    shell.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "exec \"$0\" --export named.pdf \"zip/$(printf "
                "'\\202\\275\\202\\353\\202\\244').mid\" \"zip/$(printf '\\351t\\351').mid\""),
            QStringLiteral(TONVELO_PROGRAM) });
    QVERIFY(shell.waitForFinished(30000));
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(pdfPages(readAll(m_dir->filePath("named.pdf"))), 2);
    // A damaged one is reported by its name, the bytes that are no UTF-8 shown escaped.
    std::FILE *damaged = std::fopen((folder
                                        + "/\xe9"
                                          "chec.mid")
                                        .constData(),
        "wb");
    QVERIFY(damaged);
    std::fputs("MThd", damaged);
    std::fclose(damaged);
    const Result reported = tonvelo({ "--export", "x.pdf", "zip" }, m_dir->path());
    QCOMPARE(reported.status, 1);
    QVERIFY2(reported.err.startsWith(QStringLiteral("tonvelo: zip/\\xe9chec.mid: ")),
        qPrintable(reported.err));
    QCOMPARE(pdfPages(readAll(m_dir->filePath("x.pdf"))), 2 + 1);
}

void tst_CommandLine::pipesAreAnsweredAtOnce()
{
    // A pipe is never opened: as an input it is unreadable, as a soundfont none, in a folder
    // not a melody file; nobody writing to it, opening it would wait for good.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("pipes")));
    QVERIFY(writeFile(m_dir->filePath("pipes/hanako.mid"), midiFile("16253416253416")));
    QCOMPARE(mkfifo(QFile::encodeName(m_dir->filePath("pipes/pipe.mid")).constData(), 0600), 0);
    QCOMPARE(mkfifo(QFile::encodeName(m_dir->filePath("pipe.sf2")).constData(), 0600), 0);
    const Result input = tonvelo({ "--export", "x.pdf", "pipes/pipe.mid" }, m_dir->path());
    QCOMPARE(input.status, 1);
    QCOMPARE(input.err, QStringLiteral("tonvelo: pipes/pipe.mid: ファイルを開けませんでした。\n"));
    const Result folder = tonvelo({ "--export", "y.pdf", "pipes" }, m_dir->path());
    QCOMPARE(folder.status, 0);
    QCOMPARE(pdfPages(readAll(m_dir->filePath("y.pdf"))), 1);
    const Result soundfont = tonvelo(
        { "--export", "out.wav", "--soundfont", "pipe.sf2", "class/hanako.mid" }, m_dir->path());
    QCOMPARE(soundfont.status, 0);
    QVERIFY2(soundfont.err.startsWith("tonvelo: pipe.sf2 is not a soundfont; using "),
        qPrintable(soundfont.err));
}

void tst_CommandLine::outputsListedWithoutADisplay()
{
    const Result result = tonvelo({ "--list-outputs" }, m_dir->path());
    QCOMPARE(result.status, 0);
    QVERIFY2(
        result.out.contains("built-in synthesizer", Qt::CaseInsensitive), qPrintable(result.out));
}

void tst_CommandLine::aClassInItsOrderFromAZip()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is needed to read the pages (poppler-utils)");
    // As a learning platform hands a class in: numbers without leading zeros in the names,
    // a pupil's name in one file, a Shift-JIS name (「たろう」), a damaged file, a Mac's own.
    const QByteArray taro("\x82\xbd\x82\xeb\x82\xa4.mid");
    QVERIFY(writeZip(m_dir->filePath("class.zip"),
        { { "3-1/10ban.mid", midiFile("11111111111111") },
            { "3-1/2ban.mid", midiFile("22222222222222") },
            { "3-1/" + taro, midiFile("33333333333333") },
            { "3-1/x.mid", midiFile("44444444444444", { "山田はなこ", "3年1組", "1" }) },
            { "3-1/broken.mid", midiFile("55555555555555").left(40) },
            { "__MACOSX/3-1/._x.mid", "junk" } }));
    const Result result = tonvelo({ "--export", "class.pdf", "class.zip" }, m_dir->path());
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err,
        QStringLiteral("tonvelo: class.zip/3-1/broken.mid: このMIDIファイルは壊れています。\n"));
    const QStringList pages = poppler(QStringLiteral("pdftotext"), m_dir->filePath("class.pdf"))
                                  .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 5);
    // 番号 first, then the names as people count them.
    QVERIFY2(
        pages[0].contains("山田はなこ") && pages[0].contains("3年1組") && pages[0].contains("1番"),
        qPrintable(pages[0]));
    QVERIFY2(
        pages[1].contains("2ban") && pages[1].contains("22222222222222"), qPrintable(pages[1]));
    QVERIFY2(pages[2].contains("10ban"), qPrintable(pages[2]));
    QVERIFY2(pages[3].contains("たろう")
            && pages[3].contains(QRegularExpression(QStringLiteral("\\b4 ?/ ?5\\b"))),
        qPrintable(pages[3]));
    QVERIFY2(pages[4].contains("開けなかったファイル")
            && pages[4].contains("class.zip/3-1/broken.mid")
            && pages[4].contains("このMIDIファイルは壊れています。"),
        qPrintable(pages[4]));

    // A damaged ZIP is one input that failed.
    QVERIFY(writeFile(m_dir->filePath("damaged.zip"), "PK\x03\x04 not a zip"));
    const Result damaged
        = tonvelo({ "--export", "d.pdf", "damaged.zip", "class/hanako.mid" }, m_dir->path());
    QCOMPARE(damaged.status, 1);
    QCOMPARE(
        damaged.err, QStringLiteral("tonvelo: damaged.zip: このZIPファイルは壊れています。\n"));
}

void tst_CommandLine::severalToAPage()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is needed to read the pages (poppler-utils)");
    // 40 pupils, six to a page: seven pages, each melody's name once, in the class's order.
    QDir(m_dir->path()).mkdir(QStringLiteral("forty"));
    for (int n = 1; n <= 40; ++n)
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("forty/%1.mid").arg(n)),
            midiFile("16253416253416",
                { QStringLiteral("pupil%1").arg(n).toStdString(), "3年2組", std::to_string(n) })));
    const Result result
        = tonvelo({ "--export", "six.pdf", "--per-page", "6", "forty" }, m_dir->path());
    QCOMPARE(result.status, 0);
    const QStringList pages = poppler(QStringLiteral("pdftotext"), m_dir->filePath("six.pdf"))
                                  .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 7);
    for (int n = 1; n <= 40; ++n) {
        const int page = (n - 1) / 6;
        QVERIFY2(pages[page].contains(QRegularExpression(QStringLiteral("\\bpupil%1\\b").arg(n))),
            qPrintable(QStringLiteral("pupil%1 not on page %2").arg(n).arg(page + 1)));
    }
    QVERIFY(pages[6].contains(QRegularExpression(QStringLiteral("\\b7 ?/ ?7\\b"))));

    // With the note names: ラ under the fixed notes of every staff, five a melody.
    QCOMPARE(tonvelo({ "--export", "named.pdf", "--note-names", "--per-page", "6", "forty" },
                 m_dir->path())
                 .status,
        0);
    const QString named = poppler(QStringLiteral("pdftotext"), m_dir->filePath("named.pdf"))
                              .split(QLatin1Char('\f'), Qt::SkipEmptyParts)
                              .value(0);
    QVERIFY2(named.count(QStringLiteral("ラ")) >= pages[0].count(QStringLiteral("ラ")) + 6 * 5,
        qPrintable(named));
    QCOMPARE(tonvelo({ "--export", "x.pdf", "--per-page", "9", "forty" }, m_dir->path()).status, 2);
}

void tst_CommandLine::theWindowsFonts()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        QSKIP("pdffonts is needed to see the fonts (poppler-utils)");
    const Result result = tonvelo({ "--export", "out.pdf", "class/hanako.mid" }, m_dir->path());
    QCOMPARE(result.status, 0);
    // The window's: the design's typeface, an IPA P font standing in, or the window's subset;
    // never a monospaced one.
    const QString fonts = poppler(QStringLiteral("pdffonts"), m_dir->filePath("out.pdf"));
    QVERIFY2(QRegularExpression(QStringLiteral("(MS-PGothic|IPAPGothic|TonveloGothic)"))
                 .match(fonts)
                 .hasMatch(),
        qPrintable(fonts));
    QVERIFY2(!fonts.contains(QStringLiteral("IPAGothic ")), qPrintable(fonts));
}

namespace {

// The columns a terminal gives a line: two for each wide character of Japanese.
int columnsOf(const QString &line)
{
    int columns = 0;
    for (const char32_t c : line.toUcs4())
        columns += (c >= 0x1100
                       && (c <= 0x115F || (c >= 0x2E80 && c <= 0xA4CF)
                           || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60)))
            ? 2
            : 1;
    return columns;
}

// The words of English in a text, leaving out the options' and values' names and what the
// program's own texts name in Latin letters.
QStringList englishWords(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("--?[a-z][a-z-]*|\\.[a-z]+\\b")));
    QStringList words;
    QStringList names { "tonvelo", "Tonvelo", "mid", "wav", "png", "pdf" };
    for (const design::Sound &sound : design::sounds)
        names << QString::fromUtf8(sound.id.data(), qsizetype(sound.id.size()));
    for (const auto &match :
        QRegularExpression(QStringLiteral("[A-Za-z]*[a-z][A-Za-z]*")).globalMatch(text))
        if (!names.contains(match.captured()))
            words << match.captured();
    return words;
}

} // namespace

void tst_CommandLine::helpInJapanese()
{
    // Qt reads the locale's language from LANG, generated or not on this machine.
    const QString ja = QStringLiteral("ja_JP.UTF-8");
    const Result japanese = tonvelo({ "--help" }, m_dir->path(), ja);
    QCOMPARE(japanese.status, 0);
    QVERIFY2(japanese.out.startsWith(QStringLiteral("使い方: tonvelo [オプション]")),
        qPrintable(japanese.out));
    QVERIFY2(japanese.out.contains(QStringLiteral("--per-page <N>"))
            && japanese.out.contains(QStringLiteral("1ページに入れる旋律の数")),
        qPrintable(japanese.out));
    // Qt's own lines in Japanese too, and every line within a terminal's 80 columns.
    QCOMPARE(englishWords(japanese.out), QStringList());
    for (const QString &line : japanese.out.split(QLatin1Char('\n')))
        QVERIFY2(columnsOf(line) <= 80, qPrintable(line));
    const Result all = tonvelo({ "--help-all" }, m_dir->path(), ja);
    QCOMPARE(all.status, 0);
    QCOMPARE(all.out, japanese.out);

    // The parser's messages, and the program's.
    const Result unknown = tonvelo({ "--bogus" }, m_dir->path(), ja);
    QCOMPARE(unknown.status, 2);
    QVERIFY2(unknown.err.startsWith(QStringLiteral("tonvelo: ")) && unknown.err.contains("bogus"),
        qPrintable(unknown.err));
    QCOMPARE(englishWords(QString(unknown.err).remove("bogus")), QStringList());
    const Result error = tonvelo({ "--export", "x.pdf" }, m_dir->path(), ja);
    QCOMPARE(error.status, 2);
    QCOMPARE(error.err, QStringLiteral("tonvelo: --exportには書き出すものが必要です\n"));

    // In English elsewhere, wrapped the same.
    const Result english = tonvelo({ "--help" }, m_dir->path(), QStringLiteral("en_GB.UTF-8"));
    QVERIFY2(english.out.contains(QStringLiteral("Melodies on a page of the PDF")),
        qPrintable(english.out));
    QVERIFY(english.out.contains(QStringLiteral("Displays help on commandline options.")));
    for (const QString &line : english.out.split(QLatin1Char('\n')))
        QVERIFY2(columnsOf(line) <= 80, qPrintable(line));
}

void tst_CommandLine::messagesNameWhatTheyAreAbout_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const auto said = [](std::string_view text) {
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    };
    QTest::newRow("a file that is no MIDI file")
        << QStringList { "--export", "x.pdf", "notes.mid" } << 1
        << "tonvelo: notes.mid: " + said(design::messageFor(melody::MidiFileError::NotMidi));
    QTest::newRow("a file that is not there")
        << QStringList { "--export", "x.pdf", "class/nobody.mid" } << 1
        << "tonvelo: class/nobody.mid: " + said(design::unreadableFileMessage);
    QTest::newRow("a code too short") << QStringList { "--export", "x.pdf", "1234" } << 1
                                      << "tonvelo: 1234: " + said(design::notACodeMessage);
    QTest::newRow("a link without a melody")
        << QStringList { "--export", "x.pdf", "https://school.example/#m=12" } << 1
        << "tonvelo: https://school.example/#m=12: " + said(design::notACodeMessage);
    QTest::newRow("a suffix --format contradicts")
        << QStringList { "--export", "x.pdf", "--format", "png", "class/taro.mid" } << 2
        << QStringLiteral("tonvelo: x.pdf: the extension says another format than --format png");
}

void tst_CommandLine::messagesNameWhatTheyAreAbout()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    QVERIFY(writeFile(m_dir->filePath("notes.mid"), "not a melody"));
    const Result result = tonvelo(arguments, m_dir->path());
    QCOMPARE(result.status, status);
    QCOMPARE(result.err, message + QLatin1Char('\n'));
    QVERIFY(!QFile::exists(m_dir->filePath("x.pdf")));
}

void tst_CommandLine::codesAsPeopleWriteThem()
{
    // Each as one argument: a code writes its melody, anything else is told about by its name.
    for (const table::WrittenCode &written : table::writtenCodes) {
        const QString text = QString::fromUtf8(written.text);
        const QString output = m_dir->filePath("out.mid");
        QFile::remove(output);
        const Result result = tonvelo({ "--export", output, text }, m_dir->path());
        if (written.code) {
            QVERIFY2(
                result.status == 0, qPrintable(QString("%1: %2").arg(written.name, result.err)));
            QCOMPARE(readAll(output), midiFile(written.code));
        } else {
            QVERIFY2(result.status == 1, written.name);
            QVERIFY2(result.err.startsWith("tonvelo: " + text + ": "), qPrintable(result.err));
            if (melody::looksLikeMelodyCode(written.text))
                QVERIFY2(result.err.contains(QString::fromUtf8(design::notACodeMessage.data())),
                    qPrintable(result.err));
        }
    }
}

void tst_CommandLine::soundOfTheMelodyFiles_data()
{
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("program");
    QTest::newRow("the piano, with nothing kept") << "" << QStringList {} << "16253416253416" << 0;
    QTest::newRow("the sound the window keeps")
        << "koto" << QStringList {} << "16253416253416" << 107;
    QTest::newRow("a kept sound no longer offered")
        << "violin" << QStringList {} << "16253416253416" << 0;
    QTest::newRow("a file's own sound before the kept one")
        << "koto" << QStringList {} << "recorder.mid" << 74;
    QTest::newRow("the sound asked for before a file's own")
        << "koto" << QStringList { "--sound", "shakuhachi" } << "recorder.mid" << 77;
    QTest::newRow("the sound by its Japanese name")
        << "" << QStringList { "--sound", "木琴" } << "16253416253416" << 13;
    QTest::newRow("the sound's id in any case")
        << "" << QStringList { "--sound", "KeyboardHarmonica" } << "16253416253416" << 22;
    QTest::newRow("the piano asked for, over a file's own")
        << "koto" << QStringList { "--sound", "piano" } << "recorder.mid" << 0;
}

// A melody file sounds in the sound asked for, else in the one its file was saved in, as the
// window opens it, else in the one the window keeps; the piano's file is as it always was.
void tst_CommandLine::soundOfTheMelodyFiles()
{
    QFETCH(QString, kept);
    QFETCH(QStringList, options);
    QFETCH(QString, input);
    QFETCH(int, program);
    QVERIFY(writeFile(m_dir->filePath("recorder.mid"), midiFile("16253416253416", {}, { 74 })));
    QVERIFY(keepSound(kept));
    const Result result = tonvelo(
        QStringList { "--export", "out.mid" } + options + QStringList { input }, m_dir->path());
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    const QByteArray written = readAll(m_dir->filePath("out.mid"));
    QCOMPARE(programOf(written), program);
    QCOMPARE(written, midiFile("16253416253416", {}, { std::uint8_t(program) }));
}

// The sound file in the melody's sound, and with --slow at three quarters of the speed: the
// seven seconds of its notes and release nine; a melody file is never slow.
void tst_CommandLine::soundFileInTheSoundAndSlowly()
{
    const auto written = [&](const QStringList &options, const QString &output) {
        const Result result = tonvelo(
            QStringList { "--export", output } + options + QStringList { "class/hanako.mid" },
            m_dir->path());
        [&] { QCOMPARE(result.status, 0); }();
        return readAll(m_dir->filePath(output));
    };
    const QByteArray piano = written({}, "piano.wav");
    QVERIFY(piano.startsWith("RIFF"));
    QVERIFY(qAbs(secondsOf(piano) - 7) < 0.01);
    QVERIFY(keepSound("koto"));
    const QByteArray koto = written({}, "koto.wav");
    QCOMPARE(koto.size(), piano.size());
    QVERIFY2(koto != piano, "the kept koto sounds as the piano");
    const QByteArray slow = written({ "--slow", "--sound", "piano" }, "slow.wav");
    QVERIFY2(qAbs(secondsOf(slow) - 9) < 0.01, qPrintable(QString::number(secondsOf(slow))));
    QCOMPARE(written({ "--slow" }, "slow.mid"), midiFile("16253416253416", {}, { 107 }));
}

// How to play each note under the notes, with --fingering only: the picture taller by the
// recorder's band, and none for an instrument without one; a class's PDF in the koto its files
// were saved in, or, where they differ, in the kept sound's.
void tst_CommandLine::fingeringOnThePictureAndThePdf()
{
    const auto pictureSize = [&](const QStringList &options) {
        const Result result = tonvelo(
            QStringList { "--export", "out.png" } + options + QStringList { "16253416253416" },
            m_dir->path());
        [&] { QCOMPARE(result.status, 0); }();
        return QImage(m_dir->filePath("out.png")).size();
    };
    QCOMPARE(pictureSize({ "--sound", "recorder" }), QSize(1848, 349));
    QCOMPARE(pictureSize({ "--sound", "recorder", "--fingering" }),
        QSize(1848, qCeil(design::scorePictureHeight(false, design::Fingering::Recorder))));
    QCOMPARE(pictureSize({ "--sound", "shamisen", "--fingering" }), QSize(1848, 349));

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("no pdftotext (poppler-utils)");
    QDir(m_dir->path()).mkdir(QStringLiteral("koto"));
    for (const char *code : { "16253416253416", "62534162534162" })
        QVERIFY(writeFile(
            m_dir->filePath(QStringLiteral("koto/%1.mid").arg(code)), midiFile(code, {}, { 107 })));
    const auto pdfText = [&](const QStringList &inputs) {
        const Result result = tonvelo(
            QStringList { "--export", "class.pdf", "--per-page", "6", "--fingering" } + inputs,
            m_dir->path());
        [&] { QCOMPARE(result.status, 0); }();
        return poppler(QStringLiteral("pdftotext"), m_dir->filePath("class.pdf"));
    };
    const QString koto = pdfText({ "koto" });
    QVERIFY2(koto.contains("調弦") && koto.contains("十"), qPrintable(koto));
    QVERIFY(keepSound("recorder"));
    const QString mixed = pdfText({ "koto", "34162534162534" });
    QVERIFY2(mixed.contains("リコーダー") && !mixed.contains("調弦"), qPrintable(mixed));
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
