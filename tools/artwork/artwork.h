#pragma once

// Every picture the program shows is drawn by this generator, from geometry alone, so that the
// committed files can be checked against a fresh run: the staff by the engraving
// (engraving/staff.h), the play button, the note names and the icon here. Nothing reads a
// clock or a random source: the same build draws the same pixels every time.

#include <QColor>
#include <QImage>
#include <QString>

namespace artwork {

// The ground of a note button whose note is chosen.
inline constexpr QColor chosenGround { 0, 255, 255 };

// The note names are taken from IPAGothic; without it they would silently come out in another
// face, so the generator refuses to run.
bool noteNameFontPresent();

QImage drawPlayPicture();
// row 0..5: レ and ド an octave up (with a bar over them), then ラ ソ ミ レ.
QImage drawNoteName(int row, QColor ground);
QImage drawIcon(int size);
QString iconSvg();

} // namespace artwork
