#include "fakeclock.h"
#include "words.h"

#include "melody/playback.h"
#include "melody/rhythmtemplate.h"
#include "sound/module1.h"

#include <QTest>

using namespace melody;
using Module1::hMidiOut;

namespace {

// What a playback of the first `events` events must send for `model`, starting at tick 0:
// every note sounds then silences its key, every rest only silences key 60.
QList<ExpectedWord> expectedPlayback(const MelodyModel &model, int events, std::int64_t at = 0)
{
    QList<ExpectedWord> words;
    for (int i = 0; i < events; ++i) {
        const RhythmEvent &event = RhythmTemplate[i];
        const int key = 60 + pitchOffsetOf(event, model);
        if (event.kind == RhythmEvent::Kind::Rest) {
            words.append({ key, false, at });
        } else {
            words.append({ key, true, at });
            words.append({ key, false, at + event.milliseconds });
        }
        at += event.milliseconds;
    }
    return words;
}

MelodyModel startedModel()
{
    MelodyModel model;
    model.PitchTable = scalePitches;
    return model;
}

} // namespace

class tst_Playback : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modelIndexes();
    void rhythmTemplate();
    void playback_data();
    void playback();
    void twoBarsNeverReadLaterColumns();
    void columnIsReadWhenItsEventStarts();
    void nestedPlaybackRunsToItsEndFirst();
    void emptyPitchTableWithoutDevice();
    void endingDuringNestedWaitsSilencesAndStops();

private:
    std::shared_ptr<platform::MidiLog> m_log;
};

void tst_Playback::init()
{
    m_log = platform::useRecordingOutputs(1);
    midiOutOpen(&hMidiOut, MIDI_MAPPER, 0, 0, CALLBACK_NULL);
}

void tst_Playback::cleanup()
{
    midiOutClose(hMidiOut);
    hMidiOut = {};
    platform::setOutputProvider(nullptr);
}

void tst_Playback::modelIndexes()
{
    const MelodyModel model;
    for (auto v : model.ColumnChoice)
        QCOMPARE(v, 0);
    for (auto v : model.ButtonOn)
        QCOMPARE(v, 0);
    for (auto v : model.PitchTable)
        QCOMPARE(v, 0);
    QCOMPARE(model.ButtonOn.size(), 84u);

    for (int n = 0; n < ButtonCount; ++n) {
        QCOMPARE(buttonAt(columnOf(n), rowOf(n)), n);
        QVERIFY(columnOf(n) >= 0 && columnOf(n) < ColumnCount);
    }
    QCOMPARE(columnOf(20), 3);
    QCOMPARE(rowOf(20), 2);

    // Rows run from the top note down; keys 74 72 69 67 64 62, and 60 for an empty column.
    const MelodyModel started = startedModel();
    const int keys[] = { 60, 74, 72, 69, 67, 64, 62 };
    for (int v = 0; v < PitchTableSize; ++v)
        QCOMPARE(keyOf(started, v), keys[v]);

    // Six pairs of eighths and the two quarter columns.
    for (int c = 0; c < ColumnCount; ++c) {
        const int partner = pairPartner(c);
        QCOMPARE(partner == -1, c == 4 || c == 7);
        if (partner != -1) {
            QCOMPARE(pairPartner(partner), c);
            QVERIFY(isFirstOfPair(c) != isSecondOfPair(c));
            QCOMPARE(isFirstOfPair(c), partner == c + 1);
        }
    }
}

void tst_Playback::rhythmTemplate()
{
    int barLength[5] = {};
    int columnsSeen = 0;
    for (const auto &event : RhythmTemplate) {
        barLength[event.bar] += event.milliseconds;
        if (event.kind == RhythmEvent::Kind::Column) {
            // Columns come left to right, each once.
            QCOMPARE(event.column, columnsSeen++);
            QCOMPARE(event.milliseconds, isQuarterColumn(event.column) ? 400 : 200);
        } else {
            QCOMPARE(event.milliseconds, 400);
        }
    }
    QCOMPARE(columnsSeen, ColumnCount);
    for (int bar = 1; bar <= 4; ++bar)
        QCOMPARE(barLength[bar], 1600);
    QCOMPARE(RhythmTemplate[TwoBarEvents - 1].kind, RhythmEvent::Kind::Rest);
    QCOMPARE(RhythmTemplate[TwoBarEvents].bar, 3);
}

void tst_Playback::playback_data()
{
    QTest::addColumn<bool>("fourBars");
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<QList<int>>("keys"); // every key sounded, in order

    const QList<int> empty(ColumnCount, 0);
    QTest::newRow("two bars, empty melody")
            << false << empty << QList<int> { 69, 60, 60, 69, 69, 60, 60, 69 };
    QTest::newRow("four bars, empty melody")
            << true << empty
            << QList<int> { 69, 60, 60, 69, 69, 60, 60, 69, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 69 };
    const QList<int> chosen { 1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 1, 6 };
    QTest::newRow("two bars, chosen melody")
            << false << chosen << QList<int> { 69, 74, 62, 69, 69, 72, 64, 69 };
    QTest::newRow("four bars, chosen melody")
            << true << chosen
            << QList<int> { 69, 74, 62, 69, 69, 72, 64, 69, 69, 67, 74, 62, 72, 64, 69, 67, 74, 62, 69 };
}

