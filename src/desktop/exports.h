#pragma once

// A melody written out for keeping and handing in: as the Standard MIDI File Tonvelo opens
// again, as a sound file, as a picture of the score, or as a PDF page (a page for each melody
// of a class). Every file is written atomically and checked: a half-written file (a full disk,
// say) never takes the place of an old one, and the write says it failed.

#include "design/arrangement.h"
#include "design/fingering.h"
#include "form/formview.h"
#include "form/printout.h"
#include "melody/melodycode.h"
#include "melody/midifile.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

class QPainter;
class QRectF;

namespace exports {

enum class Format { Midi, Sound, Picture, LargePicture, Pdf };

// A page's margins, in the PDF and, at least, on the printer.
inline constexpr double pageMarginMillimetres = 15;

// By the file name's extension; a .png is the picture at the design's size.
std::optional<Format> formatFor(const QString &path);
QString extensionOf(Format format);

// A page's heading is the melody's title: the pupil's file name, for example.
using form::Melody;

// The file at `path` as the program's behaviour opens it (form::openMelodyFile): a file larger
// than `limit` (far too large to be a melody, by default) is not read, only said to be too
// large. Only a regular file is opened at all: a pipe or a device, which could keep the program
// waiting for good, counts as unreadable.
form::FileRead readFile(const QString &path, std::size_t limit = melody::maxMidiFileBytes);

// Writes `melodies` (one, unless the format is PDF) to `path`. Empty when it worked, else what
// to tell the user.
QString write(const QString &path, Format format, const QList<Melody> &melodies);
// Printed pages (form/printout.h) as a PDF, A4 landscape; the same as write().
QString writePdf(
    const QString &path, const std::vector<form::PrintedPage> &pages, const QString &title);

// The staff as Picture1 shows it, without the box's border, `scale` times the design's size;
// with the note names under the notes where asked, how to play them under those where asked
// (the picture then taller: design::scorePictureHeight), and whose it is (the pupil's line) at
// its top-left where given.
QImage scoreImage(const melody::Choices &choices, int scale = 1, bool noteNames = false,
    const QString &caption = {}, design::Fingering fingering = design::Fingering::None);
// A system of the staff (design/arrangement.h) with the melody on it, as large as its place
// without the border, at `devicePixelRatio` of the screen's pixels to one of the place's: each
// of its pieces of the staff as the window's staff shows it there, drawn afresh at that size
// (the note names under the notes where asked, and what of the fingering stands under them),
// so that it is as sharp as the screen is.
QImage systemImage(const design::StaffSystem &system, const melody::Choices &choices,
    bool noteNames, double devicePixelRatio, design::Fingering fingering = design::Fingering::None);
// A class's melodies joined into one piece (form/printout.h), written to `path` as a MIDI
// file, a sound file or its score as a PDF; the same as write().
QString writePiece(const QString &path, Format format, const form::JoinedPiece &piece);
// A printed page (form/printout.h) scaled as a whole into `page`, the staves as vectors. The
// same drawing serves the PDF and the printer.
void paintPage(QPainter &painter, const QRectF &page, const form::PrintedPage &printed);
// The note names under the notes, on a painter in the staff picture's pixels; and the band of
// the fingering under them, the staff picture's pixels going on below it.
void paintNoteNames(QPainter &painter, const melody::Choices &choices);
void paintFingering(QPainter &painter, const melody::Choices &choices, design::Fingering fingering,
    bool noteNames, design::Band band = design::Band::Whole);

} // namespace exports
