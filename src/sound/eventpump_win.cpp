#include "eventpump.h"

#include <windows.h>
// (mmsystem.h needs windows.h before it)
#include <mmsystem.h>

namespace sound {

namespace {

// The thread's own message queue: pending messages are dispatched to their windows and timer
// procedures, and the sleep ends at the first new message.
class MessagePump final : public EventPump {
public:
    // Timeouts then count in milliseconds rather than in the system's 15.6 ms ticks.
    MessagePump() { timeBeginPeriod(1); }
    ~MessagePump() override { timeEndPeriod(1); }

    void runPending() override
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The program is ending: the loop below this wait must see the quit too.
                m_ending = true;
                PostQuitMessage(int(message.wParam));
                return;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    void waitForEvents(int milliseconds) override
    {
        MsgWaitForMultipleObjectsEx(
            0, nullptr, DWORD(milliseconds), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }

    bool endRequested() const override { return m_ending; }

private:
    bool m_ending = false;
};

} // namespace

EventPump &systemEventPump()
{
    static MessagePump pump;
    return pump;
}

} // namespace sound
