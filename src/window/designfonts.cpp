#include "designfonts.h"

#include <QStringList>
#include <QtMath>

void registerDesignFontSubstitutes()
{
    QFont::insertSubstitutions(
        QString::fromUtf8(gothicFamily), QStringList { "IPAPGothic", "IPA Pゴシック" });
    QFont::insertSubstitutions(
        QString::fromUtf8(minchoFamily), QStringList { "IPAPMincho", "IPA P明朝" });
}

QFont designFont(DesignFont face, double points)
{
    QFont font(QString::fromUtf8(face == DesignFont::Gothic ? gothicFamily : minchoFamily));
    font.setPixelSize(qRound(points * 96 / 72));
    font.setWeight(QFont::Normal);
    return font;
}
