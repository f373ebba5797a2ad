// The program as a pupil has it, with the built-in synthesizer: the time from the moment the
// process is started to the window first shown, and to its first paint at the size fitted to
// the screen with the window manager's frame (the window is fitted once more when that frame is
// known, if it is not the one the design assumes); the process's peak memory then and after a
// four-bar playback; and its processor time and the audio server's during the playback and
// while it sits idle afterwards, corked and, once its stream is gone, at rest. Beside it, in
// the same run, taking turns: `pacat` streaming silence into the same server at the built-in
// synthesizer's latency, and a blank Qt window. Run it under a display (for example xvfb-run,
// with a window manager for the frame) and with an audio server (for example
// tests/with-pulse.sh, whose server it measures), once for each soundfont given (by default
// the two Debian has):
//
//   bench_startup [rounds] [soundfont...]
//
// The benchmark starts itself again as a child: the parent notes the clock just before the
// child is started, the child runs the program's own start-up and reports when the window's
// first expose arrives.

#include "platform/fluidsynth/livesynth_p.h"
#include "platform/midiout.h"
#include "sound/module1.h"
#include "window/program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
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

struct Usage {
    double cpuMs = 0;
    double wakeUps = 0; // context switches: each is the thread going to sleep or being put aside
};

Usage operator-(const Usage &a, const Usage &b)
{
    return { a.cpuMs - b.cpuMs, a.wakeUps - b.wakeUps };
}

// The processor time and the context switches of a process's threads, those named `thread`
// alone where one is given (the scheduler's own count, to the nanosecond).
Usage usageOf(pid_t pid, const QByteArray &thread = {})
{
    Usage usage;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        QFile schedstat(tasks.filePath(task + "/schedstat"));
        QFile status(tasks.filePath(task + "/status"));
        if (!comm.open(QIODevice::ReadOnly)
            || (!thread.isEmpty() && comm.readAll().trimmed() != thread)
            || !schedstat.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue;
        usage.cpuMs += schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
        for (const QByteArray &entry : status.readAll().split('\n'))
            if (entry.startsWith("voluntary_ctxt_switches:"))
                usage.wakeUps += entry.mid(entry.indexOf(':') + 1).trimmed().toDouble();
    }
    return usage;
}

// The audio server the benchmark plays into: the private one of tests/with-pulse.sh, else the
// desktop's (PulseAudio, or PipeWire's).
pid_t audioServer()
{
    if (const char *pid = std::getenv("TONVELO_TEST_PULSE_PID"))
        return pid_t(std::atoi(pid));
    const QDir proc(QStringLiteral("/proc"));
    for (const char *name : { "pulseaudio", "pipewire-pulse", "pipewire" }) {
        for (const QString &entry : proc.entryList(QDir::Dirs)) {
            QFile comm(proc.filePath(entry + "/comm"));
            if (entry.toInt() > 0 && comm.open(QIODevice::ReadOnly)
                && comm.readAll().trimmed() == name)
                return pid_t(entry.toInt());
        }
    }
    return 0;
}

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// A stretch of time over which the measured processes' use is taken.
class Stretch {
public:
    Stretch(pid_t program, const QByteArray &thread = {})
        : m_program(program)
        , m_thread(thread)
        , m_server(audioServer())
        , m_startMs(monotonicMs())
        , m_programStart(usageOf(program))
        , m_threadStart(thread.isEmpty() ? Usage() : usageOf(program, thread))
        , m_serverStart(m_server ? usageOf(m_server) : Usage())
    {
    }

    // "name program% thread% wakeUps/s server% serverWakeUps/s", in % of a core; the wake-ups
    // of the thread where one is named (the stream's), else of the whole program.
    std::string figures(const char *name) const
    {
        const double s = (monotonicMs() - m_startMs) / 1000;
        const Usage program = usageOf(m_program) - m_programStart;
        const Usage thread
            = m_thread.isEmpty() ? Usage() : usageOf(m_program, m_thread) - m_threadStart;
        const Usage server = m_server ? usageOf(m_server) - m_serverStart : Usage();
        char line[256];
        std::snprintf(line, sizeof line, "%s %.3f %.3f %.1f %.3f %.1f\n", name,
            program.cpuMs / s / 10, thread.cpuMs / s / 10,
            (m_thread.isEmpty() ? program : thread).wakeUps / s, server.cpuMs / s / 10,
            server.wakeUps / s);
        return line;
    }

private:
    pid_t m_program;
    QByteArray m_thread;
    pid_t m_server;
    double m_startMs;
    Usage m_programStart, m_threadStart, m_serverStart;
};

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

