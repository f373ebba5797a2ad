// The class's presentation in the window and the joined piece from the overview: 発表 fills the
// overview's screen; the keys a keyboard and a presenter's remote send and the buttons go
// through the melodies, play and leave; the note sounding is marked; the staff at 1920 × 1080
// and 1280 × 720 is the window's staff scaled, as sharp, its lines far enough apart to read from
// the back; the names hidden in the title and the joined piece's files; the rows chosen by
// their check boxes, played joined, written as MIDI, sound and PDF, and read back.

#include "fakeclock.h"
#include "recordedoutputs.h"
#include "testfiles.h"
#include "words.h"

#include "design/fingering.h"
#include "design/presentation.h"
#include "design/sounds.h"
#include "design/texts.h"
#include "desktop/designlook.h"
#include "desktop/exports.h"
#include "melody/midifile.h"
#include "window/classoverview.h"
#include "window/form1.h"
#include "window/melodyfiles.h"
#include "window/presentationwindow.h"
#include "window/staffcanvas.h"

#include <QCheckBox>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

int darkness(QColor c)
{
    return 255 - qGray(c.rgb());
}

const char *pupils[][4] = {
    { "1 あおき.mid", "16253416253416", "あおき", "1" },
    { "2 いとう.mid", "61524361524361", "いとう", "2" },
    { "3 うえだ.mid", "33333333333333", "うえだ", "3" },
};

} // namespace

class tst_Presentation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keysAndClicks();
    void drawnAsTheWindowsStaffScaled_data();
    void drawnAsTheWindowsStaffScaled();
    void hiddenNamesStayHidden();
    void theJoinedPieceWrittenAndReadBack();

private:
    PresentationWindow *present();
    QPushButton *control(const char *name) const;

    std::unique_ptr<RecordedOutputs> m_outputs;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedPump> m_pump;
    std::unique_ptr<Form1> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
    ClassOverview *m_overview = nullptr;
    QString m_answer;
};

void tst_Presentation::init()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->filePath("settings"));
    QSettings().clear();
    m_outputs = std::make_unique<RecordedOutputs>();
    m_clock = std::make_unique<FakeClock>();
    m_pump = std::make_unique<ScriptedPump>(*m_clock);
    m_form = std::make_unique<Form1>();
    m_form->form().Load();
    m_form->files().setAsking([this](MelodyFiles::Question, const QString &, const QStringList &,
                                  QString *) { return m_answer; });
    // Three pupils of 3年1組, their files naming them.
    QDir(m_dir->path()).mkdir(QStringLiteral("class"));
    for (const auto &[file, code, name, number] : pupils)
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("class/") + QString::fromUtf8(file)),
            bytesOf(melody::WriteMidiFile(
                *melody::parseMelodyCode(code), { name, "3年1組", number }))));
    m_form->form().Menu(design::MenuAction::ClassOverview);
    m_overview = m_form->classOverview();
    m_overview->addPaths({ m_dir->filePath(QStringLiteral("class")) });
    QCOMPARE(m_overview->rowCount(), 3);
}

void tst_Presentation::cleanup()
{
    m_form.reset();
    m_pump.reset();
    m_clock.reset();
    m_outputs.reset();
}

PresentationWindow *tst_Presentation::present()
{
    QTest::mouseClick(
        m_overview->findChild<QPushButton *>(QStringLiteral("present")), Qt::LeftButton);
    return m_overview->presentationWindow();
}

QPushButton *tst_Presentation::control(const char *name) const
{
    return m_overview->presentationWindow()->findChild<QPushButton *>(QString::fromLatin1(name));
}

