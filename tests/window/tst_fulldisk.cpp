// Writing on a full disk (a small file system of the test's own, tests/with-small-disk.sh): every
// write that cannot be made whole says so, and the file it would have replaced stays as it was,
// for each kind of file, through the command line, the window's save and the melody kept at
// the end of a session.

#include "fakeclock.h"
#include "recordedoutputs.h"
#include "testfiles.h"

#include "design/menu.h"
#include "design/texts.h"
#include "desktop/exports.h"
#include "melody/midifile.h"
#include "window/classoverview.h"
#include "window/form1.h"
#include "window/melodyfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTest>

#include <memory>

namespace {

const melody::Choices chosen { 1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 1, 6 };
const QByteArray before("the file as it was before");

QString text(std::string_view t)
{
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

} // namespace

class tst_FullDisk : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void failedWriteLeavesTheOldFile_data();
    void failedWriteLeavesTheOldFile();
    void pdfOntoAPartlyFilledDisk();
    void commandLineSaysWhichFile();
    void windowSaveTellsThePupil();
    void keptMelodyStaysAsItWas();

private:
    // Fills the disk to its last byte, or but for `room` bytes.
    void fill(qint64 room = 0);
    // The file written before the disk filled up.
    QString oldFile(const QString &name);
    QStringList leftBehind() const;

    QDir m_disk;
};

void tst_FullDisk::initTestCase()
{
    const QString disk = qEnvironmentVariable("TONVELO_SMALL_DISK");
    if (disk.isEmpty())
        QSKIP("needs a small disk of its own: run under tests/with-small-disk.sh");
    m_disk = QDir(disk);
    // The program's data on the small disk too.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_disk.filePath(QStringLiteral("data"))));
}

void tst_FullDisk::init()
{
    for (const QString &name : m_disk.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        QVERIFY(m_disk.remove(name));
    QDir(m_disk.filePath(QStringLiteral("data"))).removeRecursively();
}

void tst_FullDisk::cleanup()
{
    init();
}

QString tst_FullDisk::oldFile(const QString &name)
{
    const QString path = m_disk.filePath(name);
    [&] { QVERIFY(writeFile(path, before)); }();
    return path;
}

void tst_FullDisk::fill(qint64 room)
{
    QFile filler(m_disk.filePath(QStringLiteral("filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    if (room > 0) {
        const QStorageInfo disk(m_disk);
        QVERIFY(disk.bytesAvailable() > room);
        const QByteArray most(disk.bytesAvailable() - room, 'x');
        QCOMPARE(filler.write(most), most.size());
        return;
    }
    const QByteArray block(512, 'x');
    while (filler.write(block) == block.size()) { }
    while (filler.write("x", 1) == 1) { }
}

QStringList tst_FullDisk::leftBehind() const
{
    QStringList names = m_disk.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("filler"));
    return names;
}

void tst_FullDisk::failedWriteLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("melody file") << "keep.mid" << int(exports::Format::Midi);
    QTest::newRow("small picture") << "keep.png" << int(exports::Format::Picture);
    QTest::newRow("PDF") << "keep.pdf" << int(exports::Format::Pdf);
    QTest::newRow("sound") << "keep.wav" << int(exports::Format::Sound);
}

void tst_FullDisk::failedWriteLeavesTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    const QString path = oldFile(name);
    fill();
    QCOMPARE(exports::write(path, exports::Format(format), { { "taro", chosen } }),
        text(design::unwritableFileMessage));
    QCOMPARE(readAll(path), before);
    QCOMPARE(leftBehind(), QStringList { name });
}

