// Keeping, sharing and handing in a melody from the window: the file menu and its shortcuts,
// opening and saving Standard MIDI Files, the exports, the melody code on the clipboard, a
// dropped file, and the melody kept when the program ends.

#include "fakeclock.h"
#include "invariants.h"
#include "pitch.h"
#include "recordedoutputs.h"

#include "design/menu.h"
#include "design/score.h"
#include "design/sounds.h"
#include "design/texts.h"
#include "desktop/exports.h"
#include "desktop/filenames.h"
#include "desktop/qttexts.h"
#include "desktop/scorepainter.h"
#include "melody/midifile.h"
#include "testfiles.h"
#include "window/form1.h"
#include "window/melodyfiles.h"
#include "window/picturebutton.h"
#include "window/program.h"
#include "window/staffcanvas.h"
#include "writtencodes.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>

namespace {

const melody::Choices chosen { 1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 1, 6 };

QString text(std::string_view t)
{
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

} // namespace

class tst_MelodyFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuAndShortcuts();
    void saveAndOpenAgain();
    void badFilesChangeNothing_data();
    void badFilesChangeNothing();
    void exports_data();
    void exports();
    void soundFileFollowsTheRhythm();
    void soundFileInTheSoundAndSpeedChosen();
    void pdfHasAPagePerMelody();
    void pdfStaffDrawsAsThePicture();
    void printsThePage();
    void codeOnTheClipboard();
    void droppedFileOpens();
    void melodyKeptAtEveryChange();
    void keptMelodiesOfTheLastTenSessions();
    void keptFilesFromTheFuture();
    void pressesDoNotReadTheKeptFolder();
    void savingAsksBeforeReplacing();
    void savingAsEditorsSave();
    void qtsOwnDialogsInJapanese();
    void titleShowsTheFileAndItsChanges();
    void codesAsPeopleWriteThem();
    void soundChosenFromTheListAndKept();
    void fileGivenAtStartUp();
    void namesOpenAndSaveAsTheyAre_data();
    void namesOpenAndSaveAsTheyAre();
    void proposedNameStaysInTheFolderShown();
    void pupilsFieldsStayFields();
    void settingsOfAnEarlierVersionMoved();

private:
    QString answerWith(const QString &path, const QString &filter = {});
    void checkShows(const melody::Choices &choices, const char *when);

    std::unique_ptr<RecordedOutputs> m_outputs;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedPump> m_pump;
    std::unique_ptr<Form1> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_messages;
    QList<MelodyFiles::Question> m_questions;
    QStringList m_proposed;
    QString m_answer, m_answerFilter;
};

void tst_MelodyFiles::initTestCase()
{
    // The data folder of a test run, not the user's.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_MelodyFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The settings of a test run, not the user's nor another run's: nobody's name kept.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->filePath("settings"));
    m_outputs = std::make_unique<RecordedOutputs>();
    m_clock = std::make_unique<FakeClock>();
    m_pump = std::make_unique<ScriptedPump>(*m_clock);
    QDir(MelodyFiles::keptFolder()).removeRecursively();
    m_form = std::make_unique<Form1>();
    m_form->form().Load();
    m_messages.clear();
    m_questions.clear();
    m_proposed.clear();
    m_form->setMessageSink([this](const QString &m) { m_messages << m; });
    m_form->files().setAsking([this](MelodyFiles::Question question, const QString &proposed,
                                  const QStringList &filters, QString *filter) {
        m_questions << question;
        m_proposed << proposed;
        if (filter && !m_answerFilter.isEmpty()) {
            [&] { QVERIFY2(filters.contains(m_answerFilter), qPrintable(m_answerFilter)); }();
            *filter = m_answerFilter;
        }
        return m_answer;
    });
}

void tst_MelodyFiles::cleanup()
{
    m_form.reset();
    m_pump.reset();
    m_clock.reset();
    m_outputs.reset();
}

QString tst_MelodyFiles::answerWith(const QString &path, const QString &filter)
{
    m_answer = path;
    m_answerFilter = filter;
    return path;
}

void tst_MelodyFiles::checkShows(const melody::Choices &choices, const char *when)
{
    const auto &model = m_form->form().model();
    QVERIFY2(model.ColumnChoice == choices, when);
    const std::string violation = modelViolation(model);
    QVERIFY2(violation.empty(), qPrintable(QString("%1: %2").arg(when, violation.c_str())));
    for (int n = 0; n < 84; ++n)
        QCOMPARE(m_form->Command4[n]->backgroundColor(),
            model.ButtonOn[n] ? QColor(0, 255, 255) : QColor(255, 255, 255));
    StaffCanvas reference;
    reference.setBackgroundPicture(QImage(QStringLiteral(":/artwork/staff.png")));
    design::RedrawScore(choices, reference);
    QVERIFY2(m_form->Picture1->image() == reference.image(), when);
}

