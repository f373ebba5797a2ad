#include "systemports_p.h"

#include "alsaquiet_p.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

namespace {

constexpr const char *clientName = "Tonvelo";
// ALSA numbers its own clients (the system timer and announcements, "Midi Through") below
// this; sound cards and programs come after.
constexpr int firstDeviceClient = 16;
constexpr auto answerWithin = std::chrono::seconds(1);

constexpr unsigned soundingTypes = SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_SYNTHESIZER
    | SND_SEQ_PORT_TYPE_DIRECT_SAMPLE | SND_SEQ_PORT_TYPE_SAMPLE;

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

// Runs `work` on a thread of its own and waits for it at most `limit`. A call that has not
// come back by then is left to finish alone, and what it returns is dropped.
template <typename Work>
auto withinTime(std::chrono::milliseconds limit, Work work) -> std::optional<decltype(work())>
{
    using Result = decltype(work());
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, work = std::move(work)]() mutable {
        Result result = work();
        std::lock_guard lock(shared->mutex);
        shared->result = std::move(result);
        shared->done.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    if (!shared->done.wait_for(lock, limit, [&] { return shared->result.has_value(); }))
        return std::nullopt;
    return std::move(shared->result);
}

class PortOutput final : public MidiOutput {
public:
    // RtMidi reports a failed send as a warning.
    static void noteError(RtMidiError::Type type, const std::string &, void *self)
    {
        if (type != RtMidiError::DEBUG_WARNING)
            static_cast<PortOutput *>(self)->m_failed = true;
    }

    explicit PortOutput(std::unique_ptr<RtMidiOut> client)
        : m_client(std::move(client))
    {
        m_client->setErrorCallback(&PortOutput::noteError, this);
    }

    // A synthesizer keeps sounding a note whose end never came; they end before leaving.
    ~PortOutput() override { endSoundingNotes(); }

    bool send(const ShortMessage &message) override
    {
        m_failed = false;
        const std::array<unsigned char, 3> bytes { message.status, message.data1, message.data2 };
        try {
            m_client->sendMessage(bytes.data(), message.length);
        } catch (const RtMidiError &) {
            m_failed = true;
        }
        if (message.startsNote())
            m_sounding[message.channel() * 128 + message.data1] = true;
        else if (message.endsNote())
            m_sounding[message.channel() * 128 + message.data1] = false;
        return !m_failed;
    }

    // As Windows does it: every note still on ends, and every sustain pedal is let go.
    void reset() override
    {
        endSoundingNotes();
        for (std::uint8_t channel = 0; channel < 16; ++channel)
            send({ std::uint8_t(0xB0 | channel), 64, 0, 3 });
        MidiOutput::reset();
    }

private:
    void endSoundingNotes()
    {
        for (std::uint8_t channel = 0; channel < 16; ++channel)
            for (std::uint8_t key = 0; key < 128; ++key)
                if (m_sounding[channel * 128 + key])
                    send({ std::uint8_t(0x80 | channel), key, 0, 3 });
    }

    std::unique_ptr<RtMidiOut> m_client;
    std::array<bool, 16 * 128> m_sounding {};
    bool m_failed = false;
};

void ignoreRtMidiError(RtMidiError::Type, const std::string &, void *) { }

std::vector<SystemPort> readPorts()
{
    silenceAlsa();
    snd_seq_t *sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0)
        return {};
    std::vector<SystemPort> ports;
    snd_seq_client_info_t *client = nullptr;
    snd_seq_port_info_t *port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(sequencer, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(sequencer, port) >= 0)
            ports.push_back({ id, snd_seq_port_info_get_port(port),
                snd_seq_client_info_get_name(client), snd_seq_port_info_get_name(port),
                snd_seq_port_info_get_capability(port), snd_seq_port_info_get_type(port) });
    }
    snd_seq_close(sequencer);
    return ports;
}

std::unique_ptr<MidiOutput> openPort(const std::string &name)
{
    // RtMidi's constructor reports a missing sequencer on stderr before any error callback can
    // be set, so the sequencer is tried quietly first.
    silenceAlsa();
    snd_seq_t *sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0)
        return nullptr;
    snd_seq_close(sequencer);
    try {
        // The ALSA API asked for by name: RtMidi's automatic choice would try JACK, whose
        // openPort crashes when no JACK server runs.
        auto client = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, clientName);
        client->setErrorCallback(&ignoreRtMidiError, nullptr);
        // Port numbers shift when devices come and go; the name is what was chosen.
        for (unsigned i = 0, count = client->getPortCount(); i < count; ++i) {
            if (client->getPortName(i) != name)
                continue;
            client->openPort(i, clientName);
            if (!client->isPortOpen())
                return nullptr;
            return std::make_unique<PortOutput>(std::move(client));
        }
    } catch (const RtMidiError &) {
    }
    return nullptr;
}

class AlsaPorts final : public PortSystem {
public:
    std::vector<SystemPort> ports() override
    {
        return withinTime(answerWithin, &readPorts).value_or(std::vector<SystemPort> {});
    }

    std::unique_ptr<MidiOutput> open(const SystemPort &port) override
    {
        auto opened = withinTime(answerWithin, [name = port.name()] { return openPort(name); });
        return opened ? std::move(*opened) : nullptr;
    }
};

} // namespace

std::string SystemPort::name() const
{
    return clientName + ":" + portName + " " + std::to_string(client) + ":" + std::to_string(port);
}

bool acceptsNotes(const SystemPort &port)
{
    constexpr unsigned writable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    return (port.capability & writable) == writable
        && (port.capability & SND_SEQ_PORT_CAP_NO_EXPORT) == 0;
}

PortVerdict judgePort(const SystemPort &port, const std::string &wanted)
{
    if (!acceptsNotes(port))
        return { false, "takes no notes from other programs" };
    if (port.clientName == clientName)
        return { false, "this program's own" };
    if (!wanted.empty()) {
        if (lowered(port.name()).find(lowered(wanted)) != std::string::npos)
            return { true, "asked for by name" };
        return { false, "not the port asked for" };
    }
    if (port.client < firstDeviceClient || port.clientName == "Midi Through")
        return { false, "the sequencer's own, makes no sound" };
    if (port.type & soundingTypes)
        return { true, "a synthesizer" };
    if (port.clientName.starts_with("TiMidity"))
        return { true, "TiMidity++, a software synthesizer" };
    return { false, "not a synthesizer (a keyboard, controller or MIDI interface)" };
}

std::unique_ptr<PortSystem> makeAlsaPorts()
{
    return std::make_unique<AlsaPorts>();
}

} // namespace platform
