/*
 * Clicks the form's buttons as a user would, then checks that the model, the button looks, the
 * staff image and the recorded MIDI words agree. Button n stands for column n / 6 and row n % 6,
 * and a column's choice is 0 when empty or else the row plus 1. Time comes from a fake clock, and
 * a scripted pump runs callbacks at set times, which is how one press lands inside another press
 * or a playback. The pictures are a temporary copy, so tests may alter or delete them.
 */
#include "fakeclock.h"
#include "invariants.h"
#include "recordedoutputs.h"
#include "words.h"

#include "design/score.h"
#include "melody/noteselection.h"
#include "sound/module1.h"
#include "window/form1.h"
#include "window/picturebutton.h"
#include "window/staffcanvas.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace platform;

using melody::Look;
using Module1::hMidiOut;

namespace {

const QColor white(255, 255, 255);
const QColor lightCyan(0, 255, 255);
const int previewKeys[6] = { 74, 72, 69, 67, 64, 62 };

// Both sides of a picture comparison go through RGB32, since QImage treats images of different
// formats as unequal even if they look the same.
QImage asImage(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// A missing or unreadable file gives a null image, which never equals a picture that has pixels.
QImage loaded(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// Row 2 with Look::Chosen gives ":/artwork/chosen2.png"; any other look takes the "notename"
// picture of that row.
QImage builtIn(int row, Look look)
{
    return loaded(QStringLiteral(":/artwork/%1%2.png")
                      .arg(look == Look::Chosen ? "chosen" : "notename")
                      .arg(row));
}

// A picture file replaced by a visibly different one, so that a reload can be told apart.
void repaintPicture(const QString &path, QColor mark)
{
    // JPEG is lossy, so the corner does not come back as exactly the mark colour. Tests should
    // compare against the reloaded file or use a threshold, not test for the pure colour.
    QImage image(path);
    QPainter painter(&image);
    painter.fillRect(0, 0, 6, 6, mark);
    painter.end();
    QVERIFY(image.save(path, "JPG", 95));
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, all on one
// object. State that must not carry over has to be rebuilt in init().
class tst_NoteSelection : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void presses_data();
    void presses();
    void anotherRowReloadsTheWholeColumn();
    void nestedPresses_data();
    void nestedPresses();
    void randomPressesKeepEverythingConsistent();
    void missingAndCorruptPictures();
    void reset();
    void resetDuringPlayback();
    void exitClosesTheOutput();

private:
    // The invariants of the model, and the screen matching it: looks and score.
    void checkConsistent(const char *when);
    QImage scoreFor(const std::array<std::int16_t, 14> &choices);
    // mouseClick delivers its events synchronously, so this returns only after the click has been
    // handled, including the preview's waits on the fake clock.
    void press(int n) { QTest::mouseClick(m_form->Command4[n], Qt::LeftButton); }

    std::unique_ptr<RecordedOutputs> m_outputs;
    std::shared_ptr<platform::MidiLog> m_log;
    std::unique_ptr<QTemporaryDir> m_pictures;
    std::unique_ptr<Form1> m_form;
    StaffCanvas m_reference; // a bare staff the expected score is drawn on, to compare with
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedPump> m_pump;
};

void tst_NoteSelection::init()
{
    // The recorded outputs must be in place before the form is created and loaded, so that the
    // form's MIDI output ends up in the log.
    m_outputs = std::make_unique<RecordedOutputs>();
    m_log = m_outputs->log;
    m_pictures = std::make_unique<QTemporaryDir>();
    for (const QString &name : QDir(TONVELO_PICTURES).entryList({ "*.jpg" }))
        QVERIFY(QFile::copy(QDir(TONVELO_PICTURES).filePath(name), m_pictures->filePath(name)));
    m_form = std::make_unique<Form1>();
    // Set before Load() so that the first loading of the buttons already reads the temporary copy.
    m_form->setPictureDirectory(m_pictures->path());
    m_form->form().Load();
    m_reference.setBackgroundPicture(QImage(QStringLiteral(":/artwork/staff.png")));
    m_clock = std::make_unique<FakeClock>();
    m_pump = std::make_unique<ScriptedPump>(*m_clock);
}

void tst_NoteSelection::cleanup()
{
    // Taken down in the reverse order of init(): the pump was built on the clock, so it goes
    // first, and the recorded outputs outlast the form that plays through them.
    m_pump.reset();
    m_clock.reset();
    m_form.reset();
    m_outputs.reset();
}

QImage tst_NoteSelection::scoreFor(const std::array<std::int16_t, 14> &choices)
{
    // Draws on the shared reference canvas, so a result that is needed later must be kept as its
    // own QImage, as reset() does with the bare staff.
    design::RedrawScore(choices, m_reference);
    return m_reference.image();
}

void tst_NoteSelection::checkConsistent(const char *when)
{
    // A failing check here returns from this helper only, and the calling test carries on. A
    // caller that must stop has to ask QTest::currentTestFailed() itself.
    const auto &model = m_form->form().model();
    const std::string violation = modelViolation(model);
    QVERIFY2(violation.empty(), qPrintable(QString("%1: %2").arg(when, violation.c_str())));
    for (int n = 0; n < 84; ++n) {
        const int r = n % 6;
        const Look look = model.ButtonOn[n] ? Look::Chosen : Look::Normal;
        QVERIFY2(
            m_form->Command4[n]->backgroundColor() == (look == Look::Chosen ? lightCyan : white),
            qPrintable(QString("%1: background of button %2").arg(when).arg(n)));
        // Either source is accepted because a button falls back to the built-in picture when its
        // file cannot be loaded. Tests that care which one is shown compare it directly.
        QVERIFY2(asImage(m_form->Command4[n]->picture()) == loaded(m_form->picturePath(r, look))
                || asImage(m_form->Command4[n]->picture()) == builtIn(r, look),
            qPrintable(QString("%1: picture of button %2").arg(when).arg(n)));
    }
    QVERIFY2(m_form->Picture1->image() == scoreFor(model.ColumnChoice),
        qPrintable(QString("%1: score").arg(when)));
}

void tst_NoteSelection::presses_data()
{
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<QList<int>>("choices"); // column: choice value afterwards, as pairs
    QTest::addColumn<QList<int>>("sounded"); // keys previewed, in order

    // Button 20 is column 20 / 6 = 3, row 20 % 6 = 2, so column 3 holds choice 3 and key 69 is
    // previewed.
    QTest::newRow("first press in an empty column")
        << QList<int> { 20 } << QList<int> { 3, 3 } << QList<int> { 69 };
    QTest::newRow("another row of a chosen column")
        << QList<int> { 20, 23 } << QList<int> { 3, 6 } << QList<int> { 69, 62 };
    QTest::newRow("the chosen button again empties the column")
        << QList<int> { 20, 20 } << QList<int> { 3, 0 } << QList<int> { 69 };
    QTest::newRow("chosen again after emptying")
        << QList<int> { 0, 0, 0 } << QList<int> { 0, 1 } << QList<int> { 74, 74 };
    // Button 24 is column 4, row 0, and button 47 is column 7, row 5. The second press of 24
    // empties column 4 silently, which leaves only keys 74 and 62.
    QTest::newRow("quarter columns 4 and 7")
        << QList<int> { 24, 47, 24 } << QList<int> { 4, 0, 7, 6 } << QList<int> { 74, 62 };
    QTest::newRow("last column, every row in turn") << QList<int> { 78, 79, 80, 81, 82,
        83 } << QList<int> { 13, 6 } << QList<int> { 74, 72, 69, 67, 64, 62 };
}

void tst_NoteSelection::presses()
{
    QFETCH(QList<int>, buttons);
    QFETCH(QList<int>, choices);
    QFETCH(QList<int>, sounded);
    for (int n : buttons) {
        press(n);
        checkConsistent(qPrintable(QString("after pressing %1").arg(n)));
    }
    for (int i = 0; i < choices.size(); i += 2)
        QCOMPARE(m_form->form().model().ColumnChoice[choices[i]], choices[i + 1]);

    // Each choosing press previews its note for 100 ms; un-choosing sounds nothing.
    Words expected;
    // A preview ends at the tick where the next one begins, because the fake clock moves only
    // during waits. A silent press adds no time: 0, 0, 0 gives notes at 0 and 100.
    std::int64_t at = 0;
    for (int key : sounded) {
        expected.push_back({ key, true, at });
        expected.push_back({ key, false, at + 100 });
        at += 100;
    }
    // Expected times start at 0, so the first recorded tick serves as the base. The empty case is
    // split off because front() needs at least one element.
    const auto actual
        = asExpected(m_log->words, m_log->words.empty() ? 0 : m_log->words.front().tick);
    QVERIFY2(actual == expected, describe(actual).c_str());
}

void tst_NoteSelection::anotherRowReloadsTheWholeColumn()
{
    press(20); // column 3, row 2
    // The picture files change on disk: what is loaded again shows the red corner.
    for (int number : { 20, 21, 22, 23, 24, 25 })
        repaintPicture(m_pictures->filePath(QString("%1.jpg").arg(number)), Qt::red);
    // Stays null if the callback never runs, and the comparison further down then fails.
    QImage pictureDuringPreview;
    m_pump->at(50, [&] { pictureDuringPreview = asImage(m_form->Command4[21]->picture()); });
    const QColor backgroundBefore = m_form->Command4[21]->backgroundColor();
    press(21); // column 3, row 3

    // All six of column 3 were reloaded; column 2's buttons were not touched.
    auto marked = [&](int n) {
        // Pure red has green 0, and the limit of 100 leaves room for JPEG error. The check on
        // column 2 also proves that an unpainted corner lies above that limit.
        return asImage(m_form->Command4[n]->picture()).pixelColor(1, 1).green() < 100;
    };
    // Column 3 is buttons 18 to 23 and column 2 is 12 to 17. Only files 20 to 25, the normal
    // looks, were repainted, so the chosen row 3 is the one without a mark.
    for (int r = 0; r < 6; ++r) {
        const Look look = r == 3 ? Look::Chosen : Look::Normal;
        QVERIFY2(
            asImage(m_form->Command4[18 + r]->picture()) == loaded(m_form->picturePath(r, look)),
            qPrintable(QString("row %1").arg(r)));
        QCOMPARE(marked(18 + r), r != 3);
        QVERIFY(!marked(12 + r));
    }
    // The chosen picture showed during the preview, the light cyan only after it.
    QCOMPARE(pictureDuringPreview, loaded(m_form->picturePath(3, Look::Chosen)));
    QCOMPARE(backgroundBefore, white);
    QCOMPARE(m_form->Command4[21]->backgroundColor(), lightCyan);
    checkConsistent("after the second press");
}

void tst_NoteSelection::nestedPresses_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<QString>("nested"); // what is pressed 50 ms into the first press's preview
    QTest::addColumn<int>("column"); // the first press's column...
    QTest::addColumn<int>("choice"); // ...and its choice afterwards
    // The nested press wins: button 22 is row 4, so choice 5 must survive when the first press
    // resumes after its wait.
    QTest::newRow("another row of the same column") << 20 << "button 22" << 3 << 5;
    // 0 is expected because the first press has already recorded its choice when its preview
    // starts, so the nested one un-chooses it.
    QTest::newRow("the same button again") << 20 << "button 20" << 3 << 0;
    QTest::newRow("a button of another column") << 20 << "button 0" << 3 << 3;
    QTest::newRow("reset") << 20 << "reset" << 3 << 0;
    QTest::newRow("two-bar playback") << 20 << "two bars" << 3 << 3;
    // The choice goes 3, 5, 3. The last press of 20 chooses again instead of emptying, since row 4
    // is the chosen one by then.
    QTest::newRow("same column, whose preview is pressed into again")
        << 20 << "button 22, then 20" << 3 << 3;
}

void tst_NoteSelection::nestedPresses()
{
    QFETCH(int, first);
    QFETCH(QString, nested);
    QFETCH(int, column);
    QFETCH(int, choice);
    m_pump->at(50, [&] {
        // The two-step case must be matched before the general branch, which drops the 7
        // characters of "button " and converts the rest: "22" works, but "22, then 20" would
        // convert to 0 and press button 0.
        if (nested == "reset")
            QTest::mouseClick(m_form->Command1, Qt::LeftButton);
        else if (nested == "two bars")
            QTest::mouseClick(m_form->Command2, Qt::LeftButton);
        else if (nested == "button 22, then 20") {
            // Scheduled before press(22), because that call returns only once its own preview is
            // over. At 80 ms that preview, begun at 50, is still running.
            m_pump->at(80, [&] { press(20); });
            press(22);
        } else
            press(nested.mid(7).toInt());
    });
    press(first);
    QCOMPARE(m_form->form().model().ColumnChoice[column], choice);
    checkConsistent(qPrintable(nested));
}

void tst_NoteSelection::randomPressesKeepEverythingConsistent()
{
    // The fixed seed makes each run produce the same sequence, so a failure reported at "press 37"
    // can be reproduced.
    QRandomGenerator random(20261222);
    auto anyPress = [&] {
        // Out of 100: 0 to 84 presses a note button, 85 to 91 resets, and 92 to 99 starts one of
        // the two playbacks.
        const int kind = random.bounded(100);
        if (kind < 85)
            press(random.bounded(84));
        else if (kind < 92)
            QTest::mouseClick(m_form->Command1, Qt::LeftButton);
        else
            QTest::mouseClick(
                random.bounded(2) ? m_form->Command2 : m_form->Command3, Qt::LeftButton);
    };
    for (int i = 0; i < 400; ++i) {
        // Some presses get another one, or two, delivered during their waits.
        for (int nested = random.bounded(3); nested > 0; --nested)
            m_pump->at(m_clock->elapsedMs() + random.bounded(1, 150), anyPress);
        anyPress();
        checkConsistent(qPrintable(QString("press %1").arg(i)));
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_NoteSelection::missingAndCorruptPictures()
{
    // Files 20 to 25 are the normal looks of rows 0 to 5 and 30 to 35 the chosen ones, so row 2
    // now has one file missing and one unreadable.
    QVERIFY(QFile::remove(m_pictures->filePath("22.jpg")));
    QFile corrupt(m_pictures->filePath("32.jpg"));
    QVERIFY(corrupt.open(QIODevice::WriteOnly | QIODevice::Truncate));
    corrupt.write("not a picture at all");
    // Closing flushes the text to disk before the press tries to load the file.
    corrupt.close();

    // The built-in pictures of the same looks stand in; nothing else changes.
    press(2);
    QCOMPARE(asImage(m_form->Command4[2]->picture()), builtIn(2, Look::Chosen));
    QCOMPARE(m_form->Command4[2]->backgroundColor(), lightCyan);
    QCOMPARE(m_form->form().model().ColumnChoice[0], 3);
    press(2);
    QCOMPARE(asImage(m_form->Command4[2]->picture()), builtIn(2, Look::Normal));
    QCOMPARE(m_form->form().model().ColumnChoice[0], 0);
    press(3); // row 3's files are there
    QCOMPARE(asImage(m_form->Command4[3]->picture()), loaded(m_pictures->filePath("33.jpg")));
    checkConsistent("after the presses");

    // Every file gone.
    for (const QString &name : QDir(m_pictures->path()).entryList({ "*.jpg" }))
        QFile::remove(m_pictures->filePath(name));
    QTest::mouseClick(m_form->Command1, Qt::LeftButton);
    for (int n = 0; n < 84; ++n)
        QCOMPARE(asImage(m_form->Command4[n]->picture()), builtIn(n % 6, Look::Normal));
}

void tst_NoteSelection::reset()
{
    // Reset with nothing chosen still reloads all 84 pictures.
    for (int number = 20; number <= 25; ++number)
        repaintPicture(m_pictures->filePath(QString("%1.jpg").arg(number)), Qt::red);
    QTest::mouseClick(m_form->Command1, Qt::LeftButton);
    for (int n = 0; n < 84; ++n)
        QVERIFY2(asImage(m_form->Command4[n]->picture())
                == loaded(m_form->picturePath(n % 6, Look::Normal)),
            qPrintable(QString("button %1 not reloaded").arg(n)));

    // Seven different columns (0, 1, 2, 4, 5, 7 and 13), so no press undoes or replaces an earlier
    // one.
    for (int n : { 1, 8, 14, 27, 30, 46, 83 })
        press(n);
    // The empty braces give fourteen zeros, that is, no column chosen.
    const QImage bare = scoreFor({});
    QVERIFY(m_form->Picture1->image() != bare);
    m_log->words.clear();
    QTest::mouseClick(m_form->Command1, Qt::LeftButton);

    // No sound; every column empty; normal looks; the bare staff.
    QVERIFY(m_log->words.empty());
    for (auto v : m_form->form().model().ColumnChoice)
        QCOMPARE(v, 0);
    checkConsistent("after reset");
    QCOMPARE(m_form->Picture1->image(), bare);
    QCOMPARE(m_log->opens, 1);

    // A four-bar playback now sounds key 60 in all fourteen free slots.
    QTest::mouseClick(m_form->Command3, Qt::LeftButton);
    // The five 69s are fixed notes. The free slots lie between them: columns 0 and 1, then 2 and
    // 3, then 4 to 13.
    QCOMPARE(soundedKeys(m_log->words),
        (std::vector<int> {
            69, 60, 60, 69, 69, 60, 60, 69, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 69 }));
}

void tst_NoteSelection::resetDuringPlayback()
{
    for (int n : { 2, 8, 24, 30, 60, 83 })
        press(n);
    // Drops the previews of the presses above, so that the log holds the playback alone.
    m_log->words.clear();
    // Pump times are absolute, and the six previews have already moved the clock.
    const std::uint64_t start = m_clock->elapsedMs();
    // Reset during column 1's note (600..800 ms into the playback).
    m_pump->at(start + 700, [&] { QTest::mouseClick(m_form->Command1, Qt::LeftButton); });
    // Each column is looked up when its slot comes round. Otherwise column 4, chosen with button
    // 24, would still sound 74 after the reset.
    QTest::mouseClick(m_form->Command3, Qt::LeftButton);

    // Column 0 (row 2) was heard and column 1 (row 2) had started; the rest hears the empty melody.
    QCOMPARE(soundedKeys(m_log->words),
        (std::vector<int> {
            69, 69, 69, 69, 69, 60, 60, 69, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 69 }));
    checkConsistent("after the playback");
}

void tst_NoteSelection::exitClosesTheOutput()
{
    int ended = 0;
    bool closedBeforeEnd = false;
    press(5);
    const std::size_t wordsBefore = m_log->words.size();
    // Exit during a playback, while A4 sounds: the output closes with no silencing word.
    m_pump->at(
        m_clock->elapsedMs() + 200, [&] { QTest::mouseClick(m_form->Command5, Qt::LeftButton); });
    m_form->setProgramEnd([&] {
        ++ended;
        // Sampled inside the callback, because a check after the playback could not tell whether
        // the close came before or after the end.
        closedBeforeEnd = m_log->closes == 1;
        // The real end never returns; stop the playback here the way closing would.
        m_pump->ending = true;
    });
    QTest::mouseClick(m_form->Command3, Qt::LeftButton);
    QCOMPARE(ended, 1);
    QVERIFY(closedBeforeEnd);
    // One word more than before: the playback's first note was started, and nothing was sent to
    // stop it.
    QCOMPARE(m_log->words.size(), wordsBefore + 1);
    QCOMPARE(m_log->words.back().word, Module1::soundingWord(9));
}

// The Q_OBJECT class is defined in a .cpp file, so its generated moc code has to be included here,
// after the class.
QTEST_MAIN(tst_NoteSelection)
#include "tst_noteselection.moc"