void tst_MelodyFiles::menuAndShortcuts()
{
    // The menu's actions, in order, with their shortcuts.
    QStringList texts;
    QList<QList<QKeySequence>> keys;
    for (QAction *action : m_form->files().menu()->actions())
        if (!action->isSeparator()) {
            texts << action->text();
            keys << action->shortcuts();
        }
    QCOMPARE(texts,
        QStringList({ "開く…", "保存", "名前を付けて保存…", "書き出し（音・画像・PDF）…", "印刷…",
            "元に戻す", "やり直す", "旋律コードをコピー", "旋律コードを貼り付け",
            "旋律コードを入力…", "前回の旋律を開く", "以前の旋律…", "名前…", "共用のコンピューター",
            "書き出しと印刷に音名を付ける", "書き出しと印刷に運指を付ける", "音色…", "ゆっくり再生",
            "クラスの旋律を見る…" }));
    QCOMPARE(keys.mid(0, 9),
        QList<QList<QKeySequence>>({ { QKeySequence("Ctrl+O") }, { QKeySequence("Ctrl+S") },
            { QKeySequence("Ctrl+Shift+S") }, { QKeySequence("Ctrl+E") },
            { QKeySequence("Ctrl+P") }, { QKeySequence("Ctrl+Z") },
            { QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y") }, { QKeySequence("Ctrl+C") },
            { QKeySequence("Ctrl+V") } }));

    // The shortcuts reach the actions from wherever the focus is in the window.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    answerWith(QString());
    m_form->Command4[20]->setFocus();
    QTest::keyClick(m_form->Command4[20], Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(m_form->Picture1, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(m_form->Picture1, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(m_form->Picture1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_questions,
        QList<MelodyFiles::Question>({ MelodyFiles::Question::Save, MelodyFiles::Question::Open,
            MelodyFiles::Question::Export, MelodyFiles::Question::Save }));

    // The button and a right-click on the window's background both open the menu.
    QMenu *menu = m_form->files().menu();
    QTest::mouseClick(m_form->Command6, Qt::LeftButton);
    QVERIFY(menu->isVisible());
    menu->close();
    QContextMenuEvent rightClick(
        QContextMenuEvent::Mouse, QPoint(900, 150), m_form->mapToGlobal(QPoint(900, 150)));
    QApplication::sendEvent(m_form.get(), &rightClick);
    QVERIFY(menu->isVisible());
    menu->close();
}

void tst_MelodyFiles::saveAndOpenAgain()
{
    m_form->form().OpenMelody(chosen);
    // Saved under the name given, with the extension added.
    const QString path = answerWith(m_dir->filePath("taro"));
    m_form->form().Menu(design::MenuAction::Save);
    QCOMPARE(readAll(path + ".mid"), bytesOf(melody::WriteMidiFile(chosen)));
    QCOMPARE(m_proposed, QStringList({ "旋律.mid" }));

    QTest::mouseClick(m_form->Command1, Qt::LeftButton);
    checkShows({}, "after reset");
    const auto wordsBefore = m_outputs->log->words.size();
    answerWith(path + ".mid");
    m_form->form().Menu(design::MenuAction::Open);
    // As if pressed, but silent.
    checkShows(chosen, "after opening");
    QCOMPARE(m_outputs->log->words.size(), wordsBefore);
    QVERIFY(m_messages.isEmpty());

    // A later playback plays what was opened: column 0 (D5) after the fixed A4.
    QTest::mouseClick(m_form->Command2, Qt::LeftButton);
    QCOMPARE(m_outputs->log->words[wordsBefore + 2].word, 0x7F4A90u);
}

void tst_MelodyFiles::badFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all; "|": a pipe
    QTest::addColumn<QString>("message");
    const QByteArray good = bytesOf(melody::WriteMidiFile({}));
    // Every message names the file first.
    QTest::newRow("missing file") << QByteArray() << text(design::unreadableFileMessage);
    // Nobody writing to it, opening it would wait for good.
    QTest::newRow("a pipe") << QByteArray("|") << text(design::unreadableFileMessage);
    QTest::newRow("a text file") << QByteArray("hello")
                                 << text(design::messageFor(melody::MidiFileError::NotMidi));
    QTest::newRow("cut short") << good.left(100)
                               << text(design::messageFor(melody::MidiFileError::Damaged));
    QTest::newRow("another program's MIDI file")
        << QByteArray::fromHex("4D546864000000060000000100604D54726B0000000400FF2F00")
        << text(design::messageFor(melody::MidiFileError::NoMelody));
    QTest::newRow("over 64 KB") << QByteArray(64 * 1024 + 1, 'M')
                                << text(design::messageFor(melody::MidiFileError::TooLarge));
}

void tst_MelodyFiles::badFilesChangeNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    m_form->form().OpenMelody(chosen);
    const QString path = m_dir->filePath("bad.mid");
    if (content == "|")
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (!content.isEmpty())
        QVERIFY(writeFile(path, content));
    m_form->files().openPath(path);
    QCOMPARE(m_messages, QStringList { "bad.mid：" + message });
    checkShows(chosen, "after the refused file");
}

void tst_MelodyFiles::exports_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("scale");
    QTest::newRow("picture at the design's size") << "楽譜の画像（PNG） (*.png)"
                                                  << "score" << 1;
    QTest::newRow("picture at twice the size") << "楽譜の画像・2倍の大きさ（PNG） (*.png)"
                                               << "score.png" << 2;
}

void tst_MelodyFiles::exports()
{
    QFETCH(QString, filter);
    QFETCH(QString, name);
    QFETCH(int, scale);
    m_form->form().OpenMelody(chosen);
    answerWith(m_dir->filePath(name), filter);
    m_form->form().Menu(design::MenuAction::Export);
    QVERIFY(m_messages.isEmpty());
    const QImage image(m_dir->filePath("score.png"));
    QCOMPARE(image.size(), QSize(1848, 349) * scale);
    if (scale == 1) {
        // Pixel for pixel what the staff in the window shows.
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), m_form->Picture1->image());
    } else {
        // The same drawing, engraved at twice the size: a head where the geometry puts it.
        const QPointF head(design::StemX(0) - 13, design::HeadY(1));
        QVERIFY(qGray(image.pixel((head * 2).toPoint())) < 50);
        QVERIFY(qGray(image.pixel((head * 2 + QPointF(0, 40)).toPoint())) > 200);
    }
}

