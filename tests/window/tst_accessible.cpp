// What the window tells assistive technology, through Qt's accessibility interfaces: every
// control's name and description in Japanese, the note buttons as check boxes checked while
// their note is chosen, the staff's melody as text. The same through the desktop's AT-SPI bus
// is checked by tests/window/atspi-check.py.

#include "fakeclock.h"
#include "recordedoutputs.h"

#include "window/form1.h"
#include "window/picturebutton.h"
#include "window/staffcanvas.h"

#include <QAccessible>
#include <QTest>

#include <memory>

namespace {

// The interface belongs to Qt's accessibility cache, so callers must not delete it. The assertion
// stops a debug build if the object has none.
QAccessibleInterface *accessibleOf(QObject *object)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(object);
    Q_ASSERT(a);
    return a;
}

// Asks for the state anew on each call, so the answer follows the clicks made in between.
bool checked(QWidget *button)
{
    return accessibleOf(button)->state().checked;
}

} // namespace

// Each test gets a freshly loaded and shown window. The tests then act on it with clicks or
// accessibility actions and compare what the accessible interfaces report.
class tst_Accessible : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void namesInJapanese_data();
    void namesInJapanese();
    void everyControlIsNamed();
    void noteButtonsCheckedWhileChosen();
    void aScreenReaderPressesAsAClickDoes();
    void staffReadsAsText();

private:
    // Created before the window and released after it, so the recorded outputs are in place for
    // the window's whole life.
    std::unique_ptr<RecordedOutputs> m_outputs;
    std::unique_ptr<Form1> m_form;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedPump> m_pump;
};

void tst_Accessible::init()
{
    m_outputs = std::make_unique<RecordedOutputs>();
    m_form = std::make_unique<Form1>();
    m_form->form().Load();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Made once the window is exposed, so the wait above runs without the fake clock and the pump.
    m_clock = std::make_unique<FakeClock>();
    m_pump = std::make_unique<ScriptedPump>(*m_clock);
}

void tst_Accessible::cleanup()
{
    // The reverse of init(): the pump was built on the clock and goes first, and the window goes
    // before the outputs.
    m_pump.reset();
    m_clock.reset();
    m_form.reset();
    m_outputs.reset();
}

void tst_Accessible::namesInJapanese_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("role");
    // Buttons are numbered down each column of six: 20 = 3 × 6 + 2 is column 3, row 2, the note ラ.
    // Column 3 is the third note of bar 2, after the fixed ラ and column 2.
    QTest::newRow("a note button") << "Command4(20)"
                                   << "ラ、2小節目 3番目"
                                   << "8分音符" << int(QAccessible::CheckBox);
    // 24 = 4 × 6 + 0 is the top row of column 4, which opens bar 3 and lasts a quarter.
    QTest::newRow("a quarter note's button") << "Command4(24)"
                                             << "レ（高）、3小節目 1番目"
                                             << "4分音符" << int(QAccessible::CheckBox);
    QTest::newRow("two-bar play") << "Command2"
                                  << "2小節再生"
                                  << "1小節目と2小節目を再生します" << int(QAccessible::Button);
    QTest::newRow("four-bar play") << "Command3"
                                   << "4小節再生"
                                   << "4小節すべてを再生します" << int(QAccessible::Button);
    QTest::newRow("exit") << "Command5"
                          << "終了"
                          << "Tonveloを終了します" << int(QAccessible::Button);
    QTest::newRow("the staff") << "Picture1"
                               << "楽譜"
                               << "作った旋律の楽譜" << int(QAccessible::Graphic);
    QTest::newRow("a fixed note's marker")
        << "Text1(2)"
        << "ラ"
        << "固定の音（4分音符）" << int(QAccessible::EditableText);
    QTest::newRow("a rest's marker") << "Text2(0)"
                                     << "休符"
                                     << "4分休符" << int(QAccessible::EditableText);
    QTest::newRow("the instruction") << "Label1"
                                     << "日本の音階を使って旋律を作ろう。"
                                     << "" << int(QAccessible::StaticText);
}

void tst_Accessible::namesInJapanese()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, role);
    // Controls are found by object name, where an array's element carries its index in
    // parentheses, as in Command4(20).
    auto *widget = m_form->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *a = accessibleOf(widget);
    QCOMPARE(a->text(QAccessible::Name), name);
    QCOMPARE(a->text(QAccessible::Description), description);
    QCOMPARE(int(a->role()), role);
}

