#include "system_p.h"
#include "systemoutputs_p.h"

#include "platform/fluidsynth/livesynth_p.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace platform {

namespace {

class SystemOutputs final : public OutputProvider {
public:
    SystemOutputs(std::unique_ptr<PortSystem> ports, SynthStarter startSynth)
        : m_portSystem(std::move(ports))
        , m_startSynth(std::move(startSynth))
    {
    }

    // Ids passed to open() refer to the list stored here, so they hold until the next count. Two
    // ports and a soundfont give 3, with the synthesizer as id 2; no ports and a synthesizer that
    // fails to start give 0.
    unsigned count() override
    {
        m_ports = usedPorts();
        // Beside a port the synthesizer is only needed if the port fails; alone it is started
        // now, for the open that follows.
        if (m_ports.empty() && !m_synth)
            startSynth();
        const bool synth = m_synth || (!m_ports.empty() && !soundfont().empty());
        return unsigned(m_ports.size()) + (synth ? 1 : 0);
    }

    std::unique_ptr<MidiOutput> open(unsigned id) override
    {
        // Id 0 is the first usable port, or the synthesizer when the list is empty.
        if (id == MIDI_MAPPER)
            id = 0;
        if (id < m_ports.size()) {
            if (auto port = m_portSystem->open(m_ports[id])) {
                // A synthesizer left waiting by an earlier count, made when there were no ports,
                // is not needed once a port has opened.
                m_synth.reset();
                return port;
            }
        }
        // Reached for the synthesizer's own id and for a port that failed to open. One started by
        // count() is used as it is.
        if (!m_synth)
            startSynth();
        // The move leaves m_synth null, so a later count or open starts a new one. If the start
        // failed, the caller gets null.
        return std::move(m_synth);
    }

    std::string describe() override
    {
        const std::string &wanted = outputChoice().midiPort;
        std::string text = "Tonvelo plays through the output marked *.\n";
        bool chosen = false;
        const std::vector<SystemPort> ports = m_portSystem->ports();
        if (ports.empty())
            text += "  (no system MIDI ports: the ALSA sequencer is not there, or has none)\n";
        for (const SystemPort &port : ports) {
            const PortVerdict verdict = judgePort(port, wanted);
            if (!acceptsNotes(port))
                continue;
            text += std::string(verdict.used && !chosen ? "* " : "  ") + port.name() + ": "
                + verdict.reason + "\n";
            // Only the first usable port gets the star, since that is the one the mapper tries
            // first.
            chosen = chosen || verdict.used;
        }
        if (!wanted.empty() && !chosen)
            text += "  (no MIDI port's name contains \"" + wanted + "\")\n";
        const std::string &sf = soundfont();
        text += std::string(chosen || sf.empty() ? "  " : "* ") + "the built-in synthesizer: ";
        text += sf.empty() ? std::string("no soundfont (the package timgm6mb-soundfont has one)")
                           : "FluidSynth with " + sf + ", through the desktop's audio server";
        text += chosen ? ", if the port fails\n" : "\n";
        return text;
    }

private:
    std::vector<SystemPort> usedPorts()
    {
        const std::string &wanted = outputChoice().midiPort;
        std::vector<SystemPort> used;
        for (const SystemPort &port : m_portSystem->ports())
            if (judgePort(port, wanted).used)
                used.push_back(port);
        // count() may run many times, so the flag keeps this message to one per provider.
        if (used.empty() && !wanted.empty() && !m_toldNoMatch) {
            std::fprintf(stderr,
                "tonvelo: no MIDI port's name contains \"%s\" (tonvelo --list-outputs lists "
                "them); using the built-in synthesizer\n",
                wanted.c_str());
            m_toldNoMatch = true;
        }
        return used;
    }

    // Chosen once, so that a soundfont that is not one is reported once.
    const std::string &soundfont()
    {
        // A flag is needed because an empty path is also a settled answer: no soundfont. Without
        // it, the choice would be made again on each call.
        if (!m_soundfontChosen) {
            m_soundfont = chooseSoundfont(outputChoice().soundfont);
            m_soundfontChosen = true;
        }
        return m_soundfont;
    }

    // Leaves m_synth as it was when there is no soundfont; callers check m_synth to learn whether
    // it started.
    void startSynth()
    {
        if (!soundfont().empty())
            m_synth = m_startSynth(soundfont());
    }

    std::unique_ptr<PortSystem> m_portSystem;
    SynthStarter m_startSynth;
    std::vector<SystemPort> m_ports;
    std::unique_ptr<MidiOutput> m_synth;
    std::string m_soundfont;
    bool m_soundfontChosen = false;
    bool m_toldNoMatch = false;
};

} // namespace

std::unique_ptr<OutputProvider> makeSystemOutputs(
    std::unique_ptr<PortSystem> ports, SynthStarter startSynth)
{
    return std::make_unique<SystemOutputs>(std::move(ports), std::move(startSynth));
}

std::unique_ptr<OutputProvider> makeSystemOutputs()
{
    return makeSystemOutputs(makeAlsaPorts(), &startLiveSynth);
}

DWORD systemTickCount()
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count returns to 0 after 2^32 ms, about 49.7 days.
    // Unsigned subtraction still gives the right interval across one wrap.
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

void systemSleepUntilShortlyBeforeTick(DWORD tick)
{
    using namespace std::chrono;
    // A sleep ends late by the thread's timer slack (50 us unless changed) and the wake-up;
    // the last of it is polled.
    constexpr auto early = 100us;
    constexpr std::int32_t furthest = 4;
    const auto now = steady_clock::now();
    const auto step = floor<milliseconds>(now.time_since_epoch());
    const auto ahead = static_cast<std::int32_t>(tick - static_cast<DWORD>(step.count()));
    if (ahead <= 0 || ahead > furthest)
        return;
    std::this_thread::sleep_until(steady_clock::time_point(step + milliseconds(ahead)) - early);
}

} // namespace platform
