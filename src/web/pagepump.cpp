#include "pagepump.h"

#include <emscripten.h>

#include <climits>
#include <cstdint>

namespace {

// clang-format off
// Resolves at the next input event or at the deadline, whichever comes first (page.js).
EM_ASYNC_JS(void, sleepUntilInput, (int milliseconds), {
    await Module.input.sleep(milliseconds);
});
// clang-format on

} // namespace

PagePump::PagePump(Handler handler)
    : m_handler(std::move(handler))
    , m_input(emscripten::val::module_property("input"))
{
    m_input.call<void>("countInto", reinterpret_cast<std::uintptr_t>(&m_queued));
}

void PagePump::runPending()
{
    // One at a time: a handler that waits runs the events after it from inside its wait.
    while (!m_ending && m_queued > 0) {
        const emscripten::val event = m_input.call<emscripten::val>("next");
        if (event.isNull())
            return;
        m_handler(event);
    }
}

void PagePump::waitForEvents(int milliseconds)
{
    sleepUntilInput(milliseconds);
}

void PagePump::run()
{
    while (!m_ending) {
        waitForEvents(INT_MAX);
        runPending();
    }
}
