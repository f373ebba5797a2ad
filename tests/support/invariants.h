#pragma once

#include "melody/melodymodel.h"
#include "platform/outputs.h"

#include <array>
#include <string>
#include <vector>

// Empty when the model is consistent: at most one button on per column, each column's choice
// naming exactly the button that is on, every value inside its range.
std::string modelViolation(const melody::MelodyModel &model);

// Follows the words sent and tells whether every note sounded has been silenced again. A
// silencing word with nothing sounding is a rest, which always sits on key 60.
class NoteLedger {
public:
    // Empty when the words are well formed; the words are then forgotten.
    std::string take(std::vector<platform::SentWord> &words);
    bool silent() const;
    long sounded() const { return m_sounded; }

private:
    std::array<int, 128> m_sounding {};
    long m_sounded = 0;
};
