// The window fitted to its screen: the whole design at one scale, the largest at which it fits
// the room the screen has, frame included, and never above the design's own size; following
// the screen it is moved to and the size it is given. At every scale a click lands on the
// control drawn under the pointer.
//
// The screens are offscreen ones of the sizes and display scalings of pupils' laptops
// (screens-school.json), whose windows have a 2-pixel frame; onRealDisplay runs on an X11
// display with a window manager (tests/with-openbox.sh) and is skipped elsewhere.

#include "recordedoutputs.h"

#include "design/fit.h"
#include "design/layout.h"
#include "window/form1.h"
#include "window/picturebutton.h"

#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {

// The far corner note button, column 13 and the bottom row, as designed: 1568, 936, 49 x 49.
constexpr int cornerButton = 83;
const QPointF cornerCentre(1568 + 24.5, 936 + 24.5);

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QScreen *screenNamed(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

} // namespace

class tst_Fit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void screens_data();
    void screens();
    void windowSizes_data();
    void windowSizes();
    void onRealDisplay();

private:
    void show();
    // Every control inside `area` (global coordinates), and under the scaled centre of each
    // note button that button itself.
    void checkControls(const QRect &area);

    std::unique_ptr<RecordedOutputs> m_outputs;
    std::unique_ptr<Form1> m_form;
};

void tst_Fit::init()
{
    m_outputs = std::make_unique<RecordedOutputs>();
    m_form = std::make_unique<Form1>();
    m_form->form().Load();
}

void tst_Fit::cleanup()
{
    m_form.reset();
    m_outputs.reset();
}

void tst_Fit::show()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void tst_Fit::checkControls(const QRect &area)
{
    for (auto *child : m_form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // The file menu is a window of its own, placed when it pops up.
        if (child->isWindow())
            continue;
        const QRect global(child->mapToGlobal(QPoint(0, 0)), child->size());
        QVERIFY2(area.contains(global),
            qPrintable(QString("%1 at %2, outside %3")
                           .arg(child->objectName(), describe(global), describe(area))));
    }
    const double scale = m_form->scale();
    for (int n = 0; n < 84; ++n) {
        const design::Rect r = design::noteButtonRect(n);
        const QPointF centre(r.left + r.width / 2.0, r.top + r.height / 2.0);
        QWidget *under = m_form->childAt((centre * scale).toPoint());
        QVERIFY2(under == m_form->Command4[n],
            qPrintable(QString("at button %1's centre lies %2")
                           .arg(n)
                           .arg(under ? under->objectName() : "nothing")));
    }
}

void tst_Fit::screens_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("size");
    // The available width less the 4-pixel frame, over the design's 1904, decides everywhere
    // but where the design fits.
    QTest::newRow("1920 x 1080") << "1920x1080" << 1.0 << QSize(1904, 1041);
    QTest::newRow("1600 x 900") << "1600x900" << 1596 / 1904.0 << QSize(1596, 873);
    QTest::newRow("1366 x 768") << "1366x768" << 1362 / 1904.0 << QSize(1362, 745);
    QTest::newRow("1280 x 800") << "1280x800" << 1276 / 1904.0 << QSize(1276, 698);
    QTest::newRow("1024 x 768") << "1024x768" << 1020 / 1904.0 << QSize(1020, 558);
    // In device-independent pixels: 1536 x 864, 1280 x 720, 960 x 540.
    QTest::newRow("1920 x 1080 at 125 %")
        << "1920x1080 at 125 %" << 1532 / 1904.0 << QSize(1532, 838);
    QTest::newRow("1920 x 1080 at 150 %")
        << "1920x1080 at 150 %" << 1276 / 1904.0 << QSize(1276, 698);
    QTest::newRow("1920 x 1080 at 200 %")
        << "1920x1080 at 200 %" << 956 / 1904.0 << QSize(956, 523);
}

