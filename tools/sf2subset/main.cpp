// sf2subset INPUT OUTPUT BANK PROGRAM LOW-KEY HIGH-KEY [QUIET-DB]: writes the preset
// BANK:PROGRAM of the SoundFont INPUT, cut down to the keys LOW-KEY to HIGH-KEY, to OUTPUT; with
// QUIET-DB, its unlooped samples end where they have fallen that far below their peak.

#include "sf2subset.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

int main(int argc, char *argv[])
{
    if (argc != 7 && argc != 8) {
        std::fprintf(
            stderr, "usage: %s INPUT OUTPUT BANK PROGRAM LOW-KEY HIGH-KEY [QUIET-DB]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    in.seekg(0, std::ios::end);
    std::vector<std::uint8_t> file(std::size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(file.data()), std::streamsize(file.size()));
    const soundfont::Selection selection { std::atoi(argv[3]), std::atoi(argv[4]),
        std::atoi(argv[5]), std::atoi(argv[6]), argc == 8 ? std::atof(argv[7]) : 0.0 };
    const auto result = soundfont::subset(file, selection);
    if (const auto *error = std::get_if<std::string>(&result)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error->c_str());
        return 1;
    }
    const auto &bytes = std::get<std::vector<std::uint8_t>>(result);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    std::printf("%s: %zu bytes of %zu\n", argv[2], bytes.size(), file.size());
    return 0;
}