// The stretches measured, in ms after the window is shown: a four-bar playback; idle with
// the stream corked (its tail past); idle once the stream is gone.
constexpr int playAt = 500;
constexpr int playMs = 6400;
constexpr int corkedFrom = playAt + playMs + 4000;
constexpr int goneFrom = playAt + playMs + 36000;
constexpr int idleMs = 10000;

void append(const char *results, const std::string &line)
{
    if (FILE *file = std::fopen(results, "a")) {
        std::fputs(line.c_str(), file);
        std::fclose(file);
    }
}

int child(int argc, char *argv[], double startedAt, const char *soundfont, const char *results)
{
    QApplication app(argc, argv);
    FirstExpose watcher(startedAt);
    app.installEventFilter(&watcher);
    Module1::ChooseOutput({}, soundfont);
    Program program;
    std::unique_ptr<Stretch> stretch;
    QTimer::singleShot(playAt, [&] {
        std::printf("  painted fitted after        %8.1f ms   (scale %.3f)\n",
            watcher.paintedFitted(), program.window().scale());
        stretch = std::make_unique<Stretch>(getpid(), "tonvelo-audio");
        program.window().form().Command3_Click();
        append(results, stretch->figures("playing"));
        std::printf("  peak memory after it        %8.1f MB\n", peakMegabytes());
        std::fflush(stdout);
    });
    QTimer::singleShot(
        corkedFrom, [&] { stretch = std::make_unique<Stretch>(getpid(), "tonvelo-audio"); });
    QTimer::singleShot(corkedFrom + idleMs, [&] { append(results, stretch->figures("corked")); });
    QTimer::singleShot(
        goneFrom, [&] { stretch = std::make_unique<Stretch>(getpid(), "tonvelo-audio"); });
    QTimer::singleShot(goneFrom + idleMs, [&] {
        append(results, stretch->figures("idle"));
        app.quit();
    });
    return app.exec();
}

// A blank window, for what any Qt program costs here.
int blankChild(int argc, char *argv[], const char *results)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1904, 1041);
    window.show();
    std::unique_ptr<Stretch> stretch;
    QTimer::singleShot(playAt, [&] { stretch = std::make_unique<Stretch>(getpid()); });
    QTimer::singleShot(playAt + playMs, [&] {
        append(results, stretch->figures("blank"));
        app.quit();
    });
    return app.exec();
}

