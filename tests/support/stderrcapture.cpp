/*
 * Points descriptor 2 at a temporary file until finish() restores it and reads the file back; a
 * second call, such as the destructor's, returns an empty string.
 */
#include "stderrcapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

StderrCapture::StderrCapture()
{
    char path[] = "/tmp/tonvelo-stderr-XXXXXX";
    m_file = mkstemp(path);
    // The open descriptor keeps the nameless file alive until it is closed.
    unlink(path);
    std::fflush(stderr);
    m_saved = dup(2);
    dup2(m_file, 2);
}

StderrCapture::~StderrCapture()
{
    finish();
}

std::string StderrCapture::finish()
{
    if (m_saved < 0)
        return {};
    std::fflush(stderr);
    dup2(m_saved, 2);
    close(m_saved);
    m_saved = -1;
    std::string text;
    lseek(m_file, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(m_file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, std::size_t(n));
    close(m_file);
    return text;
}
