#pragma once

// The MIDI output and millisecond-counter calls the program is written against, with the names
// and meaning of the Windows multimedia and kernel calls: a device count, an open that lets the
// system choose the output (the mapper), short messages, a close, and a 32-bit millisecond
// counter.
//
// Behind them stands an output provider (outputs.h): on Windows the system's own winmm calls,
// elsewhere system MIDI ports through RtMidi or the built-in FluidSynth synthesizer; in tests a
// recorder. The handle and result codes are this layer's own, the same on every system.

#include <cstdint>

namespace platform {

using UINT = unsigned int;
using DWORD = std::uint32_t;
using DWORD_PTR = std::uintptr_t;
using MMRESULT = UINT;

// A 32-bit handle: 0 while no output is open, never 0 once one is.
using HMIDIOUT = std::uint32_t;
using LPHMIDIOUT = HMIDIOUT *;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT MIDIERR_NODEVICE = 68;

// The device id that lets the system choose the output.
inline constexpr UINT MIDI_MAPPER = static_cast<UINT>(-1);
inline constexpr DWORD CALLBACK_NULL = 0;

// How many outputs could sound now. 0 when there is none.
UINT midiOutGetNumDevs();
MMRESULT midiOutOpen(
    LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// `message` is a MIDI 1.0 short message packed low byte first: status, data 1, data 2.
MMRESULT midiOutShortMsg(HMIDIOUT handle, DWORD message);
// Ends every note still sounding on the output, on every channel.
MMRESULT midiOutReset(HMIDIOUT handle);
MMRESULT midiOutClose(HMIDIOUT handle);

// Milliseconds from a monotonic clock, in 32 bits: it wraps every 2^32 ms.
DWORD GetTickCount();
// Sleeps until shortly before GetTickCount() reaches `tick`, at most a few milliseconds ahead,
// where the system can wake that precisely and the counter is the system's; otherwise returns at
// once. The caller polls the counter for the rest.
void sleepUntilShortlyBeforeTick(DWORD tick);

} // namespace platform
