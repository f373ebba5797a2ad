#pragma once

// A playback stream to the desktop's audio server, through PulseAudio's asynchronous client
// API (PipeWire desktops serve it too, through pipewire-pulse). Everything the stream does runs
// on a thread of its own: connecting, which can take as long as the server takes to answer,
// connecting again after the server went away or when it was not there yet, and filling the
// server's buffer. Another thread only ever wakes it, which never waits.
//
// A corked stream asks for nothing, and the thread sleeps; an uncorked one asks for a small
// buffer's worth of frames at a time. A stream corked for a while is released: it and the
// connection are given back to the server, which then has nothing of this program's, until the
// source asks for them again (connectNow).

#include <chrono>
#include <memory>

namespace platform {

class PulseStream {
public:
    using Clock = std::chrono::steady_clock;

    // What the stream plays. Called on the stream's thread only.
    class Source {
    public:
        virtual ~Source() = default;
        // Once, before the first connection: slow preparations go here. False leaves the
        // stream unconnected for good.
        virtual bool prepare() = 0;
        // Fills `frames` interleaved stereo frames, which the server asked for at `now`.
        virtual void fill(float *samples, int frames, Clock::time_point now) = 0;
        // After wake(), and whenever the stream has become ready or has gone.
        virtual void woken() = 0;
        // The frames asked for next follow a pause: the stream was uncorked, or ran dry. When
        // its buffer is `refilled` from empty (a new stream, one that ran dry), the server
        // starts playing only once the first request has been filled.
        virtual void resumed(bool refilled) = 0;
    };

    struct Format {
        const char *name; // the client's and the stream's, as the desktop's mixer shows them
        int rate;
        // The buffer the server keeps, and the least part of it asked for at a time.
        std::chrono::microseconds latency;
        std::chrono::microseconds request;
        // How long a stream stays corked before it is released.
        std::chrono::milliseconds releaseAfter;
    };

    // Null when the client library cannot be used. The connection is made in the background.
    static std::unique_ptr<PulseStream> start(Source &source, const Format &format);
    ~PulseStream();
    PulseStream(const PulseStream &) = delete;
    PulseStream &operator=(const PulseStream &) = delete;

    // From any thread, at once: the source's woken() runs soon on the stream's thread.
    void wake();

    // On the stream's thread only.
    bool connecting() const;
    bool ready() const;
    bool corked() const;
    void setCorked(bool corked);
    // Released after being corked a while, rather than lost: no retry is due.
    bool released() const;
    // Reaches the server now: a released stream at once, one whose server was away rather than
    // at the next retry (but not more often than every tenth of a second).
    void connectNow();

private:
    struct State;
    explicit PulseStream(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace platform
