/*
 * Two checkers for tests: one compares a model's button flags with its column choices and
 * describes the first mismatch, the other counts, per key, the notes sounded and not yet silenced.
 * Both report through a string that is empty when nothing is wrong. The ledger's counts carry over
 * from one take() to the next, so a note may start in one batch and end in a later one.
 */
#include "invariants.h"

namespace {
std::string button(int n)
{
    return "button " + std::to_string(n);
}
} // namespace

std::string modelViolation(const melody::MelodyModel &model)
{
    using namespace melody;
    for (int c = 0; c < ColumnCount; ++c) {
        const int choice = model.ColumnChoice[c];
        // Zero means no button; rows count from 1, so RowCount itself is valid.
        if (choice < 0 || choice > RowCount)
            return "column " + std::to_string(c) + " holds " + std::to_string(choice);
        int on = 0;
        for (int r = 0; r < RowCount; ++r) {
            const int flag = model.ButtonOn[buttonAt(c, r)];
            if (flag != 0 && flag != 1)
                return button(buttonAt(c, r)) + " has flag " + std::to_string(flag);
            on += flag;
            // With a choice of 3, the flag at r = 2 must be 1 and the others 0.
            if ((flag == 1) != (choice == r + 1))
                return button(buttonAt(c, r)) + (flag ? " is on" : " is off") + " but column "
                    + std::to_string(c) + " holds " + std::to_string(choice);
        }
        if (on > 1)
            return std::to_string(on) + " buttons on in column " + std::to_string(c);
    }
    return {};
}

std::string NoteLedger::take(std::vector<platform::SentWord> &words)
{
    std::string problem;
    for (const auto &sent : words) {
        const auto message = platform::decodeShortMessage(sent.word);
        if (!message || message->status != 0x90) {
            problem = "unexpected word " + std::to_string(sent.word);
            break;
        }
        int &sounding = m_sounding[message->data1];
        // Counted, not flagged: a key sounded twice needs two silencing words.
        if (message->startsNote()) {
            ++sounding;
            ++m_sounded;
        } else if (sounding > 0) {
            --sounding;
        } else if (message->data1 != 60) {
            problem = "key " + std::to_string(message->data1) + " silenced while not sounding";
            break;
        }
    }
    // Also reached after a problem, so the words behind the bad one are dropped uncounted.
    words.clear();
    return problem;
}

bool NoteLedger::silent() const
{
    for (int count : m_sounding)
        if (count != 0)
            return false;
    return true;
}
