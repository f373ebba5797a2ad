#include "sessionend.h"

#include "form1.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cstdlib>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The window of the session: the last one made, until it goes.
Form1 *sessionWindow = nullptr;

void keepAtExit()
{
    if (sessionWindow)
        sessionWindow->form().Closing();
}

#ifdef Q_OS_UNIX
constexpr int endingSignals[] = { SIGTERM, SIGHUP, SIGINT };
// The handler does nothing but write to this pipe; the event loop reads it, nested waits
// included, and ends the program there.
int signalPipe[2] = { -1, -1 };

void onSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
}

void watchSignals()
{
    static QPointer<QSocketNotifier> watching;
    if (watching)
        return;
    if (signalPipe[0] < 0) {
        if (pipe(signalPipe) != 0)
            return;
        for (int fd : signalPipe)
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    }
    watching = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(watching, &QSocketNotifier::activated, [] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        // As 終了: the melody kept, what sounds silenced, the output closed, the process ended.
        if (sessionWindow) {
            sessionWindow->form().Command5_Click();
            return;
        }
        // No window left to end: the signal does what it would have done.
        std::signal(byte, SIG_DFL);
        std::raise(byte);
    });
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : endingSignals)
        sigaction(signal, &action, nullptr);
}
#endif

} // namespace

SessionEnd::SessionEnd(Form1 &window)
    : m_window(window)
{
    connect(qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager &) { m_window.form().Closing(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_window.form().Closing(); });
    static const bool registered = std::atexit(keepAtExit) == 0;
    Q_UNUSED(registered);
    sessionWindow = &window;
#ifdef Q_OS_UNIX
    watchSignals();
#endif
}

SessionEnd::~SessionEnd()
{
    if (sessionWindow == &m_window)
        sessionWindow = nullptr;
}
