// The window's own work: RedrawScore with all fourteen columns chosen, and note-button presses
// apart from their 100 ms preview (the picture files loaded, the score redrawn, the repaints).
// The preview's wait is taken out by a millisecond counter that runs fast; everything else,
// the Qt event loop included, is real.

#include "platform/outputs.h"
#include "window/form1.h"
#include "window/picturebutton.h"
#include "window/program.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

template <typename F> std::vector<double> timeEach(int times, F &&work)
{
    std::vector<double> ms;
    ms.reserve(std::size_t(times));
    for (int i = 0; i < times; ++i) {
        const auto start = Clock::now();
        work(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return ms;
}

void report(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %7.3f ms   p95 %7.3f ms   max %7.3f ms   (n = %zu)\n", what,
        ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), ms.size());
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::useRecordingOutputs(1);
    // Each reading is 50 ms on: a 100 ms preview passes in three polls.
    DWORD tick = 0;
    platform::setTickSource([&] { return tick += 50; });
    Program program;
    Form1 &form = program.window();
    // The picture files as the program finds them beside its executable.
    form.setPictureDirectory(QStringLiteral(TONVELO_PICTURE_DIRECTORY));

    QTimer::singleShot(0, [&] {
        for (int c = 0; c < melody::ColumnCount; ++c)
            form.model().ColumnChoice[c] = std::int16_t(1 + c % 6);
        report("RedrawScore, all fourteen columns chosen",
            timeEach(1000, [&](int) { form.RedrawScore(); }));

        QRandomGenerator random(42);
        report("note-button press, without its preview", timeEach(1000, [&](int) {
            form.Command4[random.bounded(melody::ButtonCount)]->click();
        }));
        app.quit();
    });
    return app.exec();
}
