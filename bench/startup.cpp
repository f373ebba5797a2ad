// Start-up: the time from the moment the process is started to the window first shown, and to
// its first paint at the size fitted to the screen with the window manager's frame (the window
// is fitted once more when that frame is known, if it is not the one the design assumes), and
// the process's peak memory then and after a four-bar playback. Run it under a display (for
// example xvfb-run, with a window manager for the frame) and, for the built-in synthesizer,
// with an audio server.
//
// The benchmark starts itself again as a child: the parent notes the clock just before the
// child is started, the child runs the program's own start-up and reports when the window's
// first expose arrives.

#include "platform/midiout.h"
#include "window/program.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace platform;

extern char **environ;

namespace {

double monotonicMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

class FirstExpose : public QObject {
public:
    explicit FirstExpose(double startedAt)
        : m_startedAt(startedAt)
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_done && event->type() == QEvent::Expose && qobject_cast<QWindow *>(watched)
            && static_cast<QWindow *>(watched)->isExposed()) {
            m_done = true;
            std::printf("window shown after   %8.1f ms\n", monotonicMs() - m_startedAt);
            std::printf("peak memory then     %8.1f MB\n", peakMegabytes());
            std::fflush(stdout);
        }
        if (qobject_cast<Form1 *>(watched)) {
            if (event->type() == QEvent::Resize)
                m_paintedFitted = 0;
            else if (event->type() == QEvent::Paint && m_paintedFitted == 0)
                m_paintedFitted = monotonicMs() - m_startedAt;
        }
        return false;
    }
    // The first paint after the window's last change of size.
    double paintedFitted() const { return m_paintedFitted; }

private:
    double m_startedAt;
    bool m_done = false;
    double m_paintedFitted = 0;
};

int child(int argc, char *argv[], double startedAt)
{
    QApplication app(argc, argv);
    FirstExpose watcher(startedAt);
    app.installEventFilter(&watcher);
    Program program;
    std::printf("output devices       %8u\n", midiOutGetNumDevs());
    QTimer::singleShot(600, [&] {
        std::printf("painted fitted after %8.1f ms   (scale %.3f)\n", watcher.paintedFitted(),
            program.window().scale());
        program.window().Command3_Click();
        std::printf("peak after playback  %8.1f MB\n", peakMegabytes());
        app.quit();
    });
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && std::string(argv[1]) == "--child")
        return child(argc, argv, std::atof(argv[2]));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    for (int i = 0; i < runs; ++i) {
        char started[32];
        std::snprintf(started, sizeof started, "%.3f", monotonicMs());
        char child[] = "--child";
        char *childArgv[] = { argv[0], child, started, nullptr };
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, childArgv, environ) != 0)
            return 1;
        int status = 0;
        waitpid(pid, &status, 0);
    }
    return 0;
}
