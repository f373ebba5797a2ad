/*
 * Compares the window with its design, control by control, then starts it with and without a MIDI
 * device and plays its rhythm. For each test and data row, init() puts recorded outputs in place
 * and builds a new form; Load is left to the tests that need a started window. Playing runs on a
 * fake clock with a scripted pump, so lengths are compared to the exact millisecond. The words
 * sent end up in a log shared with the outputs, which the tests read after the click.
 */
#include "fakeclock.h"
#include "recordedoutputs.h"
#include "textchecks.h"
#include "words.h"

#include "design/layout.h"
#include "melody/rhythmtemplate.h"
#include "sound/module1.h"
#include "window/form1.h"
#include "window/picturebutton.h"
#include "window/staffcanvas.h"

#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace platform;

using Module1::hMidiOut;

namespace {

// The layout as designed, written out independently of the window's code.
const int gridLefts[14]
    = { 256, 304, 632, 680, 920, 1032, 1080, 1144, 1256, 1304, 1408, 1456, 1520, 1568 };
const QColor white(255, 255, 255);

// Buttons are numbered down the columns, six to a column: 83 is column 13, row 5, at 1568, 696 + 5
// * 48 = 936. The rows are 48 apart but 49 high, so neighbours share one pixel row. Columns 4 and
// 7 are twice as wide.
QRect noteButtonRect(int n)
{
    const int column = n / 6, row = n % 6;
    return QRect(gridLefts[column], 696 + 48 * row, column == 4 || column == 7 ? 98 : 49, 49);
}

QColor pixel(const QImage &image, QPoint at)
{
    return image.pixelColor(at);
}

QString describeColor(QColor c)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Dark pixels of a grabbed widget, inside its two-pixel frame: the rows they span.
std::pair<int, int> darkRows(const QImage &image, QColor ground)
{
    // Both stay -1 if no dark pixel is found, which the caller has to check.
    int top = -1, bottom = -1;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The summed distance of the three channels from the ground. Black on 128, 255, 255
            // gives 638, while a faint edge of a smoothed glyph stays under the limit of 150 and
            // does not widen the span.
            const int difference = std::abs(c.red() - ground.red())
                + std::abs(c.green() - ground.green()) + std::abs(c.blue() - ground.blue());
            if (difference > 150) {
                // Rows are scanned downwards: the first hit fixes the top, and each later one
                // moves the bottom.
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
    return { top, bottom };
}

} // namespace

// For QCOMPARE's messages.
char *toString(const ExpectedWord &word)
{
    // Qt's test library frees the returned string with delete[], so it must be a copy of its own,
    // not a pointer into the temporary.
    return qstrdup(describe(word).c_str());
}

class tst_Form1 : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void noteButtonStacking();
    void markerTexts();
    void fixedNoteLevelWithItsRow_data();
    void fixedNoteLevelWithItsRow();
    void fontsResolveToJapaneseFaces();
    void focusOrder();
    void startUpWithDevice();
    void startUpWithoutDevice();
    void playButtonsPlayTheRhythm_data();
    void playButtonsPlayTheRhythm();
    void staffPictureShown();

private:
    std::unique_ptr<RecordedOutputs> m_outputs;
    // The same log the outputs write to, held here so that tests can read it directly.
    std::shared_ptr<platform::MidiLog> m_log;
    std::unique_ptr<Form1> m_form;
};

// Load is not called here: some tests look at the window before start-up, and one needs Load to
// run without a device.
void tst_Form1::init()
{
    m_outputs = std::make_unique<RecordedOutputs>();
    m_log = m_outputs->log;
    m_form = std::make_unique<Form1>();
}

// The form goes first, while the outputs it may still use exist.
void tst_Form1::cleanup()
{
    m_form.reset();
    m_outputs.reset();
}

