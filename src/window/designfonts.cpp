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
    QStringList substitutes;
    QString shippedFile;
    QString shippedFamily; // once loaded
};

Face faces[] = {
    { design::Face::Gothic, { "IPAPGothic", "IPA Pゴシック" }, ":/fonts/TonveloGothic.ttf", {} },
    { design::Face::Mincho, { "IPAPMincho", "IPA P明朝" }, ":/fonts/TonveloMincho.ttf", {} },
};

bool installed(const Face &f)
{
    if (QFontDatabase::hasFamily(family(f.face)))
        return true;
    for (const QString &substitute : f.substitutes)
        if (QFontDatabase::hasFamily(substitute))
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
        // The window's own subset only where nothing better is installed: it holds no more
        // than the window's texts.
        if (!installed(f)) {
            const int id = QFontDatabase::addApplicationFont(f.shippedFile);
            const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
            if (!loaded.isEmpty()) {
                f.shippedFamily = loaded.first();
                f.substitutes << f.shippedFamily;
            }
        }
        QFont::insertSubstitutions(family(f.face), f.substitutes);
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
