// A long lesson in one process: 10,000 note presses, resets and playbacks, some delivered
// during the waits of others, with waits that pass in fake time.

#include "fakeclock.h"
#include "invariants.h"
#include "recordedoutputs.h"

#include "design/score.h"

#include "sound/module1.h"
#include "window/form1.h"
#include "window/picturebutton.h"
#include "window/staffcanvas.h"

#include <QRandomGenerator>
#include <QTest>

#include <sys/resource.h>

using namespace platform;

namespace {

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

} // namespace

class tst_Soak : public QObject {
    Q_OBJECT

private slots:
    void tenThousandPresses();
};

void tst_Soak::tenThousandPresses()
{
    RecordedOutputs outputs;
    const auto &log = outputs.log;
    Form1 form;
    form.setPictureDirectory(QStringLiteral(TONVELO_PICTURES));
    form.form().Load();
    StaffCanvas reference; // a bare staff the score the model calls for is drawn on
    reference.setBackgroundPicture(QImage(QStringLiteral(":/artwork/staff.png")));
    FakeClock clock;
    ScriptedPump pump(clock, 50);
    NoteLedger ledger;
    QRandomGenerator random(7);

    // The looks a button can have, as the picture files give them.
    QImage looks[6][2];
    for (int r = 0; r < 6; ++r)
        for (auto look : { melody::Look::Normal, melody::Look::Chosen })
            looks[r][int(look)]
                = QImage(form.picturePath(r, look)).convertToFormat(QImage::Format_RGB32);

    int presses = 0, resets = 0, playbacks = 0, nested = 0;
    auto anyPress = [&] {
        const int kind = random.bounded(1000);
        if (kind < 900) {
            form.Command4[random.bounded(84)]->click();
            ++presses;
        } else if (kind < 960) {
            form.Command1->click();
            ++resets;
        } else {
            (random.bounded(2) ? form.Command2 : form.Command3)->click();
            ++playbacks;
        }
    };

    double peakAtThousand = 0;
    for (int i = 1; i <= 10000; ++i) {
        if (random.bounded(4) == 0) {
            pump.at(clock.elapsedMs() + random.bounded(1, 120), [&] {
                ++nested;
                anyPress();
            });
        }
        anyPress();

        // After every press: the model is consistent, and every note sounded was silenced.
        const std::string violation = modelViolation(form.form().model());
        QVERIFY2(violation.empty(),
            qPrintable(QString("after press %1: %2").arg(i).arg(violation.c_str())));
        const std::string wordProblem = ledger.take(log->words);
        QVERIFY2(wordProblem.empty(),
            qPrintable(QString("after press %1: %2").arg(i).arg(wordProblem.c_str())));
        QVERIFY2(ledger.silent(), qPrintable(QString("a note hangs after press %1").arg(i)));

        // Now and then: the screen shows the model.
        if (i % 250 == 0) {
            for (int n = 0; n < 84; ++n) {
                const bool on = form.form().model().ButtonOn[n];
                QVERIFY2(form.Command4[n]->picture().toImage().convertToFormat(QImage::Format_RGB32)
                        == looks[n % 6][on],
                    qPrintable(QString("after press %1: picture of button %2").arg(i).arg(n)));
                QCOMPARE(form.Command4[n]->backgroundColor(),
                    on ? QColor(0, 255, 255) : QColor(255, 255, 255));
            }
            design::RedrawScore(form.form().model().ColumnChoice, reference);
            QVERIFY2(form.Picture1->image() == reference.image(),
                qPrintable(QString("after press %1: score").arg(i)));
        }
        if (i == 1000)
            peakAtThousand = peakResidentMegabytes();
    }
    const double peakAtTenThousand = peakResidentMegabytes();
    qInfo(
        "%d note presses, %d resets, %d playbacks (%d of them nested in waits), %ld notes sounded",
        presses, resets, playbacks, nested, ledger.sounded());
    qInfo("peak resident memory: %.1f MB after 1,000, %.1f MB after 10,000", peakAtThousand,
        peakAtTenThousand);
    // AddressSanitizer holds freed memory back in quarantine, so resident memory grows by
    // design there; in that build LeakSanitizer looks for leaks instead.
#if !defined(__SANITIZE_ADDRESS__)
    QVERIFY2(peakAtTenThousand <= peakAtThousand * 1.05, "memory grows with use");
#endif
}

QTEST_MAIN(tst_Soak)
#include "tst_soak.moc"