void tst_Form1::window()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tonvelo\u3000by Vaskeri"));
    // The place and size are already set before the window is shown.
    QCOMPARE(m_form->geometry(), QRect(8, 31, 1904, 1041));
    // Grabbing draws the window without showing it. Image and window coordinates agree only at a
    // device pixel ratio of 1, which the size check below also makes sure of.
    const QImage image = m_form->grab().toImage();
    QCOMPARE(image.size(), QSize(1904, 1041));
    for (QPoint at : { QPoint(2, 2), QPoint(1900, 300), QPoint(10, 1035), QPoint(800, 140) })
        QVERIFY2(pixel(image, at) == QColor(192, 255, 255),
            qPrintable(QString("background at %1,%2 is %3")
                           .arg(at.x())
                           .arg(at.y())
                           .arg(describeColor(pixel(image, at)))));
}

// One row per control of the design's table (its values are checked against the design as
// written in the core's test_design): the window's control of that name must show it.
void tst_Form1::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QColor>("background"); // invalid where the control has none
    QTest::addColumn<QColor>("foreground"); // invalid where the text is the default colour
    QTest::addColumn<bool>("enabled");

    // A colour the design leaves out becomes an invalid QColor, which the test takes as none
    // given.
    auto color = [](const std::optional<design::Rgb> &rgb) {
        return rgb ? QColor(rgb->red, rgb->green, rgb->blue) : QColor();
    };
    for (const design::Control &c : design::controls()) {
        const auto &r = c.rect;
        const std::string_view family = design::familyOf(c.face);
        // The markers' text is checked line by line in markerTexts.
        const bool textShown = c.kind == design::Kind::Label || c.kind == design::Kind::Button;
        // The row is named after the control, so a failure names it at once. A control without a
        // font size gets pixel size 0.
        QTest::newRow(c.name.c_str())
            << QString::fromStdString(c.name) << QRect(r.left, r.top, r.width, r.height)
            << (textShown ? QString::fromStdString(c.text) : QString())
            << QString::fromUtf8(family.data(), qsizetype(family.size()))
            << (c.points > 0 ? design::pixelSize(c.points) : 0)
            // Start-up whitens the note buttons.
            << (c.array == "Command4" ? white : color(c.background)) << color(c.foreground)
            << c.enabled;
    }
}

void tst_Form1::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(QColor, background);
    QFETCH(QColor, foreground);
    QFETCH(bool, enabled);
    // Needed for the expected colours: before Load the note buttons have no background colour of
    // their own.
    m_form->form().Load();

    auto *control = m_form->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name));
    // A label's width depends on the font found on the computer, so only its position is compared
    // exactly. Its size has a lower bound from the font's metrics, and its ink must stay inside
    // the designed rectangle.
    if (qobject_cast<QLabel *>(control)) {
        // Sized to its text, which lies inside the place the design's fonts give it.
        QCOMPARE(control->pos(), rect.topLeft());
        const QFontMetrics metrics(control->font());
        QVERIFY(control->width() >= metrics.horizontalAdvance(text));
        QVERIFY(control->height() >= metrics.height());
        const QRect ink = inkRect(control).translated(control->pos());
        QVERIFY2(rect.contains(ink),
            qPrintable(QString("the text's ink %1,%2 %3x%4")
                           .arg(ink.x())
                           .arg(ink.y())
                           .arg(ink.width())
                           .arg(ink.height())));
    } else {
        QCOMPARE(control->geometry(), rect);
    }
    QCOMPARE(control->isEnabled(), enabled);
    // An empty family means the design gives the control no font, so there is nothing to compare.
    if (!family.isEmpty()) {
        // This is the family asked for, not the one found, so it holds on computers without the
        // design's typefaces too. What it resolves to is checked in fontsResolveToJapaneseFaces.
        QCOMPARE(control->font().family(), family);
        QCOMPARE(control->font().pixelSize(), pixelSize);
        QCOMPARE(control->font().weight(), QFont::Normal);
        QVERIFY(!control->font().italic());
    }
    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), text);
        QVERIFY2(!label->autoFillBackground(), "labels are transparent");
        if (foreground.isValid())
            QCOMPARE(label->palette().color(QPalette::WindowText), foreground);
    }
    const QImage image = control->grab().toImage();
    if (auto *button = qobject_cast<PictureButton *>(control)) {
        QCOMPARE(button->text(), text);
        QCOMPARE(button->backgroundColor(), background);
        // Inside the raised edge, clear of the picture and the caption, the face shows.
        const QPoint at(rect.width() <= 98 && text.isEmpty() ? rect.width() / 2 : 4, 3);
        // A note button 49 wide is sampled at 24,3 and one 98 wide at 49,3, in the middle above
        // the picture. A captioned button is sampled at 4,3, to the left of its text.
        QVERIFY2(pixel(image, at) == background,
            qPrintable(QString("%1 at %2,%3")
                           .arg(describeColor(pixel(image, at)))
                           .arg(at.x())
                           .arg(at.y())));
        // A button without a caption has to show a picture, or it would be blank.
        if (text.isEmpty())
            QVERIFY(!button->picture().isNull());
    }
    if (auto *marker = qobject_cast<QPlainTextEdit *>(control)) {
        // The markers are decoration: either way of keeping the keyboard focus off them will do.
        QCOMPARE(marker->focusPolicy() == Qt::NoFocus || !marker->isEnabled(), true);
        const QPoint at(5, rect.height() - 6);
        // Sampled near the lower left corner, clear of the centred text.
        QVERIFY2(pixel(image, at) == background, qPrintable(describeColor(pixel(image, at))));
        QVERIFY(marker->document()->defaultTextOption().alignment() & Qt::AlignHCenter);
    }
}

