// On Windows the system's own multimedia calls are the outputs: the device count, the mapper
// and the devices are winmm's, and the millisecond counter is kernel32's.

#include "system_p.h"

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

private:
    ::HMIDIOUT m_handle;
};

class WinmmOutputs final : public OutputProvider {
public:
    unsigned count() override { return ::midiOutGetNumDevs(); }

    std::unique_ptr<MidiOutput> open(unsigned id) override
    {
        ::HMIDIOUT handle {};
        if (::midiOutOpen(&handle, id, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            return nullptr;
        return std::make_unique<WinmmOutput>(handle);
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

} // namespace platform
