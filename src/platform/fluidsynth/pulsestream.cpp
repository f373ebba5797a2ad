#include "pulsestream_p.h"

#include <pulse/pulseaudio.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {

// How long a server that is not there, or has gone, is left before it is tried again; and
// how soon at the earliest when a note asks for it.
constexpr pa_usec_t retryInterval = PA_USEC_PER_SEC;
constexpr auto soonestRetry = std::chrono::milliseconds(100);

pa_sample_spec sampleSpec(int rate)
{
    // A frame is two 32-bit floats, 8 bytes; framesWanted() divides by the same size.
    return { PA_SAMPLE_FLOAT32NE, std::uint32_t(rate), 2 };
}

} // namespace

struct PulseStream::State {
    Source &source;
    Format format;
    int wakeFd = -1;
    pa_threaded_mainloop *loop = nullptr;
    pa_mainloop_api *api = nullptr;
    pa_defer_event *begin = nullptr;
    pa_io_event *wakeEvent = nullptr;
    pa_time_event *retry = nullptr;
    pa_time_event *release = nullptr;
    pa_context *context = nullptr;
    pa_stream *stream = nullptr;
    bool corked = true;
    bool empty = true; // nothing written since the stream was made or ran dry
    bool released = false;
    Clock::time_point lastAttempt;

    State(Source &s, const Format &f)
        : source(s)
        , format(f)
    {
    }

    ~State()
    {
        // With the thread stopped nothing else touches the connection.
        if (loop)
            pa_threaded_mainloop_stop(loop);
        disconnect();
        if (api) {
            if (retry)
                api->time_free(retry);
            if (release)
                api->time_free(release);
            if (wakeEvent)
                api->io_free(wakeEvent);
            if (begin)
                api->defer_free(begin);
        }
        if (loop)
            pa_threaded_mainloop_free(loop);
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    static State &of(void *data) { return *static_cast<State *>(data); }

    // A defer event fires on every turn of the loop until it is disabled or freed, so this one
    // frees itself to run once. When prepare() fails, nothing connects and no retry is set, so
    // connectNow() does nothing either.
    static void began(pa_mainloop_api *api, pa_defer_event *event, void *data)
    {
        State &s = of(data);
        api->defer_free(event);
        s.begin = nullptr;
        if (s.source.prepare())
            s.connect();
    }

    static void wakeReceived(
        pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags_t, void *data)
    {
        // Reading sets the counter back to zero; left unread, it would keep the event firing.
        // Three wakes before the loop gets here read as 3 and give one woken(), so the Source must
        // deal with everything waiting in one call.
        std::uint64_t count = 0;
        (void)!::read(fd, &count, sizeof count);
        of(data).source.woken();
    }

    static void retryDue(
        pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *data)
    {
        State &s = of(data);
        api->time_free(event);
        // Cleared before connecting, or a failing attempt could not set the next timer.
        s.retry = nullptr;
        s.connect();
    }

    static void releaseDue(
        pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *data)
    {
        State &s = of(data);
        api->time_free(event);
        s.release = nullptr;
        s.disconnect();
        s.released = true;
        s.source.woken();
    }

    static void contextChanged(pa_context *context, void *data)
    {
        State &s = of(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            s.createStream();
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            s.lost();
            break;
        default:
            break;
        }
    }

    static void streamChanged(pa_stream *stream, void *data)
    {
        State &s = of(data);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            // Made corked: given back after a while unless a sound comes.
            s.armRelease(s.corked);
            s.source.woken();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            s.lost();
            break;
        default:
            break;
        }
    }

