#pragma once

#include "platform/outputs.h"
#include "sound/eventpump.h"

#include <cstdint>
#include <functional>
#include <vector>

// A millisecond counter under the test's control. It keeps microseconds so that a poll can
// cost less than a millisecond, as on a real machine; installing it replaces GetTickCount.
class FakeClock {
public:
    explicit FakeClock(platform::DWORD startTick = 1000);
    ~FakeClock();
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    platform::DWORD tick() const
    {
        return static_cast<platform::DWORD>(m_startTick + m_micros / 1000);
    }
    // Milliseconds since the clock was made, without the wrap of the 32-bit counter.
    std::uint64_t elapsedMs() const { return m_micros / 1000; }
    std::uint64_t elapsedMicros() const { return m_micros; }
    void advanceMicros(std::uint64_t micros) { m_micros += micros; }

private:
    platform::DWORD m_startTick;
    std::uint64_t m_micros = 0;
};

// An event pump on a FakeClock. Each run of pending events costs `pollMicros` of clock time;
// a sleep moves the clock on to its end or to the next scheduled handler. Handlers scheduled
// with at() run inside runPending(), nested in whatever wait is under way, like clicks.
class ScriptedPump final : public sound::EventPump {
public:
    explicit ScriptedPump(FakeClock &clock, std::uint64_t pollMicros = 10);
    ~ScriptedPump() override;

    // Runs `handler` at the first poll at or after `elapsedMs` of the clock.
    void at(std::uint64_t elapsedMs, std::function<void()> handler);

    void runPending() override;
    void waitForEvents(int milliseconds) override;
    bool endRequested() const override { return ending; }

    // Set by a handler to stand for the window being closed.
    bool ending = false;
    int runs = 0;
    int sleeps = 0;
    // The longest single sleep asked for, in milliseconds.
    int longestSleep = 0;

private:
    struct Scheduled {
        std::uint64_t dueMicros;
        std::function<void()> handler;
    };
    FakeClock &m_clock;
    std::uint64_t m_pollMicros;
    std::vector<Scheduled> m_scheduled;
};
