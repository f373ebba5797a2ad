// A four-bar playback in a real Qt event loop, through the recording output: how close each
// note starts to the ideal schedule, how long the whole takes, and how busy the processor is
// meanwhile.

#include "recordedoutputs.h"

#include "melody/playback.h"
#include "melody/rhythmtemplate.h"
#include "sound/module1.h"
#include "window/qteventpump.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <thread>

namespace {

double processSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Run {
    double meanError = 0, maxError = 0, totalMs = 0, cpuShare = 0, startPhase = 0;
    // The same against the schedule laid from the counter step at which the playback began:
    // what the waits themselves add, without the fraction of a millisecond that the first
    // wait loses to the counter's granularity.
    double meanGridError = 0, maxGridError = 0;
};

Run playOnce(melody::MelodyModel &model)
{
    RecordedOutputs outputs;
    const auto &log = outputs.log;
    outputs.open();
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = processSeconds();
    melody::PlayFourBars(model);
    const auto wallEnd = std::chrono::steady_clock::now();
    const double cpuEnd = processSeconds();

    // An onset is a word that begins an event: the sounding word of a note, the word of a rest.
    std::vector<std::chrono::steady_clock::time_point> onsets;
    for (const auto &sent : log->words) {
        const bool sounding = ((sent.word >> 16) & 0x7F) != 0;
        const bool isRest = onsets.size() < melody::RhythmTemplate.size()
            && melody::RhythmTemplate[onsets.size()].kind == melody::RhythmEvent::Kind::Rest;
        if (sounding || (isRest && (onsets.empty() || sent.time > onsets.back())))
            onsets.push_back(sent.time);
    }
    Run run;
    const auto t0 = onsets.front();
    const auto sinceEpoch
        = std::chrono::duration<double, std::milli>(t0.time_since_epoch()).count();
    run.startPhase = sinceEpoch - std::floor(sinceEpoch);
    double idealMs = 0, sumError = 0, sumGridError = 0;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        const double actualMs = std::chrono::duration<double, std::milli>(onsets[i] - t0).count();
        const double error = std::abs(actualMs - idealMs);
        const double gridError = i == 0 ? 0 : std::abs(actualMs + run.startPhase - idealMs);
        sumError += error;
        sumGridError += gridError;
        run.maxError = std::max(run.maxError, error);
        run.maxGridError = std::max(run.maxGridError, gridError);
        idealMs += melody::RhythmTemplate[i].milliseconds;
    }
    run.meanError = sumError / double(onsets.size());
    run.meanGridError = sumGridError / double(onsets.size());
    run.totalMs = std::chrono::duration<double, std::milli>(wallEnd - t0).count();
    run.cpuShare = (cpuEnd - cpuStart) / std::chrono::duration<double>(wallEnd - wallStart).count();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtEventPump pump;
    sound::setEventPump(&pump);
    melody::MelodyModel model;
    model.PitchTable = melody::scalePitches;

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("four-bar playback, %d runs in a Qt event loop (recording output)\n", runs);
    std::printf("%-4s %9s %9s %10s %10s %10s %8s %9s\n", "run", "mean err", "max err", "grid mean",
        "grid max", "total", "cpu %", "phase");
    std::mt19937 random(std::random_device {}());
    std::vector<Run> all;
    QTimer::singleShot(0, [&] {
        for (int i = 1; i <= runs; ++i) {
            // A click comes at any moment within the counter's millisecond.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 1000));
            const Run r = playOnce(model);
            all.push_back(r);
            std::printf("%-4d %9.3f %9.3f %10.3f %10.3f %10.3f %8.3f %9.3f\n", i, r.meanError,
                r.maxError, r.meanGridError, r.maxGridError, r.totalMs, 100 * r.cpuShare,
                r.startPhase);
            std::fflush(stdout);
        }
        auto mean = [&](double Run::*field) {
            double sum = 0;
            for (const Run &r : all)
                sum += r.*field;
            return sum / double(all.size());
        };
        auto worst = [&](double Run::*field) {
            double most = 0;
            for (const Run &r : all)
                most = std::max(most, r.*field);
            return most;
        };
        std::printf("all  %9.3f %9.3f %10.3f %10.3f %10.3f %8.3f   (ms; worst for max)\n",
            mean(&Run::meanError), worst(&Run::maxError), mean(&Run::meanGridError),
            worst(&Run::maxGridError), mean(&Run::totalMs), 100 * mean(&Run::cpuShare));
        app.quit();
    });
    return app.exec();
}
