#pragma once

// How a wait lets the window stay live. The sound layer knows nothing of the toolkit: the
// program gives it a pump backed by its event loop, tests give it one of their own.

namespace sound {

class EventPump {
public:
    virtual ~EventPump() = default;
    // Runs every event that is pending now; handlers of user input run inside this call.
    virtual void runPending() = 0;
    // Sleeps until an event arrives or `milliseconds` have passed, whichever comes first, and
    // runs the events it waited for: handlers of user input can run inside this call too.
    virtual void waitForEvents(int milliseconds) = 0;
    // True once the program is ending (its window was closed during a wait): every wait then
    // ends at its next poll, and notes, rests and waits after that pass at once in silence.
    virtual bool endRequested() const { return false; }
};

// Null puts back the system's own pump: on Windows its message queue, elsewhere nothing pending
// and a plain sleep.
void setEventPump(EventPump *pump);
EventPump &eventPump();
EventPump &systemEventPump();

} // namespace sound