    static void framesWanted(pa_stream *stream, std::size_t bytes, void *data)
    {
        State &s = of(data);
        // Read once, so that a request served in several buffers counts as one moment: in
        // FrameClock the last buffer's end frame gives the smallest offset and replaces those
        // before it.
        const auto now = Clock::now();
        constexpr std::size_t frameBytes = 2 * sizeof(float);
        while (bytes >= frameBytes) {
            void *buffer = nullptr;
            std::size_t size = bytes;
            if (pa_stream_begin_write(stream, &buffer, &size) < 0 || !buffer)
                return;
            size -= size % frameBytes;
            s.source.fill(static_cast<float *>(buffer), int(size / frameBytes), now);
            if (pa_stream_write(stream, buffer, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return;
            s.empty = false;
            bytes -= size;
        }
    }

    // The server must fill its buffer from empty again, so the Source takes its timing afresh.
    static void ranDry(pa_stream *, void *data)
    {
        State &s = of(data);
        s.empty = true;
        s.source.resumed(true);
    }

    void connect()
    {
        if (context)
            return;
        released = false;
        lastAttempt = Clock::now();
        pa_proplist *properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, format.name);
        pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "org.tonvelo.Tonvelo");
        pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "org.tonvelo.Tonvelo");
        context = pa_context_new_with_proplist(api, format.name, properties);
        pa_proplist_free(properties);
        if (!context) {
            retryLater();
            return;
        }
        pa_context_set_state_callback(context, &contextChanged, this);
        // The desktop starts its own server; starting one from here would wait for it.
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            lost();
    }

    void createStream()
    {
        const pa_sample_spec spec = sampleSpec(format.rate);
        stream = pa_stream_new(context, format.name, &spec, nullptr);
        if (!stream) {
            lost();
            return;
        }
        pa_stream_set_state_callback(stream, &streamChanged, this);
        pa_stream_set_write_callback(stream, &framesWanted, this);
        pa_stream_set_underflow_callback(stream, &ranDry, this);
        pa_buffer_attr buffering {};
        buffering.maxlength = std::uint32_t(-1);
        // At 48000 frames a second, 10 ms are 480 frames or 3840 bytes, and the 4 ms of minreq are
        // 192 frames or 1536 bytes.
        buffering.tlength
            = std::uint32_t(pa_usec_to_bytes(pa_usec_t(format.latency.count()), &spec));
        // All ones leaves the choice to the server, which then holds playback back until the
        // buffer is about full.
        buffering.prebuf = std::uint32_t(-1);
        buffering.minreq
            = std::uint32_t(pa_usec_to_bytes(pa_usec_t(format.request.count()), &spec));
        buffering.fragsize = std::uint32_t(-1);
        // The latency asked for is the whole of it, the server's own buffer included.
        const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
        // Must agree with the START_CORKED flag, since setCorked() ignores a request for the state
        // noted here.
        corked = true;
        empty = true;
        if (pa_stream_connect_playback(stream, nullptr, &buffering, flags, nullptr, nullptr) < 0)
            lost();
    }

    // The server went away, or could not be reached: silence until it can be again.
    void lost()
    {
        // The order matters: woken() may call connectNow(), which needs the old context gone and
        // the timer set. An attempt that fails at once does not loop through here, as connectNow()
        // refuses within soonestRetry of the last one.
        disconnect();
        retryLater();
        source.woken();
    }

    void disconnect()
    {
        armRelease(false);
        if (stream) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa_stream_set_underflow_callback(stream, nullptr, nullptr);
            // Drops what is buffered: nothing waits for it to play.
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        corked = true;
    }

    // The stream is released once it has been corked for format.releaseAfter.
    void armRelease(bool arm)
    {
        if (release) {
            api->time_free(release);
            release = nullptr;
        }
        if (!arm)
            return;
        timeval at {};
        pa_timeval_add(pa_gettimeofday(&at),
            pa_usec_t(std::chrono::duration_cast<std::chrono::microseconds>(format.releaseAfter)
                          .count()));
        release = api->time_new(api, &at, &releaseDue, this);
    }

    void retryLater()
    {
        if (retry)
            return;
        // The loop's timers take an absolute wall-clock time, not a delay.
        timeval at {};
        pa_timeval_add(pa_gettimeofday(&at), retryInterval);
        retry = api->time_new(api, &at, &retryDue, this);
    }
};

PulseStream::PulseStream(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

PulseStream::~PulseStream() = default;

// A server that is not running is no failure here: connecting begins later, on the loop's thread.
std::unique_ptr<PulseStream> PulseStream::start(Source &source, const Format &format)
{
    auto state = std::make_unique<State>(source, format);
    state->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    state->loop = pa_threaded_mainloop_new();
    if (state->wakeFd < 0 || !state->loop)
        return nullptr;
    pa_threaded_mainloop_set_name(state->loop, "tonvelo-audio");
    state->api = pa_threaded_mainloop_get_api(state->loop);
    // Both events are made before the thread starts, while nothing else uses the loop's api.
    state->wakeEvent = state->api->io_new(
        state->api, state->wakeFd, PA_IO_EVENT_INPUT, &State::wakeReceived, state.get());
    state->begin = state->api->defer_new(state->api, &State::began, state.get());
    if (!state->wakeEvent || !state->begin || pa_threaded_mainloop_start(state->loop) < 0)
        return nullptr;
    return std::unique_ptr<PulseStream>(new PulseStream(std::move(state)));
}

// May be called from another thread: it touches only the descriptor, which stays the same after
// start(), and never blocks.
void PulseStream::wake()
{
    const std::uint64_t one = 1;
    // A full counter has a wake pending already.
    (void)!::write(m_state->wakeFd, &one, sizeof one);
}

bool PulseStream::connecting() const
{
    if (!m_state->context)
        return false;
    // A context without a stream is still on its way to the server; lost() clears one that failed.
    if (!m_state->stream)
        return true;
    return pa_stream_get_state(m_state->stream) == PA_STREAM_CREATING;
}

bool PulseStream::ready() const
{
    return m_state->stream && pa_stream_get_state(m_state->stream) == PA_STREAM_READY;
}

bool PulseStream::corked() const
{
    return m_state->corked;
}

void PulseStream::setCorked(bool corked)
{
    if (!ready() || corked == m_state->corked)
        return;
    m_state->corked = corked;
    if (pa_operation *operation = pa_stream_cork(m_state->stream, corked, nullptr, nullptr))
        pa_operation_unref(operation);
    m_state->armRelease(corked);
    if (!corked)
        m_state->source.resumed(m_state->empty);
}

bool PulseStream::released() const
{
    return m_state->released;
}

void PulseStream::connectNow()
{
    State &s = *m_state;
    if (s.context)
        return;
    if (s.retry) {
        if (Clock::now() - s.lastAttempt < soonestRetry)
            return;
        s.api->time_free(s.retry);
        s.retry = nullptr;
    }
    s.connect();
}

} // namespace platform
