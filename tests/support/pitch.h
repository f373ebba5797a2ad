#pragma once

#include <cstddef>
#include <vector>

// The fundamental frequency of a steady tone, from the strongest peak of its normalised
// autocorrelation between `minHz` and `maxHz` (refined by a parabola through the peak). Zero
// crossings would count the piano's strong overtones instead.
double estimatePitch(
    const std::vector<float> &samples, double sampleRate, double minHz = 100, double maxHz = 1000);

double rms(
    const std::vector<float> &samples, std::size_t from = 0, std::size_t count = ~std::size_t(0));
