#include "words.h"

Words asExpected(const std::vector<platform::SentWord> &words, platform::DWORD startTick)
{
    Words result;
    for (const auto &sent : words) {
        const int key = (sent.word >> 8) & 0x7F;
        const bool sounding = ((sent.word >> 16) & 0x7F) != 0;
        result.push_back({ key, sounding, std::int64_t(platform::DWORD(sent.tick - startTick)) });
    }
    return result;
}

std::vector<int> soundedKeys(const std::vector<platform::SentWord> &words)
{
    std::vector<int> keys;
    for (const auto &w : asExpected(words, 0))
        if (w.sounding)
            keys.push_back(w.key);
    return keys;
}

std::string describe(const ExpectedWord &word)
{
    return (word.sounding ? "+" : "-") + std::to_string(word.key) + "@" + std::to_string(word.atMs);
}

std::string describe(const Words &words)
{
    std::string text;
    for (const auto &w : words)
        text += (text.empty() ? "" : " ") + describe(w);
    return text;
}
