// Writes every text a front end shows, one to a line, into the file named on the command line:
// the characters the font subsets are made of.

#include "design/texts.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out)
        return 1;
    for (std::string_view text : design::texts()) {
        std::fwrite(text.data(), 1, text.size(), out);
        std::fputc('\n', out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
