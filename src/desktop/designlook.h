#pragma once

// The design's values as Qt's, and the focus ring every focusable control draws.

#include "design/layout.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringDecoder>

#include <optional>
#include <string_view>

class QPainter;

inline QColor toColor(design::Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// An invalid colour where the design has none.
inline QColor toColor(const std::optional<design::Rgb> &rgb)
{
    return rgb ? toColor(*rgb) : QColor();
}

inline QRect toRect(const design::Rect &r)
{
    return QRect(r.left, r.top, r.width, r.height);
}

// UTF-8 as it is: a byte order mark at the start (a file's name may begin with one) is kept,
// where QString::fromUtf8 would drop it.
inline QString toText(std::string_view text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(QByteArrayView(text.data(), qsizetype(text.size())));
}

// The ring just inside `inside`, at the window's scale.
void drawFocusRing(QPainter &painter, const QRect &inside, double scale);
