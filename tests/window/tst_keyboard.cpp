// The window from the keyboard: the arrow keys move within the note grid as a grid, Home and
// End to the ends of a row; Space, Return and Enter press the focused button; the focused
// control shows a ring that stands out on every background, at every scale.

#include "fakeclock.h"
#include "recordedoutputs.h"

#include "design/fit.h"
#include "window/form1.h"
#include "window/picturebutton.h"
#include "window/staffcanvas.h"

#include <QApplication>
#include <QTest>

#include <memory>

class tst_Keyboard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gridMoves_data();
    void gridMoves();
    void keysPress_data();
    void keysPress();
    void focusRing_data();
    void focusRing();

private:
    std::unique_ptr<RecordedOutputs> m_outputs;
    std::unique_ptr<Form1> m_form;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedPump> m_pump;
};

void tst_Keyboard::init()
{
    m_outputs = std::make_unique<RecordedOutputs>();
    m_form = std::make_unique<Form1>();
    m_form->form().Load();
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // The previews pass at once.
    m_clock = std::make_unique<FakeClock>();
    m_pump = std::make_unique<ScriptedPump>(*m_clock);
}

void tst_Keyboard::cleanup()
{
    m_pump.reset();
    m_clock.reset();
    m_form.reset();
    m_outputs.reset();
}

void tst_Keyboard::gridMoves_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");
    const int none = Qt::NoModifier;
    // Button n stands in column n / 6, row n % 6.
    QTest::newRow("→ keeps the row") << 20 << int(Qt::Key_Right) << none << 26;
    QTest::newRow("→ steps over the markers of bar 1") << 8 << int(Qt::Key_Right) << none << 14;
    QTest::newRow("← into the quarter column 4") << 30 << int(Qt::Key_Left) << none << 24;
    QTest::newRow("↑ within the column") << 19 << int(Qt::Key_Up) << none << 18;
    QTest::newRow("↓ from the bottom row stays") << 23 << int(Qt::Key_Down) << none << 23;
    QTest::newRow("← at the first column stays") << 3 << int(Qt::Key_Left) << none << 3;
    QTest::newRow("→ at the last column stays") << 83 << int(Qt::Key_Right) << none << 83;
    QTest::newRow("Home: the row's first column") << 47 << int(Qt::Key_Home) << none << 5;
    QTest::newRow("End: the row's last column") << 2 << int(Qt::Key_End) << none << 80;
    QTest::newRow("the keypad's ←") << 26 << int(Qt::Key_Left) << int(Qt::KeypadModifier) << 20;
}

void tst_Keyboard::gridMoves()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    m_form->Command4[from]->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY2(QApplication::focusWidget() == m_form->Command4[to],
        qPrintable("focus on " + QApplication::focusWidget()->objectName()));
    // Moving chooses nothing.
    for (auto on : m_form->form().model().ButtonOn)
        QCOMPARE(on, 0);
}

void tst_Keyboard::keysPress_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void tst_Keyboard::keysPress()
{
    QFETCH(int, key);
    // A press on the focused note button chooses its note; another one empties the column.
    m_form->Command4[20]->setFocus();
    QTest::keyClick(m_form->Command4[20], Qt::Key(key));
    QCOMPARE(m_form->form().model().ButtonOn[20], 1);
    QCOMPARE(m_form->form().model().ColumnChoice[3], 3);
    QTest::keyClick(m_form->Command4[20], Qt::Key(key));
    QCOMPARE(m_form->form().model().ButtonOn[20], 0);
    QCOMPARE(m_form->form().model().ColumnChoice[3], 0);
}

void tst_Keyboard::focusRing_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("edge"); // where the ring starts: inside the control's edge
    QTest::addColumn<int>("width");
    QTest::newRow("the staff") << "Picture1" << false << 1.0 << 2 << 3;
    QTest::newRow("the staff at 0.66") << "Picture1" << false << 0.66 << 1 << 2;
    QTest::newRow("初期画面") << "Command1" << false << 1.0 << 2 << 3;
    QTest::newRow("4小節再生") << "Command3" << false << 1.0 << 2 << 3;
    QTest::newRow("a white note button") << "Command4(20)" << false << 1.0 << 2 << 3;
    QTest::newRow("a chosen note button at 0.66") << "Command4(20)" << true << 0.66 << 2 << 2;
}

void tst_Keyboard::focusRing()
{
    QFETCH(QString, control);
    QFETCH(bool, chosen);
    QFETCH(double, scale);
    QFETCH(int, edge);
    QFETCH(int, width);
    const design::Size size = design::scaledClient(scale);
    m_form->resize(int(size.width), int(size.height));
    if (chosen)
        m_form->form().Command4_Click(20);
    auto *widget = m_form->findChild<QWidget *>(control);
    QVERIFY(widget);
    widget->setFocus();
    QVERIFY(widget->hasFocus());
    const QImage focused = widget->grab().toImage();
    m_form->Command1->setFocus(); // away (or, for Command1, onto Picture1 below)
    if (control == "Command1")
        m_form->Picture1->setFocus();
    const QImage unfocused = widget->grab().toImage();

    // Solid black bands along all four sides, a white line inside them; none without focus.
    const int band = edge + width / 2;
    const QList<QPoint> ring { { band, focused.height() / 2 }, { focused.width() / 2, band },
        { focused.width() - 1 - band, focused.height() / 2 },
        { focused.width() / 2, focused.height() - 1 - band } };
    for (QPoint at : ring) {
        QVERIFY2(focused.pixelColor(at) == Qt::black,
            qPrintable(QString("no ring at %1,%2").arg(at.x()).arg(at.y())));
        QVERIFY2(unfocused.pixelColor(at) != Qt::black,
            qPrintable(QString("a ring without focus at %1,%2").arg(at.x()).arg(at.y())));
    }
    const QPoint inner(edge + width, focused.height() / 2);
    QCOMPARE(focused.pixelColor(inner), QColor(Qt::white));
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
