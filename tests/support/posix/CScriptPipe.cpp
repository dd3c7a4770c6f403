/*
 * Fills a pipe with the script before anything can read it, so a script beyond the pipe's capacity
 * would block the constructor.
 */
#include "support/CScriptPipe.h"

#include <gtest/gtest.h>

#include <unistd.h>

CScriptPipe::CScriptPipe(const std::string& strScript)
{
    int fds[2] = {-1, -1};
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], strScript.data(), strScript.size()), static_cast<ssize_t>(strScript.size()));
    close(fds[1]);
    m_fdRead = fds[0];
}

CScriptPipe::~CScriptPipe() { close(m_fdRead); }
