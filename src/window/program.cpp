#include "program.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

Program::Program()
{
    // Also the title of the start-up message.
    QApplication::setApplicationName(QStringLiteral("Tonvelo"));
    // Ties the window to its menu entry, for the desktop's icon and grouping.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tonvelo.Tonvelo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/artwork/icon/tonvelo-256.png")));
    // The window speaks Japanese, so do Qt's own dialogs (files, printing), whatever the
    // desktop's language.
    if (m_translator.load(QStringLiteral("qtbase_ja"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_translator);
    sound::setEventPump(&m_pump);
    // Closing the window during a preview or a playback ends the program all the same: the
    // waits on the stack return at their next poll instead of playing on unseen.
    QObject::connect(
        qApp, &QGuiApplication::lastWindowClosed, &m_window, [this] { m_pump.requestEnd(); });
    m_window.Load();
    m_window.show();
}

Program::~Program()
{
    sound::setEventPump(nullptr);
}
