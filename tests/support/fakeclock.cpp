/*
 * Puts a hand-driven clock behind the platform's tick source and an event pump that moves that
 * clock behind the sound module. Each poll or sleep adds simulated time, so a wait of seconds
 * finishes at once and repeats exactly. The pump keeps a reference to the clock, so the clock must
 * outlive it.
 */
#include "fakeclock.h"

#include <algorithm>

FakeClock::FakeClock(platform::DWORD startTick)
    : m_startTick(startTick)
{
    platform::setTickSource([this] { return tick(); });
}

FakeClock::~FakeClock()
{
    platform::setTickSource({});
}

ScriptedPump::ScriptedPump(FakeClock &clock, std::uint64_t pollMicros)
    : m_clock(clock)
    , m_pollMicros(pollMicros)
{
    sound::setEventPump(this);
}

ScriptedPump::~ScriptedPump()
{
    sound::setEventPump(nullptr);
}

void ScriptedPump::at(std::uint64_t elapsedMs, std::function<void()> handler)
{
    m_scheduled.push_back({ elapsedMs * 1000, std::move(handler) });
    // A stable sort keeps handlers due at the same time in the order they were added.
    std::stable_sort(m_scheduled.begin(), m_scheduled.end(),
        [](const Scheduled &a, const Scheduled &b) { return a.dueMicros < b.dueMicros; });
}

void ScriptedPump::runPending()
{
    ++runs;
    m_clock.advanceMicros(m_pollMicros);
    while (!m_scheduled.empty() && m_scheduled.front().dueMicros <= m_clock.elapsedMicros()) {
        // Removed before it is called, because a handler may call at() or start a wait that
        // re-enters this loop.
        auto handler = std::move(m_scheduled.front().handler);
        m_scheduled.erase(m_scheduled.begin());
        handler();
    }
}

void ScriptedPump::waitForEvents(int milliseconds)
{
    ++sleeps;
    longestSleep = std::max(longestSleep, milliseconds);
    std::uint64_t until = m_clock.elapsedMicros() + std::uint64_t(milliseconds) * 1000;
    // The inner max keeps an overdue handler from pulling `until` behind the clock, which would
    // wrap the unsigned subtraction below.
    if (!m_scheduled.empty())
        until = std::min(until, std::max(m_scheduled.front().dueMicros, m_clock.elapsedMicros()));
    m_clock.advanceMicros(until - m_clock.elapsedMicros());
}