void tst_Form1::noteButtonStacking()
{
    // The top-left pixel of each note button is shared with the button before it in its pair
    // and with the one above it; the higher index lies on top, so the button itself is there.
    for (int n = 0; n < 84; ++n) {
        const QRect r = noteButtonRect(n);
        QWidget *top = m_form->childAt(r.topLeft());
        QVERIFY2(top == m_form->Command4[n],
            qPrintable(QString("at button %1's corner lies %2")
                           .arg(n)
                           .arg(top ? top->objectName() : "nothing")));
    }
    // Column 0 and column 1 overlap by one pixel: column 1's button covers it.
    QCOMPARE(m_form->childAt(304, 720), m_form->Command4[6]);
    // Column 0's button spans x 256 to 304, so 303 is its last uncovered pixel and 304 belongs to
    // column 1.
    QCOMPARE(m_form->childAt(303, 720), m_form->Command4[0]);
}

void tst_Form1::markerTexts()
{
    // The fourth line carries the sign, and the blank lines above it push it down to its row. The
    // empty last entry comes from the line break at the text's end.
    const QStringList fixedLines { " ", "\u3000 ", "\u3000", "ラ", "" };
    const QStringList restLines { "\u3000", "\u3000", "\u3000", "●", "" };
    for (auto *marker : m_form->Text1)
        QCOMPARE(marker->toPlainText().split('\n'), fixedLines);
    for (auto *marker : m_form->Text2)
        QCOMPARE(marker->toPlainText().split('\n'), restLines);
}

void tst_Form1::fixedNoteLevelWithItsRow_data()
{
    QTest::addColumn<bool>("rest");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("scale");
    QTest::newRow("Text1(0), ラ") << false << 0 << 1.0;
    QTest::newRow("Text1(4), ラ") << false << 4 << 1.0;
    QTest::newRow("Text2(1), ●") << true << 1 << 1.0;
    QTest::newRow("Text1(2), ラ, at 0.66") << false << 2 << 0.66;
    QTest::newRow("Text2(2), ●, at 0.66") << true << 2 << 0.66;
}

// Measures where the sign is really drawn, since the font in use decides how far down the fourth
// line falls.
void tst_Form1::fixedNoteLevelWithItsRow()
{
    QFETCH(bool, rest);
    QFETCH(int, index);
    QFETCH(double, scale);
    // At scale 1 the window already has its designed size and can be grabbed unshown. Otherwise it
    // is shown first and then resized, here to 1257 x 687.
    if (scale != 1) {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->resize(qRound(1904 * scale), qRound(1041 * scale));
    }
    QPlainTextEdit *marker = rest ? m_form->Text2[index] : m_form->Text1[index];
    // The ground is the markers' own background colour, from which the text is told apart.
    const auto [top, bottom] = darkRows(marker->grab().toImage(), QColor(128, 255, 255));
    // Without this check the -1 for no text would be taken for a position.
    QVERIFY2(top >= 0, "no text drawn");
    // The note names on the ラ row's buttons stand at window rows 807 to 828, as designed.
    const double centre = marker->y() + (top + bottom) / 2.0;
    // 817.5 is the middle of rows 807 to 828. Position and tolerance shrink with the window: at
    // 0.66 the centre must lie within 2.64 of 539.55.
    QVERIFY2(std::abs(centre - 817.5 * scale) <= 4 * scale,
        qPrintable(QString("text at window rows %1..%2")
                       .arg(marker->y() + top)
                       .arg(marker->y() + bottom)));
}