void tst_MelodyFiles::soundFileFollowsTheRhythm()
{
    const QString path = m_dir->filePath("melody.wav");
    QCOMPARE(exports::write(path, exports::Format::Sound, { { "melody", chosen } }), QString());
    const QByteArray wav = readAll(path);
    // 44.1 kHz, 16-bit stereo PCM, running a second past the last note (which ends at 6 s).
    QVERIFY(wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE");
    const auto le = [&](int at, int size) {
        quint32 v = 0;
        for (int i = size - 1; i >= 0; --i)
            v = v << 8 | quint8(wav[at + i]);
        return v;
    };
    QCOMPARE(le(22, 2), 2u);
    QCOMPARE(le(24, 4), 44100u);
    QCOMPARE(le(34, 2), 16u);
    const qsizetype data = wav.indexOf("data") + 8;
    const qsizetype frames = (wav.size() - data) / 4;
    QVERIFY2(std::abs(frames / 44100.0 - 7.0) < 0.01, qPrintable(QString::number(frames)));
    std::vector<float> mono(static_cast<std::size_t>(frames));
    for (qsizetype i = 0; i < frames; ++i) {
        const auto left = qint16(le(int(data + 4 * i), 2)),
                   right = qint16(le(int(data + 4 * i + 2), 2));
        mono[std::size_t(i)] = (left + right) / 65536.0f;
    }
    auto at = [](double ms) { return std::size_t(ms * 44.1); };

    // Each note at its place in the rhythm, at its pitch (a piano may be tuned a little off; a
    // wrong key is a semitone, 5.9 %, away).
    const int onsets[] = { 0, 400, 600, 800, 1600, 2000, 2200, 2400, 3200, 3600, 3800, 4000, 4400,
        4600, 4800, 5000, 5200, 5400, 5600 };
    const int keys[]
        = { 69, 74, 62, 69, 69, 72, 64, 69, 69, 67, 74, 62, 72, 64, 69, 67, 74, 62, 69 };
    for (int i = 0; i < 19; ++i) {
        const std::vector<float> tone(
            mono.begin() + long(at(onsets[i] + 20)), mono.begin() + long(at(onsets[i] + 170)));
        const double expected = 440 * std::pow(2.0, (keys[i] - 69) / 12.0);
        // Above 220 Hz: no key of the melody is lower, and the last note's release, still
        // sounding, shares a subharmonic with the new one.
        const double measured = estimatePitch(tone, 44100, 220, 700);
        QVERIFY2(std::abs(measured / expected - 1) < 0.03,
            qPrintable(QString("note %1 at %2 ms: %3 Hz, expected %4 Hz")
                           .arg(i)
                           .arg(onsets[i])
                           .arg(measured)
                           .arg(expected)));
    }
    // After each rest the sound is near silent, then the next note starts on its beat.
    for (int restEnd : { 1600, 3200 }) {
        const double before = rms(mono, at(restEnd - 30), at(25));
        const double after = rms(mono, at(restEnd + 2), at(25));
        QVERIFY2(after > 10 * before,
            qPrintable(
                QString("at %1 ms: %2 before, %3 after").arg(restEnd).arg(before).arg(after)));
    }
    // And after the last note's second of release, nothing.
    QVERIFY(rms(mono, at(6900), at(100)) < 0.01 * rms(mono, at(5620), at(100)));
}

// The sound file in the sound chosen: as long as the piano's, another sound; and played slowly,
// four thirds as long, each rest ending four thirds as late.
void tst_MelodyFiles::soundFileInTheSoundAndSpeedChosen()
{
    const auto samplesOf = [&](const exports::Melody &melody) {
        const QString path = m_dir->filePath("melody.wav");
        [&] { QCOMPARE(exports::write(path, exports::Format::Sound, { melody }), QString()); }();
        const QByteArray wav = readAll(path);
        const qsizetype data = wav.indexOf("data") + 8;
        std::vector<float> mono(std::size_t(std::max<qsizetype>(0, (wav.size() - data) / 4)));
        for (std::size_t i = 0; i < mono.size(); ++i) {
            const auto point
                = [&](qsizetype at) { return qint16(quint8(wav[at]) | quint8(wav[at + 1]) << 8); };
            mono[i]
                = (point(data + 4 * qsizetype(i)) + point(data + 4 * qsizetype(i) + 2)) / 65536.0f;
        }
        return mono;
    };
    const auto piano = samplesOf(exports::Melody("melody", chosen));
    const auto koto = samplesOf(
        exports::Melody("melody", chosen, {}, false, {}, design::Fingering::None, { 107, false }));
    QCOMPARE(koto.size(), piano.size());
    QVERIFY(rms(koto) > 0.01);
    double apart = 0;
    for (std::size_t i = 0; i < koto.size(); ++i)
        apart += double(koto[i] - piano[i]) * (koto[i] - piano[i]);
    QVERIFY2(
        std::sqrt(apart / double(koto.size())) > 0.5 * rms(piano), "the koto sounds as the piano");

    const auto slow = samplesOf(
        exports::Melody("melody", chosen, {}, false, {}, design::Fingering::None, { 0, true }));
    QVERIFY2(std::abs(double(slow.size()) / 44100 - 9.0) < 0.01,
        qPrintable(QString::number(slow.size())));
    auto at = [](double ms) { return std::size_t(ms * 44.1); };
    for (const double restEnd : { 1600 * 4 / 3.0, 3200 * 4 / 3.0 }) {
        const double before = rms(slow, at(restEnd - 30), at(25));
        const double after = rms(slow, at(restEnd + 2), at(25));
        QVERIFY2(after > 10 * before,
            qPrintable(
                QString("at %1 ms: %2 before, %3 after").arg(restEnd).arg(before).arg(after)));
    }
}

void tst_MelodyFiles::pdfHasAPagePerMelody()
{
    const QString path = m_dir->filePath("class.pdf");
    QCOMPARE(exports::write(path, exports::Format::Pdf,
                 { { "hanako", chosen }, { "taro", {} }, { "jiro", chosen } }),
        QString());
    const QByteArray pdf = readAll(path);
    QVERIFY(pdf.startsWith("%PDF"));
    QCOMPARE(pdfPages(pdf), 3);

    // The staff's symbols are held once a document: a page more costs its own drawing, a few
    // kilobytes, not their outlines again.
    QList<exports::Melody> eleven(11, { "hanako", chosen });
    const QString one = m_dir->filePath("one.pdf");
    const QString more = m_dir->filePath("eleven.pdf");
    QVERIFY(exports::write(one, exports::Format::Pdf, { eleven.front() }).isEmpty());
    QVERIFY(exports::write(more, exports::Format::Pdf, eleven).isEmpty());
    const qint64 perPage = (QFile(more).size() - QFile(one).size()) / 10;
    QVERIFY2(perPage < 4096, qPrintable(QString("%1 bytes a page").arg(perPage)));
}

void tst_MelodyFiles::pdfStaffDrawsAsThePicture()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm is needed to see the PDF (poppler-utils)");
    // The staff alone on a page of its size, a point a staff pixel, drawn as a PDF page's
    // staves are; shown at twice that, as the large picture is.
    const QString path = m_dir->filePath("staff.pdf");
    {
        QPdfWriter pdf(path);
        pdf.setPageLayout(QPageLayout(
            QPageSize(QSizeF(design::staffWidth, design::staffHeight), QPageSize::Point),
            QPageLayout::Portrait, QMarginsF()));
        QPainter painter(&pdf);
        painter.scale(
            qreal(pdf.width()) / design::staffWidth, qreal(pdf.height()) / design::staffHeight);
        ScorePainter score(painter);
        design::RedrawScore(chosen, score);
    }
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-gray"),
            QStringLiteral("-singlefile"), path, path });
    QVERIFY(render.waitForFinished(30000) && render.exitCode() == 0);
    const QImage shown = QImage(path + QStringLiteral(".pgm"));
    const QImage picture = exports::scoreImage(chosen, 2);
    QCOMPARE(shown.size(), picture.size());

    // Where either is dark, both are, but along the edges: the PDF's renderer puts glyphs on
    // whole pixels of its own, which moves them by up to half a staff pixel here (a symbol
    // half a staff pixel off makes twice the pixels unlike); and the ink is the same, to a
    // hundredth.
    qint64 inkShown = 0, inkPicture = 0, unlike = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const int a = 255 - qGray(shown.pixel(x, y));
            const int b = 255 - qGray(picture.pixel(x, y));
            inkShown += a;
            inkPicture += b;
            unlike += std::abs(a - b) > 160;
        }
    }
    QVERIFY2(std::abs(double(inkShown - inkPicture)) < 0.01 * double(inkPicture),
        qPrintable(QString("ink %1 against %2").arg(inkShown).arg(inkPicture)));
    QVERIFY2(unlike < 1000, qPrintable(QString("%1 pixels unlike").arg(unlike)));
}

