#pragma once
// The engine's file: the firmware image, the calibration backup and the matrix backup.
// A plain binary file with its length taken when it is opened, single-byte text-line reading,
// block reads and writes, seek and position. No CR LF translation happens on any platform:
// a line read keeps its CR.
//
// Sharing: the open flags keep the sharing the Windows build asks for (no sharing for the image
// and the backup files, default sharing when merely looking for a backup file), but standard C++
// file streams cannot express sharing, so here every open shares by the system's default rule.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

class CQuorvaFile {
public:
    // Open flags, combined with '|'.
    enum OpenFlags : unsigned {
        MODE_READ = 0x0000,
        MODE_WRITE = 0x0001,
        SHARE_DEFAULT = 0x0000,
        SHARE_EXCLUSIVE = 0x0010,   // no sharing (not enforced, see above)
        MODE_PRIVATE = 0x0100,      // a temporary backup file (see below)
        MODE_CREATE = 0x1000,       // create, or truncate an existing file
        TYPE_BINARY = 0x8000,       // every file is binary; kept for the writers' intent
    };
    // The three ways the program opens a file.
    static constexpr unsigned kOpenReadExclusive = MODE_READ | SHARE_EXCLUSIVE;
    static constexpr unsigned kOpenReadShared = MODE_READ | SHARE_DEFAULT;
    static constexpr unsigned kOpenCreateWrite = MODE_CREATE | MODE_WRITE | SHARE_EXCLUSIVE | TYPE_BINARY;

    // The same for the temporary backup files (the calibration backup m_calFile and the matrix
    // backup m_xformFile): opened through the platform's private-file rules, so that a symbolic
    // link or another user's file at the path is never read or written through. Reading such an
    // entry fails as if no file were there; creating removes the entry (never what a link points
    // to) and makes a new file that only the user may read and write (0600 on POSIX).
    // MODE_PRIVATE with MODE_WRITE needs MODE_CREATE.
    static constexpr unsigned kOpenPrivateReadExclusive = kOpenReadExclusive | MODE_PRIVATE;
    static constexpr unsigned kOpenPrivateReadShared = kOpenReadShared | MODE_PRIVATE;
    static constexpr unsigned kOpenPrivateCreateWrite = kOpenCreateWrite | MODE_PRIVATE;

    // Where Seek counts from.
    enum SeekFrom { SEEK_FROM_BEGIN, SEEK_FROM_CURRENT, SEEK_FROM_END };

    CQuorvaFile() = default;
    ~CQuorvaFile() { Close(); }
    CQuorvaFile(const CQuorvaFile&) = delete;
    CQuorvaFile& operator=(const CQuorvaFile&) = delete;

    // Opens the file (closing one that is open). For reading, the path must name a regular file.
    // On success the length is taken, the position is the start and the result is true.
    bool Open(const std::string& strPath, unsigned nFlags);
    void Close();
    bool IsOpen() const { return m_file.is_open(); }

    // The length in bytes taken at Open (0 for a file created by Open).
    uint64_t GetLength() const { return m_nLength; }

    // True when the position has reached the length taken at Open, and also once a read came to
    // the real end of the file or failed: a file that shrank while open, or cannot be read,
    // never keeps a reader waiting for bytes that will not come.
    bool IsEOF();

    // Reads single bytes into pBuffer, up to and including the first line feed, until a read
    // brings no byte, or until nSize - 1 bytes are stored (the rest of a longer line is left for
    // the next call); then stores a terminating zero. Nothing is written when nSize is 0;
    // otherwise the buffer always holds a terminated text, empty at the end of the file.
    // Returns the number of bytes stored before the zero.
    size_t ReadTextLine(char* pBuffer, size_t nSize);

    // Reads up to n bytes; the count read.
    size_t Read(void* pBuffer, size_t n);
    // Writes n bytes; true when all were written.
    bool Write(const void* pData, size_t n);

    // Moves the position; the new position, or -1 when the move failed.
    int64_t Seek(int64_t nOffset, SeekFrom eFrom);
    // The current position, or -1 when there is none (closed file).
    int64_t GetPosition();

    // Deletes the file; true when it was deleted. A symbolic link is removed itself, never the
    // file it points to.
    static bool Remove(const std::string& strPath);

private:
    // Opens m_file on a temporary backup file through the platform's private-file rules.
    bool OpenPrivate(const std::string& strPath, unsigned nFlags);

    // The file's stream buffer, which also hands out a line straight from the bytes it holds:
    // the download reads the image a line per record.
    class CLineBuffer : public std::filebuf {
    public:
        // Copies bytes up to and including the first line feed, at most nMax of them, refilling
        // from the file as needed; bEnded when the file gave no more bytes. The count copied.
        size_t TakeLine(char* pBuffer, size_t nMax, bool& bEnded);
    };

    CLineBuffer m_file;
    uint64_t m_nLength = 0;
    bool m_bWrite = false;
    bool m_bReadEnded = false;   // a read came to the real end of the file or failed
};
