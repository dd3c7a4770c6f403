#pragma once
// What the tests of whole upgrades against the simulated instrument share: the session the
// connection page hands over, a small image and what the flash must hold after it, and the
// calibration the instrument keeps (to compare before and after).

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "session/CFirmliftApp.h"
#include "sim/SRecordWriter.h"
#include "sim/CSimInstrument.h"

// The session the connection page hands over, and the image's target version.
struct WalkSession {
    int nBaudRate = 9600;
    int nParity = 0;
    int nStopBits = 0;
    unsigned nCommTimeoutMs = 2000;
    std::string strTargetVersion = "16.31";
};

// The session state as the connection page and the setup file leave it on port "COM1": line
// settings, time-out, target version and the boot code the image requires (1.nRequiredBootMinor).
inline void ApplyWalkSession(CFirmliftApp& app, const WalkSession& session, uint8_t nRequiredBootMinor)
{
    app.m_strPortName = "COM1";
    app.m_serial.SetPortName("COM1");
    app.m_nBaudRate = session.nBaudRate;
    app.m_nParity = session.nParity;
    app.m_nStopBits = session.nStopBits;
    app.m_nCommTimeout = static_cast<int32_t>(session.nCommTimeoutMs);
    app.m_strVersion = session.strTargetVersion;
    int nMajor = 0, nMinor = 0;
    if (std::sscanf(session.strTargetVersion.c_str(), "%d.%d", &nMajor, &nMinor) != 2) nMajor = nMinor = 0;
    app.m_nVersionMajor = static_cast<uint8_t>(nMajor);
    app.m_nVersionMinor = static_cast<uint8_t>(nMinor);
    app.m_nBootMajor = 1;
    app.m_nBootMinor = nRequiredBootMinor;
}

// One data line of the image: its address and bytes.
struct ImageLine {
    uint32_t nAddress;
    std::vector<uint8_t> data;
};

// An image of S2 lines of 32 bytes whose bytes run through every value (start marks, line ends
// and zero bytes included): an S0 header, the data, an S8 end record naming the entry.
struct Image {
    std::string strText;
    std::vector<ImageLine> lines;
    uint32_t nEntry = 0x010000;
};

// The image with its first nDataLines data lines (at most eleven, across two segments).
inline Image MakeImage(size_t nDataLines = 11)
{
    static constexpr uint32_t kAddresses[] = {0x010000u, 0x010020u, 0x010040u, 0x010060u, 0x010080u, 0x0100A0u,
                                              0x0100C0u, 0x0100E0u, 0x010100u, 0x020000u, 0x020020u};
    Image image;
    image.strText = SRecordLine(0, 0x0000, 2, {'F', 'W', '1', '6'});
    uint8_t byValue = 0x00;
    for (size_t nLine = 0; nLine < nDataLines && nLine < std::size(kAddresses); ++nLine) {
        ImageLine line{kAddresses[nLine], {}};
        for (int i = 0; i < 32; ++i, byValue = static_cast<uint8_t>(byValue + 1)) line.data.push_back(byValue);
        image.strText += SRecordLine(2, line.nAddress, 3, line.data);
        image.lines.push_back(line);
    }
    image.strText += SRecordLine(8, image.nEntry, 3, {});
    return image;
}

// What differs between the flash and the image (its data and the entry of its end record);
// empty when the flash holds exactly the image.
inline std::string FlashDifference(const CSimFlashImage& flash, const Image& image)
{
    std::string strWhat;
    size_t nBytes = 0;
    char sz[64];
    for (const ImageLine& line : image.lines) {
        if (flash.Read(line.nAddress, line.data.size()) != line.data) {
            std::snprintf(sz, sizeof sz, " line %06X differs;", static_cast<unsigned>(line.nAddress));
            strWhat += sz;
        }
        nBytes += line.data.size();
    }
    if (flash.ByteCount() != nBytes) {
        strWhat += " " + std::to_string(flash.ByteCount()) + " bytes written, not " + std::to_string(nBytes) + ";";
    }
    if (flash.EntryAddress() != image.nEntry) strWhat += " no entry or another one;";
    return strWhat;
}

// Everything the instrument keeps of its calibration: the parameter memory and the blocks it
// keeps by number. (The simulated instrument also files a block written into memory under its
// number; such an entry is not part of what it had before.)
struct SimCalibration {
    std::vector<uint8_t> memory;
    std::map<int, std::vector<uint8_t>> blocks;

    // This calibration holds all of before: the same memory, and every block it kept by number
    // with the same bytes.
    bool Holds(const SimCalibration& before) const
    {
        if (memory != before.memory) return false;
        for (const auto& [nNumber, data] : before.blocks) {
            const auto it = blocks.find(nNumber);
            if (it == blocks.end() || it->second != data) return false;
        }
        return true;
    }
};

inline std::ostream& operator<<(std::ostream& out, const SimCalibration& calibration)
{
    size_t nSet = 0;
    for (uint8_t b : calibration.memory) nSet += b != 0xFF;
    out << nSet << " bytes of parameter memory in use; numbered blocks";
    for (const auto& [nNumber, data] : calibration.blocks) out << " " << nNumber << ":" << data.size();
    return out;
}

inline SimCalibration CalibrationOf(const CSimInstrument& instrument)
{
    return {instrument.Nvram().ReadMemory(0, CSimNvram::kMemorySize), instrument.Nvram().NumberedBlocks()};
}
