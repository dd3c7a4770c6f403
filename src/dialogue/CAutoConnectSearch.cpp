#include "dialogue/CAutoConnectSearch.h"

#include <algorithm>
#include <iterator>

#include "session/CFirmliftApp.h"
#include "dialogue/BuildSerialParameterCommand.h"

namespace {

// The settings of the first wake-up and of the first combination of every pass.
constexpr int kFirstRate = 9600;
constexpr int kFirstParity = 0;
constexpr int kFirstStopBits = 0;

// Rates in the order they are tried; the most common first. 600 is never tried.
constexpr int kTrialRates[] = {9600, 115200, 57600, 38400, 19200, 4800, 2400, 1200, 300};
constexpr int kLastRate = 300;
// Parity codes are tried 0 none .. 4 space; stop-bits codes 0 one, then 2 two.
constexpr int kLastParity = 4;
constexpr int kTrialTwoStopBits = 2;

// How long to listen for the probe's answer: at slow rates the reply takes longer on the wire.
struct TrialPeriod {
    int nBaudRate;
    int nPeriodMs;
};
constexpr TrialPeriod kTrialPeriods[] = {
    {9600, 500}, {19200, 500}, {38400, 500}, {57600, 500}, {115200, 500},
    {1200, 1000}, {2400, 1000}, {4800, 1000},
};
constexpr int kSlowestTrialPeriodMs = 5000;   // 300 baud and any other rate
// The trial timer before the first trial starts.
constexpr int kInitialTrialPeriodMs = 500;

constexpr const char* kParityNames[] = {"None", "Odd", "Even", "Mark", "Space"};

// A reply the instrument sent at these settings, whatever it says: the banner, an error
// message or a text without the maker's name all prove that the line settings agree.
bool IsAnswer(int nCheck)
{
    return nCheck == RESPONSE_OK || nCheck == RESPONSE_ERROR_MESSAGE || nCheck == RESPONSE_NO_BANNER;
}

} // namespace

void CAutoConnectSearch::SetSettings(const SerialSettings& settings) { m_trial = settings; }

int CAutoConnectSearch::TrialPeriodMs(int nBaudRate)
{
    for (const TrialPeriod& entry : kTrialPeriods) {
        if (entry.nBaudRate == nBaudRate) return entry.nPeriodMs;
    }
    return kSlowestTrialPeriodMs;
}

int CAutoConnectSearch::PassDurationMs()
{
    // Every rate with every parity and both stop-bit settings, two periods each.
    constexpr int kCombinationsPerRate = (kLastParity + 1) * 2;
    constexpr int kPeriodsPerCombination = 2;
    int nTotal = 0;
    for (const int nRate : kTrialRates) nTotal += TrialPeriodMs(nRate) * kCombinationsPerRate * kPeriodsPerCombination;
    return nTotal;
}

std::string CAutoConnectSearch::PassText()
{
    std::string strRates;
    for (size_t i = 0; i < std::size(kTrialRates); ++i) {
        strRates += (i == 0 ? "" : ", ") + std::to_string(kTrialRates[i]);
    }
    std::string strParities;
    for (size_t i = 0; i < std::size(kParityNames); ++i) {
        std::string strName = kParityNames[i];
        strName[0] = static_cast<char>(strName[0] - 'A' + 'a');
        strParities += (i == 0 ? "" : i + 1 == std::size(kParityNames) ? " and " : ", ") + strName;
    }
    return "rates " + strRates + " baud; parities " + strParities + "; 1 and 2 stop bits";
}

bool CAutoConnectSearch::StartSearch()
{
    m_trialTimer = CTimeout(kInitialTrialPeriodMs);
    if (InitialWakeUp()) {
        m_trial.nBaudRate = kFirstRate;
        m_trial.nParity = kFirstParity;
        m_trial.nStopBits = kFirstStopBits;
        return true;
    }
    ResetSearch();
    m_command.Open(m_trial.strPort, m_trial.nBaudRate, m_trial.nParity, m_trial.nStopBits);
    return false;
}

bool CAutoConnectSearch::InitialWakeUp()
{
    // 1. A port left open is closed first; then a break at the most common settings.
    m_command.Close();
    m_command.Open(m_trial.strPort, kFirstRate, kFirstParity, kFirstStopBits);
    m_command.SendBreak();
    m_command.ReadResponse(ReplyModeWakeup);
    const int nCheck = m_command.ValidateResponse(false);

    // 2. Whatever came, the port is closed again.
    m_command.ClearResponse();
    m_command.Close();
    return IsAnswer(nCheck);
}

void CAutoConnectSearch::ResetSearch()
{
    m_nProgress = 0;
    m_nPass = 1;
    m_bSecondTry = false;
    m_trial.nBaudRate = kFirstRate;
    m_trial.nParity = kFirstParity;
    m_trial.nStopBits = kFirstStopBits;
}

