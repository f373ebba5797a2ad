#pragma once

#include "platform/outputs.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

// A word as a test expects it: the key, whether it sounds or silences, and the tick relative to
// a starting tick.
struct ExpectedWord {
    int key;
    bool sounding;
    std::int64_t atMs;
    bool operator==(const ExpectedWord &) const = default;
};

// The recorded words in that form, each tick taken relative to `startTick` modulo 2^32.
QList<ExpectedWord> asExpected(const std::vector<platform::SentWord> &words, DWORD startTick);
QString describe(const QList<ExpectedWord> &words);
// The keys of the sounding words, in order.
QList<int> soundedKeys(const std::vector<platform::SentWord> &words);
// For QCOMPARE's message.
char *toString(const ExpectedWord &word);
