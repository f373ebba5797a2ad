#include "program.h"

#include <QApplication>

Program::Program()
{
    // Also the title of the start-up message.
    QApplication::setApplicationName(QStringLiteral("Tonvelo"));
    sound::setEventPump(&m_pump);
    // Closing the window during a preview or a playback ends the program all the same: the
    // waits on the stack return at their next poll instead of playing on unseen.
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &m_window,
                     [this] { m_pump.requestEnd(); });
    m_window.Load();
    m_window.show();
}

Program::~Program()
{
    sound::setEventPump(nullptr);
}
