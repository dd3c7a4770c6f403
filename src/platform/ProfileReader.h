#pragma once
// A portable private-profile ("ini") reader with the behaviour of the Windows profile calls:
//
//   [Section]            section names and keys compare without regard to (ASCII) case
//   key = value          key and value trimmed of blanks; a value enclosed in a pair of the same
//                        quote characters ("..." or '...') loses the quotes
//
// The first section with the wanted name is searched and the first key with the wanted name in
// it wins; keys in a later section of the same name are not seen. Lines end at LF, CR or CR LF.
// A line without '=' holds no key. A value ends at its first NUL byte, as the C string the
// Windows call copies it into would. A missing file, section or key gives the default.
//
// Outside input is bounded: only the first kMaxFileBytes of a file are read, a path that is not
// a regular file (a directory, a FIFO, a device) reads as missing, and no line length or byte
// value can make the reader fail.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class CProfileReader {
public:
    // Setup files are a few hundred bytes; anything past this is not read.
    static constexpr size_t kMaxFileBytes = 4u * 1024u * 1024u;
    // The Windows calls fill an 80-byte buffer: 79 characters and the terminating zero.
    static constexpr size_t kDefaultMaxChars = 79;

    // The value of key in section of the file at strPath, at most nMaxChars characters (longer
    // values are cut); strDefault (cut the same way) when there is no such value.
    static std::string ReadString(const std::string& strSection, const std::string& strKey,
                                  const std::string& strDefault, const std::string& strPath,
                                  size_t nMaxChars = kDefaultMaxChars);

    // The value as an integer: leading blanks, an optional sign, then decimal digits up to the
    // first other character; no digits give 0. A missing or empty value gives nDefault. Values
    // beyond the int range saturate.
    static int ReadInt(const std::string& strSection, const std::string& strKey, int nDefault,
                       const std::string& strPath);

    // The same lookups on profile text already in memory (no size bound, no truncation).
    static std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                                std::string_view key);

    // The integer conversion of ReadInt, for a value that was found.
    static int ParseInt(std::string_view value);

    // The first kMaxFileBytes of a regular file; empty when the file cannot be read.
    static std::string LoadFile(const std::string& strPath);
};
