// Exit and closing the window, watched from outside the process.

#include "monotonic.h"

#include <QProcess>
#include <QTest>

namespace {

// One line of the probe's output: a letter for its kind, a time in milliseconds, and the rest as
// text. The queries of Run look for the kinds E (a step), R (a reset) and W (a word sent).
struct Line {
    char kind;
    double at;
    QString what;
};

// The result of one run of the probe. The defaults stand for a probe that could not be started:
// CrashExit and -1 make the first comparison of either test fail.
struct Run {
    QList<Line> lines;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    double endedAt = 0;

    // The time of the first step with exactly this text, or -1 if there is none, so callers test
    // for a time above 0.
    double stepAt(const QString &what) const
    {
        for (const Line &line : lines)
            if (line.kind == 'E' && line.what == what)
                return line.at;
        return -1;
    }
    // The bound is inclusive: a reset stamped with the very time of the trigger still counts.
    bool resetAfter(double at) const
    {
        for (const Line &line : lines)
            if (line.kind == 'R' && line.at >= at)
                return true;
        return false;
    }
    // The words sent at or after the given time, in the order the probe printed them.
    QStringList wordsAfter(double at) const
    {
        QStringList words;
        for (const Line &line : lines)
            if (line.kind == 'W' && line.at >= at)
                words << line.what;
        return words;
    }
};

Run runProbe(const QStringList &arguments)
{
    Run run;
    QProcess probe;
    probe.setProgram(QStringLiteral(TONVELO_EXIT_PROBE));
    probe.setArguments(arguments);
    probe.start();
    // An early return leaves the failing defaults in place, so the test reports the failed start.
    if (!probe.waitForStarted())
        return run;
    // Waiting in slices of 5 ms keeps the process's output flowing into its buffer, from which it
    // is read as a whole afterwards.
    while (probe.state() != QProcess::NotRunning)
        probe.waitForFinished(5);
    // Taken before the output is parsed, so that parsing adds nothing to the measured time. The
    // tests subtract the probe's own times from it, so both processes must read the same clock.
    run.endedAt = monotonicMs();
    run.exitCode = probe.exitCode();
    run.exitStatus = probe.exitStatus();
    for (const QByteArray &text : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = text.split(' ');
        // The piece after the last line break, and other lines without three parts, are dropped.
        // The text may hold spaces itself: in "E 1234.5 exit returned" it starts at 1 + 6 + 2 = 9,
        // which gives "exit returned".
        if (parts.size() >= 3)
            run.lines.append({ parts[0].at(0), parts[1].toDouble(),
                QString::fromLatin1(text.mid(parts[0].size() + parts[1].size() + 2)) });
    }
    return run;
}

} // namespace

class tst_Exit : public QObject {
    Q_OBJECT

private slots:
    void ends_data();
    void ends();
    void builtInSynthesizerDoesNotHoldUpTheEnd_data();
    void builtInSynthesizerDoesNotHoldUpTheEnd();
};

void tst_Exit::ends_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QStringList>("wordsAfter"); // sent once the trigger happened
    QTest::addColumn<bool>("resets"); // the output was reset once the trigger happened
    QTest::addColumn<bool>("returnsFromLoop"); // the normal end, through the event loop
    QTest::newRow("exit button, nothing playing") << "exit-idle"
                                                  << "exit" << QStringList {} << true << false;
    // Column 1 sounds key 60; the exit resets the output, which silences it, and closes it.
    QTest::newRow("exit button during a playback") << "exit-during-playback"
                                                   << "exit" << QStringList {} << true << false;
    // Closing differs from the exit button in both flags: no reset follows, and the event loop
    // returns.
    QTest::newRow("window closed, nothing playing") << "close-idle"
                                                    << "close" << QStringList {} << false << true;
    // The note that sounds is silenced, and the playback goes no further.
    QTest::newRow("window closed during a playback")
        << "close-during-playback"
        << "close" << QStringList { "003c90" } << false << true;
    // Read from the right, 003c90 is a note-on for key 3c (60) with velocity 0, which MIDI takes
    // as a note-off. Here key 45 (69) is silenced first, then key 60.
    QTest::newRow("window closed during a preview over a playback")
        << "close-during-preview"
        << "close" << QStringList { "004590", "003c90" } << false << true;
}

void tst_Exit::ends()
{
    QFETCH(QString, scenario);
    QFETCH(QString, trigger);
    QFETCH(QStringList, wordsAfter);
    QFETCH(bool, resets);
    QFETCH(bool, returnsFromLoop);
    const Run run = runProbe({ scenario });
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    const double triggeredAt = run.stepAt(trigger);
    // Without this check a missing trigger would give -1, and the queries below would take in the
    // whole run.
    QVERIFY2(triggeredAt > 0, "the scripted step never came");
    QCOMPARE(run.wordsAfter(triggeredAt), wordsAfter);
    QCOMPARE(run.resetAfter(triggeredAt), resets);
    // No scenario may get past the exit call, so this step has to be missing in all of them.
    QCOMPARE(run.stepAt("exit returned"), -1.0);
    QCOMPARE(run.stepAt("ended") > 0, returnsFromLoop);
    // Guards against an empty pass: a playback that never started would also send nothing after
    // the trigger. Counting from 0 takes in the run's words from its beginning.
    if (scenario.contains("during")) {
        // The playback had been sounding up to then.
        QVERIFY(run.wordsAfter(0).size() >= 5);
    }
    // The time is only reported here; the bound on it is checked with the built-in synthesizer.
    qInfo("%s: process gone %.1f ms after the %s", qPrintable(scenario), run.endedAt - triggeredAt,
        qPrintable(trigger));
}

void tst_Exit::builtInSynthesizerDoesNotHoldUpTheEnd_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("exit button during a playback") << "exit-during-playback"
                                                   << "exit";
    QTest::newRow("window closed during a playback") << "close-during-playback"
                                                     << "close";
}

// Only a normal end and the time it takes are checked, as the words and resets are covered by
// ends().
void tst_Exit::builtInSynthesizerDoesNotHoldUpTheEnd()
{
    if (qEnvironmentVariableIsEmpty("TONVELO_TEST_PULSE_PID"))
        QSKIP("needs the private audio server of with-pulse.sh");
    QFETCH(QString, scenario);
    QFETCH(QString, trigger);
    const Run run = runProbe({ scenario, "--built-in" });
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    const double triggeredAt = run.stepAt(trigger);
    QVERIFY(triggeredAt > 0);
    // From the scripted step to the moment the process was seen to be gone, including up to one
    // wait slice.
    const double took = run.endedAt - triggeredAt;
    qInfo("%s with the built-in synthesizer: process gone %.1f ms after the %s",
        qPrintable(scenario), took, qPrintable(trigger));
    // Stopping PulseAudio's stream can take over a second; the process must not wait for it.
    // (The bound is loose on purpose: it tells waiting from not waiting on a busy machine.)
    QVERIFY2(took < 1000, qPrintable(QString("took %1 ms").arg(took)));
}

// The window lives in the probe's process, so this one needs no GUI application.
QTEST_GUILESS_MAIN(tst_Exit)
#include "tst_exit.moc"
