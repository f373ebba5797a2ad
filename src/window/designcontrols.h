#pragma once

// The window's controls made from the design's table (design/layout.h): a label, a picture
// button, the staff canvas or a fixed-note marker for each row, and each placed, sized and
// given its font at the scale the window is shown at.

#include "design/layout.h"
#include "melody/noteselection.h"

#include <QPixmap>

class QWidget;

QWidget *makeControl(QWidget *parent, const design::Control &c);
void placeControl(QWidget *control, const design::Control &c, double scale);

// The note name picture built into the program, for a row and look.
QPixmap builtInPicture(int row, melody::Look look);
