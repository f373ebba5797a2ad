// The teacher's command line: `tonvelo --export` of a sound file for one melody and of one PDF
// for a class of 40 named melody files, one and six to a page, and of the same class from a
// ZIP, each timed from process start to end, with its peak memory.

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

} // namespace

int main(int argc, char *argv[])
{
    // An argument that is not a number reads as 0 and is raised to one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("class"));
    // The fixed seed gives the same 40 melodies each time, so figures from different runs compare
    // like with like.
    std::mt19937 random(40);
    for (int pupil = 1; pupil <= 40; ++pupil) {
        melody::Choices choices {};
        for (auto &choice : choices)
            choice = std::int16_t(random() % 7);
        const auto bytes = melody::WriteMidiFile(
            choices, { "pupil" + std::to_string(pupil), "3年1組", std::to_string(pupil) });
        // The number is padded to two digits, so pupil 1 becomes pupil01.mid, the file the
        // single-melody export below opens.
        QFile file(dir.filePath(QStringLiteral("class/pupil%1.mid").arg(pupil, 2, 10, QChar('0'))));
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    }
    const std::string program = TONVELO_PROGRAM;
    const std::string out = dir.path().toStdString();
    // The class as a learning platform hands it in.
    const std::string zip = out + "/class.zip";
    // Packed once, before the timed runs. If no archive comes of it, the ZIP row is left out
    // below.
    run({ "/usr/bin/env", "sh", "-c", "cd '" + out + "' && zip -qr class.zip class" });
    for (int i = 0; i < runs; ++i) {
        report("--export melody.wav (one melody)",
            run({ program, "--export", out + "/melody.wav", out + "/class/pupil01.mid" }));
        report("--export class.pdf (40 melody files)",
            run({ program, "--export", out + "/class.pdf", out + "/class" }));
        report("the same, --per-page 6",
            run({ program, "--export", out + "/six.pdf", "--per-page", "6", out + "/class" }));
        if (QFile::exists(QString::fromStdString(zip)))
            report("the same from a ZIP, --per-page 6",
                run({ program, "--export", out + "/zip.pdf", "--per-page", "6", zip }));
    }
    std::printf("sizes: melody.wav %lld KB, class.pdf %lld KB, six.pdf %lld KB\n",
        QFile(dir.filePath("melody.wav")).size() / 1024,
        QFile(dir.filePath("class.pdf")).size() / 1024,
        QFile(dir.filePath("six.pdf")).size() / 1024);
    return 0;
}
