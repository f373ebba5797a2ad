/*
 * Measures recorded samples: estimatePitch() finds the delay at which a tone best matches itself
 * and turns it into a frequency, and rms() gives the level of a stretch.
 */
#include "pitch.h"

#include <algorithm>
#include <cmath>

double estimatePitch(
    const std::vector<float> &samples, double sampleRate, double minHz, double maxHz)
{
    // At 48000 Hz, limits of 100 and 1000 Hz give lags from 48 to 480 samples.
    const std::size_t minLag = std::size_t(sampleRate / maxHz);
    const std::size_t maxLag = std::size_t(sampleRate / minHz);
    // Fewer than two periods of the lowest pitch give 0, as does finding no peak.
    if (samples.size() < 2 * maxLag)
        return 0;
    auto correlation = [&](std::size_t lag) {
        double sum = 0, energyA = 0, energyB = 0;
        for (std::size_t i = 0; i + lag < samples.size(); ++i) {
            sum += double(samples[i]) * samples[i + lag];
            energyA += double(samples[i]) * samples[i];
            energyB += double(samples[i + lag]) * samples[i + lag];
        }
        return energyA > 0 && energyB > 0 ? sum / std::sqrt(energyA * energyB) : 0.0;
    };
    // Sized for index maxLag + 1, which the peak test reads as the right-hand neighbour.
    std::vector<double> r(maxLag + 2);
    for (std::size_t lag = minLag - 1; lag <= maxLag + 1; ++lag)
        r[lag] = correlation(lag);
    // The first peak close to the best one: a subharmonic (twice the lag) scores nearly as high.
    const double best = *std::max_element(r.begin() + long(minLag), r.begin() + long(maxLag) + 1);
    for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            const double denominator = a - 2 * b + c;
            // Values 0.8, 1.0, 0.9 give 0.5 * -0.1 / -0.3, about 0.17 of a sample towards the
            // higher neighbour.
            const double shift = denominator != 0 ? 0.5 * (a - c) / denominator : 0;
            return sampleRate / (double(lag) + shift);
        }
    }
    return 0;
}

double rms(const std::vector<float> &samples, std::size_t from, std::size_t count)
{
    // The all-ones count means "to the end" and is tested first, since adding it to `from` would
    // wrap.
    const std::size_t end
        = std::min(samples.size(), count == ~std::size_t(0) ? samples.size() : from + count);
    double sum = 0;
    for (std::size_t i = from; i < end; ++i)
        sum += double(samples[i]) * samples[i];
    return end > from ? std::sqrt(sum / double(end - from)) : 0;
}
