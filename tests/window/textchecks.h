#pragma once

// What a text looks like on the screen, for the window's tests: whether any of its characters
// would show as the font's missing-glyph box, and where its ink lies.

#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

// The characters of `text` that no font in `font`'s fallback chain can show (line breaks
// aside): each would be drawn as a missing-glyph box.
QString missingGlyphs(const QFont &font, const QString &text);

// The box around every pixel `widget` paints itself, its own background aside, in its own
// coordinates; empty when it paints nothing.
QRect inkRect(QWidget *widget);
