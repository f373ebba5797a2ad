#include "texts.h"

#include "layout.h"

namespace design {

namespace {

// What the front ends show besides the controls' own texts.
constexpr std::string_view frontEndTexts[] = {
    noDeviceMessage,
    // Shown where a browser cannot end the page itself.
    "終了しました",
    "もう一度始める",
};

} // namespace

std::vector<std::string_view> texts()
{
    std::vector<std::string_view> all { window().caption };
    for (const Control &c : controls())
        if (!c.text.empty())
            all.push_back(c.text);
    all.insert(all.end(), std::begin(frontEndTexts), std::end(frontEndTexts));
    return all;
}

} // namespace design
