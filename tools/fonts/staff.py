#!/usr/bin/python3
"""Makes the staff's own font: a glyph for each curved symbol of the staff picture (the clef, the
time signature's figures, the rests), from their outlines as the artwork generator writes them
(assets/staff-symbols.svg). A PDF or a printer is given the symbols as text in this font, so
that a document holds their outlines once, however many staves it has.

The n-th path of the SVG is the glyph of U+E000 + n (the Private Use Area). Each glyph stands
where its symbol stands on the staff when drawn at the staff's origin, 16 font units to a staff
pixel, and has no advance; so the staff draws all of them in one go at its origin
(src/engraving/staff.h says the same).

    staff.py SYMBOLS.svg OUTPUT.ttf
"""

import argparse
import xml.etree.ElementTree as ElementTree

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.svgLib.path import parse_path

FAMILY = "Tonvelo Staff"
FIRST_CHARACTER = 0xE000
UNITS_PER_PIXEL = 16
UNITS_PER_EM = 16384


# A bar line across the staff, as "|". Nothing draws it (the staff's lines are rectangles), but
# Qt's PDF writer measures a font's bearings on a few common characters such as this one, and
# warns about a font without any.
BAR = "M0 126L3 126L3 218L0 218Z"


def glyph(path_data):
    pen = TTGlyphPen(None)
    # Staff pixels run down from the top; font units run up from the baseline.
    parse_path(path_data, TransformPen(pen, (UNITS_PER_PIXEL, 0, 0, -UNITS_PER_PIXEL, 0, 0)))
    return pen.glyph()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("symbols")
    parser.add_argument("output")
    args = parser.parse_args()

    paths = [
        element.get("d")
        for element in ElementTree.parse(args.symbols).getroot()
        if element.tag.endswith("path")
    ]
    names = [f"symbol{n}" for n in range(len(paths))]
    empty = TTGlyphPen(None)
    glyphs = {".notdef": empty.glyph()}
    glyphs.update((name, glyph(d)) for name, d in zip(names, paths))
    glyphs["bar"] = glyph(BAR)

    builder = FontBuilder(UNITS_PER_EM, isTTF=True)
    builder.setupGlyphOrder([".notdef"] + names + ["bar"])
    characters = {FIRST_CHARACTER + n: name for n, name in enumerate(names)}
    characters[ord("|")] = "bar"
    builder.setupCharacterMap(characters)
    builder.setupGlyf(glyphs)
    # The left side bearing is where the outline begins, so that nothing moves it to the origin.
    glyf = builder.font["glyf"]
    builder.setupHorizontalMetrics({name: (0, getattr(glyf[name], "xMin", 0)) for name in glyphs})
    builder.setupHorizontalHeader(ascent=UNITS_PER_EM, descent=0)
    builder.setupNameTable(
        {"familyName": FAMILY, "styleName": "Regular", "psName": FAMILY.replace(" ", "")}
    )
    # Installable embedding (fsType 0): a PDF may carry it.
    builder.setupOS2(
        fsType=0, xAvgCharWidth=0, sTypoAscender=UNITS_PER_EM, usWinAscent=UNITS_PER_EM
    )
    builder.setupPost()
    # The same bytes from the same outlines: no time stamp of the build in the file.
    builder.font["head"].created = builder.font["head"].modified = 0
    builder.font.recalcTimestamp = False
    builder.save(args.output)


if __name__ == "__main__":
    main()