namespace {

// Where a PDF's first page has ink, in millimetres from the paper's top-left corner; empty
// where it cannot be seen (no pdftoppm).
QRectF inkOf(const QString &pdf)
{
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), pdf, pdf });
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        return {};
    const QImage page(pdf + QStringLiteral(".png"));
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    const double mm = 25.4 / 72;
    return QRectF(ink.left() * mm, ink.top() * mm, ink.width() * mm, ink.height() * mm);
}

} // namespace

void tst_MelodyFiles::printsThePage()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm is needed to see the printed page (poppler-utils)");
    m_form->form().OpenMelody(chosen);
    // A printer set up with narrow margins, as a print dialog may leave it.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir->filePath("printed.pdf"));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(3, 3, 3, 3), QPageLayout::Millimeter);
    QVERIFY(MelodyFiles::printTo(printer, m_form->form().melody()));
    QCOMPARE(pdfPages(readAll(m_dir->filePath("printed.pdf"))), 1);

    // The ink keeps the exported page's margins all round, and lies where the export's does.
    const QRectF printed = inkOf(m_dir->filePath("printed.pdf"));
    QVERIFY(exports::write(
        m_dir->filePath("exported.pdf"), exports::Format::Pdf, { m_form->form().melody() })
                .isEmpty());
    const QRectF exported = inkOf(m_dir->filePath("exported.pdf"));
    QVERIFY(!printed.isEmpty());
    const QRectF paper(0, 0, 297, 210);
    const QRectF inside = paper.adjusted(15 - 1, 15 - 1, -15 + 1, -15 + 1);
    QVERIFY2(inside.contains(printed),
        qPrintable(QString("ink at %1,%2 to %3,%4 mm")
                       .arg(printed.left())
                       .arg(printed.top())
                       .arg(printed.right())
                       .arg(printed.bottom())));
    QVERIFY2(std::abs(printed.left() - exported.left()) < 1
            && std::abs(printed.top() - exported.top()) < 1,
        "the printed page is laid out unlike the exported one");
}

void tst_MelodyFiles::codeOnTheClipboard()
{
    m_form->form().OpenMelody(chosen);
    m_form->form().Menu(design::MenuAction::CopyCode);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("16253416253416"));

    // A page address with the code opens the melody; anything else changes nothing.
    QGuiApplication::clipboard()->setText("https://school.example/tonvelo/#m=00000300000001");
    m_form->form().Menu(design::MenuAction::PasteCode);
    melody::Choices pasted {};
    pasted[5] = 3;
    pasted[13] = 1;
    checkShows(pasted, "after pasting an address");
    QGuiApplication::clipboard()->setText("hello");
    m_form->form().Menu(design::MenuAction::PasteCode);
    QCOMPARE(m_messages, QStringList { text(design::notACodeMessage) });
    checkShows(pasted, "after pasting something else");
}

