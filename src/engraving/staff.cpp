#include "staff.h"
#include "engraving.h"

#include "design/staff.h"

#include <QDataStream>
#include <QIODevice>
#include <QPainter>

#include <array>
#include <cmath>

namespace engraving {

namespace {

constexpr QSize pictureSize { 1848, 349 };

// Centres of the five lines, top (F5) to bottom (E4), a space of 22.5 apart.
constexpr std::array<qreal, 5> lineCentres { 126.5, 149, 171.5, 194, 216.5 };
constexpr qreal space = 22.5;
constexpr int staffLeft = 30;
constexpr int staffRight = 1818;

// A 2-pixel line cannot sit centred on a half pixel: for a centre of 126.5 it takes the row
// holding the centre and the next (126-127); for 149 the rows either side of it (148-149).
int lineTop(qreal centre)
{
    return int(std::ceil(centre)) - 1;
}
constexpr int lineThickness = 2;
const int staffTop = lineTop(lineCentres.front());
const int staffBottom = lineTop(lineCentres.back()) + lineThickness - 1;

constexpr qreal a4 = (lineCentres[2] + lineCentres[3]) / 2;
constexpr int stemLength = 80;
constexpr int stemWidth = 3;

void drawLines(QPainter &painter)
{
    for (qreal centre : lineCentres)
        painter.fillRect(
            QRect(staffLeft, lineTop(centre), staffRight - staffLeft + 1, lineThickness),
            Qt::black);
    for (const design::Columns &bar : design::barLines)
        painter.fillRect(
            QRect(QPoint(bar.first, staffTop), QPoint(bar.last, staffBottom)), Qt::black);
}

void drawQuarterNote(QPainter &painter, const design::Columns &head)
{
    // Pixel columns first..last cover x from first to last + 1.
    const qreal left = head.first;
    const qreal right = head.last + 1;
    painter.fillPath(noteHead(QPointF((left + right) / 2, a4), right - left), Qt::black);
    // The stem stands on the head's right edge and reaches 80 pixels above its centre.
    const int stemTop = int(std::round(a4)) - stemLength;
    painter.fillRect(
        QRect(QPoint(head.last - stemWidth + 1, stemTop), QPoint(head.last, int(a4))), Qt::black);
}

// The curved symbols, as the engraving draws them: the clef, the time signature, the fixed
// notes' heads and the rests.
QList<QPainterPath> curvedSymbols()
{
    QList<QPainterPath> symbols { trebleClef(
        QRectF(design::clefLeft, design::clefTop, design::clefWidth, design::clefHeight)) };
    // Each figure stands on its own two spaces, clear of the middle line it would otherwise
    // share with the other one.
    const qreal figureHeight = 2 * space - 5;
    for (qreal top : { lineCentres[0] + 1.5, lineCentres[2] + 3.5 })
        symbols << timeSignatureFour(QRectF(design::timeSignature.first, top,
            design::timeSignature.last - design::timeSignature.first + 1, figureHeight));
    for (const design::Columns &rest : design::fixedRests)
        symbols << quarterRest(QRectF(rest.first, 133, rest.last - rest.first + 1, 69));
    return symbols;
}

} // namespace

QImage drawStaff(int scale)
{
    QImage staff(pictureSize * scale, QImage::Format_RGB32);
    QPainter painter(&staff);
    painter.scale(scale, scale);
    paintStaff(painter);
    return staff;
}

void paintStaff(QPainter &painter, const QList<QPainterPath> &outlines)
{
    static const QList<QPainterPath> asDrawn = curvedSymbols();
    const bool vectors = painter.device() && painter.device()->devType() != QInternal::Image
        && painter.device()->devType() != QInternal::Pixmap;

    painter.save();
    painter.fillRect(QRect(QPoint(), pictureSize), Qt::white);
    // Lines and stems are pixel-aligned and stay crisp; the curved symbols are smoothed.
    drawLines(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QPainterPath &symbol : vectors && !outlines.isEmpty() ? outlines : asDrawn)
        painter.fillPath(symbol, Qt::black);
    for (const design::Columns &head : design::fixedHeads)
        drawQuarterNote(painter, head);
    painter.restore();
}

QList<QPainterPath> staffOutlines()
{
    QList<QPainterPath> outlines;
    for (const QPainterPath &symbol : curvedSymbols())
        outlines << outlineOf(symbol);
    return outlines;
}

QByteArray staffOutlinesFile(const QList<QPainterPath> &outlines)
{
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << outlines;
    return file;
}

QList<QPainterPath> readStaffOutlines(const QByteArray &file)
{
    QList<QPainterPath> outlines;
    QDataStream in(file);
    in.setVersion(QDataStream::Qt_6_0);
    in >> outlines;
    return in.status() == QDataStream::Ok ? outlines : QList<QPainterPath>();
}

} // namespace engraving
