#include "module1.h"

#include "eventpump.h"

#include "platform/outputs.h"

namespace Module1 {

using platform::GetTickCount;
using platform::midiOutShortMsg;

platform::HMIDIOUT hMidiOut {};

namespace {

std::uint8_t chosenProgram = 0;
// What the output plays now: its own default until a program change has gone out.
std::uint8_t outputProgram = 0;

void sendProgramIfChanged()
{
    if (!hMidiOut || outputProgram == chosenProgram)
        return;
    midiOutShortMsg(hMidiOut, programChangeWord(chosenProgram));
    outputProgram = chosenProgram;
}

} // namespace

bool OutputDeviceExists()
{
    return static_cast<std::int16_t>(platform::midiOutGetNumDevs() & 0xFFFF) != 0;
}

void OpenOutput()
{
    platform::midiOutOpen(&hMidiOut, platform::MIDI_MAPPER, 0, 0, platform::CALLBACK_NULL);
    outputProgram = 0;
    sendProgramIfChanged();
}

void CloseOutput()
{
    // An external synthesizer would otherwise go on sounding the notes still on.
    platform::midiOutReset(hMidiOut);
    platform::midiOutClose(hMidiOut);
    hMidiOut = {};
}

void ChooseProgram(std::uint8_t program)
{
    chosenProgram = program & 0x7F;
    sendProgramIfChanged();
}

std::uint8_t ChosenProgram()
{
    return chosenProgram;
}

void ChooseOutput(const std::string &midiPort, const std::string &soundfont)
{
    platform::setOutputChoice({ midiPort, soundfont });
}

std::string DescribeOutputs()
{
    return platform::describeOutputs();
}

namespace {

// The counter's readings differ modulo 2^32; as a signed number the difference stays right
// across a wrap.
std::int32_t elapsedSince(DWORD start, DWORD now)
{
    return static_cast<std::int32_t>(static_cast<DWORD>(now - start));
}

} // namespace

void WaitMilliseconds(std::int32_t duration)
{
    auto &pump = sound::eventPump();
    const DWORD start = GetTickCount();
    DWORD now = start;
    while (elapsedSince(start, now) < duration) {
        now = GetTickCount();
        pump.runPending();
        if (pump.endRequested())
            return;
        // Sleep until the last millisecond before the counter reaches its target, then until
        // just before the counter's step, and poll the rest: a sleep that ran into the target
        // would end late by part of a millisecond, and those parts add up over a melody.
        const std::int32_t remaining = duration - elapsedSince(start, GetTickCount());
        if (remaining > 1)
            pump.waitForEvents(remaining - 1);
        else if (remaining == 1)
            platform::sleepUntilShortlyBeforeTick(start + static_cast<DWORD>(duration));
    }
}

void PlayNote(std::int16_t offset, std::int16_t duration)
{
    if (sound::eventPump().endRequested())
        return;
    midiOutShortMsg(hMidiOut, soundingWord(offset));
    WaitMilliseconds(duration);
    midiOutShortMsg(hMidiOut, silencingWord(offset));
}

void PlayRest(std::int16_t offset, std::int16_t duration)
{
    if (sound::eventPump().endRequested())
        return;
    midiOutShortMsg(hMidiOut, silencingWord(offset));
    WaitMilliseconds(duration);
}

} // namespace Module1