void tst_Presentation::keysAndClicks()
{
    // From the row with the keyboard, full screen on the overview's screen.
    m_overview->show();
    m_overview->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_overview));
    m_overview->row(1)->findChild<QPushButton *>(QStringLiteral("play"))->setFocus();
    PresentationWindow *shown = present();
    QVERIFY(shown && shown->isVisible());
    QVERIFY(shown->isFullScreen());
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QCOMPARE(shown->geometry(), m_overview->screen()->geometry());
    QCOMPARE(shown->presentation().shown(), std::optional<std::size_t>(1));
    QCOMPARE(shown->windowTitle(), QStringLiteral("3年1組　2番　いとう — 発表"));
    QCOMPARE(shown->presented().position, std::string("2 / 3"));
    if (const QString shot = qEnvironmentVariable("TONVELO_SCREENSHOTS"); !shot.isEmpty()) {
        QTest::qWait(200);
        shown->screen()->grabWindow(0).save(
            QDir(shot).filePath(QStringLiteral("presentation-screen-%1x%2.png")
                                    .arg(shown->screen()->geometry().width())
                                    .arg(shown->screen()->geometry().height())));
    }

    // The keys, then the buttons, whatever had been clicked before.
    const std::pair<Qt::Key, std::size_t> keys[] = { { Qt::Key_Right, 2 }, { Qt::Key_PageUp, 1 },
        { Qt::Key_Left, 0 }, { Qt::Key_PageDown, 1 }, { Qt::Key_End, 2 }, { Qt::Key_Home, 0 } };
    for (const auto &[key, row] : keys) {
        QTest::keyClick(shown, key);
        QCOMPARE(shown->presentation().shown(), std::optional<std::size_t>(row));
    }
    QVERIFY(!control("previous")->isEnabled());
    QTest::mouseClick(control("next"), Qt::LeftButton);
    QCOMPARE(shown->presentation().shown(), std::optional<std::size_t>(1));
    QTest::mouseClick(control("previous"), Qt::LeftButton);
    QCOMPARE(shown->presentation().shown(), std::optional<std::size_t>(0));

    // Space plays the melody shown, the note sounding marked as it sounds; the play button
    // stops it, and says 停止 meanwhile.
    std::vector<int> marked;
    QString during;
    for (int at : { 100, 500, 700 })
        m_pump->at(
            m_clock->elapsedMs() + at, [&] { marked.push_back(shown->sounding().value_or(-1)); });
    m_pump->at(m_clock->elapsedMs() + 900, [&] {
        during = control("play")->text();
        if (const QString shot = qEnvironmentVariable("TONVELO_SCREENSHOTS"); !shot.isEmpty())
            shown->grab().save(QDir(shot).filePath(QStringLiteral("presentation-playing.png")));
    });
    m_outputs->log->words.clear();
    QTest::keyClick(shown, Qt::Key_Space);
    QCOMPARE(soundedKeys(m_outputs->log->words).size(), std::size_t(19));
    QCOMPARE(marked, (std::vector<int> { 0, 1, 2 }));
    QCOMPARE(during, QStringLiteral("停止"));
    QCOMPARE(shown->sounding(), std::nullopt);
    m_pump->at(
        m_clock->elapsedMs() + 500, [&] { QTest::mouseClick(control("play"), Qt::LeftButton); });
    const auto start = m_clock->elapsedMs();
    QTest::mouseClick(control("play"), Qt::LeftButton);
    QVERIFY(m_clock->elapsedMs() - start < 1000);

    // 名前をかくす: no name on the screen nor in the title, the overview's box checked too.
    QTest::mouseClick(control("hideNames"), Qt::LeftButton);
    QVERIFY(control("hideNames")->isChecked());
    QVERIFY(shown->presented().who.empty());
    QCOMPARE(shown->windowTitle(), QStringLiteral("1 / 3 — 発表"));
    QVERIFY(m_overview->findChild<QCheckBox *>(QStringLiteral("hideNames"))->isChecked());

    // Escape leaves, back to the overview; its 閉じる does the same.
    QTest::keyClick(shown, Qt::Key_Escape);
    QVERIFY(!shown->isVisible());
    QVERIFY(!shown->presentation().isOpen());
    present();
    QVERIFY(shown->isVisible());
    QTest::mouseClick(control("close"), Qt::LeftButton);
    QVERIFY(!shown->isVisible());
}

