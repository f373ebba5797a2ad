/*
 * Checks the short-message decoder, the midiOut calls and the tick count through their public
 * functions. The decoder is driven by a table of words, while most midiOut checks run against
 * recording outputs whose log shows what really reached a device. One test replaces the tick
 * source to step across the 32-bit wrap, and the last opens the machine's own outputs with stderr
 * captured. A replaced provider or tick source outlasts the test that set it, so cleanup() takes
 * both back.
 */
#include "stderrcapture.h"

#include "platform/outputs.h"

#include <QTest>

#include <filesystem>
#include <thread>

using platform::decodeShortMessage;

class tst_Platform : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, also when a failed check
    // has returned early.
    void cleanup();

    void decode_data();
    void decode();
    void handles();
    void openErrors_data();
    void openErrors();
    void mapperWithoutDevices();
    void tickCount();
    void systemOutputsFailQuietly();
};

void tst_Platform::cleanup()
{
    platform::setOutputProvider(nullptr);
    platform::setTickSource({});
}

// In the refused rows the columns after "valid" are only fillers: decode() returns before fetching
// them.
void tst_Platform::decode_data()
{
    QTest::addColumn<quint32>("word");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("startsNote");
    QTest::addColumn<bool>("endsNote");
    QTest::addColumn<int>("key");
    // The status is the low byte: 0x7F4590 is status 0x90, key 0x45 = 69, velocity 0x7F = 127.
    QTest::newRow("note on A4 velocity 127") << 0x7F4590u << true << 3 << true << false << 69;
    QTest::newRow("note on velocity 0 ends the note") << 0x003C90u << true << 3 << false << true << 60;
    QTest::newRow("note off") << 0x404A80u << true << 3 << false << true << 74;
    QTest::newRow("note on channel 10") << 0x642399u << true << 3 << true << false << 35;
    QTest::newRow("top byte is ignored") << 0xAB7F4590u << true << 3 << true << false << 69;
    QTest::newRow("program change has one data byte") << 0x7F05C0u << true << 2 << false << false << 5;
    QTest::newRow("timing clock has none") << 0x0000F8u << true << 1 << false << false << 0;
    // The low byte 0x45 is below 0x80, so it is a data byte and no status says how long the
    // message is.
    QTest::newRow("running status is refused") << 0x7F45u << false << 0 << false << false << 0;
    // The key byte is 0xC5 = 197, outside the seven bits a data byte may use.
    QTest::newRow("data byte over 127 is refused") << 0x7FC590u << false << 0 << false << false << 0;
    QTest::newRow("system exclusive is refused") << 0x0000F0u << false << 0 << false << false << 0;
}

void tst_Platform::decode()
{
    QFETCH(quint32, word);
    QFETCH(bool, valid);
    const auto message = decodeShortMessage(word);
    QCOMPARE(message.has_value(), valid);
    // A refused word leaves the optional empty, so message must not be dereferenced past this
    // point.
    if (!valid)
        return;
    QFETCH(int, length);
    QFETCH(bool, startsNote);
    QFETCH(bool, endsNote);
    QFETCH(int, key);
    QCOMPARE(message->length, length);
    QCOMPARE(message->startsNote(), startsNote);
    QCOMPARE(message->endsNote(), endsNote);
    QCOMPARE(message->data1, key);
    QCOMPARE(message->status, word & 0xFF);
}

