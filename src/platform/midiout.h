#pragma once

// The MIDI output and millisecond-counter calls the program is written against.
//
// On Windows they are the system's own (winmm and kernel32). Elsewhere this library provides
// the same names with the same meaning: an output is either a system MIDI port (RtMidi), the
// built-in synthesizer (FluidSynth), or, in tests, a recorder. Which outputs exist is decided
// behind these calls (see outputs.h); callers only ever see the handle and the result codes.

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>
#else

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
MMRESULT midiOutOpen(LPHMIDIOUT handle, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags);
// `message` is a MIDI 1.0 short message packed little end first: status, data 1, data 2.
MMRESULT midiOutShortMsg(HMIDIOUT handle, DWORD message);
MMRESULT midiOutClose(HMIDIOUT handle);

// Milliseconds from a monotonic clock, in 32 bits: it wraps every 2^32 ms.
DWORD GetTickCount();

#endif
