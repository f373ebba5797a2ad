#pragma once

#include "platform/outputs.h"

#include <memory>

// A recording provider in place of the system's outputs for the life of the object. On
// destruction it closes the program's output, if anything opened it, and puts the system's
// outputs back, so that no test leaves a handle or a provider behind for the next, nor the
// sound or the speed it chose for the playbacks.
class RecordedOutputs {
public:
    // `devices` outputs; 0 stands for a machine with no MIDI output at all.
    explicit RecordedOutputs(unsigned devices = 1);
    ~RecordedOutputs();
    RecordedOutputs(const RecordedOutputs &) = delete;
    RecordedOutputs &operator=(const RecordedOutputs &) = delete;

    // Opens the program's output as start-up does.
    void open();

    platform::MidiLog *operator->() const { return log.get(); }

    const std::shared_ptr<platform::MidiLog> log;
};
