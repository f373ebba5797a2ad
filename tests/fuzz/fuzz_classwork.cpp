// The class's reader, on any input: the first byte says whether the rest is a file (a melody
// file, or a ZIP unpacked with the window's libzip) or pasted links and codes; whatever it is,
// the class stays in its order and every input is either read or failed.

#include "fuzzing.h"

#include "form/classwork.h"
#include "window/zipfiles.h"

#include <algorithm>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    form::ClassWork work;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] % 2 == 0)
        work.add({ "pupils/たろう.mid", std::vector<std::uint8_t>(rest.begin(), rest.end()) },
            unzipFiles);
    else
        work.addCodes(std::string_view(reinterpret_cast<const char *>(rest.data()), rest.size()));
    const auto &melodies = work.melodies();
    expect(std::is_sorted(melodies.begin(), melodies.end(), form::inClassOrder),
        "the melodies in the class's order");
    for (const form::ClassMelody &melody : melodies)
        expect(!melody.shownName().empty(), "every melody shown by a name");
    return 0;
}
