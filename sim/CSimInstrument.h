#pragma once
// The simulated instrument: the far end of a loopback line (or of firmlift-sim's
// pseudo-terminal) that answers as the instrument does, at its own line settings and in time.
//
// - It reads every byte at its own settings (the stop bits need not agree). A byte the program
//   sent at the same rate with another parity or number of data bits is line noise above 0x7F;
//   what the program sent at another rate is heard as the waveform it is (CRateMismatchReceiver,
//   seeded by the scenario): other bytes, and now and then a line end that makes a command of
//   noise. A break is recognised at any settings.
// - Its replies are scheduled on the line at the time of the command plus a reply delay, one
//   after another, optionally taking their wire time at the current rate, and they travel
//   with the settings they were sent at.
// - The application firmware, its engineering mode and the boot code are handled by
//   CSimAppFirmware, CSimEngineering and CSimBootCode; this class routes the bytes to the one
//   that runs, applies the fault script, keeps the transcript and owns the state.
// - A power cycle returns to the kept settings with the application firmware running, or to
//   the boot code at 9600 baud when a download erased the application and did not finish.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "sim/CRateMismatchReceiver.h"
#include "sim/CSimAppFirmware.h"
#include "sim/CSimBootCode.h"
#include "sim/CSimEngineering.h"
#include "sim/CSimFaultScript.h"
#include "sim/CSimHost.h"
#include "sim/CSimServerModel.h"
#include "sim/CSimTranscript.h"
#include "sim/SimCalibrationLoss.h"
#include "sim/SimOptions.h"
#include "sim/SimState.h"

class CClock;

class CSimInstrument : public CSimServerModel, private CSimHost {
public:
    // The instrument of options, with the default NVRAM (options.strNvramFile is not read here).
    CSimInstrument(CClock& clock, const SimOptions& options);

    // The instrument of options, its NVRAM read from options.strNvramFile when one is named.
    // Null with a reason when that file cannot be read.
    static std::unique_ptr<CSimInstrument> Create(CClock& clock, const SimOptions& options, std::string& strError);

    // Takes the state a run of firmlift-sim left (SimStateFile.h); false with a reason.
    bool LoadState(const std::string& strText, std::string& strError);

    // Becomes the far end of line, whose receiver hears the instrument's noise with the
    // scenario's seed.
    void Attach(CLoopbackLine& line) override;

    // ---- CLineFarEnd ---------------------------------------------------------------------------
    void OnReceive(CLoopbackLine& line, uint64_t tMs, const uint8_t* pData, size_t n,
                   const CommLineSettings& sentAt) override;
    void OnBreakStart(CLoopbackLine& line, uint64_t tStartMs) override;
    void OnBreak(CLoopbackLine& line, uint64_t tStartMs, uint64_t tEndMs) override;

    // Shortest break the instrument takes for a wake-up; a shorter one is line noise.
    static constexpr uint64_t kMinBreakMs = 250;

    // ---- CSimServerModel -----------------------------------------------------------------------
    bool WriteFinalState(std::string& strError) override;
    CommLineSettings InstrumentLineSettings() const override { return m_state.settings; }
    void PowerCycleOnDemand(CLoopbackLine& line) override;

    // ---- Scenario actions ----------------------------------------------------------------------
    // Power off and on now (by the clock): out of every mode, back to the kept settings with the
    // application firmware (or the boot code when there is no complete application), a scripted
    // silence lifted, the wake-up report sent.
    void PowerCycle();
    // The same with the power off for nOffMs first: nothing is sent or read meanwhile, and what
    // the instrument had scheduled but not yet sent is lost.
    void PowerCycleFor(uint32_t nOffMs);

