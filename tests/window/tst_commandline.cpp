// The command line a teacher uses, run as the program itself: exports without a window or a
// sound device, their exit statuses and messages, --help and --version, and a melody file
// opened at start-up.

#include "melody/midifile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>

namespace {

struct Result {
    int status = -1;
    QString out;
    QString err;
};

Result tonvelo(const QStringList &arguments, const QString &directory)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    // As at a terminal of a session with no display: nothing may need one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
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

QByteArray midiFile(const char *code)
{
    return bytesOf(melody::WriteMidiFile(*melody::parseMelodyCode(code)));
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
    void classIntoAFolder();
    void soundWithAnotherSoundfont();
    void soundWithADamagedSoundfont();
    void everyOutputGetsANameOfItsOwn();
    void anEmptyFolderIsReported();
    void namesThatAreNotUtf8();
    void pipesAreAnsweredAtOnce();
    void outputsListedWithoutADisplay();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_CommandLine::init()
{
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
    // The folder's files by name, the broken one reported and left out; a code given as well.
    const Result result
        = tonvelo({ "--export", "class.pdf", "class", "00000000000000" }, m_dir->path());
    QCOMPARE(result.status, 1);
    QCOMPARE(result.err,
        QStringLiteral("tonvelo: class/broken.mid: このMIDIファイルは壊れています。\n"));
    QCOMPARE(pdfPages(readAll(m_dir->filePath("class.pdf"))), 4);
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
    QCOMPARE(pdfPages(readAll(m_dir->filePath("out.pdf"))), 1);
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
    QCOMPARE(pdfPages(readAll(m_dir->filePath("x.pdf"))), 2);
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

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
