// The window's own work, as designed (scale 1.0) and scaled down as on a 1280 x 800 laptop
// (0.66): RedrawScore with all fourteen columns chosen followed by the staff's repaint on the
// screen, and note-button presses apart from their 100 ms preview (the picture files loaded,
// the score redrawn, everything the press changed repainted). The preview's wait is taken out by a
// millisecond counter that runs fast; everything else, the Qt event loop included, is real.
// Then a change kept: the session's file written whole and renamed into place, which a press
// does at most once a second (in a data folder of the benchmark's own, on the same disk).

#include "platform/outputs.h"
#include "window/form1.h"
#include "window/picturebutton.h"
#include "window/program.h"
#include "window/staffcanvas.h"

#include "design/fit.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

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

// Prints the figures and returns the median.
double report(const char *what, double scale, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s at %.2f  median %7.3f ms   p95 %7.3f ms   max %7.3f ms   (n = %zu)\n", what,
        scale, ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back(), ms.size());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a display: an offscreen 1920 x 1080 screen, where the design fits as designed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TONVELO_SCREEN_CONFIG);
    QApplication app(argc, argv);
    // The melodies it keeps go to a folder of its own, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    platform::useRecordingOutputs(1);
    // Each reading is 50 ms on: a 100 ms preview passes in three polls.
    DWORD tick = 0;
    platform::setTickSource([&] { return tick += 50; });
    Program program;
    Form1 &form = program.window();
    // The picture files as the program finds them beside its executable.
    form.setPictureDirectory(QStringLiteral(TONVELO_PICTURE_DIRECTORY));

    QTimer::singleShot(0, [&] {
        // Fitted to its screen once it is on it; from then on it follows the size it is given.
        while (!form.windowHandle()->isExposed())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const std::vector<double> scales { 1.0, 0.66 };
        std::vector<std::vector<double>> redraw(scales.size()), press(scales.size());
        // What the window took: a window manager may hold it to the screen.
        std::vector<double> shown(scales.size());
        QRandomGenerator random(42);
        // Rounds taking turns, so that the machine's ups and downs fall on both scales alike.
        for (int round = 0; round < 10; ++round)
            for (std::size_t s = 0; s < scales.size(); ++s) {
                const design::Size size = design::scaledClient(scales[s]);
                form.resize(int(size.width), int(size.height));
                QApplication::processEvents();
                shown[s] = form.scale();
                for (int c = 0; c < melody::ColumnCount; ++c)
                    form.form().model().ColumnChoice[c] = std::int16_t(1 + c % 6);
                const auto r = timeEach(200, [&](int) {
                    form.form().RedrawScore();
                    form.Picture1->repaint();
                });
                redraw[s].insert(redraw[s].end(), r.begin(), r.end());
                const auto p = timeEach(
                    200, [&](int) { form.Command4[random.bounded(melody::ButtonCount)]->click(); });
                press[s].insert(press[s].end(), p.begin(), p.end());
            }
        std::vector<double> redrawMedian, pressMedian;
        for (std::size_t s = 0; s < scales.size(); ++s) {
            redrawMedian.push_back(
                report("RedrawScore and the staff's repaint", shown[s], redraw[s]));
            pressMedian.push_back(
                report("note press and its repaint, without preview", shown[s], press[s]));
        }
        std::printf("at %.2f against %.2f: redraw %+.0f %%, press %+.0f %%\n", shown[1], shown[0],
            100 * (redrawMedian[1] / redrawMedian[0] - 1),
            100 * (pressMedian[1] / pressMedian[0] - 1));
        std::vector<double> kept;
        for (int i = 0; i < 50; ++i) {
            form.form().Command4_Click(random.bounded(melody::ButtonCount));
            kept.push_back(timeEach(1, [&](int) { form.files().keepNow(); }).front());
        }
        report("a change kept (written whole, renamed)", form.scale(), kept);
        app.quit();
    });
    return app.exec();
}
