// The audio server under the built-in synthesizer misbehaving: stopped at start-up, killed in
// the middle of a playback. Run inside with-pulse.sh, whose server may be stopped and killed.

#include "monitorrecorder.h"
#include "stderrcapture.h"

#include "platform/outputs.h"
#include "sound/module1.h"
#include "window/form1.h"
#include "window/picturebutton.h"
#include "window/qteventpump.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace platform;

namespace {

// A private server like with-pulse.sh's, on the same socket, once that one is gone.
bool startServerLikeTheOld(QProcess &server)
{
    const QString socket = qEnvironmentVariable("PULSE_SERVER").remove(QStringLiteral("unix:"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(
        QStringLiteral("HOME"), qEnvironmentVariable("XDG_RUNTIME_DIR") + "/../home");
    server.setProcessEnvironment(environment);
    server.setProgram(QStringLiteral("pulseaudio"));
    server.setArguments({ "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
        "--log-level=error", "--load=module-null-sink sink_name=tonvelo_test rate=48000",
        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket });
    QFile::remove(socket);
    server.start();
    if (!server.waitForStarted())
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(socket) && waited.elapsed() < 5000)
        QTest::qWait(50);
    return QFileInfo::exists(socket);
}

} // namespace

class tst_Faults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { setOutputProvider(nullptr); }
    void stoppedServerAtStartUp();
    void audioServerGoesAwayDuringPlayback();
};

void tst_Faults::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("TONVELO_TEST_PULSE_PID"))
        QSKIP("needs the private audio server of with-pulse.sh");
}

void tst_Faults::stoppedServerAtStartUp()
{
    const pid_t server = pid_t(qEnvironmentVariableIntValue("TONVELO_TEST_PULSE_PID"));
    StderrCapture capture;
    QtEventPump pump;
    sound::setEventPump(&pump);

    // A server that takes connections and never answers them.
    ::kill(server, SIGSTOP);
    QElapsedTimer startUp;
    startUp.start();
    Form1 form;
    form.form().Load();
    form.show();
    const qint64 tookToShow = startUp.elapsed();
    qInfo("window shown %lld ms after start-up began, with the audio server stopped", tookToShow);
    QVERIFY2(tookToShow < 1500, qPrintable(QString("%1 ms").arg(tookToShow)));
    QVERIFY2(Module1::hMidiOut != HMIDIOUT {}, "the built-in synthesizer did not count");

    // A press meanwhile takes its own time only, in silence.
    QElapsedTimer press;
    press.start();
    form.Command4[20]->click();
    QVERIFY2(press.elapsed() < 100 + 300, qPrintable(QString("press %1 ms").arg(press.elapsed())));

    // The server goes on: the next press sounds.
    ::kill(server, SIGCONT);
    const double level = MonitorRecorder::levelOf(300, [&] { form.Command4[21]->click(); });
    QVERIFY2(level > 0.002, qPrintable(QString("rms %1").arg(level)));
    Module1::CloseOutput();
    sound::setEventPump(nullptr);
    QCOMPARE(capture.finish(), std::string());
}

void tst_Faults::audioServerGoesAwayDuringPlayback()
{
    const pid_t server = pid_t(qEnvironmentVariableIntValue("TONVELO_TEST_PULSE_PID"));
    StderrCapture capture;
    QtEventPump pump;
    sound::setEventPump(&pump);
    Form1 form;
    form.form().Load();
    QVERIFY2(Module1::hMidiOut != HMIDIOUT {}, "the built-in synthesizer did not start");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The server is killed 1 s into a four-bar playback; a note is pressed a second later.
    QTimer::singleShot(1000, [&] { ::kill(server, SIGKILL); });
    bool pressed = false;
    QTimer::singleShot(2000, [&] {
        form.Command4[20]->click();
        pressed = true;
    });
    QElapsedTimer playback;
    playback.start();
    form.Command3->click();
    const qint64 took = playback.elapsed();

    // The playback kept its time (the counter's granularity may take up to a millisecond off the
    // first wait), the press inside it went through, nothing was reported.
    qInfo("four-bar playback with the server killed 1 s in: %lld ms", took);
    QVERIFY2(took >= 6400 - 2 && took < 6400 + 400, qPrintable(QString("%1 ms").arg(took)));
    QVERIFY(pressed);
    QCOMPARE(form.form().model().ColumnChoice[3], 3);

    // The window goes on working, silently.
    QElapsedTimer preview;
    preview.start();
    form.Command4[0]->click();
    QVERIFY2(
        preview.elapsed() < 100 + 300, qPrintable(QString("preview %1 ms").arg(preview.elapsed())));
    QCOMPARE(form.form().model().ColumnChoice[0], 1);

    // A server comes up again where the old one was: without a restart, a press sounds.
    QProcess newServer;
    QVERIFY(startServerLikeTheOld(newServer));
    const double level = MonitorRecorder::levelOf(1500, [&] { form.Command4[1]->click(); });
    QVERIFY2(level > 0.002, qPrintable(QString("rms %1").arg(level)));

    QElapsedTimer close;
    close.start();
    Module1::CloseOutput();
    QVERIFY2(close.elapsed() < 300, qPrintable(QString("close %1 ms").arg(close.elapsed())));
    sound::setEventPump(nullptr);
    QCOMPARE(capture.finish(), std::string());
}

QTEST_MAIN(tst_Faults)
#include "tst_faults.moc"
