/*
 * Judges text by what Qt would draw: one function lays out single characters and looks at their
 * glyph indexes, the other renders a widget into an image and looks at its pixels.
 */
#include "textchecks.h"

#include <QGlyphRun>
#include <QImage>
#include <QTextLayout>
#include <QWidget>

QString missingGlyphs(const QFont &font, const QString &text)
{
    QString missing;
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n' || missing.contains(c))
            continue;
        // A layout per character ties a missing glyph to the character that caused it.
        QTextLayout layout(QString(c), font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        // Each run is in the font that actually draws it, fallbacks included; glyph 0 is the
        // font's missing-glyph box.
        for (const QGlyphRun &run : layout.glyphRuns())
            if (run.glyphIndexes().contains(0))
                missing += c;
    }
    return missing;
}

QRect inkRect(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the background transparent, so any alpha is
    // ink.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ink |= QRect(x, y, 1, 1);
    return ink;
}
