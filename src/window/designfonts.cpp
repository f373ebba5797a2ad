#include "designfonts.h"

#include <QStringList>

namespace {

QString family(design::Face face)
{
    const std::string_view name = design::familyOf(face);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

} // namespace

void registerDesignFontSubstitutes()
{
    QFont::insertSubstitutions(
        family(design::Face::Gothic), QStringList { "IPAPGothic", "IPA Pゴシック" });
    QFont::insertSubstitutions(
        family(design::Face::Mincho), QStringList { "IPAPMincho", "IPA P明朝" });
}

QFont designFont(design::Face face, double points)
{
    QFont font(family(face));
    font.setPixelSize(design::pixelSize(points));
    font.setWeight(QFont::Normal);
    return font;
}
