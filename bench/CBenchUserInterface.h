#pragma once
// The user interface of the benchmark: shows nothing and notes when the record loop begins
// (the progress bar is shown) and when the last progress position was set, in wall-clock and
// process CPU time, and the device calls counted by then.

#include <cstdint>
#include <string>

#include "CCountingCommDevice.h"
#include "session/CSilentUserInterface.h"

struct BenchMark {
    double dWallSeconds = 0;
    double dCpuSeconds = 0;
};

BenchMark BenchNow();

// Thrown by EndProcess: the benchmark reports the failure instead of ending.
struct CBenchFailure {
    std::string strMessage;
};

class CBenchUserInterface : public CSilentUserInterface {
public:
    BenchMark m_start;       // the progress bar was shown: the first record goes next
    BenchMark m_end;         // the progress reached the image length: the last record was accepted
    int m_nPositions = 0;    // progress positions set (one per record)
    const DeviceCallCounts* m_pCounts = nullptr;   // the device calls counted so far, when counted
    DeviceCallCounts m_countsAtStart;
    DeviceCallCounts m_countsAtEnd;
    std::string m_strError;

    void ShowError(const std::string& strText) override { m_strError = strText; }
    void ShowProgress(bool bShow) override;
    void SetProgressRange(uint32_t dwMax) override { m_dwRange = dwMax; }
    void SetProgressPos(uint32_t) override;
    [[noreturn]] void EndProcess(int) override { throw CBenchFailure{m_strError}; }

private:
    uint32_t m_dwRange = 0;
};
