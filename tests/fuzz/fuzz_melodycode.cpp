// The melody code's parser, on any text: a code or an address it takes gives a melody whose own
// code and fragment read as it again, and nothing else.

#include "fuzzing.h"

#include "melody/melodycode.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    for (const auto &parsed :
        { melody::parseMelodyCode(text), melody::parseMelodyFragment(text) }) {
        if (!parsed)
            continue;
        for (const std::int16_t choice : *parsed)
            expect(choice >= 0 && choice <= melody::RowCount, "each choice 0 to 6");
        expect(melody::parseMelodyCode(melody::melodyCode(*parsed)) == parsed,
            "the melody's code reads as it");
        expect(melody::parseMelodyFragment(melody::melodyFragment(*parsed)) == parsed,
            "the melody's fragment reads as it");
    }
    return 0;
}
