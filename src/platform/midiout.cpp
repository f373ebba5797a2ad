#include "outputs.h"
#include "system_p.h"

#include <map>

namespace platform {
namespace {

struct State {
    std::unique_ptr<OutputProvider> provider;
    std::map<HMIDIOUT, std::unique_ptr<MidiOutput>> open;
    HMIDIOUT lastHandle = 0;
    std::function<DWORD()> tickSource;
    OutputChoice choice;

    // Built on first use, so a provider installed before then keeps the system one from being
    // made. After a null provider is set, the next call here builds the system one.
    OutputProvider &outputs()
    {
        if (!provider)
            provider = makeSystemOutputs();
        return *provider;
    }

    HMIDIOUT nextHandle()
    {
        // The counter wraps from 0xFFFFFFFF to 0, which means no output; after a wrap, handles
        // still open are skipped too.
        do
            ++lastHandle;
        while (lastHandle == 0 || open.contains(lastHandle));
        return lastHandle;
    }
};

// Never destroyed: tearing outputs down while the process ends would only hold the end up (an
// audio driver can take seconds to stop), and the system frees what is left.
State &state()
{
    static State &s = *new State;
    return s;
}

} // namespace

void setOutputProvider(std::unique_ptr<OutputProvider> provider)
{
    state().provider = std::move(provider);
}

void setOutputChoice(OutputChoice choice)
{
    state().choice = std::move(choice);
}

const OutputChoice &outputChoice()
{
    return state().choice;
}

std::string describeOutputs()
{
    return state().outputs().describe();
}

void MidiOutput::reset()
{
    for (std::uint8_t channel = 0; channel < 16; ++channel)
        send({ std::uint8_t(0xB0 | channel), 123, 0, 3 });
}

void setTickSource(std::function<DWORD()> source)
{
    state().tickSource = std::move(source);
}

UINT midiOutGetNumDevs()
{
    return state().outputs().count();
}

MMRESULT midiOutOpen(
    LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    (void)callback;
    (void)instance;
    if (!handle)
        return MMSYSERR_INVALPARAM;
    *handle = 0;
    // Only the open without notifications is provided; nothing here could call back.
    if (flags != CALLBACK_NULL)
        return MMSYSERR_INVALFLAG;
    auto &s = state();
    // Counting must come before opening: a provider may refresh the list that ids refer to while
    // it counts.
    const unsigned devices = s.outputs().count();
    if (devices == 0)
        return MIDIERR_NODEVICE;
    // MIDI_MAPPER is the largest UINT, so it would fail the range check if it were not let through
    // first.
    if (deviceId != MIDI_MAPPER && deviceId >= devices)
        return MMSYSERR_BADDEVICEID;
    auto output = s.outputs().open(deviceId);
    if (!output)
        return MMSYSERR_ERROR;
    *handle = s.nextHandle();
    s.open.emplace(*handle, std::move(output));
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT handle, DWORD message)
{
    auto &s = state();
    const auto found = s.open.find(handle);
    if (found == s.open.end())
        return MMSYSERR_INVALHANDLE;
    // For example, 0x00643C90 decodes to status 0x90, key 0x3C and velocity 0x64.
    const auto decoded = decodeShortMessage(message);
    if (!decoded)
        return MMSYSERR_INVALPARAM;
    return found->second->send(*decoded) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

MMRESULT midiOutReset(HMIDIOUT handle)
{
    auto &s = state();
    const auto found = s.open.find(handle);
    if (found == s.open.end())
        return MMSYSERR_INVALHANDLE;
    found->second->reset();
    return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT handle)
{
    // Erasing destroys the output, and its destructor does the actual closing.
    return state().open.erase(handle) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

DWORD GetTickCount()
{
    if (const auto &source = state().tickSource)
        return source();
    return systemTickCount();
}

void sleepUntilShortlyBeforeTick(DWORD tick)
{
    if (!state().tickSource)
        systemSleepUntilShortlyBeforeTick(tick);
}

} // namespace platform
