#pragma once
// The program's side of the exchanges on its byte-level port, written out step by step with
// the exact bytes, waits, drains and line reads the program uses: both backup procedures, the
// download through the boot code, the restore of the blocks and of the matrix, and the end of
// the upgrade. A test walks the simulated instrument through a whole upgrade with it (the
// configuration page is the program's own GetSystemConfiguration).
//
// This is not the engine: it shows no messages and writes no files (the backup and the matrix
// file are byte strings). Every wait that a healthy instrument must satisfy is checked, and a
// miss fails the test with the step's name; waits the program lets fail are not checked.

#include <cstdint>
#include <string>
#include <vector>

#include "serial/CSerial.h"

struct WalkSession {
    std::string strPort = "COM1";
    int nBaudRate = 9600;              // the session's rate (9600 for an instrument in boot firmware)
    int nParity = 0;
    int nStopBits = 0;
    unsigned nCommTimeoutMs = 2000;    // "Comm Timeout"
    std::string strTargetVersion = "16.31";
    bool bLoadBootCode = false;        // the loader is started with "%" instead of "$"
    bool bSendAfSequence = false;
};

class CWalkProgram {
public:
    explicit CWalkProgram(const WalkSession& session);

    CSerial& Serial() { return m_serial; }
    WalkSession& Session() { return m_session; }

    // ---- Upgrade ------------------------------------------------------------------------------
    // The backup by block search ("@F", four "G" pages, each block re-read at its offset) and by
    // numbered block reads ("@E", "R"); each gives the backup file's bytes and closes the port.
    std::vector<uint8_t> SaveCalibrationByBlockSearch();
    std::vector<uint8_t> SaveCalibrationByBlockRead();
    // The boot-code entry and the stop-and-wait download of an S-record image; closes the port.
    void DownloadFirmware(const std::string& strImage);
    // Opens the port at 9600, then at the session's rate; true when the instrument was at 9600.
    bool ReconnectAtSessionRate();
    void RestoreCalibration(const std::vector<uint8_t>& backup);
    void RestoreTransformMatrix(const std::string& strMatrixFile);
    // Reconnection, wake-up report scan, the closing configuration commands and the session's
    // closing command; true when the report named a failed temperature offset.
    bool FinishUpgrade();
    void SendClosingCommand();

    // Blocks the backup by block search did not find although they are required.
    const std::vector<std::string>& MissingRequiredBlocks() const { return m_missingRequired; }
    // Reconnects that took an unread prompt for the instrument at 9600.
    int StalePrompts() const { return m_nStalePrompts; }

    // The binary download records of an image as the image reader builds them (0x7F, type,
    // count, address and data, computed checksum), up to the first record of type 5, 8 or 9.
    static std::vector<std::vector<uint8_t>> DownloadRecords(const std::string& strImage);

private:
    void Reopen(int nBaudRate);
    void Send(const std::string& strText);
    void SendByte(uint8_t byValue);
    bool Wait(char c);                            // a wait whose outcome the program ignores
    void Expect(char c, const std::string& strStep);  // a wait a healthy instrument satisfies
    std::string ReadRecordResponse();             // the answer to a record, "\n" when accepted

    bool CheckEepromHardware();
    bool EnterEngineeringMode(char cSelector);
    bool ReadMemoryPage(uint32_t nAddress, uint8_t* pPage);
    uint32_t ScanMemoryPage(uint32_t nBase);
    void SaveFoundBlocks(uint32_t nBase, std::vector<uint8_t>& backup);
    bool ReadNumberedBlocks(std::vector<uint8_t>& backup);
    bool ReadNumberedBlock(int nNumber, size_t nExpected, std::vector<uint8_t>& backup, bool& bAbsent);
    bool WriteBlock(int nNumber, const uint8_t* pData, size_t n);
    void EnterSubModeForWrites();

    WalkSession m_session;
    CSerial m_serial;
    uint8_t m_page[256] = {};
    uint8_t m_offsets[16] = {};
    bool m_found[17] = {};                        // by block number - 1
    std::vector<std::string> m_missingRequired;
    int m_nStalePrompts = 0;
};