void tst_Fit::screens()
{
    QFETCH(QString, screen);
    QFETCH(double, scale);
    QFETCH(QSize, size);
    QScreen *target = screenNamed(screen);
    if (!target)
        QSKIP("run with QT_QPA_PLATFORM=offscreen:configfile=tests/window/screens-school.json");

    // Shown on the first screen, then moved to the one of this row: the design follows.
    show();
    m_form->setScreen(target);
    QTRY_COMPARE(m_form->screen(), target);
    QTRY_COMPARE(m_form->size(), size);
    QVERIFY2(
        std::abs(m_form->scale() - scale) < 1e-9, qPrintable(QString::number(m_form->scale())));
    QVERIFY2(target->availableGeometry().contains(m_form->frameGeometry()),
        qPrintable(describe(m_form->frameGeometry())));
    if (scale == 1)
        QCOMPARE(m_form->geometry().topLeft() - target->geometry().topLeft(), QPoint(8, 31));
    checkControls(target->geometry());

    QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {}, (cornerCentre * scale).toPoint());
    QCOMPARE(m_form->form().model().ButtonOn[cornerButton], 1);
    QCOMPARE(m_form->form().model().ColumnChoice[13], 6);
}

void tst_Fit::windowSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("scale");
    QTest::newRow("narrower: the width decides") << QSize(800, 500) << 800 / 1904.0;
    QTest::newRow("lower: the height decides") << QSize(1900, 600) << 600 / 1041.0;
    QTest::newRow("larger: as designed") << QSize(2400, 1400) << 1.0;
    QTest::newRow("tiny: no smaller than a quarter") << QSize(200, 100) << 0.25;
}

void tst_Fit::windowSizes()
{
    QFETCH(QSize, size);
    QFETCH(double, scale);
    show();
    m_form->resize(size);
    QCOMPARE(m_form->scale(), scale);
    // Every control at its place at that scale: each edge scaled and rounded.
    for (const design::Control &c : design::controls()) {
        if (c.sizedToText)
            continue;
        auto *control = m_form->findChild<QWidget *>(QString::fromStdString(c.name));
        const QRect expected(qRound(c.rect.left * scale), qRound(c.rect.top * scale),
            qRound(c.rect.right() * scale) - qRound(c.rect.left * scale),
            qRound(c.rect.bottom() * scale) - qRound(c.rect.top * scale));
        QVERIFY2(control->geometry() == expected,
            qPrintable(QString("%1 at %2, expected %3")
                           .arg(control->objectName(), describe(control->geometry()),
                               describe(expected))));
    }
    // Below the smallest scale the window shows only part of the design.
    const design::Size shown = design::scaledClient(scale);
    if (size.width() < shown.width || size.height() < shown.height)
        return;
    checkControls(QRect(m_form->mapToGlobal(QPoint(0, 0)), m_form->size()));
    QTest::mouseClick(m_form->windowHandle(), Qt::LeftButton, {}, (cornerCentre * scale).toPoint());
    QCOMPARE(m_form->form().model().ButtonOn[cornerButton], 1);
}

void tst_Fit::onRealDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X11 display with a window manager (tests/with-openbox.sh)");
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        QSKIP("needs xdotool to move the pointer");
    show();
    QScreen *screen = m_form->screen();
    const QRect available = screen->availableGeometry();
    // The window manager's frame is known once the window is on the screen.
    QTRY_VERIFY(m_form->frameGeometry() != m_form->geometry());
    const QSize frame = m_form->frameGeometry().size() - m_form->geometry().size();
    const double scale = std::min({ 1.0, (available.width() - frame.width()) / 1904.0,
        (available.height() - frame.height()) / 1041.0 });
    QTRY_VERIFY2(std::abs(m_form->scale() - scale) < 1e-9,
        qPrintable(QString("scale %1, expected %2 with a frame of %3 x %4")
                       .arg(m_form->scale())
                       .arg(scale)
                       .arg(frame.width())
                       .arg(frame.height())));
    QTRY_VERIFY2(
        available.contains(m_form->frameGeometry()), qPrintable(describe(m_form->frameGeometry())));
    checkControls(screen->geometry());

    // A real click of the X server at the corner button's scaled centre.
    const QPoint at = m_form->mapToGlobal((cornerCentre * scale).toPoint());
    const QPoint pixels = (QPointF(at) * m_form->devicePixelRatioF()).toPoint();
    QCOMPARE(QProcess::execute(xdotool,
                 { "mousemove", QString::number(pixels.x()), QString::number(pixels.y()), "click",
                     "1" }),
        0);
    QTRY_COMPARE(m_form->form().model().ButtonOn[cornerButton], 1);
    QCOMPARE(m_form->form().model().ColumnChoice[13], 6);
}

QTEST_MAIN(tst_Fit)
#include "tst_fit.moc"
