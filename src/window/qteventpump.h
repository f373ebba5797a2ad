#pragma once

#include "sound/eventpump.h"

// Backs the sound layer's waits with Qt's event loop, so that clicks are handled during a note.
class QtEventPump final : public sound::EventPump {
public:
    void runPending() override;
    void waitForEvents(int milliseconds) override;
};
