#pragma once

// Where a word sent at a given moment belongs among the frames rendered for the audio server,
// so that every word sounds the same time after it was sent.
//
// The server asks for frames as it plays them, enough each time to fill its buffer again; so
// the moment of a request and the last frame it asks for keep a steady relation, the server's
// clock against the system's, whatever the size of the request. A request can reach this
// program late, never early: the earliest relation seen is the true one. It is allowed to creep a
// little later with time, as a sound card's clock drifts from the system's, and is taken afresh
// whenever the stream stops and goes on.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace platform {

class FrameClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit FrameClock(double rate)
        : m_rate(rate)
    {
    }

    // The stream stopped and goes on (corked, ran dry, connected anew).
    void restart() { m_offset = std::numeric_limits<double>::infinity(); }

    // A request, made at `now`, for the frames up to `endFrame`.
    void observe(std::int64_t endFrame, Clock::time_point now)
    {
        const double seen = framesAt(now) - double(endFrame);
        if (m_offset == std::numeric_limits<double>::infinity()) {
            m_offset = seen;
        } else {
            const double elapsed = std::chrono::duration<double>(now - m_lastRequest).count();
            m_offset = std::min(m_offset + driftAllowance * m_rate * elapsed, seen);
        }
        m_lastRequest = now;
    }

    bool ready() const { return m_offset != std::numeric_limits<double>::infinity(); }

    // The frame that, by the relation, ends the request made on time at moment `t`: the first
    // frame not yet asked for then.
    double frameAt(Clock::time_point t) const { return framesAt(t) - m_offset; }

private:
    // Sound cards' clocks stay within about 100 parts per million of the system's.
    static constexpr double driftAllowance = 200e-6;

    double framesAt(Clock::time_point t) const
    {
        return std::chrono::duration<double>(t.time_since_epoch()).count() * m_rate;
    }

    double m_rate;
    double m_offset = std::numeric_limits<double>::infinity();
    Clock::time_point m_lastRequest;
};

} // namespace platform