void tst_Form1::fontsResolveToJapaneseFaces()
{
    const QString gothicFace = QFontInfo(m_form->Label1->font()).family();
    const QString minchoFace = QFontInfo(m_form->Label2->font()).family();
    QVERIFY2(
        gothicFace.contains("Gothic") || gothicFace.contains("ゴシック"), qPrintable(gothicFace));
    QVERIFY2(minchoFace.contains("Mincho") || minchoFace.contains("明朝"), qPrintable(minchoFace));
    // A matching name does not prove that the font covers Japanese, so one character is looked up
    // as well.
    QVERIFY2(QFontMetrics(m_form->Label1->font()).inFontUcs4(U'旋'), "no Japanese glyphs");
}

void tst_Form1::focusOrder()
{
    m_form->show();
    m_form->activateWindow();
    // Key presses reach a focus widget only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // The focus starts on the last control of the tab order, so the first Tab wraps round to
    // Command1 and the walk ends where it began.
    QCOMPARE(QApplication::focusWidget(), m_form->Picture1);

    QList<QWidget *> expected { m_form->Command1, m_form->Command2, m_form->Command3 };
    for (auto *button : m_form->Command4)
        expected << button;
    expected << m_form->Command5 << m_form->Command6 << m_form->Picture1;
    for (QWidget *next : expected) {
        // The key goes to whichever widget has the focus now, so one wrong step shows at the first
        // control out of order.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == next,
            qPrintable(QString("focus on %1, expected %2")
                           .arg(QApplication::focusWidget()->objectName(), next->objectName())));
    }
}

void tst_Form1::startUpWithDevice()
{
    m_form->form().Load();
    QCOMPARE(m_log->opens, 1);
    QVERIFY(hMidiOut != HMIDIOUT {});
    const auto &model = m_form->form().model();
    // 0 means that no note is chosen in the column; the rows count from 1.
    for (auto v : model.ColumnChoice)
        QCOMPARE(v, 0);
    for (int n = 0; n < 84; ++n) {
        QCOMPARE(model.ButtonOn[n], 0);
        QCOMPARE(m_form->Command4[n]->backgroundColor(), white);
    }
    // Filling the pitch table belongs to start-up, and without a device it stays at zero.
    QCOMPARE(model.PitchTable, melody::scalePitches);
    // Opening the output sends nothing by itself.
    QVERIFY(m_log->words.empty());
}

