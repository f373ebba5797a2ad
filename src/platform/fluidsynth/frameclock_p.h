#pragma once

// Where a word sent at a given moment belongs among the frames rendered for the audio server,
// so that every word sounds the same time after it was sent.
//
// The server asks for frames as it plays them, enough each time to fill its buffer again; so
// the moment of a request and the last frame it asks for keep a steady relation, the server's
// clock against the system's, whatever the size of the request. A request can reach this
// program late, never early: the earliest relation seen lately is the true one. "Lately" is the
// last half second, so that a sound card's clock may drift from the system's.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace platform {

class FrameClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit FrameClock(double rate)
        : m_rate(rate)
    {
    }

    // The stream stopped and goes on (uncorked, connected anew, ran dry): the relation is taken
    // afresh. When its buffer is `refilled` from empty, the first request only fills it before
    // the server starts playing, and tells nothing of the relation.
    void restart(bool refilled)
    {
        m_first = m_end = 0;
        m_skip = refilled;
    }

    // A request, made at `now`, for the frames up to `endFrame`.
    void observe(std::int64_t endFrame, Clock::time_point now)
    {
        if (m_skip) {
            m_skip = false;
            return;
        }
        const double seen = framesAt(now) - double(endFrame);
        // The earliest relation of the last half second stays in front; any later one that
        // could still become the earliest stays behind it.
        while (m_end > m_first && at(m_end - 1).offset >= seen)
            --m_end;
        if (m_end - m_first == m_seen.size())
            ++m_first;
        at(m_end++) = { now, seen };
        while (now - at(m_first).at > memory)
            ++m_first;
    }

    bool ready() const { return m_end > m_first; }

    // The frame that, by the relation, ends the request made on time at moment `t`: the first
    // frame not yet asked for then. Only when ready().
    double frameAt(Clock::time_point t) const { return framesAt(t) - at(m_first).offset; }

private:
    static constexpr auto memory = std::chrono::milliseconds(500);

    struct Seen {
        Clock::time_point at;
        double offset;
    };

    double framesAt(Clock::time_point t) const
    {
        return std::chrono::duration<double>(t.time_since_epoch()).count() * m_rate;
    }

    // A ring of what was seen, from m_first to m_end; requests come no more often than a few
    // hundred times in the half second.
    Seen &at(std::size_t i) { return m_seen[i % m_seen.size()]; }
    const Seen &at(std::size_t i) const { return m_seen[i % m_seen.size()]; }

    double m_rate;
    std::array<Seen, 1024> m_seen {};
    std::size_t m_first = 0;
    std::size_t m_end = 0;
    bool m_skip = false;
};

} // namespace platform