void tst_Platform::handles()
{
    auto log = platform::useRecordingOutputs(2);
    QCOMPARE(midiOutGetNumDevs(), 2u);

    // Closed: handle 0, and a send on it is refused without reaching an output.
    HMIDIOUT closed = 0;
    QCOMPARE(midiOutShortMsg(closed, 0x7F4590), MMSYSERR_INVALHANDLE);

    HMIDIOUT first = 0, second = 0;
    QCOMPARE(midiOutOpen(&first, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    QCOMPARE(midiOutOpen(&second, 1, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    QVERIFY(first != 0 && second != 0 && first != second);
    QCOMPARE(log->opens, 2);

    QCOMPARE(midiOutShortMsg(first, 0x7F4590), MMSYSERR_NOERROR);
    // An open handle does not excuse a malformed word: it is refused, and the log still holds one
    // word.
    QCOMPARE(midiOutShortMsg(first, 0x7F45), MMSYSERR_INVALPARAM);
    QCOMPARE(log->words.size(), 1u);
    QCOMPARE(log->words[0].word, 0x7F4590u);

    QCOMPARE(midiOutClose(first), MMSYSERR_NOERROR);
    QCOMPARE(log->closes, 1);
    QCOMPARE(midiOutClose(first), MMSYSERR_INVALHANDLE);
    // A closed handle stays refused while the other one goes on working, so closing affects just
    // its own output.
    QCOMPARE(midiOutShortMsg(first, 0x004590), MMSYSERR_INVALHANDLE);
    QCOMPARE(midiOutShortMsg(second, 0x004590), MMSYSERR_NOERROR);
    QCOMPARE(log->words.size(), 2u);
    QCOMPARE(midiOutClose(second), MMSYSERR_NOERROR);
}

void tst_Platform::openErrors_data()
{
    QTest::addColumn<unsigned>("device");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<bool>("nullHandle");
    QTest::addColumn<unsigned>("result");
    // With one device the only valid id is 0, which makes 1 the first id out of range.
    QTest::newRow("device id past the last") << 1u << CALLBACK_NULL << false << MMSYSERR_BADDEVICEID;
    QTest::newRow("callback requested") << MIDI_MAPPER << 0x30000u << false << MMSYSERR_INVALFLAG;
    QTest::newRow("no handle to fill") << MIDI_MAPPER << CALLBACK_NULL << true << MMSYSERR_INVALPARAM;
}

void tst_Platform::openErrors()
{
    QFETCH(unsigned, device);
    QFETCH(quint32, flags);
    QFETCH(bool, nullHandle);
    QFETCH(unsigned, result);
    auto log = platform::useRecordingOutputs(1);
    // Starts as a nonzero value so that the check for 0 below proves a failed open overwrites it.
    HMIDIOUT handle = 12345;
    QCOMPARE(midiOutOpen(nullHandle ? nullptr : &handle, device, 0, 0, flags), result);
    if (!nullHandle)
        QCOMPARE(handle, 0u);
    QCOMPARE(log->opens, 0);
}

void tst_Platform::mapperWithoutDevices()
{
    auto log = platform::useRecordingOutputs(0);
    HMIDIOUT handle = 7;
    QCOMPARE(midiOutGetNumDevs(), 0u);
    // With no devices the mapper has its own error, distinct from the bad device id of
    // openErrors().
    QCOMPARE(midiOutOpen(&handle, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MIDIERR_NODEVICE);
    QCOMPARE(handle, 0u);
    QCOMPARE(midiOutShortMsg(handle, 0x7F4590), MMSYSERR_INVALHANDLE);
    QCOMPARE(midiOutClose(handle), MMSYSERR_INVALHANDLE);
    QCOMPARE(log->opens, 0);
}

void tst_Platform::tickCount()
{
    // The monotonic clock in milliseconds.
    const DWORD before = GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Unsigned subtraction gives the right elapsed time even if the counter wraps in between. The
    // upper bound is wide because a busy machine may wake the thread late.
    const DWORD elapsed = GetTickCount() - before;
    QVERIFY2(elapsed >= 30 && elapsed < 1000, qPrintable(QString::number(elapsed)));

    // A counter of the test's own, which can sit just below the wrap.
    DWORD fake = 0xFFFFFFFF;
    // The lambda refers to a local variable, so the source has to be replaced before this
    // function's end; cleanup() does it if a check fails first.
    platform::setTickSource([&] { return fake++; });
    QCOMPARE(GetTickCount(), 0xFFFFFFFFu);
    QCOMPARE(GetTickCount(), 0u);
    platform::setTickSource({});
    QVERIFY(GetTickCount() - before < 1000);
}

void tst_Platform::systemOutputsFailQuietly()
{
    // No audio server can be reached from here, whatever the machine has.
    qputenv("PULSE_SERVER", "unix:/nonexistent/tonvelo-test/native");
    qputenv("PIPEWIRE_REMOTE", "/nonexistent/tonvelo-test/pipewire-0");
    StderrCapture capture;
    unsigned count = 0;
    {
        // The inner block destroys the output and its provider before the capture is read, so
        // anything printed while they shut down counts too.
        auto outputs = platform::makeSystemOutputs();
        count = outputs->count();
        auto output = outputs->open(MIDI_MAPPER);
        // The mapper must open exactly when at least one device is counted.
        QCOMPARE(output != nullptr, count > 0);
    }
    QCOMPARE(capture.finish(), std::string());
    if (std::filesystem::exists("/dev/snd"))
        QSKIP("this machine has sound devices; only the quietness was checked");
    // Neither a MIDI port nor an audio output: nothing can sound.
    QCOMPARE(count, 0u);
}

QTEST_GUILESS_MAIN(tst_Platform)
#include "tst_platform.moc"
