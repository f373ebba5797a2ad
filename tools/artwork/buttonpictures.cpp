#include "artwork.h"

#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace artwork {

namespace {

// The note buttons' pictures: the glyph stands in this box, the bar of the upper octave
// above it.
constexpr QSize noteNameSize { 65, 41 };
constexpr QRect glyphBox { QPoint(23, 11), QPoint(42, 32) };
constexpr QRect octaveBar { QPoint(23, 6), QPoint(42, 8) };

struct NoteName {
    QChar katakana;
    bool upperOctave;
};
constexpr std::array<NoteName, 6> noteNames { { { u'レ', true }, { u'ド', true }, { u'ラ', false },
    { u'ソ', false }, { u'ミ', false }, { u'レ', false } } };

// The glyph's outline is filled and then outlined once more with this pen, which brings the
// font's strokes (about 2 pixels at this size) to the 3 pixels a button face needs.
constexpr qreal thickening = 1.0;
constexpr qreal glyphHeight = 19;
constexpr qreal narrowestGlyph = 15;
constexpr qreal widestGlyph = 16;

QPainterPath katakanaOutline(QChar katakana)
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(200);
    QPainterPath outline;
    outline.addText(0, 0, font, katakana);

    // Every glyph gets the same height; a narrow or wide one is brought back to a width a
    // button face can show whole.
    const QRectF ink = outline.boundingRect();
    const qreal inner = glyphHeight - thickening;
    const qreal scaleY = inner / ink.height();
    const qreal naturalWidth = ink.width() * scaleY;
    const qreal targetWidth
        = std::clamp(naturalWidth, narrowestGlyph - thickening, widestGlyph - thickening);
    const qreal scaleX = targetWidth / ink.width();

    // Centred in the box, rounded to whole pixels so that glyphs of the same size stand in the
    // same place.
    const QRectF box = QRectF(glyphBox);
    const qreal left = std::round(box.center().x() - targetWidth / 2);
    const qreal top = std::round(box.center().y() - inner / 2);
    QTransform transform;
    transform.translate(left, top);
    transform.scale(scaleX, scaleY);
    transform.translate(-ink.left(), -ink.top());
    return transform.map(outline);
}

} // namespace

bool noteNameFontPresent()
{
    return QFontInfo(QFont(QStringLiteral("IPAGothic"))).family() == QStringLiteral("IPAGothic");
}

QImage drawNoteName(int row, QColor ground)
{
    const NoteName &name = noteNames.at(row);
    QImage picture(noteNameSize, QImage::Format_RGB32);
    picture.fill(ground);
    QPainter painter(&picture);
    if (name.upperOctave)
        painter.fillRect(octaveBar, Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath glyph = katakanaOutline(name.katakana);
    painter.fillPath(glyph, Qt::black);
    painter.strokePath(
        glyph, QPen(Qt::black, thickening, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    return picture;
}

QImage drawPlayPicture()
{
    // Each pixel counts as the point at its own coordinates: the three corners and the whole
    // upright side at x = 31 are blue, and the edges stay crisp against the button's pink.
    const QPoint top(31, 13);
    const QPoint bottom(31, 68);
    const QPoint tip(80, 41);
    const auto leftOf = [](QPoint from, QPoint to, QPoint p) {
        return (to.x() - from.x()) * (p.y() - from.y()) - (to.y() - from.y()) * (p.x() - from.x());
    };
    QImage picture(100, 80, QImage::Format_RGB32);
    picture.fill(QColor(255, 128, 255));
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QPoint p(x, y);
            if (x >= top.x() && leftOf(top, tip, p) >= 0 && leftOf(tip, bottom, p) >= 0)
                picture.setPixelColor(p, QColor(0, 0, 255));
        }
    }
    return picture;
}

} // namespace artwork