void CAutoConnectSearch::NextTrial()
{
    // 1. One more trial period elapsed.
    ++m_nProgress;

    // 2. Every combination gets two trial periods.
    if (!m_bSecondTry) {
        m_bSecondTry = true;
        return;
    }
    m_bSecondTry = false;

    // 3. The rates change fastest, then the parities, then the stop bits.
    if (m_trial.nBaudRate != kLastRate) {
        const int* pRate = std::find(std::begin(kTrialRates), std::end(kTrialRates), m_trial.nBaudRate);
        m_trial.nBaudRate = (pRate == std::end(kTrialRates) || pRate + 1 == std::end(kTrialRates)) ? kFirstRate : pRate[1];
        return;
    }
    m_trial.nBaudRate = kFirstRate;
    if (m_trial.nParity != kLastParity) {
        ++m_trial.nParity;
        return;
    }
    m_trial.nParity = kFirstParity;
    if (m_trial.nStopBits != kTrialTwoStopBits) {
        m_trial.nStopBits = kTrialTwoStopBits;
        return;
    }

    // 4. Every combination tried: a new pass, counted (the count stays far from overflowing:
    //    a pass lasts minutes).
    m_trial.nStopBits = kFirstStopBits;
    const int nPass = m_nPass + 1;
    ResetSearch();
    m_nPass = nPass;
}

bool CAutoConnectSearch::Tick()
{
    // 1. A trial period starts at the first tick and whenever the last one has expired.
    if (!m_trialTimer.IsStarted() || m_trialTimer.IsExpired()) {
        if (m_trialTimer.IsStarted()) NextTrial();
        StartTrial();
    }

    // 2. Take in what has arrived; only a reply that now ends with the prompt goes on. A full
    //    buffer without a prompt is noise: it is dropped so that a later answer still fits.
    const int nRead = m_command.ReadAvailable();
    if (nRead == 5) m_command.ClearResponse();
    if (nRead != 0) return false;

    // 3. Any reply that passes the check counts as an answer, an error message included.
    const int nCheck = m_command.ValidateResponse(true);
    if (nCheck == RESPONSE_TOO_LONG) m_command.ClearResponse();
    if (!IsAnswer(nCheck)) return false;

    // 4.-5. Confirm the trial settings with the instrument.
    if (!ConfirmTrial()) return false;

    // 6. Found.
    m_command.Close();
    NoteAnswered();
    return true;
}

void CAutoConnectSearch::StartTrial()
{
    m_command.ClearResponse();
    m_command.Close();
    m_command.Open(m_trial.strPort, m_trial.nBaudRate, m_trial.nParity, m_trial.nStopBits);
    m_command.Send(kProbe);
    m_trialTimer.SetTimeout(TrialPeriodMs(m_trial.nBaudRate));
    m_trialTimer.Start();
}

bool CAutoConnectSearch::ConfirmTrial()
{
    // 4. The serial-parameter command for the trial settings, at the trial settings.
    m_command.SendCommand(BuildSerialParameterCommand(m_trial.nBaudRate, m_trial.nParity, m_trial.nStopBits, false));
    m_command.ReadResponse(ReplyModeNormal);
    if (m_command.ValidateResponse(true) != RESPONSE_OK) return false;

    // A rate without a digit of its own has just moved the instrument to 9600: follow it.
    const int nInstrumentRate = InstrumentRateAfterCommand(m_trial.nBaudRate);
    if (nInstrumentRate != m_trial.nBaudRate) {
        m_command.Close();
        m_command.Open(m_trial.strPort, nInstrumentRate, m_trial.nParity, m_trial.nStopBits);
    }

    // 5. The keep command.
    m_command.Send(kKeepSettingsCommand);
    m_command.ReadResponse(ReplyModeSlow);
    if (m_command.ValidateResponse(true) != RESPONSE_OK) {
        // Back at the trial settings for the rest of the trial period.
        if (nInstrumentRate != m_trial.nBaudRate) {
            m_command.Close();
            m_command.Open(m_trial.strPort, m_trial.nBaudRate, m_trial.nParity, m_trial.nStopBits);
        }
        return false;
    }
    m_trial.nBaudRate = nInstrumentRate;
    return true;
}

void CAutoConnectSearch::Cancel() { m_command.Close(); }

void CAutoConnectSearch::NoteAnswered() const
{
    TheApp().m_answered = {m_trial.strPort, m_trial.nBaudRate, m_trial.nParity, m_trial.nStopBits};
}

std::string CAutoConnectSearch::ProgressText() const
{
    return "Trial " + std::to_string(TrialNumber()) + " of " + std::to_string(kTrialsPerPass);
}

std::string CAutoConnectSearch::TrialText() const
{
    const bool bKnownParity = m_trial.nParity >= 0 && m_trial.nParity <= kLastParity;
    const char* pszParity = bKnownParity ? kParityNames[m_trial.nParity] : "";
    const char* pszStopBits = m_trial.nStopBits == kTrialTwoStopBits ? "2" : "1";
    return m_trial.strPort + ", " + std::to_string(m_trial.nBaudRate) + ", " + std::to_string(m_trial.nDataBits) +
           ", " + pszParity + ", " + pszStopBits;
}
