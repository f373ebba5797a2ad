#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

void nameTheProgram()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tonvelo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tonvelo.org"));
    QCoreApplication::setApplicationName(QStringLiteral("Tonvelo"));
}

void moveFormerSettings()
{
    QSettings former(QStringLiteral("Unknown Organization"), QCoreApplication::applicationName());
    const QStringList keys = former.allKeys();
    if (keys.isEmpty())
        return;
    QSettings settings;
    // What the program has kept since stays: the former is older.
    for (const QString &key : keys)
        if (!settings.contains(key))
            settings.setValue(key, former.value(key));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return;
    former.clear();
    former.sync();
    const QFileInfo file(former.fileName());
    if (file.isFile())
        QFile::remove(file.filePath());
    // The organisation's folder too, where nothing else is in it.
    QDir().rmdir(file.path());
}

// Where the data has always been: without an organisation, Qt's own data folder of the
// program was this.
QString dataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QCoreApplication::applicationName());
}
