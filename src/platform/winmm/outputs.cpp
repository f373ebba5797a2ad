// On Windows the system's own multimedia calls are the outputs: the device count, the mapper
// and the devices are winmm's, and the millisecond counter is kernel32's.

#include "platform/system_p.h"

// After this library's own declarations: Windows defines several of the same names as macros.
#include <windows.h>
// (mmsystem.h needs windows.h before it)
#include <mmsystem.h>

namespace platform {

namespace {

class WinmmOutput final : public MidiOutput {
public:
    explicit WinmmOutput(::HMIDIOUT handle)
        : m_handle(handle)
    {
    }
    ~WinmmOutput() override { ::midiOutClose(m_handle); }

    bool send(const ShortMessage &message) override
    {
        return ::midiOutShortMsg(m_handle, message.word()) == MMSYSERR_NOERROR;
    }

    // The system's own: a Note Off for every note still on, and every sustain pedal let go.
    void reset() override { ::midiOutReset(m_handle); }

private:
    ::HMIDIOUT m_handle;
};

std::string deviceName(UINT id)
{
    MIDIOUTCAPSW caps {};
    if (::midiOutGetDevCapsW(id, &caps, sizeof caps) != MMSYSERR_NOERROR)
        return {};
    char name[4 * MAXPNAMELEN] {};
    ::WideCharToMultiByte(CP_UTF8, 0, caps.szPname, -1, name, int(sizeof name), nullptr, nullptr);
    return name;
}

std::string lowered(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The device whose name contains what the user asked for, else the mapper.
UINT chosenDevice()
{
    const std::string wanted = lowered(outputChoice().midiPort);
    if (wanted.empty())
        return MIDI_MAPPER;
    for (UINT id = 0, count = ::midiOutGetNumDevs(); id < count; ++id)
        if (lowered(deviceName(id)).find(wanted) != std::string::npos)
            return id;
    return MIDI_MAPPER;
}

class WinmmOutputs final : public OutputProvider {
public:
    unsigned count() override { return ::midiOutGetNumDevs(); }

    std::unique_ptr<MidiOutput> open(unsigned id) override
    {
        if (id == MIDI_MAPPER)
            id = chosenDevice();
        ::HMIDIOUT handle {};
        if (::midiOutOpen(&handle, id, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            return nullptr;
        return std::make_unique<WinmmOutput>(handle);
    }

    std::string describe() override
    {
        const UINT chosen = chosenDevice();
        std::string text = "Tonvelo plays through the output marked *.\n";
        text += std::string(chosen == MIDI_MAPPER ? "* " : "  ")
            + "the MIDI mapper (the synthesizer chosen in the system's settings)\n";
        for (UINT id = 0, count = ::midiOutGetNumDevs(); id < count; ++id)
            text += std::string(id == chosen ? "* " : "  ") + deviceName(id) + "\n";
        return text;
    }
};

} // namespace

std::unique_ptr<OutputProvider> makeSystemOutputs()
{
    return std::make_unique<WinmmOutputs>();
}

DWORD systemTickCount()
{
    return ::GetTickCount();
}

// The system's sleeps end on its own timer's coarse steps.
void systemSleepUntilShortlyBeforeTick(DWORD) { }

} // namespace platform
