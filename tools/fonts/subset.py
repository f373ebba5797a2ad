#!/usr/bin/python3
"""Makes one of the window's own fonts: a subset of an IPA font that holds just the glyphs of
the given texts (and printable ASCII), under a name of its own.

The IPA Font License lets a subset be shipped on condition that it is licensed the same way and
that neither its font names nor its file name use the original's name (Article 3.1 (4)); so
every name the font gives itself is replaced.

    subset.py SOURCE.ttf TEXTS.txt "FAMILY" OUTPUT.ttf
"""

import argparse

from fontTools import subset
from fontTools.ttLib import TTFont

# Family, full name, typographic family: the family itself. Unique ID and PostScript name are
# made from it. The subfamily ("Regular"), copyright, version and licence records stay.
FAMILY_NAMES = (1, 4, 16)
UNIQUE_ID = 3
POSTSCRIPT_NAME = 6


def rename(font, family):
    version = font["head"].fontRevision
    for record in font["name"].names:
        if record.nameID in FAMILY_NAMES:
            text = family
        elif record.nameID == UNIQUE_ID:
            text = f"{family} {version:.2f}"
        elif record.nameID == POSTSCRIPT_NAME:
            text = family.replace(" ", "")
        else:
            continue
        record.string = text


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("texts")
    parser.add_argument("family")
    parser.add_argument("output")
    args = parser.parse_args()

    with open(args.texts, encoding="utf-8") as f:
        text = f.read()
    text += "".join(chr(c) for c in range(0x20, 0x7F))

    options = subset.Options()
    # The licence's records (13, 14) travel with the font, as the licence asks.
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14, 16, 17]
    options.name_languages = ["*"]
    options.notdef_outline = True
    # The same bytes from the same sources: no time stamp of the build in the file.
    font = TTFont(args.source, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    rename(font, args.family)
    font.save(args.output)


if __name__ == "__main__":
    main()
