#pragma once

#include <string>

// Collects what the process writes to file descriptor 2 while it lives, libraries included.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Ends the capture and returns what was written.
    std::string finish();

private:
    int m_saved = -1;
    int m_file = -1;
};
