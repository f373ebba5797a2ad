// The teacher's command line: `tonvelo --export` of a sound file for one melody, and of one PDF
// for a class of 40, 400 and 4,000 named melody files (in a folder, and the same from a ZIP), one
// and eight to a page, each timed from process start to end, with its peak memory.

#include "melody/midifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

// The defaults are what a failed start reports: no time, no memory and exit -1.
struct Figures {
    double ms = 0;
    double peakMegabytes = 0;
    int status = -1;
};

// Starts the program named by the first argument and waits for it to end. posix_spawn does not
// search PATH, so that argument must be a full or relative path.
Figures run(std::vector<std::string> arguments)
{
    // These pointers lead into the strings of `arguments`, which is taken by value and so outlives
    // the spawn. The closing null ends the list for the child.
    std::vector<char *> argv;
    for (auto &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Figures figures;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return figures;
    int status = 0;
    rusage usage {};
    // wait4 hands back the usage of this one child, so an earlier, larger run cannot raise a later
    // figure.
    wait4(pid, &status, 0, &usage);
    figures.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
    // Linux counts ru_maxrss in kilobytes: 204800 becomes 200.0 MB.
    figures.peakMegabytes = double(usage.ru_maxrss) / 1024;
    // A child ended by a signal has no exit code and shows as -1.
    figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return figures;
}

void report(const char *what, const Figures &f)
{
    std::printf(
        "%-40s %8.1f ms   peak %6.1f MB   exit %d\n", what, f.ms, f.peakMegabytes, f.status);
}

// `count` pupils' files in FOLDER (ten classes of 40 from 400 up), and the same in FOLDER.zip.
void writeClass(const QTemporaryDir &dir, const QString &folder, int count)
{
    QDir(dir.path()).mkdir(folder);
    std::mt19937 random { unsigned(count) };
    for (int pupil = 1; pupil <= count; ++pupil) {
        melody::Choices choices {};
        for (auto &choice : choices)
            choice = std::int16_t(random() % 7);
        const std::string group = std::to_string(3 + (pupil - 1) / 400) + "年"
            + std::to_string(1 + (pupil - 1) / 40 % 10) + "組";
        const auto bytes = melody::WriteMidiFile(choices,
            { "pupil" + std::to_string(pupil), group, std::to_string(1 + (pupil - 1) % 40) });
        QFile file(dir.filePath(
            QStringLiteral("%1/pupil%2.mid").arg(folder).arg(pupil, 4, 10, QChar('0'))));
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    }
    run({ "/usr/bin/env", "sh", "-c",
        "cd '" + dir.path().toStdString() + "' && zip -qr " + folder.toStdString() + ".zip "
            + folder.toStdString() });
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const std::string program = TONVELO_PROGRAM;
    const std::string out = dir.path().toStdString();
    for (const int count : { 40, 400, 4000 })
        writeClass(dir, QStringLiteral("class%1").arg(count), count);
    for (int i = 0; i < runs; ++i) {
        report("--export melody.wav (one melody)",
            run({ program, "--export", out + "/melody.wav", out + "/class40/pupil0001.mid" }));
        for (const int count : { 40, 400, 4000 }) {
            const std::string folder = out + "/class" + std::to_string(count);
            for (const char *perPage : { "1", "8" }) {
                for (const bool zip : { false, true }) {
                    if (zip && !QFile::exists(QString::fromStdString(folder + ".zip")))
                        continue;
                    const std::string what = "class of " + std::to_string(count) + ", " + perPage
                        + " a page, " + (zip ? "ZIP" : "folder");
                    report(what.c_str(),
                        run({ program, "--export", out + "/class.pdf", "--per-page", perPage,
                            zip ? folder + ".zip" : folder }));
                }
            }
        }
    }
    std::printf("sizes: melody.wav %lld KB, the last class.pdf %lld KB\n",
        QFile(dir.filePath("melody.wav")).size() / 1024,
        QFile(dir.filePath("class.pdf")).size() / 1024);
    return 0;
}
