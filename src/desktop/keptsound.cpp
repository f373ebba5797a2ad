#include "keptsound.h"

#include <QSettings>
#include <QString>

namespace {

const QString soundKey = QStringLiteral("sound");

} // namespace

std::string keptSound()
{
    return QSettings().value(soundKey).toString().toStdString();
}

void keepSound(std::string_view id)
{
    QSettings().setValue(soundKey, QString::fromUtf8(id.data(), qsizetype(id.size())));
}