void tst_MelodyFiles::droppedFileOpens()
{
    const QString path = m_dir->filePath("dropped.mid");
    QVERIFY(writeFile(path, bytesOf(melody::WriteMidiFile(chosen))));
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(path) });
    QCOMPARE(MelodyFiles::droppedFile(&data), path);
    // A drag comes in over the window's background, and is let go there.
    QDragEnterEvent enter(QPoint(900, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(900, 150), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(m_messages, QStringList());
    checkShows(chosen, "after the drop");

    // Not a melody file by its name, or several files: nothing to drop.
    QMimeData picture;
    picture.setUrls({ QUrl::fromLocalFile(m_dir->filePath("x.png")) });
    QCOMPARE(MelodyFiles::droppedFile(&picture), QString());
    QMimeData two;
    two.setUrls({ QUrl::fromLocalFile(path), QUrl::fromLocalFile(path) });
    QCOMPARE(MelodyFiles::droppedFile(&two), QString());
}

namespace {

QStringList keptFiles()
{
    return QDir(MelodyFiles::keptFolder())
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

melody::Choices oneNote(int column, int choice)
{
    melody::Choices melody {};
    melody[std::size_t(column)] = std::int16_t(choice);
    return melody;
}

// A kept melody's file, as another session left it, `secondsAgo` old.
void keepAsAnotherSession(const QString &name, const melody::Choices &choices, qint64 secondsAgo)
{
    const QString path = QDir(MelodyFiles::keptFolder()).filePath(name);
    QDir().mkpath(MelodyFiles::keptFolder());
    QVERIFY(writeFile(path, bytesOf(melody::WriteMidiFile(choices))));
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.setFileTime(
        QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
}

} // namespace

void tst_MelodyFiles::melodyKeptAtEveryChange()
{
    // Nothing kept yet.
    m_form->form().Menu(design::MenuAction::OpenLast);
    QCOMPARE(m_messages, QStringList { text(design::noLastMelodyMessage) });

    // A press is kept at once, in the session's one file, written whole.
    const QString folder = MelodyFiles::keptFolder();
    const auto keptMelody = [&] {
        const QStringList files = keptFiles();
        return files.size() == 1 ? readAll(QDir(folder).filePath(files.front())) : QByteArray();
    };
    QTest::mouseClick(m_form->Command4[0], Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(keptMelody(), bytesOf(melody::WriteMidiFile(oneNote(0, 1))), 500);
    // The presses in the second after a write are kept when it is up, the last of them.
    QTest::mouseClick(m_form->Command4[7], Qt::LeftButton);
    QTest::mouseClick(m_form->Command4[8], Qt::LeftButton);
    melody::Choices two = oneNote(0, 1);
    two[1] = 3;
    QCOMPARE(keptMelody(), bytesOf(melody::WriteMidiFile(oneNote(0, 1))));
    QTRY_COMPARE_WITH_TIMEOUT(keptMelody(), bytesOf(melody::WriteMidiFile(two)), 1500);
    // 終了 keeps the melody before it ends the program, whenever it comes.
    QTest::mouseClick(m_form->Command4[12], Qt::LeftButton);
    bool ended = false;
    m_form->setProgramEnd([&] { ended = true; });
    QTest::mouseClick(m_form->Command5, Qt::LeftButton);
    QVERIFY(ended);
    two[2] = 1;
    QCOMPARE(keptMelody(), bytesOf(melody::WriteMidiFile(two)));

    // Closing the window keeps it too; the next start opens empty, and the menu brings it back.
    m_form->show();
    m_form->form().OpenMelody(chosen);
    QTest::mouseClick(m_form->Command4[0], Qt::LeftButton);
    m_form->close();
    m_form = std::make_unique<Form1>();
    m_form->form().Load();
    m_form->setMessageSink([this](const QString &m) { m_messages << m; });
    checkShows({}, "at start-up");
    m_form->form().Menu(design::MenuAction::OpenLast);
    melody::Choices changed = chosen;
    changed[0] = 0;
    checkShows(changed, "after opening the last melody");
    QCOMPARE(keptFiles().size(), 1);
}

void tst_MelodyFiles::keptMelodiesOfTheLastTenSessions()
{
    // A session with a melody, then one left untouched, then one that opened the same melody
    // again and emptied it: the melody of the first is the one kept, once.
    const std::int64_t start = QDateTime::currentSecsSinceEpoch() - 1000;
    m_form->form().setClock([=] { return start - 100; });
    m_form->form().OpenMelody(chosen);
    m_form->close();
    for (bool reset : { false, true }) {
        Form1 session;
        session.form().Load();
        if (reset) {
            session.form().Menu(design::MenuAction::OpenLast);
            QTest::mouseClick(session.Command1, Qt::LeftButton);
        }
        session.setProgramEnd([] {});
        QTest::mouseClick(session.Command5, Qt::LeftButton);
    }
    QCOMPARE(keptFiles().size(), 1);

    // Twelve sessions after it, some beside each other: each keeps its own, at most ten are
    // kept, the oldest going first.
    std::vector<std::unique_ptr<Form1>> running;
    for (int i = 0; i < 12; ++i) {
        if (i % 3 == 0)
            running.clear();
        auto &session = running.emplace_back(std::make_unique<Form1>());
        session->form().setClock([=] { return start + i; });
        session->form().Load();
        session->form().OpenMelody(oneNote(i, 1 + i % 6));
        session->form().Command4_Click(melody::buttonAt(13, i % 6));
        session->form().Closing();
        QVERIFY(keptFiles().size() <= 10);
    }
    running.clear();
    QCOMPARE(keptFiles().size(), 10);
    m_form = std::make_unique<Form1>();
    m_form->form().Load();
    const auto newest = m_form->files().keptMelodies();
    QCOMPARE(newest.size(), std::size_t(10));
    for (std::size_t k = 0; k < newest.size(); ++k) {
        const int i = 11 - int(k);
        melody::Choices expected = oneNote(i, 1 + i % 6);
        expected[13] = std::int16_t(1 + i % 6);
        QCOMPARE(newest[k], (form::KeptMelody { expected, start + i }));
    }

    // The earlier ones are offered by their time; the one chosen opens.
    QStringList offered;
    m_form->files().setAsking([&](MelodyFiles::Question question, const QString &,
                                  const QStringList &choices, QString *) {
        [&] { QCOMPARE(question, MelodyFiles::Question::ChooseKept); }();
        offered = choices;
        return choices.value(3);
    });
    m_form->form().Menu(design::MenuAction::OpenEarlier);
    QCOMPARE(offered.size(), 10);
    QVERIFY2(offered[3].contains(QString::fromStdString(melody::melodyCode(newest[3].choices))),
        qPrintable(offered[3]));
    checkShows(newest[3].choices, "after choosing an earlier melody");
}

// A clock that once ran ahead left ten melodies kept in the future, and a file there is
// damaged: the next session's melody is kept all the same, the damaged file goes, and the
// future ones count as now, so that the session after finds this one the newest.
void tst_MelodyFiles::keptFilesFromTheFuture()
{
    m_form.reset();
    for (int i = 0; i < 10; ++i)
        keepAsAnotherSession(
            QStringLiteral("%1-1.mid").arg(QDateTime::currentSecsSinceEpoch() + 86400 * (i + 1)),
            oneNote(i, 2), -86400 * (i + 1));
    QVERIFY(writeFile(QDir(MelodyFiles::keptFolder()).filePath("broken.mid"), "MThd"));
    {
        Form1 session;
        session.form().Load();
        QVERIFY(!keptFiles().contains(QStringLiteral("broken.mid")));
        for (const QFileInfo &file : QDir(MelodyFiles::keptFolder()).entryInfoList(QDir::Files))
            QVERIFY2(
                file.lastModified() <= QDateTime::currentDateTime(), qPrintable(file.fileName()));
        // A second on, as a pupil takes that long to press.
        QTest::qSleep(1100);
        session.form().OpenMelody(chosen);
        QCOMPARE(keptFiles().size(), 10);
        session.setProgramEnd([] {});
        QTest::mouseClick(session.Command5, Qt::LeftButton);
    }
    Form1 next;
    next.form().Load();
    next.form().Menu(design::MenuAction::OpenLast);
    QCOMPARE(next.form().model().ColumnChoice, chosen);
}

// Keeping a press reads nothing of the folder: a damaged file put there after the start stays
// until the menu reads the kept melodies.
void tst_MelodyFiles::pressesDoNotReadTheKeptFolder()
{
    QTest::mouseClick(m_form->Command4[0], Qt::LeftButton);
    const QString broken = QDir(MelodyFiles::keptFolder()).filePath("broken.mid");
    QVERIFY(writeFile(broken, "MThd"));
    for (int n : { 7, 14, 21, 28 })
        QTest::mouseClick(m_form->Command4[n], Qt::LeftButton);
    m_form->form().Closing();
    QVERIFY(QFileInfo::exists(broken));
    m_form->form().Menu(design::MenuAction::OpenEarlier);
    QVERIFY(!QFileInfo::exists(broken));
}

void tst_MelodyFiles::savingAsksBeforeReplacing()
{
    // The real dialog, as a pupil meets it: it proposes the melody's name with its extension;
    // accepting it where that file exists asks first, and No leaves the file as it was.
    m_form->files().setAsking({});
    m_form->files().setDocumentsFolder(m_dir->path());
    const QString existing = m_dir->filePath(QStringLiteral("旋律.mid"));
    QVERIFY(writeFile(existing, "kept as it was"));
    QString proposed, asked;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        // The question comes as a message box over the dialog.
        QTimer::singleShot(0, [&, dialog] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                asked = box->text();
                box->button(QMessageBox::No)->click();
            }
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        static_cast<QDialog *>(dialog)->accept();
    });
    m_form->form().OpenMelody(chosen);
    m_form->form().Menu(design::MenuAction::Save);
    QCOMPARE(proposed, QStringLiteral("旋律.mid"));
    QVERIFY2(!asked.isEmpty(), "no question before replacing the file");
    QCOMPARE(readAll(existing), QByteArray("kept as it was"));
}

namespace {

// What the pupil meets and answers when a file is saved: the real dialogs, offscreen. The file
// dialog is given a name and Return; the question before replacing a file is answered Yes.
struct SaveDialogs {
    QString proposed;
    QString folder;
    QStringList questions;
    bool asked = false;

    // Before the action: whatever modal dialog comes up next is answered with `name`.
    void answerWith(const QString &name)
    {
        asked = false;
        QTimer::singleShot(0, [this, name] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            asked = true;
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            proposed = edit->text();
            folder = dialog->directory().path();
            // Typed over what is proposed, as the pupil types it.
            QApplication::setActiveWindow(dialog);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, name);
            QTimer::singleShot(0, [this] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    questions << box->text();
                    box->button(QMessageBox::Yes)->click();
                }
            });
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
};

} // namespace

void tst_MelodyFiles::savingAsEditorsSave()
{
    m_form->files().setAsking({});
    m_form->files().setDocumentsFolder(m_dir->path());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    const auto saved
        = [&](const char *name) { return readAll(m_dir->filePath(QString::fromUtf8(name))); };
    const auto fileOf
        = [&] { return bytesOf(melody::WriteMidiFile(m_form->form().model().ColumnChoice)); };
    // Offscreen, nothing gives the window the keyboard back once a dialog has closed.
    const auto backToTheWindow = [&] {
        m_form->activateWindow();
        return QTest::qWaitForWindowActive(m_form.get());
    };
    SaveDialogs dialogs;

    // The first Ctrl+S asks, proposing the melody's name in the documents folder.
    m_form->form().OpenMelody(chosen);
    dialogs.answerWith(QStringLiteral("taro"));
    QTest::keyClick(m_form->Picture1, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(dialogs.asked);
    QCOMPARE(dialogs.proposed, QStringLiteral("旋律.mid"));
    QCOMPARE(QDir(dialogs.folder), QDir(m_dir->path()));
    QCOMPARE(saved("taro.mid"), fileOf());
    QVERIFY2(m_form->windowTitle().startsWith(QStringLiteral("taro[*]")),
        qPrintable(m_form->windowTitle()));
    QVERIFY(backToTheWindow());

    // From then on Ctrl+S writes the melody's file again, without a word.
    QTest::mouseClick(m_form->Command4[0], Qt::LeftButton);
    QVERIFY(m_form->isWindowModified());
    dialogs.answerWith(QStringLiteral("never"));
    QTest::keyClick(m_form->Picture1, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY2(!dialogs.asked, "a dialog for a melody that has its file");
    QCOMPARE(saved("taro.mid"), fileOf());
    QVERIFY(!m_form->isWindowModified());

    // 初期画面 and Ctrl+Z: the melody is back in its file, and is saved there, not in a second.
    const QByteArray before = fileOf();
    QTest::mouseClick(m_form->Command1, Qt::LeftButton);
    QTest::keyClick(m_form->Picture1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(fileOf(), before);
    QVERIFY2(m_form->windowTitle().startsWith(QStringLiteral("taro[*]")),
        qPrintable(m_form->windowTitle()));
    QTest::mouseClick(m_form->Command4[13], Qt::LeftButton);
    dialogs.answerWith(QStringLiteral("never"));
    QTest::keyClick(m_form->Picture1, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(!dialogs.asked);
    QCOMPARE(saved("taro.mid"), fileOf());
    QCOMPARE(
        QDir(m_dir->path()).entryList({ QStringLiteral("*.mid") }), QStringList { "taro.mid" });

    // Ctrl+Shift+S asks, in the file's folder under its name; the melody then is the new file's.
    dialogs.answerWith(QStringLiteral("hanako"));
    QTest::keyClick(m_form->Picture1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(dialogs.asked);
    QCOMPARE(dialogs.proposed, QStringLiteral("taro.mid"));
    QCOMPARE(saved("hanako.mid"), fileOf());
    QVERIFY(backToTheWindow());
    QTest::mouseClick(m_form->Command4[12], Qt::LeftButton);
    QTest::keyClick(m_form->Picture1, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(saved("hanako.mid"), fileOf());
    QVERIFY(saved("taro.mid") != fileOf());

    // Saved as a file that exists: the file dialog's own question, once, and then it is written.
    QVERIFY(dialogs.questions.isEmpty());
    dialogs.answerWith(QStringLiteral("taro.mid"));
    m_form->form().Menu(design::MenuAction::SaveAs);
    QCOMPARE(dialogs.questions.size(), 1);
    QVERIFY2(dialogs.questions.front().contains(QStringLiteral("taro.mid")),
        qPrintable(dialogs.questions.front()));
    QCOMPARE(saved("taro.mid"), fileOf());
    QVERIFY(m_messages.isEmpty());
}

void tst_MelodyFiles::qtsOwnDialogsInJapanese()
{
    // As the program has Qt speak: the save dialog, its list and the question before a file is
    // replaced show no English, whatever the locale.
    const JapaneseQtTexts japanese;
    m_form->files().setAsking({});
    m_form->files().setDocumentsFolder(m_dir->path());
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("旋律.mid")), "there already"));
    QStringList shown;
    const auto textsOf = [&](QWidget *dialog) {
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->isVisible())
                shown << label->text();
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            if (button->isVisible())
                shown << button->text();
        for (QHeaderView *header : dialog->findChildren<QHeaderView *>())
            for (int i = 0; i < header->count(); ++i)
                if (!header->isSectionHidden(i))
                    shown << header->model()->headerData(i, header->orientation()).toString();
    };
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        textsOf(dialog);
        QTimer::singleShot(0, [&, dialog] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                textsOf(box);
                box->button(QMessageBox::No)->click();
            }
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        static_cast<QDialog *>(dialog)->accept();
    });
    m_form->form().Menu(design::MenuAction::SaveAs);
    QVERIFY(shown.size() > 5);
    QStringList english;
    for (const QString &text : shown)
        for (const auto &word :
            QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).globalMatch(text))
            if (!QStringList { "MIDI", "mid", "Tonvelo" }.contains(word.captured()))
                english << text;
    QVERIFY2(english.isEmpty(), qPrintable(english.join(" | ")));
}

