#pragma once

#include "sound/eventpump.h"

// Backs the sound layer's waits with Qt's event loop, so that clicks are handled during a note.
class QtEventPump final : public sound::EventPump {
public:
    void runPending() override;
    void waitForEvents(int milliseconds) override;
    bool endRequested() const override { return m_ending; }

    // The program is ending: a wait in progress must not hold it up.
    void requestEnd() { m_ending = true; }

private:
    bool m_ending = false;
};