// A disk full to its last byte refuses the first write at once; one with some room left takes
// part of a larger file, and a later write comes short or fails. At every such amount of room
// the PDF is not written and the old file stays.
void tst_FullDisk::pdfOntoAPartlyFilledDisk()
{
    std::vector<form::PrintedPage> pages;
    for (int i = 0; i < 4; ++i)
        pages.push_back(form::pageOf({ QStringLiteral("たろう%1").arg(i).toStdString(), chosen }));
    const QString path = oldFile(QStringLiteral("class.pdf"));
    QVERIFY(exports::writePdf(path, pages, QStringLiteral("class")).isEmpty());
    const qint64 size = QFileInfo(path).size();
    QVERIFY2(pdfPages(readAll(path)) == 4 && size > 40000, qPrintable(QString::number(size)));
    for (qint64 room = 4096; room < size; room += 12288) {
        const QString name = QStringLiteral("%1 bytes free").arg(room);
        init();
        oldFile(QStringLiteral("class.pdf"));
        fill(room);
        QCOMPARE(exports::writePdf(path, pages, QStringLiteral("class")),
            text(design::unwritableFileMessage));
        QVERIFY2(readAll(path) == before, qPrintable(name));
        QVERIFY2(leftBehind() == QStringList { QStringLiteral("class.pdf") }, qPrintable(name));
    }

    // A class from the command line and from the overview, with the room for part of it.
    const QStringList codes { "16253416253416", "61524361524361", "33333333333333",
        "12121212121212" };
    init();
    oldFile(QStringLiteral("class.pdf"));
    fill(size / 2);
    QProcess process;
    process.start(QStringLiteral(TONVELO_PROGRAM), QStringList { "--export", path } + codes);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 1);
    const QString told = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(told.contains(path), qPrintable(told));
    QCOMPARE(readAll(path), before);

    RecordedOutputs outputs;
    Form1 window;
    window.form().Load();
    QStringList messages;
    window.setMessageSink([&](const QString &message) { messages << message; });
    window.files().setAsking([&](MelodyFiles::Question, const QString &, const QStringList &,
                                 QString *) { return path; });
    window.form().Menu(design::MenuAction::ClassOverview);
    QVERIFY(window.classOverview());
    form::ClassForm &overview = window.classOverview()->classForm();
    overview.AddCodes(codes.join(QLatin1Char('\n')).toStdString());
    overview.Write(1);
    QCOMPARE(messages, QStringList { "class.pdf：" + text(design::unwritableFileMessage) });
    QCOMPARE(readAll(path), before);
    QCOMPARE(leftBehind(), QStringList { QStringLiteral("class.pdf") });
}

void tst_FullDisk::commandLineSaysWhichFile()
{
    const QString path = oldFile(QStringLiteral("keep.mid"));
    fill();
    QProcess process;
    process.start(QStringLiteral(TONVELO_PROGRAM),
        { QStringLiteral("--export"), path, QStringLiteral("16253416253416") });
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 1);
    const QString told = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(told.contains(path), qPrintable(told));
    QCOMPARE(readAll(path), before);
}

void tst_FullDisk::windowSaveTellsThePupil()
{
    RecordedOutputs outputs;
    FakeClock clock;
    ScriptedPump pump(clock);
    Form1 window;
    window.form().Load();
    QStringList told;
    window.setMessageSink([&](const QString &message) { told << message; });
    const QString path = oldFile(QStringLiteral("taro.mid"));
    window.files().setAsking([&](MelodyFiles::Question, const QString &, const QStringList &,
                                 QString *) { return path; });
    window.form().OpenMelody(chosen);
    fill();
    window.form().Menu(design::MenuAction::Save);
    QCOMPARE(told, QStringList { "taro.mid：" + text(design::unwritableFileMessage) });
    QCOMPARE(readAll(path), before);
    // Not saved, the melody does not take the file's name.
    QCOMPARE(window.form().melody().title, std::string("旋律"));
}

void tst_FullDisk::keptMelodyStaysAsItWas()
{
    RecordedOutputs outputs;
    melody::Choices first {};
    first[0] = 1;
    {
        Form1 earlier;
        earlier.form().Load();
        earlier.form().OpenMelody(first);
        earlier.form().Closing();
    }
    fill();
    // A session on a full disk: each change fails to be kept, and so does its end; what was
    // kept before is still there, whole.
    Form1 window;
    window.form().Load();
    window.form().OpenMelody(chosen);
    window.form().Command4_Click(0);
    window.setProgramEnd([] {});
    window.form().Command5_Click();
    const auto kept = window.files().keptMelodies();
    QCOMPARE(kept.size(), std::size_t(1));
    QVERIFY(kept.front().choices == first);
}

QTEST_MAIN(tst_FullDisk)
#include "tst_fulldisk.moc"