    // ---- Final state ---------------------------------------------------------------------------
    SimMode Mode() const { return m_state.eMode; }
    bool IsSilent() const { return m_state.bSilent; }
    bool HasApplication() const { return m_state.bAppValid; }
    const CommLineSettings& LineSettings() const { return m_state.settings; }
    const CommLineSettings& KeptSettings() const { return m_state.kept; }
    SimVersion FirmwareVersion() const { return m_state.firmware; }
    SimVersion BootVersion() const { return m_state.boot; }
    const CSimFlashImage& Flash() const { return m_state.flash; }
    const CSimNvram& Nvram() const { return m_state.nvram; }
    CSimNvram& Nvram() { return m_state.nvram; }  // for a test to put blocks in place
    const std::array<int32_t, 16>& Matrix() const { return m_state.matrix; }
    // The calibration lost later, as a new firmware's first start loses it: the parameter blocks
    // back to factory values (where an instrument of that firmware keeps them) and the nominal
    // matrix.
    void LoseCalibration(SimVersion keptAs) { SimLoseCalibration(m_state, LOSS_ALL, keptAs, keptAs); }
    int RecordsAccepted() const { return m_state.nRecordsAccepted; }
    int BlockWritesAccepted() const { return m_state.nBlockWritesAccepted; }
    int PowerCycles() const { return m_state.nPowerCycles; }
    // Every command the instrument began to act on since it was built, in order and named as the
    // fault script names them ("PS0", "G", "RECORD", "SUM15", "BREAK"): the occurrences a fault
    // with an empty command counts.
    const std::vector<std::string>& CommandsBegun() const { return m_commandsBegun; }
    int Overruns() const { return m_state.nOverruns; }
    int FlashOverwrites() const { return m_state.nFlashOverwrites; }
    int FlashOutside() const { return m_state.nFlashOutside; }
    const CSimTranscript& Transcript() const { return m_transcript; }
    const SimOptions& ScenarioOptions() const { return m_options; }

    // Everything a later run needs to meet the same instrument (SimStateFile.h).
    std::string PersistentStateText() const;
    // Mode, settings, versions and counters as the state file holds them.
    std::string FinalStateText() const;
    // The matrix as four lines of four integers.
    std::string MatrixText() const;

private:
    // ---- CSimHost --------------------------------------------------------------------------------
    SimState& State() override { return m_state; }
    const SimOptions& Options() const override { return m_options; }
    bool BeginCommand(const std::string& strCommand, bool* pbRefuse) override;
    const SimFaultEffects& CommandFaults() const override { return m_effects; }
    void Reply(const std::string& text) override;
    void SetLineSettings(const CommLineSettings& settings) override;
    void EnterMode(SimMode eMode) override;
    void StartApplication() override;
    void BlockWriteAccepted() override;
    uint64_t NowMs() const override { return m_tNowUs / 1000; }
    uint64_t NowUs() const override { return m_tNowUs; }
    uint64_t RepliesDoneMs() const override { return (m_tOutFreeUs + 999) / 1000; }
    void Busy(uint32_t nMs) override;
    void DeafUntilRepliesDone() override;
    void Note(const std::string& strNote) override;

    // A byte the instrument's receiver took at tByteUs, lost when the firmware cannot read it.
    void TakeByte(uint64_t tByteUs, uint8_t b, bool bGarbled, int& nLost);
    void Dispatch(uint8_t b);
    void FallAsleepWhenIdle(uint64_t tByteUs);
    std::string DamagedReply(const std::string& text);
    std::string ErrorReply() const;
    void WakeUp();
    void PowerUp();
    void ResetHandlers();
    uint32_t CommandDelayMs(const std::string& strCommand) const;
    uint64_t ByteTimeUs(const CommLineSettings& settings) const;

    CClock& m_clock;
    SimOptions m_options;
    SimState m_state;
    CSimFaultScript m_faults;
    CSimTranscript m_transcript;
    CSimAppFirmware m_app{*this};
    CSimEngineering m_engineering{*this};
    CSimBootCode m_boot{*this};
    CRateMismatchReceiver m_receiver;   // hears what the program sends at another rate

    CLoopbackLine* m_pLine = nullptr;   // where replies go (the line of the last event)
    uint64_t m_tNowUs = 0;              // arrival of the byte (or end of the break) being handled
    uint64_t m_tInFreeUs = 0;           // when the program's bytes stop arriving (wire time)
    uint64_t m_tOutFreeUs = 0;          // when the instrument's last scheduled byte has gone out
    uint64_t m_tDeafUntilUs = 0;        // bytes arriving before this are lost (busy, waking up)
    bool m_bInBreak = false;            // the line is held in break: nothing is read
    uint64_t m_tLastInputUs = 0;        // the last byte the firmware read (for falling asleep)
    uint32_t m_nCommandDelayMs = 0;     // delay of the current command's replies
    uint32_t m_nGarbageBytes = 0;       // line noise still to go out ahead of the next reply
    SimFaultEffects m_effects;          // the faults of the current command
    std::string m_strCommand;           // the current command, for the damage of its reply
    std::vector<std::string> m_commandsBegun;
    uint32_t m_nNoiseSeed = 0x5EED;
};