void tst_Playback::playback()
{
    QFETCH(bool, fourBars);
    QFETCH(QList<int>, choices);
    QFETCH(QList<int>, keys);
    MelodyModel model = startedModel();
    for (int c = 0; c < ColumnCount; ++c)
        model.ColumnChoice[c] = std::int16_t(choices[c]);

    FakeClock clock;
    ScriptedPump pump(clock);
    const DWORD start = clock.tick();
    fourBars ? PlayFourBars(model) : PlayTwoBars(model);

    const auto actual = asExpected(m_log->words, start);
    const auto expected = expectedPlayback(model, fourBars ? FourBarEvents : TwoBarEvents);
    QVERIFY2(actual == expected, qPrintable(describe(actual)));
    QCOMPARE(soundedKeys(m_log->words), keys);
    // Columns 4 and 7 last a quarter: 400 ms between their words.
    if (fourBars) {
        QCOMPARE(actual[18].atMs, 3200); // column 4 starts bar 3
        QCOMPARE(actual[19].atMs - actual[18].atMs, 400);
        QCOMPARE(actual[21].atMs - actual[20].atMs, 200); // column 5
        QCOMPARE(actual[25].atMs - actual[24].atMs, 400); // column 7
    }
    QCOMPARE(qint64(clock.elapsedMs()), fourBars ? 6400 : 3200);
}

void tst_Playback::twoBarsNeverReadLaterColumns()
{
    // Values no real model holds: reading one would index the pitch table out of range, which
    // the checked build stops at, and would change the keys.
    MelodyModel model = startedModel();
    for (int c = 4; c < ColumnCount; ++c)
        model.ColumnChoice[c] = 1000;
    FakeClock clock;
    ScriptedPump pump(clock);
    PlayTwoBars(model);
    const MelodyModel clean = startedModel();
    QVERIFY(asExpected(m_log->words, 1000) == expectedPlayback(clean, TwoBarEvents));
}

void tst_Playback::columnIsReadWhenItsEventStarts()
{
    MelodyModel model = startedModel();
    FakeClock clock;
    ScriptedPump pump(clock);
    const DWORD start = clock.tick();
    // During column 0's note (400..600 ms) both column 0 and column 1 change to D5.
    pump.at(450, [&] {
        model.ColumnChoice[0] = 1;
        model.ColumnChoice[1] = 1;
    });
    PlayTwoBars(model);
    const auto actual = asExpected(m_log->words, start);
    QCOMPARE(actual[2], (ExpectedWord { 60, true, 400 })); // column 0 already started
    QCOMPARE(actual[3], (ExpectedWord { 60, false, 600 }));
    QCOMPARE(actual[4], (ExpectedWord { 74, true, 600 })); // column 1 hears the change
}

void tst_Playback::nestedPlaybackRunsToItsEndFirst()
{
    MelodyModel model = startedModel();
    FakeClock clock;
    ScriptedPump pump(clock);
    const DWORD start = clock.tick();
    // A press on the four-bar button 500 ms in, during column 0's note.
    pump.at(500, [&] { PlayFourBars(model); });
    PlayTwoBars(model);

    QList<ExpectedWord> expected { { 69, true, 0 }, { 69, false, 400 }, { 60, true, 400 } };
    expected += expectedPlayback(model, FourBarEvents, 500);
    // The outer note is silenced once the nested playback ends, then the outer one goes on.
    expected.append({ 60, false, 6900 });
    for (auto word : expectedPlayback(model, TwoBarEvents).mid(4)) {
        word.atMs += 6900 - 600;
        expected.append(word);
    }
    const auto actual = asExpected(m_log->words, start);
    QVERIFY2(actual == expected, qPrintable(describe(actual)));
}

void tst_Playback::emptyPitchTableWithoutDevice()
{
    // Without a device start-up leaves the table at zero: every event sits on key 60, silently.
    midiOutClose(hMidiOut);
    hMidiOut = {};
    MelodyModel model;
    FakeClock clock;
    ScriptedPump pump(clock);
    PlayFourBars(model);
    QVERIFY(m_log->words.empty());
    QCOMPARE(clock.elapsedMs(), 6400u);
}

void tst_Playback::endingDuringNestedWaitsSilencesAndStops()
{
    MelodyModel model = startedModel();
    FakeClock clock;
    ScriptedPump pump(clock);
    const DWORD start = clock.tick();
    // A note of its own sounds over column 0 (400..600 ms); the window closes 50 ms later.
    pump.at(450, [&] { Module1::PlayNote(14, 100); });
    pump.at(500, [&] { pump.ending = true; });
    PlayFourBars(model);

    // Both sounding notes are silenced at once, innermost first, and nothing sounds after.
    const QList<ExpectedWord> expected { { 69, true, 0 }, { 69, false, 400 }, { 60, true, 400 },
                                         { 74, true, 450 }, { 74, false, 500 }, { 60, false, 500 } };
    const auto actual = asExpected(m_log->words, start);
    QVERIFY2(actual == expected, qPrintable(describe(actual)));
    QCOMPARE(clock.elapsedMs(), 500u);
}

QTEST_GUILESS_MAIN(tst_Playback)
#include "tst_playback.moc"
