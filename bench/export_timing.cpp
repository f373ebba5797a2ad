// The teacher's command line: `tonvelo --export` of a sound file for one melody and of one PDF
// for a class of 40 named melody files, one and six to a page, and of the same class from a
// ZIP, each timed from process start to end, with its peak memory; then one PDF of 40, 400 and
// 4,000 melodies, a page each, with its size a melody.
//
//   bench_export_timing [runs] [program]     (by default the tonvelo built beside it)

#include "melody/midifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

struct Figures {
    double ms = 0;
    double peakMegabytes = 0;
    int status = -1;
};

Figures run(std::vector<std::string> arguments)
{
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
    wait4(pid, &status, 0, &usage);
    figures.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
    figures.peakMegabytes = double(usage.ru_maxrss) / 1024;
    figures.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return figures;
}

void report(const char *what, const Figures &f)
{
    std::printf(
        "%-40s %8.1f ms   peak %6.1f MB   exit %d\n", what, f.ms, f.peakMegabytes, f.status);
}

// `pupils` named melody files in `folder`, the same every time.
void writeClass(const QString &folder, int pupils)
{
    QDir().mkpath(folder);
    std::mt19937 random(40);
    for (int pupil = 1; pupil <= pupils; ++pupil) {
        melody::Choices choices {};
        for (auto &choice : choices)
            choice = std::int16_t(random() % 7);
        const auto bytes = melody::WriteMidiFile(
            choices, { "pupil" + std::to_string(pupil), "3年1組", std::to_string(pupil) });
        QFile file(
            QDir(folder).filePath(QStringLiteral("pupil%1.mid").arg(pupil, 4, 10, QChar('0'))));
        file.open(QIODevice::WriteOnly);
        file.write(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string program = argc > 2 ? argv[2] : TONVELO_PROGRAM;
    QTemporaryDir dir;
    writeClass(dir.filePath(QStringLiteral("class")), 40);
    const std::string out = dir.path().toStdString();
    // The class as a learning platform hands it in.
    const std::string zip = out + "/class.zip";
    run({ "/usr/bin/env", "sh", "-c", "cd '" + out + "' && zip -qr class.zip class" });
    for (int i = 0; i < runs; ++i) {
        report("--export melody.wav (one melody)",
            run({ program, "--export", out + "/melody.wav", out + "/class/pupil0001.mid" }));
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

    std::printf("\none PDF, a page a melody: time, peak memory, size a melody\n");
    for (int pupils : { 40, 400, 4000 }) {
        const QString folder = dir.filePath(QStringLiteral("class%1").arg(pupils));
        writeClass(folder, pupils);
        const std::string pdf = out + "/class" + std::to_string(pupils) + ".pdf";
        for (int i = 0; i < runs; ++i) {
            const Figures f = run({ program, "--export", pdf, folder.toStdString() });
            std::printf("%5d melodies %8.1f ms   peak %6.1f MB   %5.2f KB a melody   exit %d\n",
                pupils, f.ms, f.peakMegabytes,
                double(QFile(QString::fromStdString(pdf)).size()) / 1024 / pupils, f.status);
            std::fflush(stdout);
        }
    }
    return 0;
}
