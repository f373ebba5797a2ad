/*
 * Checks which words Module1 sends for notes and rests, and when, using a recording output and a
 * simulated clock. init() gives each test a freshly opened output, and cleanup() closes it and
 * puts the provider back. A test then makes a FakeClock and, after it, a ScriptedPump, calls
 * Module1, and compares the recorded words and the elapsed time with what was due. The pump refers
 * to the clock, so it is declared second and destroyed first.
 */
#include "fakeclock.h"
#include "words.h"

#include "platform/outputs.h"
#include "sound/module1.h"

#include <QTest>

using Module1::hMidiOut;

class tst_Module1 : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void words_data();
    void words();
    void noteAndRestTiming();
    void waitAcrossCounterWrap_data();
    void waitAcrossCounterWrap();
    void zeroAndNegativeDurationsPumpNothing_data();
    void zeroAndNegativeDurationsPumpNothing();
    void waitSleepsInsteadOfSpinning();
    void nestedHandlerDelaysTheEndOfTheWait();
    void noOutputDeviceStillWaits();

private:
    // Replaced by init() before each test, so no words carry over from the one before.
    std::shared_ptr<platform::MidiLog> m_log;
};

void tst_Module1::init()
{
    // The provider goes in before the open, so that the handle comes from the recording and not
    // from the system.
    m_log = platform::useRecordingOutputs(1);
    QCOMPARE(midiOutOpen(&hMidiOut, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
}

void tst_Module1::cleanup()
{
    midiOutClose(hMidiOut);
    // The handle is shared by the whole program; clearing it keeps a closed one from reaching the
    // next test.
    hMidiOut = {};
    platform::setOutputProvider(nullptr);
}

void tst_Module1::words_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<quint32>("sounding");
    QTest::addColumn<quint32>("silencing");
    // From the low byte up, a word holds status 0x90, the key and the velocity: offset 0 is key
    // 60, or 0x3C, so 0x7F3C90 sounds it and 0x003C90 silences it.
    QTest::newRow("0, C4 (empty column and rests)") << 0 << 0x7F3C90u << 0x003C90u;
    QTest::newRow("2, D4") << 2 << 0x7F3E90u << 0x003E90u;
    QTest::newRow("4, E4") << 4 << 0x7F4090u << 0x004090u;
    QTest::newRow("7, G4") << 7 << 0x7F4390u << 0x004390u;
    QTest::newRow("9, A4") << 9 << 0x7F4590u << 0x004590u;
    QTest::newRow("12, C5") << 12 << 0x7F4890u << 0x004890u;
    QTest::newRow("14, D5") << 14 << 0x7F4A90u << 0x004A90u;
}

void tst_Module1::words()
{
    QFETCH(int, offset);
    QFETCH(quint32, sounding);
    QFETCH(quint32, silencing);
    QCOMPARE(Module1::soundingWord(std::int16_t(offset)), sounding);
    QCOMPARE(Module1::silencingWord(std::int16_t(offset)), silencing);
    // 8338576 is 0x7F3C90 and 15504 is 0x3C90; the key sits in the second byte, so one semitone
    // adds 256.
    QCOMPARE(Module1::soundingWord(std::int16_t(offset)), DWORD(8338576 + 256 * offset));
    QCOMPARE(Module1::silencingWord(std::int16_t(offset)), DWORD(15504 + 256 * offset));

    // The output receives a Note On of channel 1 for key 60 + offset, at velocity 127 then 0.
    FakeClock clock;
    ScriptedPump pump(clock);
    // A duration of zero sends both words with no wait between them.
    Module1::PlayNote(std::int16_t(offset), 0);
    QCOMPARE(m_log->words.size(), 2u);
    const auto on = platform::decodeShortMessage(m_log->words[0].word);
    const auto off = platform::decodeShortMessage(m_log->words[1].word);
    QVERIFY(on && off);
    QCOMPARE(on->status, 0x90);
    QCOMPARE(on->data1, 60 + offset);
    QCOMPARE(on->data2, 127);
    QVERIFY(on->startsNote());
    QCOMPARE(off->data1, 60 + offset);
    QVERIFY(off->endsNote());
}

void tst_Module1::noteAndRestTiming()
{
    FakeClock clock;
    ScriptedPump pump(clock);
    // The clock does not start at zero, so the words are compared relative to this tick.
    const DWORD start = clock.tick();
    Module1::PlayNote(9, 200);
    Module1::PlayRest(0, 400);
    Module1::PlayNote(0, 400);

    // The rest silences key 60 although nothing sounds there; each wait is exact to the tick.
    const QList<ExpectedWord> expected { { 69, true, 0 }, { 69, false, 200 }, { 60, false, 200 },
                                         { 60, true, 600 }, { 60, false, 1000 } };
    const auto actual = asExpected(m_log->words, start);
    QVERIFY2(actual == expected, qPrintable(describe(actual)));
    QCOMPARE(clock.elapsedMs(), 1000u);
}

void tst_Module1::waitAcrossCounterWrap_data()
{
    QTest::addColumn<quint32>("startTick");
    QTest::addColumn<int>("duration");
    // The start is 256 ticks short of the wrap, so the wait ends at tick 144.
    QTest::newRow("wraps in the middle") << 0xFFFFFF00u << 400;
    // The end tick is exactly 0, so a plain "now < end" comparison would stop the wait at once.
    QTest::newRow("wraps on the last tick") << quint32(0u - 200u) << 200;
    // The first millisecond wraps the counter, and the wait ends at tick 99.
    QTest::newRow("starts at the top value") << 0xFFFFFFFFu << 100;
    // After 16 ms the tick passes 0x7FFFFFFF, where a signed 32-bit reading turns negative.
    QTest::newRow("starts at the signed boundary") << 0x7FFFFFF0u << 400;
}

void tst_Module1::waitAcrossCounterWrap()
{
    QFETCH(quint32, startTick);
    QFETCH(int, duration);
    FakeClock clock(startTick);
    ScriptedPump pump(clock);
    Module1::PlayNote(9, std::int16_t(duration));

    QCOMPARE(m_log->words.size(), 2u);
    // The difference is cut back to 32 bits, which keeps it right across the wrap.
    QCOMPARE(DWORD(m_log->words[1].tick - m_log->words[0].tick), DWORD(duration));
    QCOMPARE(clock.elapsedMs(), quint64(duration));
}

void tst_Module1::zeroAndNegativeDurationsPumpNothing_data()
{
    QTest::addColumn<int>("duration");
    QTest::newRow("zero") << 0;
    QTest::newRow("minus one") << -1;
    // The lowest value that survives the cast to std::int16_t unchanged.
    QTest::newRow("most negative 16-bit") << -32768;
}

void tst_Module1::zeroAndNegativeDurationsPumpNothing()
{
    QFETCH(int, duration);
    FakeClock clock;
    ScriptedPump pump(clock);
    bool handlerRan = false;
    // Due from the start, so even a single poll would run it and set the flag.
    pump.at(0, [&] { handlerRan = true; });

    // The note goes through the 16-bit duration, the bare wait below through its own argument;
    // neither may poll or sleep.
    Module1::PlayNote(12, std::int16_t(duration));
    Module1::WaitMilliseconds(duration);

    QCOMPARE(pump.runs, 0);
    QCOMPARE(pump.sleeps, 0);
    QVERIFY(!handlerRan);
    // Back to back: both words at the same tick.
    QCOMPARE(m_log->words.size(), 2u);
    QCOMPARE(m_log->words[0].word, Module1::soundingWord(12));
    QCOMPARE(m_log->words[1].word, Module1::silencingWord(12));
    QCOMPARE(m_log->words[1].tick, m_log->words[0].tick);
}

void tst_Module1::waitSleepsInsteadOfSpinning()
{
    FakeClock clock;
    ScriptedPump pump(clock);
    Module1::WaitMilliseconds(400);

    // One long sleep to just before the end, then polls through the last millisecond only.
    QCOMPARE(clock.elapsedMs(), 400u);
    // The sleep stops 1 ms short of the 400, leaving the end to be met by polling.
    QCOMPARE(pump.longestSleep, 399);
    // At 10 microseconds a poll, the last millisecond takes 100 polls; the other 3 are allowance.
    QVERIFY2(pump.runs <= 1000 / 10 + 3, qPrintable(QString::number(pump.runs)));
}

void tst_Module1::nestedHandlerDelaysTheEndOfTheWait()
{
    FakeClock clock;
    ScriptedPump pump(clock);
    const DWORD start = clock.tick();
    // Stays -1 if the handler never runs, which makes the last check expect 0 polls and fail.
    int runsAfterHandler = -1;
    // A click 50 ms into a 100 ms note plays a 300 ms note of its own.
    pump.at(50, [&] {
        // Runs inside the outer note's wait. Its own 300 ms start at 50 and end at 350, long after
        // the outer note was due to end at 100, so key 69 is silenced only then.
        Module1::PlayNote(4, 300);
        runsAfterHandler = pump.runs;
    });
    Module1::PlayNote(9, 100);

    const QList<ExpectedWord> expected { { 69, true, 0 }, { 64, true, 50 }, { 64, false, 350 },
                                         { 69, false, 350 } };
    const auto actual = asExpected(m_log->words, start);
    QVERIFY2(actual == expected, qPrintable(describe(actual)));
    // The interrupted wait ends at its next poll after the handler returned.
    QCOMPARE(pump.runs, runsAfterHandler + 1);
}

void tst_Module1::noOutputDeviceStillWaits()
{
    // Closes the output that init() opened while its own provider is still in place; the new
    // provider has no devices.
    midiOutClose(hMidiOut);
    auto log = platform::useRecordingOutputs(0);
    hMidiOut = {};
    QCOMPARE(midiOutGetNumDevs(), 0u);
    QCOMPARE(midiOutOpen(&hMidiOut, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MIDIERR_NODEVICE);
    // The failed open must leave the handle null, which the notes below then use.
    QCOMPARE(hMidiOut, HMIDIOUT {});

    FakeClock clock;
    ScriptedPump pump(clock);
    Module1::PlayNote(9, 400);
    Module1::PlayRest(0, 400);
    // Both waits take their full 400 ms although nothing can be sent, so playback keeps its tempo
    // without a device.
    QCOMPARE(clock.elapsedMs(), 800u);
    QVERIFY(log->words.empty());
    QCOMPARE(log->opens, 0);
    QCOMPARE(midiOutShortMsg(hMidiOut, Module1::soundingWord(9)), MMSYSERR_INVALHANDLE);
}

QTEST_GUILESS_MAIN(tst_Module1)
#include "tst_module1.moc"