void tst_Presentation::drawnAsTheWindowsStaffScaled_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("noteNames");
    // The sound chosen, whose fingering is shown; none for the shakuhachi's.
    QTest::addColumn<QString>("sound");
    const QString none = QStringLiteral("shakuhachi");
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << false << none;
    QTest::newRow("1280 x 720") << QSize(1280, 720) << false << none;
    QTest::newRow("1280 x 720, the note names") << QSize(1280, 720) << true << none;
    QTest::newRow("1920 x 1080, the recorder's holes")
        << QSize(1920, 1080) << false << QStringLiteral("recorder");
    QTest::newRow("1920 x 1080, the keyboard's keys")
        << QSize(1920, 1080) << false << QStringLiteral("keyboardHarmonica");
}

// Each system shows the window's own staff at the system's magnification, drawn afresh at that
// size: the same pixels, but for the edges' antialiasing, as the window's staff canvas shown at
// that scale, and under it, where asked, the diagrams of the fingering as the exports draw them,
// under the system's bars only. Its lines are 24 pixels apart at least, and the name is 48
// pixels high at least.
void tst_Presentation::drawnAsTheWindowsStaffScaled()
{
    QFETCH(QSize, screen);
    QFETCH(bool, noteNames);
    QFETCH(QString, sound);
    m_form->form().ChooseSound(*design::soundWithId(sound.toStdString()));
    const bool fingering
        = design::sounds[m_form->form().sound()].fingering != design::Fingering::None;
    m_overview->row(0)->findChild<QPushButton *>(QStringLiteral("play"))->setFocus();
    PresentationWindow *shown = present();
    shown->showNormal();
    shown->resize(screen);
    // Offered for an instrument that has a fingering to show, not for the shakuhachi.
    QCOMPARE(control("fingering")->isVisible(), fingering);
    if (noteNames)
        QTest::mouseClick(control("noteNames"), Qt::LeftButton);
    if (fingering)
        QTest::mouseClick(control("fingering"), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QTRY_COMPARE(shown->size(), screen);
    const QImage grabbed = shown->grab().toImage();
    const design::PresentationLayout &layout = shown->layout();
    QCOMPARE(layout.systems.size(), std::size_t(2));
    QVERIFY2(layout.whoSize >= 48, qPrintable(QString::number(layout.whoSize)));
    if (const QString shot = qEnvironmentVariable("TONVELO_SCREENSHOTS"); !shot.isEmpty())
        grabbed.save(QDir(shot).filePath(QStringLiteral("presentation-%1x%2%3%4.png")
                                             .arg(screen.width())
                                             .arg(screen.height())
                                             .arg(noteNames ? "-notenames" : "")
                                             .arg(fingering ? "-" + sound : QString())));

    // The name's glyphs as tall as a 48-pixel font makes them, at least.
    const QRect who = toRect(layout.who);
    int inkTop = who.bottom(), inkBottom = who.top();
    for (int y = who.top(); y < who.bottom(); ++y)
        for (int x = who.left(); x < who.left() + who.width() / 2; ++x)
            if (darkness(grabbed.pixelColor(x, y)) > 128) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    QVERIFY2(inkBottom - inkTop >= 48 * 0.8, qPrintable(QString::number(inkBottom - inkTop)));

    for (const design::StaffSystem &system : layout.systems) {
        // The window's staff, its canvas at this system's magnification.
        const double scale = system.magnification();
        StaffCanvas canvas;
        canvas.setBackgroundPicture(QImage(QStringLiteral(":/artwork/staff.png")));
        canvas.setScale(scale);
        canvas.resize(qRound(design::staffWidth * scale) + 2 * canvas.border(),
            qRound(design::staffHeight * scale) + 2 * canvas.border());
        design::RedrawScore(shown->presented().choices, canvas);
        // Under it, the band's diagrams as the exports draw them at this scale.
        const design::Fingering shownFingering = shown->presented().fingering;
        QImage window(canvas.width(),
            qCeil(design::scorePictureHeight(false, shownFingering) * scale) + 2 * canvas.border()
                + 2,
            QImage::Format_RGB32);
        window.fill(Qt::white);
        canvas.render(&window);
        {
            QPainter painter(&window);
            painter.translate(canvas.border(), canvas.border());
            painter.scale(scale, scale);
            exports::paintFingering(painter, shown->presented().choices, shownFingering, false,
                design::Band::UnderNotes);
        }
        int differing = 0, ink = 0, bandInk = 0, beforeBars = 0;
        const QRect inside(system.place.left + design::staffBorder,
            system.place.top + design::staffBorder, system.place.width - 2 * design::staffBorder,
            system.place.height - 2 * design::staffBorder);
        for (const design::StaffPiece &piece : system.pieces)
            for (int y = inside.top() + 2; y < inside.bottom() - 2; ++y)
                for (int x = inside.left() + qCeil(piece.at * scale) + 2;
                     x < inside.left() + int(piece.at * scale + piece.width * scale) - 2; ++x) {
                    // Where the window's staff shows this point of the staff picture.
                    const double staffX = (x - inside.left()) / scale - piece.at + piece.from;
                    const double staffY = (y - inside.top()) / scale + system.top;
                    const bool below = staffY > design::clefTop + design::clefHeight;
                    if (noteNames && below)
                        continue;
                    // The clef's piece of a later system: nothing of the band under it.
                    if (below && piece.from < system.barsFrom) {
                        beforeBars += darkness(grabbed.pixelColor(x, y)) > 128;
                        continue;
                    }
                    const QPoint there(canvas.border() + qRound(staffX * scale),
                        canvas.border() + qRound(staffY * scale));
                    // The two start their pixels at different fractions of a staff pixel, so an
                    // edge's antialiasing differs: a pixel differs where none of its neighbours
                    // there is near it either, as ink is from paper.
                    const int a = darkness(grabbed.pixelColor(x, y));
                    int nearest = 255;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            nearest = std::min(nearest,
                                std::abs(a - darkness(window.pixelColor(there + QPoint(dx, dy)))));
                    ink += darkness(window.pixelColor(there)) > 128;
                    bandInk += below && darkness(window.pixelColor(there)) > 128;
                    differing += nearest > 160;
                }
        QVERIFY2(ink > 1000 && differing < ink / 200,
            qPrintable(QString("%1 of %2 dark pixels differ").arg(differing).arg(ink)));
        if (fingering)
            QVERIFY2(
                bandInk > 1000, qPrintable(QString("%1 dark pixels in the band").arg(bandInk)));
        QCOMPARE(beforeBars, 0);

        // The staff's five lines down a column of bare staff (just right of the first bar
        // line of the system's bars): at least 24 pixels apart, each as thin as a line drawn
        // afresh is, not a blur.
        if (system.barsFrom > design::barLines[0].last)
            continue;
        const int x = qRound(inside.left()
            + (system.pieces.back().at + design::barLines[0].last + 3 - system.pieces.back().from)
                * scale);
        QList<int> lines;
        int run = 0, grey = 0;
        // Down to the clef's foot, above the band of the fingering.
        const int staffBottom
            = inside.top() + qFloor((design::clefTop + design::clefHeight - system.top) * scale);
        for (int y = inside.top(); y < std::min(inside.bottom(), staffBottom); ++y) {
            const int d = darkness(grabbed.pixelColor(x, y));
            grey += d > 40 && d < 215;
            if (d > 128) {
                ++run;
            } else if (run) {
                lines << y - run / 2;
                run = 0;
            }
        }
        QCOMPARE(lines.size(), 5);
        for (int i = 1; i < 5; ++i)
            QVERIFY2(lines[i] - lines[i - 1] >= 24,
                qPrintable(QString("lines %1 and %2").arg(lines[i - 1]).arg(lines[i])));
        QVERIFY2(grey <= 10, qPrintable(QString("%1 grey pixels across five lines").arg(grey)));
    }
}

void tst_Presentation::hiddenNamesStayHidden()
{
    m_overview->findChild<QCheckBox *>(QStringLiteral("hideNames"))->click();
    for (int row : { 2, 0 })
        m_overview->row(row)->findChild<QCheckBox *>(QStringLiteral("join"))->click();
    PresentationWindow *shown = present();
    // Through the melodies and the joined piece: the titles and the texts shown.
    QStringList seen;
    const auto look = [&] {
        seen << shown->windowTitle() << QString::fromStdString(shown->presented().who)
             << QString::fromStdString(shown->presented().position);
    };
    for (int at = 100; at < 12800; at += 1000)
        m_pump->at(m_clock->elapsedMs() + at, look);
    QTest::mouseClick(control("playJoined"), Qt::LeftButton);
    for (int i = 0; i < 3; ++i) {
        look();
        QTest::keyClick(shown, Qt::Key_Right);
    }
    QVERIFY2(
        seen.contains(QStringLiteral("つなげて再生　2 / 2 — 発表")), qPrintable(seen.join('|')));
    // The joined score written as a PDF.
    m_answer = m_dir->filePath(QStringLiteral("piece.pdf"));
    QTest::mouseClick(
        m_overview->findChild<QPushButton *>(QStringLiteral("writeJoined")), Qt::LeftButton);
    const QStringList pages = pdfText(m_answer);
    if (pages.isEmpty())
        QSKIP("pdftotext is needed to read the joined score (poppler-utils)");
    seen << pages;
    for (const auto &[file, code, name, number] : pupils)
        QVERIFY2(!seen.join('|').contains(QString::fromUtf8(name)), qPrintable(seen.join('|')));
    QVERIFY(!seen.join('|').contains(QStringLiteral("3年1組")));
    QVERIFY2(
        pages[0].contains(QRegularExpression(QStringLiteral("旋律\\s*2"))), qPrintable(pages[0]));
}

void tst_Presentation::theJoinedPieceWrittenAndReadBack()
{
    // Nothing chosen: nothing to do with a piece.
    auto *write = m_overview->findChild<QPushButton *>(QStringLiteral("writeJoined"));
    QVERIFY(!write->isEnabled());
    // Rows 2 and 0 by their check boxes, in that order, each saying its place.
    for (int row : { 2, 0 })
        QTest::mouseClick(
            m_overview->row(row)->findChild<QCheckBox *>(QStringLiteral("join")), Qt::LeftButton);
    QCOMPARE(m_overview->row(2)->findChild<QCheckBox *>(QStringLiteral("join"))->text(),
        QStringLiteral("つなげる　1"));
    QCOMPARE(m_overview->row(0)->findChild<QCheckBox *>(QStringLiteral("join"))->text(),
        QStringLiteral("つなげる　2"));

    // Played from the overview: one timeline of eight bars, the rows shown playing in turn.
    const platform::DWORD startTick = m_clock->tick();
    m_outputs->log->words.clear();
    QTest::mouseClick(
        m_overview->findChild<QPushButton *>(QStringLiteral("playJoined")), Qt::LeftButton);
    const Words words = asExpected(m_outputs->log->words, startTick);
    QCOMPARE(words.size(), std::size_t(2 * 41));
    QCOMPARE(words.back().atMs, 2 * 6400 - 400);

    // Written as the teacher chooses: the MIDI file, the sound file and the score.
    const form::JoinedPiece piece = m_overview->classForm().joinedPiece();
    m_answer = m_dir->filePath(QStringLiteral("piece.mid"));
    QTest::mouseClick(write, Qt::LeftButton);
    QCOMPARE(readAll(m_answer), bytesOf(piece.midi));
    m_answer = m_dir->filePath(QStringLiteral("piece.wav"));
    QTest::mouseClick(write, Qt::LeftButton);
    const QByteArray wave = readAll(m_answer);
    QVERIFY(wave.startsWith("RIFF"));
    // 16-bit stereo at 44.1 kHz, the piece's length and the release after it.
    QVERIFY2(std::abs(wave.size() - 44 - piece.seconds * 44100 * 4) < 44100 * 4 * 0.05,
        qPrintable(QString::number(wave.size())));
    m_answer = m_dir->filePath(QStringLiteral("piece.pdf"));
    QTest::mouseClick(write, Qt::LeftButton);
    const QStringList pages = pdfText(m_answer);
    if (pages.isEmpty())
        QSKIP("pdftotext is needed to read the joined score (poppler-utils)");
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains(QStringLiteral("つなげた旋律")));
    const int first = pages[0].indexOf(QStringLiteral("うえだ"));
    const int second = pages[0].indexOf(QStringLiteral("あおき"));
    QVERIFY2(first >= 0 && second > first, qPrintable(pages[0]));
    QVERIFY(!pages[0].contains(QStringLiteral("いとう")));
}

QTEST_MAIN(tst_Presentation)
#include "tst_presentation.moc"
