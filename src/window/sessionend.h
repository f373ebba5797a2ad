#pragma once

// The ways a desktop session ends without 終了, each keeping the melody first: a signal
// (SIGTERM at shutdown or when a school's computers are turned off for the night, SIGHUP when
// the terminal goes, SIGINT for Ctrl+C) ends the program as 終了 does; the session manager's
// request at logout keeps it, should the logout go on; and a lost display, after which Qt
// ends the process by exit(), keeps it on the way out.

#include <QObject>

class Form1;

class SessionEnd final : public QObject {
    Q_OBJECT

public:
    explicit SessionEnd(Form1 &window);
    ~SessionEnd() override;

private:
    Form1 &m_window;
};