pid_t spawn(std::vector<std::string> arguments, const char *output = nullptr)
{
    std::vector<char *> argv;
    for (auto &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output)
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, output, O_RDONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

// `pacat` streaming silence at the latency the built-in synthesizer asks the server for.
void bareStream(const char *results)
{
    const int latencyMs = int(platform::liveSynthLatencyMilliseconds() + 0.5);
    const pid_t pid
        = spawn({ "pacat", "--raw", "--format=float32le", "--rate=48000", "--channels=2",
                    "--latency-msec=" + std::to_string(latencyMs), "--client-name=bench" },
            "/dev/zero");
    if (!pid) {
        std::printf("  pacat did not start\n");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(playAt));
    Stretch stretch(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(playMs));
    append(results, stretch.figures("pacat"));
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

struct Figure {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    std::string range(const char *format = "%.2f") const
    {
        if (values.empty())
            return "-";
        const auto [least, most] = std::minmax_element(values.begin(), values.end());
        char a[32], b[32];
        std::snprintf(a, sizeof a, format, *least);
        std::snprintf(b, sizeof b, format, *most);
        return values.size() == 1 || std::string(a) == b ? std::string(a)
                                                         : std::string(a) + "-" + b;
    }
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// The figures of every round, by what was measured: program %, its audio thread %, that
// thread's wake-ups a second (the program's, for pacat and the blank window), the server's %,
// the server's wake-ups a second.
using Table = std::map<std::string, std::array<Figure, 5>>;

void readResults(const std::string &path, Table &table)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 6)
            continue;
        auto &row = table[fields[0].toStdString()];
        for (int i = 0; i < 5; ++i)
            row[std::size_t(i)].add(fields[i + 1].toDouble());
    }
    file.remove();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 5 && std::string(argv[1]) == "--child")
        return child(argc, argv, std::atof(argv[2]), argv[3], argv[4]);
    if (argc == 3 && std::string(argv[1]) == "--blank")
        return blankChild(argc, argv, argv[2]);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    std::vector<std::string> soundfonts(argv + std::min(argc, 2), argv + argc);
    if (soundfonts.empty()) {
        for (const char *installed :
            { "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2" })
            if (QFile::exists(installed))
                soundfonts.emplace_back(installed);
    }
    const std::string results
        = QDir::temp().filePath("tonvelo-bench-%1").arg(getpid()).toStdString();
    std::map<std::string, Table> tables;
    for (int round = 1; round <= rounds; ++round) {
        for (const std::string &soundfont : soundfonts) {
            std::printf("%s, round %d\n", soundfont.c_str(), round);
            std::fflush(stdout);
            char started[32];
            std::snprintf(started, sizeof started, "%.3f", monotonicMs());
            const pid_t pid = spawn({ argv[0], "--child", started, soundfont, results });
            waitpid(pid, nullptr, 0);
            readResults(results, tables[soundfont]);
        }
        bareStream(results.c_str());
        readResults(results, tables["pacat"]);
        const pid_t blank = spawn({ argv[0], "--blank", results });
        waitpid(blank, nullptr, 0);
        readResults(results, tables["blank window"]);
    }

    std::printf(
        "\nprocessor time in %% of a core, wake-ups a second; ranges over %d rounds:\n", rounds);
    std::printf("%-44s %-13s %-13s %-11s %-13s %-11s\n", "", "process", "audio thread",
        "wake-ups/s", "audio server", "wake-ups/s");
    for (const auto &[who, table] : tables) {
        for (const auto &[what, row] : table) {
            const std::string name
                = QFileInfo(QString::fromStdString(who)).fileName().toStdString() + ", " + what;
            std::printf("%-44s %-13s %-13s %-11s %-13s %-11s\n", name.c_str(),
                row[0].range().c_str(),
                what == "pacat" || what == "blank" ? "" : row[1].range().c_str(),
                row[2].range("%.0f").c_str(), row[3].range().c_str(), row[4].range("%.0f").c_str());
        }
    }
    // The same run's rounds side by side: the program playing against the bare stream.
    const auto &bare = tables["pacat"]["pacat"];
    for (const auto &[who, table] : tables) {
        const auto found = table.find("playing");
        if (found == table.end())
            continue;
        std::printf("%s playing against pacat, round by round:",
            QFileInfo(QString::fromStdString(who)).fileName().toStdString().c_str());
        const auto &row = found->second;
        std::array<std::vector<double>, 3> ratios;
        for (std::size_t i = 0; i < row[0].values.size() && i < bare[0].values.size(); ++i) {
            ratios[0].push_back(row[0].values[i] / bare[0].values[i]);
            ratios[1].push_back(row[1].values[i] / bare[0].values[i]);
            ratios[2].push_back(row[3].values[i] / bare[3].values[i]);
            std::printf(" %.2fx (its audio thread %.2fx, the server %.2fx)", ratios[0].back(),
                ratios[1].back(), ratios[2].back());
        }
        std::printf("\n  medians: %.2fx (its audio thread %.2fx, the server %.2fx)\n",
            median(ratios[0]), median(ratios[1]), median(ratios[2]));
    }
    std::printf(
        "(playing: a four-bar playback; corked: idle 4-14 s after it; idle: 36-46 s after it;\n"
        " pacat at %.0f ms, the built-in synthesizer's latency)\n",
        platform::liveSynthLatencyMilliseconds());
    return 0;
}
