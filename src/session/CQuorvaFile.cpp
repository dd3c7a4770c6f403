#include "session/CQuorvaFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/CPlatformServices.h"
#include "session/CRuntime.h"
#include "platform/Utf8Path.h"

bool CQuorvaFile::Open(const std::string& strPath, unsigned nFlags)
{
    Close();
    m_bWrite = (nFlags & MODE_WRITE) != 0;

    std::ios::openmode mode = std::ios::binary;
    if (nFlags & MODE_PRIVATE) {
        if (!OpenPrivate(strPath, nFlags)) {
            Close();
            return false;
        }
    } else if (m_bWrite) {
        // Created or truncated with MODE_CREATE; otherwise an existing file, kept as it is.
        mode |= std::ios::out;
        mode |= (nFlags & MODE_CREATE) ? std::ios::trunc : std::ios::in;
    } else {
        // Only a regular file is read: a directory opens on some systems and then reads
        // nothing forever, a FIFO blocks the open.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(PathFromUtf8(strPath), ec)) return false;
        mode |= std::ios::in;
    }
    if (!m_file.is_open() && m_file.open(PathFromUtf8(strPath), mode) == nullptr) return false;

    // The length is where the end lies now; then back to the start.
    const std::streampos posEnd = m_file.pubseekoff(0, std::ios::end);
    if (posEnd == std::streampos(std::streamoff(-1)) ||
        m_file.pubseekpos(0) == std::streampos(std::streamoff(-1))) {
        Close();
        return false;
    }
    m_nLength = static_cast<uint64_t>(std::streamoff(posEnd));
    return true;
}

bool CQuorvaFile::OpenPrivate(const std::string& strPath, unsigned nFlags)
{
    // An existing backup is never opened for writing in place: it is replaced or read.
    if (m_bWrite && !(nFlags & MODE_CREATE)) return false;
    if (!CRuntime::HasPlatform()) {
        return m_bWrite ? CPlatformServices::CreatePrivateFilePortable(strPath, m_file)
                        : CPlatformServices::OpenPrivateFileForReadingPortable(strPath, m_file);
    }
    CPlatformServices& platform = CRuntime::Platform();
    return m_bWrite ? platform.CreatePrivateFile(strPath, m_file) : platform.OpenPrivateFileForReading(strPath, m_file);
}

void CQuorvaFile::Close()
{
    if (m_file.is_open()) m_file.close();
    m_nLength = 0;
    m_bWrite = false;
    m_bReadEnded = false;
}

bool CQuorvaFile::IsEOF()
{
    if (!m_file.is_open() || m_bReadEnded) return true;
    const int64_t nPos = GetPosition();
    return nPos < 0 || static_cast<uint64_t>(nPos) >= m_nLength;
}

size_t CQuorvaFile::CLineBuffer::TakeLine(char* pBuffer, size_t nMax, bool& bEnded)
{
    size_t nStored = 0;
    while (nStored < nMax) {
        // An empty buffer is filled from the file; a file that gives nothing more has ended.
        if (gptr() == egptr() && traits_type::eq_int_type(sgetc(), traits_type::eof())) {
            bEnded = true;
            break;
        }
        if (gptr() == egptr()) {
            // A buffer that hands out its bytes one by one without holding them.
            const char c = traits_type::to_char_type(sbumpc());
            pBuffer[nStored++] = c;
            if (c == '\n') break;
            continue;
        }
        const size_t nWaiting = std::min(static_cast<size_t>(egptr() - gptr()), nMax - nStored);
        const void* pLineFeed = std::memchr(gptr(), '\n', nWaiting);
        const size_t nTake = pLineFeed != nullptr ? static_cast<size_t>(static_cast<const char*>(pLineFeed) - gptr()) + 1
                                                  : nWaiting;
        std::memcpy(pBuffer + nStored, gptr(), nTake);
        gbump(static_cast<int>(nTake));
        nStored += nTake;
        if (pLineFeed != nullptr) break;
    }
    return nStored;
}

size_t CQuorvaFile::ReadTextLine(char* pBuffer, size_t nSize)
{
    if (pBuffer == nullptr || nSize == 0) return 0;
    size_t nStored = 0;
    // Straight from the stream's buffer up to the line feed; a byte that does not come ends the
    // reading as in Read.
    if (m_file.is_open() && !m_bWrite) nStored = m_file.TakeLine(pBuffer, nSize - 1, m_bReadEnded);
    pBuffer[nStored] = '\0';
    return nStored;
}

size_t CQuorvaFile::Read(void* pBuffer, size_t n)
{
    if (!m_file.is_open() || m_bWrite || pBuffer == nullptr || n == 0) return 0;
    const std::streamsize nGot = m_file.sgetn(static_cast<char*>(pBuffer), static_cast<std::streamsize>(n));
    const size_t nRead = nGot > 0 ? static_cast<size_t>(nGot) : 0;
    if (nRead < n) m_bReadEnded = true;
    return nRead;
}

bool CQuorvaFile::Write(const void* pData, size_t n)
{
    if (!m_file.is_open() || !m_bWrite) return false;
    if (n == 0) return true;
    if (pData == nullptr) return false;
    const std::streamsize nPut = m_file.sputn(static_cast<const char*>(pData), static_cast<std::streamsize>(n));
    // Push the bytes to the system now, so that an interrupted upgrade leaves a complete file.
    return nPut == static_cast<std::streamsize>(n) && m_file.pubsync() == 0;
}

int64_t CQuorvaFile::Seek(int64_t nOffset, SeekFrom eFrom)
{
    if (!m_file.is_open()) return -1;
    const std::ios::seekdir dir = eFrom == SEEK_FROM_BEGIN     ? std::ios::beg
                                  : eFrom == SEEK_FROM_CURRENT ? std::ios::cur
                                                               : std::ios::end;
    const std::ios::openmode which = m_bWrite ? std::ios::out : std::ios::in;
    const std::streampos pos = m_file.pubseekoff(static_cast<std::streamoff>(nOffset), dir, which);
    if (pos == std::streampos(std::streamoff(-1))) return -1;
    m_bReadEnded = false;
    return static_cast<int64_t>(std::streamoff(pos));
}

int64_t CQuorvaFile::GetPosition()
{
    if (!m_file.is_open()) return -1;
    const std::ios::openmode which = m_bWrite ? std::ios::out : std::ios::in;
    const std::streampos pos = m_file.pubseekoff(0, std::ios::cur, which);
    if (pos == std::streampos(std::streamoff(-1))) return -1;
    return static_cast<int64_t>(std::streamoff(pos));
}

bool CQuorvaFile::Remove(const std::string& strPath)
{
    std::error_code error;
    return std::filesystem::remove(PathFromUtf8(strPath), error) && !error;
}
