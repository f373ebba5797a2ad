// The program as it runs, with a script of clicks instead of a pupil, for the tests that watch
// how the process ends. It prints, as they happen, every MIDI word sent ("W <ms> <word>") and
// every reset of the output ("R <ms> reset") and every scripted step ("E <ms> <step>"), in
// milliseconds of the monotonic clock, and flushes
// each line, so that what a process sent before it died is known.
//
//   exitprobe <scenario> [--built-in]
//
// Scenarios: exit-idle, exit-during-playback, close-idle, close-during-playback,
// close-during-preview; presses (two notes, the second soon after the first, then it runs on
// until it is ended from outside). With --built-in the real outputs are used (words are not
// printed).

#include "platform/outputs.h"
#include "window/picturebutton.h"
#include "window/program.h"

#include "monotonic.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

void step(const char *name)
{
    std::printf("E %.3f %s\n", monotonicMs(), name);
    std::fflush(stdout);
}

class PrintingOutput final : public platform::MidiOutput {
public:
    bool send(const platform::ShortMessage &m) override
    {
        std::printf("W %.3f %06x\n", monotonicMs(), unsigned(m.word()));
        std::fflush(stdout);
        return true;
    }
    void reset() override
    {
        std::printf("R %.3f reset\n", monotonicMs());
        std::fflush(stdout);
    }
};

class PrintingOutputs final : public platform::OutputProvider {
public:
    unsigned count() override { return 1; }
    std::unique_ptr<platform::MidiOutput> open(unsigned) override
    {
        return std::make_unique<PrintingOutput>();
    }
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const QString scenario = QString::fromLatin1(argv[1]);
    if (argc < 3 || QByteArray(argv[2]) != "--built-in")
        platform::setOutputProvider(std::make_unique<PrintingOutputs>());
    QApplication app(argc, argv);
    Program program;
    Form1 &window = program.window();
    step("shown");

    if (scenario == "presses") {
        // Column 0's upper レ, then column 1's ド: kept at once, and within a second.
        QTimer::singleShot(100, [&] { window.Command4[0]->click(); });
        QTimer::singleShot(300, [&] {
            window.Command4[7]->click();
            step("pressed");
        });
        return app.exec();
    }
    // The playback starts at 50 ms; 700 ms is during column 1 (600 to 800 ms into it).
    const bool duringPlayback
        = scenario.endsWith("during-playback") || scenario == "close-during-preview";
    if (duringPlayback)
        QTimer::singleShot(50, [&] { window.Command3->click(); });
    if (scenario == "close-during-preview")
        QTimer::singleShot(700, [&] { window.Command4[2]->click(); });
    QTimer::singleShot(duringPlayback ? 750 : 100, [&] {
        if (scenario.startsWith("exit")) {
            step("exit");
            window.Command5->click();
            step("exit returned"); // never reached
        } else {
            step("close");
            window.close();
        }
    });
    const int status = app.exec();
    step("ended");
    return status;
}
