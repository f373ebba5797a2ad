#pragma once

// Where a word sent at a given moment belongs among the frames rendered for the audio server,
// so that every word sounds the same time after it was sent.
//
// The server asks for frames as it plays them, enough each time to fill its buffer again; so
// the moment of a request and the last frame it asks for keep a steady relation, the server's
// clock against the system's, whatever the size of the request. A request can reach this
// program late, never early: the earliest relation seen lately is the true one. "Lately" is the
// last half second, so that a sound card's clock may drift from the system's.

#include <chrono>
#include <cstdint>
#include <deque>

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
        m_earliest.clear();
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
        while (!m_earliest.empty() && m_earliest.back().offset >= seen)
            m_earliest.pop_back();
        m_earliest.push_back({ now, seen });
        while (now - m_earliest.front().at > memory)
            m_earliest.pop_front();
    }

    bool ready() const { return !m_earliest.empty(); }

    // The frame that, by the relation, ends the request made on time at moment `t`: the first
    // frame not yet asked for then. Only when ready().
    double frameAt(Clock::time_point t) const { return framesAt(t) - m_earliest.front().offset; }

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

    double m_rate;
    std::deque<Seen> m_earliest;
    bool m_skip = false;
};

} // namespace platform