void tst_Form1::startUpWithoutDevice()
{
    // Takes the place of the outputs from init() and has a log of its own, so m_log is not used
    // here.
    RecordedOutputs none(0);
    const auto &log = none.log;
    QString text, title;
    // Starts as something other than the expected NoIcon, just as windowShownBefore starts as
    // true, so that neither check passes without a message.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QList<QAbstractButton *> buttons;
    bool windowShownBefore = true;
    // Has to be set before Load, which waits in the message box. The timer fires in there, notes
    // what the message shows and closes it.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        // Only their number is used after Load, when the buttons themselves may be gone.
        buttons = box->buttons();
        windowShownBefore = m_form->isVisible();
        box->button(QMessageBox::Ok)->click();
    });
    m_form->form().Load();

    QCOMPARE(text, QStringLiteral("ご使用の環境では、MIDI音源を使用できません。"));
    QCOMPARE(icon, QMessageBox::NoIcon);
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(title, QGuiApplication::applicationDisplayName());
    QVERIFY(!windowShownBefore);
    // Nothing else of start-up: no output, the table left at zero, the buttons' own face.
    QCOMPARE(hMidiOut, HMIDIOUT {});
    QCOMPARE(log->opens, 0);
    for (auto v : m_form->form().model().PitchTable)
        QCOMPARE(v, 0);
    for (auto *button : m_form->Command4)
        QVERIFY(!button->backgroundColor().isValid());
    const QImage face = m_form->Command4[0]->grab().toImage();
    // With no colour set, the face has the palette's button colour; 24,3 lies above the picture.
    QCOMPARE(pixel(face, QPoint(24, 3)), m_form->Command4[0]->palette().color(QPalette::Button));

    // The window still opens and plays, silently, for the full length.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // From here on time is the fake clock's, so the playbacks below take no real time.
    FakeClock clock;
    ScriptedPump pump(clock);
    QTest::mouseClick(m_form->Command3, Qt::LeftButton);
    QCOMPARE(clock.elapsedMs(), 6400u);
    QTest::mouseClick(m_form->Command2, Qt::LeftButton);
    // The clock runs on from the first playback: 6400 for four bars and 3200 for two make 9600.
    QCOMPARE(clock.elapsedMs(), 9600u);
    QVERIFY(log->words.empty());
}

void tst_Form1::playButtonsPlayTheRhythm_data()
{
    QTest::addColumn<bool>("fourBars");
    QTest::newRow("Command2, two bars") << false;
    QTest::newRow("Command3, four bars") << true;
}

void tst_Form1::playButtonsPlayTheRhythm()
{
    QFETCH(bool, fourBars);
    m_form->form().Load();
    // Set in the model directly, after Load, which leaves all choices at 0. The value is the row
    // counted from 1, so 2 is the second button from the top and 6 the lowest.
    m_form->form().model().ColumnChoice[0] = 2; // C5 in column 0
    m_form->form().model().ColumnChoice[13] = 6; // D4 in column 13
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    FakeClock clock;
    ScriptedPump pump(clock);
    // The log holds the clock's own times; subtracting the start makes them count from the click.
    const DWORD start = clock.tick();
    QTest::mouseClick(fourBars ? m_form->Command3 : m_form->Command2, Qt::LeftButton);

    const auto words = asExpected(m_log->words, start);
    // Compared first, because a mismatch ends the test here, before the words are indexed below.
    QCOMPARE(soundedKeys(m_log->words).size(), fourBars ? 19u : 8u);
    // Column 0's choice, C5, is key 72 and starts 400 ms after the click.
    QCOMPARE(words[2], (ExpectedWord { 72, true, 400 }));
    if (fourBars)
        QCOMPARE(words[words.size() - 5], (ExpectedWord { 62, true, 5400 }));
    // The last word silences key 60, 400 ms before the playback is over: at 6000 of 6400, or at
    // 2800 of 3200. The click returns only after that rest has passed too.
    QCOMPARE(words.back(), (ExpectedWord { 60, false, fourBars ? 6000 : 2800 }));
    QCOMPARE(qint64(clock.elapsedMs()), fourBars ? 6400 : 3200);
}

void tst_Form1::staffPictureShown()
{
    const QImage staff(QStringLiteral(":/artwork/staff.png"));
    QCOMPARE(staff.size(), QSize(1848, 349));
    QCOMPARE(m_form->Picture1->image().size(), staff.size());
    // Images of different formats need not compare equal even with the same pixels, so the file's
    // picture is converted first.
    QCOMPARE(m_form->Picture1->image(), staff.convertToFormat(m_form->Picture1->image().format()));
    // On screen the picture sits inside the two-pixel border.
    const QImage shown = m_form->Picture1->grab().toImage();
    // Each spot is looked up 2 pixels further right and down in the grabbed widget, to step over
    // the border.
    for (QPoint at : { QPoint(300, 126), QPoint(1000, 194), QPoint(503, 160), QPoint(200, 183),
             QPoint(700, 60) })
        QVERIFY2(pixel(shown, at + QPoint(2, 2)) == staff.pixelColor(at),
            qPrintable(QString("at %1,%2").arg(at.x()).arg(at.y())));
}

QTEST_MAIN(tst_Form1)
#include "tst_form1.moc"
