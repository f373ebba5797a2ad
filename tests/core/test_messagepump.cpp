// On Windows the wait runs the thread's message queue: timer procedures and window messages are
// handled inside it, and a quit ends it. Real counter, real queue.

#include "platform/outputs.h"
#include "recordedoutputs.h"
#include "sound/eventpump.h"
#include "sound/module1.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

int timerCalls = 0;
DWORD firstCallAt = 0;
bool quitFromTimer = false;

void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    if (timerCalls++ == 0)
        firstCallAt = GetTickCount();
    if (quitFromTimer) {
        KillTimer(nullptr, id);
        PostQuitMessage(0);
    }
}

// In declaration order: the quit, last, ends the pump for good.
TEST(MessagePump, TimerRunsInsideTheWait)
{
    timerCalls = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &onTimer);
    ASSERT_NE(timer, 0u);
    const DWORD start = platform::GetTickCount();
    Module1::WaitMilliseconds(150);
    const DWORD elapsed = platform::GetTickCount() - start;
    KillTimer(nullptr, timer);

    EXPECT_GE(elapsed, 150u);
    EXPECT_LT(elapsed, 1000u);
    EXPECT_GE(timerCalls, 2);
    EXPECT_GE(firstCallAt - start, 10u);
    EXPECT_FALSE(sound::eventPump().endRequested());
}

TEST(MessagePump, QuitEndsTheWaitAndWhatFollows)
{
    RecordedOutputs outputs;
    const auto &log = outputs.log;
    outputs.open();
    ASSERT_NE(Module1::hMidiOut, platform::HMIDIOUT {});
    quitFromTimer = true;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, &onTimer);
    ASSERT_NE(timer, 0u);

    const DWORD start = platform::GetTickCount();
    Module1::PlayNote(9, 2000);
    const DWORD elapsed = platform::GetTickCount() - start;
    // The note was silenced when its wait ended, long before its 2 s; later notes are not sent.
    EXPECT_LT(elapsed, 1000u);
    EXPECT_TRUE(sound::eventPump().endRequested());
    Module1::PlayNote(12, 500);
    ASSERT_EQ(log->words.size(), 2u);
    EXPECT_EQ(log->words[0].word, Module1::soundingWord(9));
    EXPECT_EQ(log->words[1].word, Module1::silencingWord(9));

    // The quit is still there for the loop that called the wait.
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

} // namespace
