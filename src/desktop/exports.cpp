#include "exports.h"

#include "designfonts.h"
#include "designlook.h"
#include "filenames.h"
#include "scorepainter.h"

#include "design/fingering.h"
#include "design/layout.h"
#include "design/texts.h"
#include "melody/midifile.h"
#include "sound/offline.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QtMath>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace exports {

namespace {

QString failed()
{
    return toText(design::unwritableFileMessage);
}

// The file is made in memory, then written to the file that becomes `path` only when committed,
// in one write checked to its last byte: a writer that does not look at every write's result
// (the PDF writer, the PNG writer) cannot leave a short write behind, and Qt reports no error
// for a write that took part of its bytes.
bool writeAtomically(const QString &path, const std::function<bool(QIODevice &)> &writeTo)
{
    QBuffer made;
    made.open(QIODevice::WriteOnly);
    if (!writeTo(made))
        return false;
    const QByteArray &bytes = made.data();
    // A name Qt cannot hold is written under one it can, beside it, then renamed into place.
    const bool escaped = hasEscapedBytes(path);
    const QString written = escaped
        ? QFileInfo(path).dir().filePath(
            QStringLiteral(".tonvelo-%1.part").arg(QCoreApplication::applicationPid()))
        : path;
    QSaveFile file(written);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    if (!escaped)
        return true;
    std::error_code error;
    std::filesystem::rename(nativePath(written), nativePath(path), error);
    if (error)
        QFile::remove(written);
    return !error;
}

bool writeBytes(QIODevice &file, const std::vector<std::uint8_t> &bytes)
{
    return file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()))
        == qint64(bytes.size());
}

bool renderSound(QIODevice &file, const std::vector<std::uint8_t> &midi, double seconds)
{
    const auto bytes = sound::RenderWaveFile(midi, seconds);
    return bytes && !bytes->empty() && writeBytes(file, *bytes);
}

} // namespace

