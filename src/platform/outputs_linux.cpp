#include "builtinsynth_p.h"
#include "system_p.h"
#include "systemports_p.h"

#include <chrono>

namespace platform {

namespace {

// System MIDI ports first, in the system's order; the built-in synthesizer last. The mapper
// takes the first of them, so a connected synthesizer wins over the built-in one.
class SystemOutputs final : public OutputProvider {
public:
    unsigned count() override
    {
        m_ports = soundingSystemPorts();
        // Whether the built-in synthesizer can sound is only known by starting it; the started
        // one is kept for the open that usually follows.
        if (!m_synth)
            m_synth = BuiltInSynth::start();
        return unsigned(m_ports.size()) + (m_synth ? 1 : 0);
    }

    std::unique_ptr<MidiOutput> open(unsigned id) override
    {
        if (id == MIDI_MAPPER)
            id = 0;
        if (id < m_ports.size()) {
            auto port = openSystemPort(m_ports[id]);
            // The synthesizer started for the count is not needed beside a port.
            if (port)
                m_synth.reset();
            return port;
        }
        if (!m_synth)
            m_synth = BuiltInSynth::start();
        if (!m_synth)
            return nullptr;
        return makeBuiltInSynthOutput(std::move(m_synth));
    }

private:
    std::vector<std::string> m_ports;
    std::unique_ptr<BuiltInSynth> m_synth;
};

} // namespace

std::unique_ptr<OutputProvider> makeSystemOutputs()
{
    return std::make_unique<SystemOutputs>();
}

DWORD systemTickCount()
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

} // namespace platform
