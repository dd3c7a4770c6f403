#include "support/CScriptPipe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>

namespace {

// Room for a whole script in the pipe, so that it is written before anything reads.
constexpr unsigned kPipeBytes = 64 * 1024;

} // namespace

CScriptPipe::CScriptPipe(const std::string& strScript)
{
    int fds[2] = {-1, -1};
    EXPECT_EQ(_pipe(fds, kPipeBytes, _O_BINARY), 0);
    EXPECT_EQ(_write(fds[1], strScript.data(), static_cast<unsigned>(strScript.size())),
              static_cast<int>(strScript.size()));
    _close(fds[1]);
    m_fdRead = fds[0];
}

CScriptPipe::~CScriptPipe() { _close(m_fdRead); }