form::FileRead readFile(const QString &path, std::size_t limit)
{
    const std::filesystem::path file = nativePath(path);
    form::FileRead read { readableName(QFileInfo(path).fileName()).toStdString(), std::nullopt };
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return read;
    const auto size = std::filesystem::file_size(file, error);
    if (error)
        return read;
    if (size > limit) {
        read.tooLarge = true;
        return read;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(std::size_t(size) + 1);
    in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
    if (in.bad())
        return read;
    bytes.resize(std::size_t(in.gcount()));
    read.bytes = std::move(bytes);
    return read;
}

std::optional<Format> formatFor(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mid") || suffix == QLatin1String("midi"))
        return Format::Midi;
    if (suffix == QLatin1String("wav"))
        return Format::Sound;
    if (suffix == QLatin1String("png"))
        return Format::Picture;
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    return std::nullopt;
}

QString extensionOf(Format format)
{
    switch (format) {
    case Format::Midi:
        return QStringLiteral("mid");
    case Format::Sound:
        return QStringLiteral("wav");
    case Format::Picture:
    case Format::LargePicture:
        return QStringLiteral("png");
    case Format::Pdf:
        break;
    }
    return QStringLiteral("pdf");
}

QImage scoreImage(const melody::Choices &choices, int scale, bool noteNames, const QString &caption,
    design::Fingering fingering)
{
    const double height = design::scorePictureHeight(noteNames, fingering);
    QImage image(design::staffWidth * scale, qCeil(height * scale), QImage::Format_RGB32);
    // Below the staff picture, where the fingering's band goes on, the paper is white too.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    ScorePainter score(painter);
    design::RedrawScore(choices, score);
    if (noteNames)
        paintNoteNames(painter, choices);
    paintFingering(painter, choices, fingering, noteNames);
    if (!caption.isEmpty()) {
        QFont font = designFont(design::Face::Gothic, 10);
        font.setPixelSize(int(design::captionSize));
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(design::captionAt.x, design::captionAt.y, design::staffWidth / 2.0,
                             design::captionSize * 1.3),
            Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
    return image;
}

QImage systemImage(const design::StaffSystem &system, const melody::Choices &choices,
    bool noteNames, double devicePixelRatio, design::Fingering fingering)
{
    const QSizeF inside(system.place.width - 2 * design::staffBorder,
        system.place.height - 2 * design::staffBorder);
    QImage image((inside * devicePixelRatio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    const double across = inside.width() / system.width();
    painter.scale(across, inside.height() / system.height());
    // Each piece shows the whole staff's drawing where it falls: the clef and time signature,
    // or the bars with their notes and names. Two pieces meet at a device pixel's edge, so that
    // neither shows a sliver of what lies beyond its end (the bar line before a system's bars).
    const double pixel = across * devicePixelRatio;
    const auto edge = [pixel](double x) { return std::ceil(x * pixel) / pixel; };
    for (const design::StaffPiece &piece : system.pieces) {
        painter.save();
        const double left = edge(piece.at);
        painter.setClipRect(QRectF(left, 0, edge(piece.at + piece.width) - left, system.height()));
        painter.translate(piece.at, -system.top);
        painter.scale(double(piece.width) / (piece.to - piece.from), 1);
        painter.translate(-piece.from, 0);
        ScorePainter score(painter);
        design::RedrawScore(choices, score);
        if (noteNames)
            paintNoteNames(painter, choices);
        // Under the system's bars only: a keyboard's diagram under the first ラ reaches back
        // into the clef's piece before the bars of a later system.
        painter.setClipRect(
            QRectF(system.barsFrom, 0, system.barsTo - system.barsFrom, design::staffHeight * 2),
            Qt::IntersectClip);
        paintFingering(painter, choices, fingering, noteNames, design::Band::UnderNotes);
        painter.restore();
    }
    return image;
}

QString writePiece(const QString &path, Format format, const form::JoinedPiece &piece)
{
    if (format == Format::Pdf)
        return writePdf(path, piece.pages, toText(piece.title));
    const bool written = writeAtomically(path, [&](QIODevice &file) {
        return format == Format::Sound ? renderSound(file, piece.sound, piece.seconds)
                                       : writeBytes(file, piece.midi);
    });
    return written ? QString() : failed();
}

namespace {

void paintTexts(QPainter &painter, const std::vector<design::ScoreText> &texts)
{
    painter.save();
    painter.setPen(QPen(Qt::black, design::noteNameBarPen, Qt::SolidLine, Qt::FlatCap));
    for (const design::ScoreText &name : texts) {
        QFont font = designFont(design::Face::Gothic, 10);
        font.setPixelSize(int(name.size));
        painter.setFont(font);
        const double half = name.size;
        const QPointF centre(name.centre.x, name.centre.y);
        if (name.fromLeft)
            painter.drawText(QRectF(centre - QPointF(0, half / 2 + 4),
                                 QSizeF(design::staffWidth - centre.x(), half + 8)),
                Qt::AlignLeft | Qt::AlignVCenter, toText(name.text));
        else
            painter.drawText(
                QRectF(centre - QPointF(half, half / 2 + 4), QSizeF(2 * half, half + 8)),
                Qt::AlignCenter, toText(name.text));
        if (name.barOver) {
            const double y = centre.y() - design::noteNameBarRise;
            painter.drawLine(QPointF(centre.x() - design::noteNameBarLength / 2, y),
                QPointF(centre.x() + design::noteNameBarLength / 2, y));
        }
    }
    painter.restore();
}

} // namespace

void paintNoteNames(QPainter &painter, const melody::Choices &choices)
{
    paintTexts(painter, design::noteNames(choices));
}

void paintFingering(QPainter &painter, const melody::Choices &choices, design::Fingering fingering,
    bool noteNames, design::Band band)
{
    if (fingering == design::Fingering::None)
        return;
    ScorePainter diagrams(painter);
    design::drawFingering(choices, fingering, noteNames, diagrams);
    paintTexts(painter, design::fingeringTexts(choices, fingering, noteNames, band));
}

void paintPage(QPainter &painter, const QRectF &page, const form::PrintedPage &printed)
{
    painter.save();
    // Millimetres to the surface's units, the whole page at one scale, at its top-left.
    const double mm
        = std::min(page.width() / form::printedWidth, page.height() / form::printedHeight);
    const auto area = [&](const form::Area &a) {
        return QRectF(
            page.left() + a.left * mm, page.top() + a.top * mm, a.width * mm, a.height * mm);
    };
    painter.setPen(QPen(Qt::black, std::max(1.0, 0.3 * mm)));
    painter.setBrush(Qt::NoBrush);
    for (const form::Area &frame : printed.frames)
        painter.drawRect(area(frame));
    for (const form::PrintedText &text : printed.texts) {
        QFont font = designFont(design::Face::Gothic, 10);
        font.setPixelSize(std::max(1, qRound(text.size * mm)));
        painter.setFont(font);
        const Qt::Alignment align = text.align == form::Align::Centre ? Qt::AlignHCenter
            : text.align == form::Align::Right                        ? Qt::AlignRight
                                                                      : Qt::AlignLeft;
        const QRectF box = area(text.area);
        const QString shown
            = QFontMetricsF(font).elidedText(toText(text.text), Qt::ElideRight, box.width());
        painter.drawText(box, align | Qt::AlignVCenter, shown);
    }
    for (const form::PrintedScore &score : printed.scores) {
        const QRectF box = area(score.area);
        painter.save();
        painter.translate(box.topLeft());
        const double height = design::scorePictureHeight(score.noteNames, score.fingering);
        painter.scale(box.width() / design::staffWidth, box.height() / height);
        painter.setClipRect(QRectF(0, 0, design::staffWidth, height));
        ScorePainter staff(painter);
        design::RedrawScore(score.choices, staff);
        if (score.noteNames)
            paintNoteNames(painter, score.choices);
        paintFingering(painter, score.choices, score.fingering, score.noteNames);
        painter.restore();
    }
    painter.restore();
}

QString writePdf(
    const QString &path, const std::vector<form::PrintedPage> &pages, const QString &title)
{
    if (pages.empty())
        return failed();
    const bool written = writeAtomically(path, [&](QIODevice &file) {
        QPdfWriter pdf(&file);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("Tonvelo"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
            QMarginsF(pageMarginMillimetres, pageMarginMillimetres, pageMarginMillimetres,
                pageMarginMillimetres),
            QPageLayout::Millimeter));
        QPainter painter(&pdf);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (i > 0)
                pdf.newPage();
            paintPage(painter, QRectF(painter.viewport()), pages[i]);
        }
        return painter.end();
    });
    return written ? QString() : failed();
}

QString write(const QString &path, Format format, const QList<Melody> &melodies)
{
    if (melodies.isEmpty())
        return failed();
    const Melody &first = melodies.front();
    bool written = false;
    switch (format) {
    case Format::Midi:
        written = writeAtomically(path, [&](QIODevice &file) {
            // A melody file is the playback as written: its instrument, never its slowness.
            return writeBytes(file,
                melody::WriteMidiFile(
                    first.choices, first.pupil, { first.sounding.program, false }));
        });
        break;
    case Format::Picture:
    case Format::LargePicture:
        written = writeAtomically(path, [&](QIODevice &file) {
            return scoreImage(first.choices, format == Format::LargePicture ? 2 : 1,
                first.noteNames, toText(melody::pupilLine(first.pupil)), first.fingering)
                .save(&file, "PNG");
        });
        break;
    case Format::Pdf: {
        std::vector<form::PrintedPage> pages;
        for (const Melody &melody : melodies)
            pages.push_back(form::pageOf(melody));
        return writePdf(path, pages, toText(first.title));
    }
    case Format::Sound:
        written = writeAtomically(path, [&](QIODevice &file) {
            return renderSound(file, melody::WriteMidiFile(first.choices, {}, first.sounding),
                melody::soundFileSeconds(1, first.sounding.slow));
        });
        break;
    }
    return written ? QString() : failed();
}

} // namespace exports
