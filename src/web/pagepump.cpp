#include "pagepump.h"

#include <emscripten.h>

#include <climits>
#include <cstdint>

namespace {

// clang-format off
// Resolves at the next input event or at the deadline, whichever comes first (page.js). While
// it sleeps, the stack of the waits nested so far lies unwound in Asyncify's buffer: the page
// is told how much of it they take, and the buffer's size. A sleep that fails stops the
// program, as a fault of its own does (the page then says so), rather than leave it asleep for
// good.
EM_ASYNC_JS(void, sleepUntilInput, (int milliseconds), {
    // Once the stack is unwound, which comes before any promise is settled.
    queueMicrotask(() => {
        const data = Asyncify.currData >> 2;
        Module.input.unwound(HEAP32[data] - (HEAP32[data + 1] - Asyncify.StackSize), Asyncify.StackSize);
    });
    try {
        await Module.input.sleep(milliseconds);
    } catch (error) {
        abort(error);
    }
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