void tst_Accessible::everyControlIsNamed()
{
    QList<QWidget *> controls;
    // Direct children only, so widgets nested inside a control are not counted as controls
    // themselves.
    for (QWidget *child : m_form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) // the file menu, a window of its own
            controls << child;
    // 9 buttons, labels and the staff, 8 markers and 84 note buttons.
    QCOMPARE(controls.size(), 101);
    for (QWidget *control : controls)
        QVERIFY2(!accessibleOf(control)->text(QAccessible::Name).isEmpty(),
            qPrintable(control->objectName()));
}

void tst_Accessible::noteButtonsCheckedWhileChosen()
{
    auto &buttons = m_form->Command4;
    // Being checkable is a state of its own: it has to hold before the button is ever chosen.
    QVERIFY(accessibleOf(buttons[20])->state().checkable);
    QVERIFY(!checked(buttons[20]));
    // Chosen: checked. Another column's choice leaves it so; another row of its own column
    // takes it off; the reset empties everything.
    QTest::mouseClick(buttons[20], Qt::LeftButton);
    QVERIFY(checked(buttons[20]));
    // 26 = 4 × 6 + 2 lies in column 4, while 20 and 21 are rows 2 and 3 of column 3.
    QTest::mouseClick(buttons[26], Qt::LeftButton);
    QVERIFY(checked(buttons[20]) && checked(buttons[26]));
    QTest::mouseClick(buttons[21], Qt::LeftButton);
    QVERIFY(!checked(buttons[20]) && checked(buttons[21]));
    // A second click on the chosen button takes the note off again and leaves its column empty.
    QTest::mouseClick(buttons[21], Qt::LeftButton);
    QVERIFY(!checked(buttons[21]));
    // Button 26 is still chosen here, so the reset has something to clear.
    QTest::mouseClick(m_form->Command1, Qt::LeftButton);
    for (int n = 0; n < 84; ++n)
        QVERIFY2(!checked(buttons[n]), qPrintable(QString::number(n)));
}

void tst_Accessible::aScreenReaderPressesAsAClickDoes()
{
    QAccessibleActionInterface *actions = accessibleOf(m_form->Command4[20])->actionInterface();
    QVERIFY(actions);
    // value(0) gives an empty string when no action is offered, so the comparison fails instead of
    // reading out of range.
    QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::toggleAction());
    actions->doAction(QAccessibleActionInterface::toggleAction());
    // Retries while events are processed, because the action's effect may arrive only after
    // doAction() has returned. The model is checked as well as the state, which shows that the
    // press really chose the note.
    QTRY_COMPARE(m_form->form().model().ButtonOn[20], 1);
    QVERIFY(checked(m_form->Command4[20]));
    // The play buttons are pressed.
    QCOMPARE(accessibleOf(m_form->Command3)->actionInterface()->actionNames().value(0),
        QAccessibleActionInterface::pressAction());
}

void tst_Accessible::staffReadsAsText()
{
    QAccessibleTextInterface *text = accessibleOf(m_form->Picture1)->textInterface();
    QVERIFY(text);
    // Reads the whole text afresh on each call, with a new character count, since the length
    // changes with the melody.
    auto all = [text] { return text->text(0, text->characterCount()); };
    // Each 空き is a column without a note: 2 + 2 + 6 + 4 = 14 over the four bars. The fixed ラ and
    // the rests are read out even when nothing is chosen.
    QCOMPARE(all(),
        QStringLiteral("1小節目：ラ、空き、空き、ラ、休符。2小節目：ラ、空き、空き、ラ、休符。"
                       "3小節目：空き、空き、空き、空き、空き、空き。4小節目：空き、空き、空き、空"
                       "き、ラ、休符。"));
    QTest::mouseClick(m_form->Command4[0], Qt::LeftButton); // レ（高） in column 0
    QTest::mouseClick(m_form->Command4[83], Qt::LeftButton); // レ in column 13
    // Column 0 is the second item of bar 1, after the fixed ラ, and column 13 is the last open
    // place of bar 4. The other twelve columns must still read as empty.
    QCOMPARE(all(),
        QStringLiteral("1小節目：ラ、レ（高）、空き、ラ、休符。2小節目：ラ、空き、空き、ラ、休符。"
                       "3小節目：空き、空き、空き、空き、空き、空き。4小節目：空き、空き、空き、レ"
                       "、ラ、休符。"));
    QTest::mouseClick(m_form->Command1, Qt::LeftButton);
    // Bar 1 held the note from button 0, so its return to 空き shows that the text follows the
    // reset.
    QVERIFY(all().startsWith(QStringLiteral("1小節目：ラ、空き、空き、ラ、休符。")));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(tst_Accessible)
#include "tst_accessible.moc"
