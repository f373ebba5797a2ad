#pragma once

#include "sound/eventpump.h"

#include <emscripten/val.h>

#include <functional>

// Backs the sound layer's waits with the page's event loop. The page queues every input event
// (src/web/site/page.js); the pump runs them one by one, in the order they came, from inside
// whatever wait is under way, as the desktop's event loop runs its clicks. Its sleep hands the
// browser's thread back until the next input event or the deadline.
class PagePump final : public sound::EventPump {
public:
    using Handler = std::function<void(const emscripten::val &event)>;
    explicit PagePump(Handler handler);

    void runPending() override;
    void waitForEvents(int milliseconds) override;
    bool endRequested() const override { return m_ending; }

    // The session is ending: waits on the stack return at their next poll.
    void requestEnd() { m_ending = true; }

    // Until the session ends: sleeps while nothing is queued, runs what comes.
    void run();

private:
    Handler m_handler;
    emscripten::val m_input;
    bool m_ending = false;
    // How many events the page has queued, kept up to date by the page: the last stretch of a
    // wait polls it often, and reading it costs nothing.
    int m_queued = 0;
};