void tst_MelodyFiles::titleShowsTheFileAndItsChanges()
{
    const QString caption = QStringLiteral("Tonvelo\u3000by Vaskeri");
    QCOMPARE(m_form->windowTitle(), caption);
    const QString path = m_dir->filePath("たろう.mid");
    QVERIFY(writeFile(path, bytesOf(melody::WriteMidiFile(chosen))));
    m_form->files().openPath(path);
    QCOMPARE(m_form->windowTitle(), QStringLiteral("たろう[*] — ") + caption);
    QVERIFY(!m_form->isWindowModified());
    QTest::mouseClick(m_form->Command4[0], Qt::LeftButton);
    QVERIFY(m_form->isWindowModified());

    // Ctrl+Z takes the press back, wherever the focus is: the melody is the file's again.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTest::keyClick(m_form->Command4[7], Qt::Key_Z, Qt::ControlModifier);
    checkShows(chosen, "after the undo");
    QVERIFY(!m_form->isWindowModified());
    QTest::keyClick(m_form->Picture1, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(m_form->isWindowModified());

    // The reset: a new melody, no file, and a fresh name proposed for it.
    QTest::mouseClick(m_form->Command1, Qt::LeftButton);
    QCOMPARE(m_form->windowTitle(), caption);
    answerWith(QString());
    m_form->form().Menu(design::MenuAction::Save);
    QVERIFY2(
        m_proposed.back().startsWith(QStringLiteral("旋律 ")) && m_proposed.back().endsWith(".mid"),
        qPrintable(m_proposed.back()));
}

void tst_MelodyFiles::codesAsPeopleWriteThem()
{
    QString typed;
    m_form->files().setAsking(
        [&](MelodyFiles::Question question, const QString &, const QStringList &, QString *) {
        [&] { QCOMPARE(question, MelodyFiles::Question::TypeCode); }();
        return typed;
    });
    // Typed into the dialog, and from the clipboard: each opens its melody, or is told about and
    // changes nothing.
    melody::Choices before {};
    before[7] = 2;
    for (const table::WrittenCode &written : table::writtenCodes) {
        for (const auto item : { design::MenuAction::TypeCode, design::MenuAction::PasteCode }) {
            const QString where = QStringLiteral("%1, %2").arg(
                written.name, item == design::MenuAction::TypeCode ? "typed" : "pasted");
            m_form->form().OpenMelody(before);
            m_messages.clear();
            typed = QString::fromUtf8(written.text);
            QGuiApplication::clipboard()->setText(typed);
            m_form->form().Menu(item);
            const auto expected = written.code ? melody::parseMelodyCode(written.code)
                                               : std::optional<melody::Choices> {};
            checkShows(expected.value_or(before), qPrintable(where));
            QCOMPARE(m_messages,
                written.code ? QStringList() : QStringList { text(design::notACodeMessage) });
        }
    }
}

// 音色…: the seven sounds offered, the current one proposed; the one chosen goes out as its
// program change and is kept in the settings, from which the next session starts with it.
void tst_MelodyFiles::soundChosenFromTheListAndKept()
{
    QStringList offered;
    QString proposed;
    m_form->files().setAsking([&](MelodyFiles::Question question, const QString &,
                                  const QStringList &choices, QString *current) {
        [&] { QCOMPARE(question, MelodyFiles::Question::ChooseSound); }();
        offered = choices;
        proposed = current ? *current : QString();
        return QStringLiteral("箏");
    });
    m_outputs->log->words.clear();
    m_form->form().Menu(design::MenuAction::Sound);
    QCOMPARE(offered,
        QStringList({ "ピアノ", "箏", "三味線", "尺八", "リコーダー", "鍵盤ハーモニカ", "木琴" }));
    QCOMPARE(proposed, QStringLiteral("ピアノ"));
    QCOMPARE(m_form->form().sound(), *design::soundWithId("koto"));
    QCOMPARE(m_outputs->log->words.size(), std::size_t(1));
    QCOMPARE(m_outputs->log->words.front().word, platform::DWORD(0x6BC0));
    QCOMPARE(QSettings().value(QStringLiteral("sound")).toString(), QStringLiteral("koto"));

    // The next session: the koto's program change as the output opens, before any note.
    m_form.reset();
    m_outputs.reset();
    m_outputs = std::make_unique<RecordedOutputs>();
    Form1 next;
    next.form().Load();
    QCOMPARE(next.form().sound(), *design::soundWithId("koto"));
    QVERIFY(!m_outputs->log->words.empty());
    QCOMPARE(m_outputs->log->words.front().word, platform::DWORD(0x6BC0));
    next.form().ChooseSound(design::pianoSound);
    QCOMPARE(QSettings().value(QStringLiteral("sound")).toString(), QStringLiteral("piano"));
}

void tst_MelodyFiles::fileGivenAtStartUp()
{
    m_form.reset();
    const QString path = m_dir->filePath("given.mid");
    QVERIFY(writeFile(path, bytesOf(melody::WriteMidiFile(chosen))));
    Program program(path);
    QVERIFY(program.window().isVisible());
    QTRY_VERIFY(program.window().form().model().ColumnChoice == chosen);

    // A bad one is told about over the window, which opens empty.
    Program another(m_dir->filePath("missing.mid"));
    QStringList told;
    another.window().setMessageSink([&](const QString &m) { told << m; });
    QTRY_COMPARE(told, QStringList { "missing.mid：" + text(design::unreadableFileMessage) });
    QCOMPARE(another.window().form().model().ColumnChoice, melody::Choices {});

    // A pipe given is told about at once: the window is never left waiting on it.
    const QString pipe = m_dir->filePath("pipe.mid");
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    Program third(pipe);
    QStringList toldOfThePipe;
    third.window().setMessageSink([&](const QString &m) { toldOfThePipe << m; });
    QTRY_COMPARE(toldOfThePipe, QStringList { "pipe.mid：" + text(design::unreadableFileMessage) });
}

void tst_MelodyFiles::settingsOfAnEarlierVersionMoved()
{
    // What an earlier version kept, under Qt's stand-in for an organisation's name.
    const QString root = m_dir->filePath("settings");
    QVERIFY(QDir().mkpath(root + "/Unknown Organization"));
    QVERIFY(writeFile(root + "/Unknown Organization/Tonvelo.conf",
        "[pupil]\nname=山田たろう\ngroup=3年1組\nnumber=7\n"));
    m_form.reset();
    const QString appName = QCoreApplication::applicationName();
    {
        Program program;
        QCOMPARE(program.window().form().pupil(), (melody::Pupil { "山田たろう", "3年1組", "7" }));
    }
    // In the program's own place now, and once: the old file and its folder are gone.
    QVERIFY(QFileInfo(root + "/Tonvelo/Tonvelo.conf").isFile());
    QVERIFY(!QFileInfo::exists(root + "/Unknown Organization"));
    QCOMPARE(QSettings().value("pupil/name").toString(), QStringLiteral("山田たろう"));
    Program again;
    QCOMPARE(again.window().form().pupil().name, std::string("山田たろう"));
    QCoreApplication::setOrganizationName({});
    QCoreApplication::setApplicationName(appName);
}

void tst_MelodyFiles::namesOpenAndSaveAsTheyAre_data()
{
    QTest::addColumn<QByteArray>("name"); // as the system has it
    QTest::addColumn<QString>("title"); // of the melody opened from it
    // The second halves of these characters lie where the escapes of bytes that are no UTF-8
    // lie (U+DC80 to U+DCFF).
    QTest::newRow("💕") << QByteArray("tonvelo はなこ💕.mid") << QStringLiteral("tonvelo はなこ💕");
    QTest::newRow("💖 💯 📝 📱") << QByteArray("たろう💖💯📝📱.mid") << QStringLiteral("たろう💖💯📝📱");
    QTest::newRow("CJK Extension B") << QByteArray("𠂖野.mid") << QStringLiteral("𠂖野");
    QTest::newRow("a byte order mark first")
        << QByteArray("\xEF\xBB\xBFたろう.mid") << QStringLiteral("\uFEFFたろう");
    QTest::newRow("Shift-JIS") << QByteArray("\x82\xbd\x82\xeb\x82\xa4.mid")
                               << QStringLiteral("たろう");
    QTest::newRow("Latin-1 after an emoji, titled as Latin-1")
        << QByteArray("💖\xe9t\xe9.mid") << QStringLiteral("💖été");
}

// A name given as main() takes it from the system opens its file, and a save under that name
// writes those very bytes.
void tst_MelodyFiles::namesOpenAndSaveAsTheyAre()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, title);
    // The name alone, as a file in the current folder is given, goes round unchanged too.
    QCOMPARE(QByteArray::fromStdString(nativePath(nameFromBytes(name)).string()), name);
    const QByteArray folder = QFile::encodeName(m_dir->path()) + '/';
    const std::filesystem::path file(std::string(folder + name));
    {
        std::ofstream out(file, std::ios::binary);
        const auto bytes = melody::WriteMidiFile(chosen);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    const QString path = nameFromBytes(folder + name);
    m_form->files().openPath(path);
    QCOMPARE(m_messages, QStringList {});
    checkShows(chosen, "after opening");
    QCOMPARE(m_form->form().melody().title, title.toStdString());

    std::filesystem::remove(file);
    m_form->form().OpenMelody({});
    answerWith(path);
    m_form->form().Menu(design::MenuAction::Save);
    QCOMPARE(m_messages, QStringList {});
    QVERIFY2(std::filesystem::is_regular_file(file), qPrintable(shownName(path)));
    // Nothing beside it, under another name (QDir would not list names that are no UTF-8).
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(file.parent_path()))
        files += entry.is_regular_file();
    QCOMPARE(files, 1);
}

