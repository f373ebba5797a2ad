#include "designfonts.h"

#include "designlook.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

QString family(design::Face face)
{
    return toText(design::familyOf(face));
}

struct Face {
    design::Face face;
    QString shippedFamily; // once loaded
};

Face faces[] = { { design::Face::Gothic, {} }, { design::Face::Mincho, {} } };

bool installed(const design::Typeface &typeface)
{
    if (QFontDatabase::hasFamily(toText(typeface.designed)))
        return true;
    for (std::string_view standIn : typeface.standIns)
        if (QFontDatabase::hasFamily(toText(standIn)))
            return true;
    return false;
}

} // namespace

void registerDesignFontSubstitutes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    for (Face &f : faces) {
        const design::Typeface &typeface = design::typefaceOf(f.face);
        QStringList substitutes;
        for (std::string_view standIn : typeface.standIns)
            substitutes << toText(standIn);
        // The window's own subset only where nothing better is installed: it holds no more
        // than the window's texts.
        if (!installed(typeface)) {
            const int id = QFontDatabase::addApplicationFont(
                QStringLiteral(":/fonts/") + toText(typeface.shippedFile));
            const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
            if (!loaded.isEmpty()) {
                f.shippedFamily = loaded.first();
                substitutes << f.shippedFamily;
            }
        }
        QFont::insertSubstitutions(family(f.face), substitutes);
    }
}

QString shippedFamily(design::Face face)
{
    for (const Face &f : faces)
        if (f.face == face)
            return f.shippedFamily;
    return {};
}

QFont designFont(design::Face face, double points, double scale)
{
    QFont font(family(face));
    font.setPixelSize(design::pixelSize(points, scale));
    font.setWeight(QFont::Normal);
    return font;
}
