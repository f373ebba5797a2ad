/*
 * Builds the program's icon once as a list of filled shapes in 256-unit coordinates and gives it
 * out in two forms, as pixels and as SVG text. drawIcon scales a painter to the requested size and
 * paints the shapes; iconSvg writes the same shapes with their coordinates unscaled. Both walk the
 * list from iconShapes in order, so a change to the geometry or colours there reaches the PNGs and
 * the SVG alike.
 */
#include "artwork.h"

#include "engraving/engraving.h"

#include <QList>
#include <QPainter>
#include <QTextStream>

namespace artwork {

namespace {

// The icon is designed on a 256-unit square; the PNGs scale it, the SVG keeps the units.
constexpr int designSize = 256;

// An outlineWidth of 0 means fill only: both renderers test the width, not the outline colour,
// before they stroke.
struct IconShape {
    QPainterPath path;
    QColor fill;
    QColor outline = Qt::transparent;
    qreal outlineWidth = 0;
};

QPainterPath polygon(const QPolygonF &corners)
{
    QPainterPath path;
    path.addPolygon(corners);
    path.closeSubpath();
    return path;
}

// A light cyan tile, as the window's ground, with a beamed pair of eighths and the play
// button's triangle.
QList<IconShape> iconShapes()
{
    QPainterPath tile;
    tile.addRoundedRect(QRectF(12, 12, 232, 232), 48, 48);

    constexpr qreal headWidth = 50;
    const QPointF firstHead(60, 184);
    const QPointF secondHead(122, 166);
    constexpr qreal stemWidth = 9;
    constexpr qreal stemLength = 110;
    constexpr qreal beamThickness = 22;
    // The stems stop short of the heads' centres, where a tilted head's edge has already
    // turned away from them.
    constexpr qreal headTuck = 6;
    // A stem's right side lies half a head width right of the head's centre: 60 + 25 - 9 = 76, so
    // the first stem covers x from 76 to 85 and the second from 138 to 147.
    const qreal firstStem = firstHead.x() + headWidth / 2 - stemWidth;
    const qreal secondStem = secondHead.x() + headWidth / 2 - stemWidth;
    const qreal firstTop = firstHead.y() - stemLength;
    const qreal secondTop = secondHead.y() - stemLength;

    // The beam spans the outer sides of both stems, x from 76 to 147, and its upper edge climbs
    // from y = 74 to y = 56, the same 18 units by which the second head is higher.
    const QPainterPath beam
        = polygon({ { firstStem, firstTop }, { secondStem + stemWidth, secondTop },
            { secondStem + stemWidth, secondTop + beamThickness },
            { firstStem, firstTop + beamThickness } });
    QPainterPath firstStemPath;
    firstStemPath.addRect(QRectF(firstStem, firstTop, stemWidth, stemLength - headTuck));
    QPainterPath secondStemPath;
    secondStemPath.addRect(QRectF(secondStem, secondTop, stemWidth, stemLength - headTuck));

    // List order is painting order: the tile has to come first, or it would cover the notes and
    // the triangle.
    return {
        { tile, QColor(192, 255, 255), QColor(0, 160, 192), 8 },
        { engraving::noteHead(firstHead, headWidth), Qt::black },
        { engraving::noteHead(secondHead, headWidth), Qt::black },
        { firstStemPath, Qt::black },
        { secondStemPath, Qt::black },
        { beam, Qt::black },
        { polygon({ { 166, 118 }, { 222, 162 }, { 166, 206 } }), QColor(0, 0, 255) },
    };
}

QString svgNumber(qreal value)
{
    return QString::number(value, 'f', 2);
}

// A cubic curve arrives as one CurveToElement with the first control point and two
// CurveToDataElements with the second and the end point, so "C" is written once and the other
// pairs are appended to it.
QString svgPathData(const QPainterPath &path)
{
    QString data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            // A further move starts a new subpath, so the one before is closed here; the last is
            // closed at the return. Two subpaths give M...ZM...Z.
            if (!data.isEmpty())
                data += QLatin1Char('Z');
            data += QStringLiteral("M%1 %2").arg(svgNumber(element.x), svgNumber(element.y));
            break;
        case QPainterPath::LineToElement:
            data += QStringLiteral("L%1 %2").arg(svgNumber(element.x), svgNumber(element.y));
            break;
        case QPainterPath::CurveToElement:
            data += QStringLiteral("C%1 %2").arg(svgNumber(element.x), svgNumber(element.y));
            break;
        case QPainterPath::CurveToDataElement:
            data += QStringLiteral(" %1 %2").arg(svgNumber(element.x), svgNumber(element.y));
            break;
        }
    }
    return data + QLatin1Char('Z');
}

} // namespace

QImage drawIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 48 the factor is 0.1875, which makes the tile's 8-unit outline 1.5 pixels wide.
    painter.scale(qreal(size) / designSize, qreal(size) / designSize);
    for (const IconShape &shape : iconShapes()) {
        painter.fillPath(shape.path, shape.fill);
        if (shape.outlineWidth > 0)
            painter.strokePath(shape.path, QPen(shape.outline, shape.outlineWidth));
    }
    painter.end();
    return icon.convertToFormat(QImage::Format_ARGB32);
}

QString iconSvg()
{
    QString svg;
    QTextStream out(&svg);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << designSize << "\" height=\""
        << designSize << "\" viewBox=\"0 0 " << designSize << ' ' << designSize << "\">\n";
    for (const IconShape &shape : iconShapes()) {
        // name() gives #rrggbb without alpha, so the default transparent outline would come out as
        // black; the width test below keeps it from being written.
        out << "  <path fill=\"" << shape.fill.name() << '"';
        if (shape.outlineWidth > 0)
            out << " stroke=\"" << shape.outline.name() << "\" stroke-width=\""
                << svgNumber(shape.outlineWidth) << '"';
        out << " d=\"" << svgPathData(shape.path) << "\"/>\n";
    }
    out << "</svg>\n";
    return svg;
}

} // namespace artwork