// A name that holds a path's characters is proposed as one file's name, and the real dialog
// writes it in the folder it shows.
void tst_MelodyFiles::proposedNameStaysInTheFolderShown()
{
    m_form->files().setAsking({});
    m_form->files().setDocumentsFolder(m_dir->path());
    m_form->form().SetPupil({ "../../evil", "", "" });
    m_form->form().OpenMelody(chosen);
    QString proposed;
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            static_cast<QDialog *>(dialog)->accept();
        }
    });
    m_form->form().Menu(design::MenuAction::Save);
    QCOMPARE(proposed, QStringLiteral("．．／..／evil.mid"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList { proposed });
    QVERIFY(m_messages.isEmpty());
}

// The name pasted from a spreadsheet, a tab in it, is the name: 組 and 番号 stay as typed.
void tst_MelodyFiles::pupilsFieldsStayFields()
{
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // 名前 and 番号; 組 is two boxes of its own.
        const QList<QLineEdit *> fields
            = dialog->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly);
        if (fields.size() != 2)
            return dialog->reject();
        QGuiApplication::clipboard()->setText(QStringLiteral("山田\tたろう"));
        fields[0]->paste();
        fields[1]->setText(QStringLiteral("7"));
        dialog->accept();
    });
    m_form->form().Menu(design::MenuAction::Pupil);
    QCOMPARE(m_form->form().pupil(), (melody::Pupil { "山田たろう", "", "7" }));
}

QTEST_MAIN(tst_MelodyFiles)
#include "tst_melodyfiles.moc"
