#include "program.h"

#include "melodyfiles.h"
#include "settings.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

Program::Program(const QString &file)
{
    // Also the title of the start-up message.
    nameTheProgram();
    moveFormerSettings();
    // Ties the window to its menu entry, for the desktop's icon and grouping.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tonvelo.Tonvelo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/artwork/icon/tonvelo-256.png")));
    sound::setEventPump(&m_pump);
    // Closing the window during a preview or a playback ends the program all the same: the
    // waits on the stack return at their next poll instead of playing on unseen.
    QObject::connect(
        qApp, &QGuiApplication::lastWindowClosed, &m_window, [this] { m_pump.requestEnd(); });
    m_window.form().Load();
    m_window.show();
    // Once the window is up, so that the name is asked for and a message about a bad file
    // stands over it.
    QTimer::singleShot(0, &m_window, [this, file] {
        m_window.form().Shown();
        if (!file.isEmpty())
            m_window.files().openPath(file);
    });
}

Program::~Program()
{
    sound::setEventPump(nullptr);
}
