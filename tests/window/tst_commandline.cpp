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

void tst_CommandLine::outputsListedWithoutADisplay()
{
    const Result result = tonvelo({ "--list-outputs" }, m_dir->path());
    QCOMPARE(result.status, 0);
    QVERIFY2(
        result.out.contains("built-in synthesizer", Qt::CaseInsensitive), qPrintable(result.out));
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
