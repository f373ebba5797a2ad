#include "words.h"

#include <QStringList>
#include <QTest>

QList<ExpectedWord> asExpected(const std::vector<platform::SentWord> &words, DWORD startTick)
{
    QList<ExpectedWord> result;
    for (const auto &sent : words) {
        const int key = (sent.word >> 8) & 0x7F;
        const bool sounding = ((sent.word >> 16) & 0x7F) != 0;
        result.append({ key, sounding, std::int64_t(static_cast<DWORD>(sent.tick - startTick)) });
    }
    return result;
}

QList<int> soundedKeys(const std::vector<platform::SentWord> &words)
{
    QList<int> keys;
    for (const auto &w : asExpected(words, 0))
        if (w.sounding)
            keys << w.key;
    return keys;
}

QString describe(const QList<ExpectedWord> &words)
{
    QStringList parts;
    for (const auto &w : words)
        parts << QStringLiteral("%1%2@%3").arg(w.sounding ? "+" : "-").arg(w.key).arg(w.atMs);
    return parts.join(' ');
}

char *toString(const ExpectedWord &word)
{
    return QTest::toString(describe({ word }));
}
