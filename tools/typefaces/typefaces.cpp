// Writes the page's style sheet of typefaces from the design's table (design::typefaceOf), so
// that the page asks for the same fonts in the same order as the window:
//
//     tonvelo_typefaces OUTPUT.css
//
// For each face, a custom property with its families in order (--font-gothic, --font-mincho),
// which tonvelo.css and the page's controls use, and the web font of the program's own subset,
// taken from the installed IPA font where the device has it.

#include "design/layout.h"

#include <cstdio>
#include <string>

namespace {

std::string quoted(std::string_view family)
{
    return "\"" + std::string(family) + "\"";
}

std::string rulesFor(design::Face face, const char *property)
{
    const design::Typeface &t = design::typefaceOf(face);
    std::string stack;
    for (std::string_view family : design::familiesOf(face))
        stack += quoted(family) + ", ";
    stack += std::string(t.generic);
    return "@font-face {\n    font-family: " + quoted(t.shipped) + ";\n    src: local("
        + quoted(t.shippedFrom) + "), url(\"fonts/" + std::string(t.shippedFile)
        + "\") format(\"truetype\");\n    font-display: swap;\n}\n:root {\n    " + property + ": "
        + stack + ";\n}\n";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: tonvelo_typefaces OUTPUT.css\n", stderr);
        return 2;
    }
    const std::string css = "/* Made from the design's table of typefaces: do not edit. */\n"
        + rulesFor(design::Face::Gothic, "--font-gothic")
        + rulesFor(design::Face::Mincho, "--font-mincho");
    std::FILE *out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(css.data(), 1, css.size(), out) != css.size()
        || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
