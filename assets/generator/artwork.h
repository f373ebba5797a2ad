#pragma once

// Every picture the program shows is drawn here, from geometry alone, so that the committed
// files can be checked against a fresh run. The staff picture carries the fixed part of the
// melody; the window draws the pupil's notes onto it at the places its layout gives (heads
// centred on the staff's lines and spaces, stems 80 pixels long), so the engraving below uses
// the same measures. Nothing reads a clock or a random source: the same build draws the same
// pixels every time.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QString>

class QPainter;

namespace artwork {

// The ground of a note button whose note is chosen.
inline constexpr QColor chosenGround { 0, 255, 255 };

// The note names are taken from IPAGothic; without it they would silently come out in another
// face, so the generator refuses to run.
bool noteNameFontPresent();

QImage drawStaff();
// The same staff on any surface, in its pixels from 0, 0. A vector surface (a PDF, a printer)
// is given the outlines of the curved symbols, as made by staffOutlines(), in place of their
// many-disc strokes.
void paintStaff(QPainter &painter, const QList<QPainterPath> &outlines = {});
// The curved symbols' outlines (slow: made with the artwork), and their file.
QList<QPainterPath> staffOutlines();
QByteArray staffOutlinesFile(const QList<QPainterPath> &outlines);
QList<QPainterPath> readStaffOutlines(const QByteArray &file);
QImage drawPlayPicture();
// row 0..5: レ and ド an octave up (with a bar over them), then ラ ソ ミ レ.
QImage drawNoteName(int row, QColor ground);
QImage drawIcon(int size);
QString iconSvg();

} // namespace artwork
