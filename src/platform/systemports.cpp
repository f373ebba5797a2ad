#include "systemports_p.h"

#include "alsaquiet_p.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>

#include <array>
#include <charconv>

namespace platform {

namespace {

constexpr const char *clientName = "Tonvelo";

class SystemPort final : public MidiOutput {
public:
    // RtMidi reports a failed send as a warning.
    static void noteError(RtMidiError::Type type, const std::string &, void *self)
    {
        if (type != RtMidiError::DEBUG_WARNING)
            static_cast<SystemPort *>(self)->m_failed = true;
    }

    explicit SystemPort(std::unique_ptr<RtMidiOut> client)
        : m_client(std::move(client))
    {
        m_client->setErrorCallback(&SystemPort::noteError, this);
    }

    ~SystemPort() override
    {
        // A synthesizer keeps sounding a note whose end never came; end them before leaving.
        for (std::uint8_t channel = 0; channel < 16; ++channel)
            for (std::uint8_t key = 0; key < 128; ++key)
                if (m_sounding[channel * 128 + key])
                    send({ std::uint8_t(0x80 | channel), key, 0, 3 });
    }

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

private:
    std::unique_ptr<RtMidiOut> m_client;
    std::array<bool, 16 * 128> m_sounding {};
    bool m_failed = false;
};

void ignoreRtMidiError(RtMidiError::Type, const std::string &, void *) { }

// RtMidi's constructor reports a missing sequencer on stderr before any error callback can be
// set, so the sequencer is tried quietly first.
bool sequencerAvailable()
{
    silenceAlsa();
    snd_seq_t *sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0)
        return false;
    snd_seq_close(sequencer);
    return true;
}

std::unique_ptr<RtMidiOut> makeClient()
{
    if (!sequencerAvailable())
        return nullptr;
    try {
        // The ALSA API asked for by name: RtMidi's automatic choice would try JACK, whose
        // openPort crashes when no JACK server runs.
        auto client = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, clientName);
        client->setErrorCallback(&ignoreRtMidiError, nullptr);
        return client;
    } catch (const RtMidiError &) {
        return nullptr;
    }
}

} // namespace

// RtMidi names an ALSA port "client:port client-id:port-id".
bool isSoundingPort(const std::string &name)
{
    if (name.starts_with("Midi Through") || name.starts_with(std::string(clientName) + ":"))
        return false;
    const auto space = name.rfind(' ');
    const auto colon = name.rfind(':');
    if (space == std::string::npos || colon == std::string::npos || colon < space)
        return true;
    int client = 0;
    const char *first = name.data() + space + 1;
    if (std::from_chars(first, name.data() + colon, client).ec != std::errc())
        return true;
    // ALSA numbers its own system clients below 16; sound cards and programs come after.
    return client >= 16;
}

std::vector<std::string> soundingSystemPorts()
{
    std::vector<std::string> ports;
    const auto client = makeClient();
    if (!client)
        return ports;
    const unsigned count = client->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        const std::string name = client->getPortName(i);
        if (!name.empty() && isSoundingPort(name))
            ports.push_back(name);
    }
    return ports;
}

std::unique_ptr<MidiOutput> openSystemPort(const std::string &name)
{
    auto client = makeClient();
    if (!client)
        return nullptr;
    // Port numbers shift when devices come and go; the name is what was chosen.
    const unsigned count = client->getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        if (client->getPortName(i) != name)
            continue;
        try {
            client->openPort(i, clientName);
        } catch (const RtMidiError &) {
            return nullptr;
        }
        if (!client->isPortOpen())
            return nullptr;
        return std::make_unique<SystemPort>(std::move(client));
    }
    return nullptr;
}

} // namespace platform
