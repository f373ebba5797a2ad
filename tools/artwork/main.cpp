// Draws every picture of Tonvelo into the directory named on the command line:
//     tonvelo_artwork <directory>
// The committed files in assets/ are this program's output (target regenerate-artwork).

#include "artwork.h"

#include "design/pictures.h"
#include "engraving/staff.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTextStream>

namespace {

// The stream is created on first use and shared by all messages; Qt::endl at the end of each one
// flushes it.
QTextStream &errors()
{
    static QTextStream stream(stderr);
    return stream;
}

// The image format follows from the suffix of the name. A quality of -1 leaves the choice to the
// format's writer.
bool write(const QImage &image, const QDir &directory, const QString &name, int quality = -1)
{
    const QString path = directory.filePath(name);
    QImageWriter writer(path);
    writer.setQuality(quality);
    if (writer.write(image))
        return true;
    errors() << "cannot write " << path << ": " << writer.errorString() << Qt::endl;
    return false;
}

// The result is relative to the output directory and relies on main having made the pictures
// folder first.
QString picture(int row, melody::Look look)
{
    return QStringLiteral("pictures/") + QString::fromStdString(design::pictureFileName(row, look));
}

// A short write counts as failure too. Truncating keeps the tail of a longer earlier file from
// surviving behind the new bytes.
bool write(const QByteArray &bytes, const QDir &directory, const QString &name)
{
    QFile file(directory.filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
        return true;
    errors() << "cannot write " << file.fileName() << ": " << file.errorString() << Qt::endl;
    return false;
}

bool write(const QString &text, const QDir &directory, const QString &name)
{
    return write(text.toUtf8(), directory, name);
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts need a GUI application, though nothing is shown (run it with the offscreen
    // platform where there is no display).
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        errors() << "usage: tonvelo_artwork <directory>" << Qt::endl;
        return 2;
    }
    if (!artwork::noteNameFontPresent()) {
        errors() << "the note names need the IPAGothic font (fonts-ipafont-gothic)" << Qt::endl;
        return 1;
    }
    const QDir directory(arguments.at(1));
    if (!directory.mkpath(QStringLiteral("pictures"))
        || !directory.mkpath(QStringLiteral("icon"))) {
        errors() << "cannot create the folders under " << directory.path() << Qt::endl;
        return 1;
    }

    bool written = write(engraving::drawStaff(), directory, QStringLiteral("staff.png"))
        && write(engraving::drawStaff(3), directory, QStringLiteral("staff@3x.png"))
        && write(artwork::drawPlayPicture(), directory, QStringLiteral("play.png"));
    for (int row = 0; row < 6 && written; ++row) {
        const QImage normal = artwork::drawNoteName(row, Qt::white);
        const QImage chosen = artwork::drawNoteName(row, artwork::chosenGround);
        // The note buttons load these JPEGs, copied beside the executable, whenever their
        // look changes.
        written = write(normal, directory, QStringLiteral("notename%1.png").arg(row))
            && write(chosen, directory, QStringLiteral("chosen%1.png").arg(row))
            && write(normal, directory, picture(row, melody::Look::Normal), 95)
            && write(chosen, directory, picture(row, melody::Look::Chosen), 95);
    }
    for (int size : { 48, 128, 256 }) {
        written = written
            && write(artwork::drawIcon(size), directory,
                QStringLiteral("icon/tonvelo-%1.png").arg(size));
    }
    written = written && write(artwork::iconSvg(), directory, QStringLiteral("icon/tonvelo.svg"));
    written = written
        && write(engraving::staffOutlinesFile(engraving::staffOutlines()), directory,
            QStringLiteral("staff-outlines.bin"));
    return written ? 0 : 1;
}
