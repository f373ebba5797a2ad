// The program as a pupil has it, with the built-in synthesizer: the time from the moment the
// process is started to the window first shown, and to its first paint at the size fitted to
// the screen with the window manager's frame (the window is fitted once more when that frame is
// known, if it is not the one the design assumes); the process's peak memory then and after a
// four-bar playback, and its processor time during the playback and while it sits idle
// afterwards. Run it under a display (for example xvfb-run, with a window manager for the
// frame) and with an audio server (for example tests/with-pulse.sh), once for each soundfont
// given (by default the two Debian has):
//
//   bench_startup [runs] [soundfont...]
//
// The benchmark starts itself again as a child: the parent notes the clock just before the
// child is started, the child runs the program's own start-up and reports when the window's
// first expose arrives.

#include "platform/midiout.h"
#include "sound/module1.h"
#include "window/program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform;

extern char **environ;

namespace {

double monotonicMs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

double processMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// Processor time of the stream's thread, which renders the built-in synthesizer, in ms.
double audioThreadMs()
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        QFile stat(tasks.filePath(task + "/stat"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "tonvelo-audio"
            || !stat.open(QIODevice::ReadOnly))
            continue;
        // After the command's closing parenthesis: utime and stime are fields 14 and 15.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        total += (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000
            / double(sysconf(_SC_CLK_TCK));
    }
    return total;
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
            std::printf("  window shown after          %8.1f ms\n", monotonicMs() - m_startedAt);
            std::printf("  peak memory then            %8.1f MB\n", peakMegabytes());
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

// The share of one core the process used between two readings, and the stream's thread's.
void printLoad(const char *what, double cpuStart, double audioStart, double wallStart)
{
    const double wall = monotonicMs() - wallStart;
    std::printf("  %-28s%8.3f %% of a core (the stream's thread %.3f %%)\n", what,
        100 * (processMs() - cpuStart) / wall, 100 * (audioThreadMs() - audioStart) / wall);
    std::fflush(stdout);
}

int child(int argc, char *argv[], double startedAt, const char *soundfont)
{
    QApplication app(argc, argv);
    FirstExpose watcher(startedAt);
    app.installEventFilter(&watcher);
    Module1::ChooseOutput({}, soundfont);
    Program program;
    double cpu = 0, audio = 0, wall = 0;
    QTimer::singleShot(500, [&] {
        std::printf("  painted fitted after        %8.1f ms   (scale %.3f)\n",
            watcher.paintedFitted(), program.window().scale());
        cpu = processMs();
        audio = audioThreadMs();
        wall = monotonicMs();
        program.window().form().Command3_Click();
        printLoad("during a four-bar playback", cpu, audio, wall);
        std::printf("  peak memory after it        %8.1f MB\n", peakMegabytes());
    });
    // Once the last note and the tail have passed, ten seconds of rest.
    QTimer::singleShot(500 + 6400 + 4000, [&] {
        cpu = processMs();
        audio = audioThreadMs();
        wall = monotonicMs();
    });
    QTimer::singleShot(500 + 6400 + 4000 + 10000, [&] {
        printLoad("idle, 10 s", cpu, audio, wall);
        app.quit();
    });
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::string(argv[1]) == "--child")
        return child(argc, argv, std::atof(argv[2]), argv[3]);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    std::vector<std::string> soundfonts(argv + std::min(argc, 2), argv + argc);
    if (soundfonts.empty()) {
        for (const char *installed :
            { "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2" })
            if (QFile::exists(installed))
                soundfonts.emplace_back(installed);
    }
    for (const std::string &soundfont : soundfonts) {
        for (int i = 0; i < runs; ++i) {
            std::printf("%s, run %d\n", soundfont.c_str(), i + 1);
            std::fflush(stdout);
            char started[32];
            std::snprintf(started, sizeof started, "%.3f", monotonicMs());
            char child[] = "--child";
            std::string font = soundfont;
            char *childArgv[] = { argv[0], child, started, font.data(), nullptr };
            pid_t pid = 0;
            if (posix_spawn(&pid, argv[0], nullptr, nullptr, childArgv, environ) != 0)
                return 1;
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
    return 0;
}
