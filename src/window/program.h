#pragma once

#include "form1.h"
#include "qteventpump.h"
#include "sessionend.h"

#include "desktop/qttexts.h"

// The running program: the waits pump Qt's event loop, and the window is started up and
// shown, with a melody file opened in it if one is given; however the session ends, the melody
// is kept. A QApplication must exist first.
class Program {
public:
    explicit Program(const QString &file = {});
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    Form1 &window() { return m_window; }

private:
    // The window speaks Japanese, so do Qt's own dialogs (files, printing), whatever the
    // desktop's language.
    JapaneseQtTexts m_qtTexts;
    QtEventPump m_pump;
    Form1 m_window;
    SessionEnd m_end { m_window };
};
