#include "exports.h"

#include "designfonts.h"
#include "designlook.h"
#include "filenames.h"
#include "scorepainter.h"

#include "design/layout.h"
#include "design/texts.h"
#include "melody/midifile.h"
#include "sound/offline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <filesystem>
#include <fstream>

namespace exports {

namespace {

QString failed()
{
    return toText(design::unwritableFileMessage);
}

// Opens the file that becomes `path` only when committed. Unbuffered, a write that does not
// reach the disk fails at once; QSaveFile would otherwise rename a short file into place. A
// writer that does not look at every write's result (the PDF writer) leaves the error behind.
bool writeAtomically(const QString &path, const std::function<bool(QIODevice &)> &writeTo)
{
    // A name Qt cannot hold is written under one it can, beside it, then renamed into place.
    const bool escaped = hasEscapedBytes(path);
    // The process id keeps two running copies from sharing a temporary name, and staying in the
    // target's folder keeps the later rename within one file system.
    const QString written = escaped
        ? QFileInfo(path).dir().filePath(
            QStringLiteral(".tonvelo-%1.part").arg(QCoreApplication::applicationPid()))
        : path;
    QSaveFile file(written);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // Both checks are needed: writeTo reports what the producer noticed, file.error() what it did
    // not. Cancelling drops the new data, so a file already at the path stays as it was.
    if (!writeTo(file) || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    if (!escaped)
        return true;
    std::error_code error;
    // The rename replaces an existing file. If it fails, the part file is removed so that nothing
    // is left beside the target.
    std::filesystem::rename(nativePath(written), nativePath(path), error);
    if (error)
        QFile::remove(written);
    return !error;
}

bool renderSound(QIODevice &file, const melody::Choices &choices)
{
    // The sound is made from MIDI data built in memory, so it follows the same writer as a .mid
    // export. No bytes, an empty result or a short write all count as failure.
    const auto bytes
        = sound::RenderWaveFile(melody::WriteMidiFile(choices), melody::soundFileSeconds);
    return bytes && !bytes->empty()
        && file.write(reinterpret_cast<const char *>(bytes->data()), qint64(bytes->size()))
        == qint64(bytes->size());
}

} // namespace

form::FileRead readFile(const QString &path)
{
    const std::filesystem::path file = nativePath(path);
    form::FileRead read { readableName(QFileInfo(path).fileName()).toStdString(), std::nullopt };
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return read;
    const auto size = std::filesystem::file_size(file, error);
    if (error)
        return read;
    if (size > melody::maxMidiFileBytes) {
        read.bytes.emplace(melody::maxMidiFileBytes + 1);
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

// Only the last extension counts, in any case: "song.MID" is MIDI and "a.pdf.png" a picture.
// LargePicture is never returned, so a caller has to ask for it itself.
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

QImage scoreImage(const melody::Choices &choices, int scale)
{
    QImage image(design::staffWidth * scale, design::staffHeight * scale, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.scale(scale, scale);
    ScorePainter score(painter);
    design::RedrawScore(choices, score);
    return image;
}

void paintPage(QPainter &painter, const QRectF &page, const Melody &melody)
{
    painter.save();
    // The staff takes the page's width; the heading and the code take their share of what is
    // left above and below it.
    const double scale = page.width() / design::staffWidth;
    const double staffHeight = design::staffHeight * scale;
    const double staffTop = page.top() + (page.height() - staffHeight) / 3;

    QFont heading = designFont(design::Face::Gothic, 24);
    heading.setPixelSize(qMax(1, qRound(page.height() / 14)));
    painter.setFont(heading);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(page.left(), page.top(), page.width(), staffTop - page.top()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, toText(melody.title));

    painter.save();
    painter.translate(page.left(), staffTop);
    painter.scale(scale, scale);
    painter.setClipRect(QRectF(0, 0, design::staffWidth, design::staffHeight));
    ScorePainter score(painter);
    design::RedrawScore(melody.choices, score);
    painter.restore();

    QFont small = designFont(design::Face::Gothic, 10);
    small.setPixelSize(qMax(1, qRound(page.height() / 40)));
    painter.setFont(small);
    painter.drawText(QRectF(page.left(), staffTop + staffHeight, page.width(),
                         page.bottom() - staffTop - staffHeight),
        Qt::AlignLeft | Qt::AlignVCenter,
        toText(design::files::codeLabel)
            + QString::fromStdString(melody::melodyCode(melody.choices)));
    painter.restore();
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
            const auto bytes = melody::WriteMidiFile(first.choices);
            return file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()))
                == qint64(bytes.size());
        });
        break;
    case Format::Picture:
    case Format::LargePicture:
        written = writeAtomically(path, [&](QIODevice &file) {
            return scoreImage(first.choices, format == Format::LargePicture ? 2 : 1)
                .save(&file, "PNG");
        });
        break;
    case Format::Pdf:
        written = writeAtomically(path, [&](QIODevice &file) {
            QPdfWriter pdf(&file);
            pdf.setTitle(toText(first.title));
            pdf.setCreator(QStringLiteral("Tonvelo"));
            pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                QMarginsF(pageMarginMillimetres, pageMarginMillimetres, pageMarginMillimetres,
                    pageMarginMillimetres),
                QPageLayout::Millimeter));
            QPainter painter(&pdf);
            for (qsizetype i = 0; i < melodies.size(); ++i) {
                if (i > 0)
                    pdf.newPage();
                paintPage(painter, QRectF(painter.viewport()), melodies[i]);
            }
            return painter.end();
        });
        break;
    case Format::Sound:
        written = writeAtomically(
            path, [&](QIODevice &file) { return renderSound(file, first.choices); });
        break;
    }
    return written ? QString() : failed();
}

} // namespace exports
