// Quick fingers on the window: every burst of the table, clicked through Qt's event loop as it
// runs (each click nested in the previews and playbacks under way), leaves the window alive and
// showing what the same clicks one after another leave: every button's picture, colour and
// chosen state, and the staff.

#include "bursts.h"
#include "fakeclock.h"
#include "invariants.h"
#include "recordedoutputs.h"

#include "window/form1.h"
#include "window/picturebutton.h"
#include "window/qteventpump.h"
#include "window/staffcanvas.h"

#include <QTest>
#include <QTimer>

class tst_Bursts : public QObject {
    Q_OBJECT

private slots:
    void burst_data();
    void burst();
};

void tst_Bursts::burst_data()
{
    QTest::addColumn<int>("row");
    const std::vector<Burst> all = bursts();
    for (std::size_t i = 0; i < all.size(); ++i)
        QTest::newRow(all[i].name.c_str()) << int(i);
}

void tst_Bursts::burst()
{
    QFETCH(int, row);
    const Burst burst = bursts()[std::size_t(row)];
    RecordedOutputs outputs;
    QtEventPump pump;
    sound::setEventPump(&pump);
    Form1 window;
    window.form().Load();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Each click a timer of its own, so that a click can come inside another's wait.
    int handled = 0;
    for (const Burst::Click &click : burst.clicks)
        QTimer::singleShot(click.atMs, Qt::PreciseTimer, &window, [&, button = click.button] {
            QTest::mouseClick(
                button == Burst::playTwoBars ? window.Command2 : window.Command4[button],
                Qt::LeftButton);
            ++handled;
        });
    QTRY_COMPARE_WITH_TIMEOUT(handled, int(burst.clicks.size()), 30000);
    sound::setEventPump(nullptr);
    QCOMPARE(modelViolation(window.form().model()), std::string());

    FakeClock clock;
    ScriptedPump fakePump(clock);
    Form1 oneByOne;
    oneByOne.form().Load();
    for (const Burst::Click &click : burst.clicks)
        if (click.button != Burst::playTwoBars)
            oneByOne.form().Command4_Click(click.button);
    QCOMPARE(window.form().model().ColumnChoice, oneByOne.form().model().ColumnChoice);
    for (int n = 0; n < melody::ButtonCount; ++n) {
        const PictureButton &shown = *window.Command4[n], &expected = *oneByOne.Command4[n];
        QVERIFY2(shown.picture().toImage() == expected.picture().toImage()
                && shown.backgroundColor() == expected.backgroundColor()
                && shown.isChosen() == expected.isChosen(),
            qPrintable(QStringLiteral("button %1").arg(n)));
    }
    QVERIFY(window.Picture1->image() == oneByOne.Picture1->image());
}

QTEST_MAIN(tst_Bursts)
#include "tst_bursts.moc"
