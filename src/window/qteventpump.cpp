#include "qteventpump.h"

#include <QCoreApplication>
#include <QTimer>

void QtEventPump::runPending()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventPump::waitForEvents(int milliseconds)
{
    // The timer only bounds the sleep; whichever comes first, it or an event, ends it.
    QTimer deadline;
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.setSingleShot(true);
    deadline.start(milliseconds);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
