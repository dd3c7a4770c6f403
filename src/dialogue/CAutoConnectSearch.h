#pragma once
// The automatic detection of the instrument's line settings on one port, without any window.
//
// First a break wake-up at 9600 baud, no parity, one stop bit (StartSearch). When that is not
// answered, the search tries 9 rates x 5 parities x 2 stop-bit settings, each combination for
// two trial periods in a row: at the start of a period the port is reopened at the trial
// settings and the probe "CB?\n" is sent; every Tick then takes in what has arrived. A reply
// ending with the prompt that passes the check (an error message included) is confirmed with
// "CB%c%c%c\r" and "CK\n", and the trial settings are the result. After the last combination
// the search starts over; it never gives up on its own, so a front end offers Cancel.
//
// A front end calls StartSearch once, then Tick every 100 ms of the program's clock until it
// returns true or the user cancels (Cancel). Between ticks the port stays open at the trial
// settings. The port and the data bits are those handed in; the port is never searched.
//
// The search has its own command exchange with the default reply time-outs; the setup's
// "Comm Timeout" does not apply. A tick that reaches the "CB" and "CK" steps blocks while their
// replies are read. A port that cannot be opened simply never answers.
//
// Settings the instrument confirmed ("CB" and "CK" accepted) are noted in the session
// (CFirmliftApp::m_answered) as the last ones at which it answered. The first wake-up alone
// is not (noise at a wrong rate can pass for it); the Connect that follows confirms it.
//
// Rates the instrument has no digit for (300) are confirmed as the instrument takes them: its
// "CB" moves it to 9600, so "CK\n" is sent at 9600 and 9600 is the result.

#include <string>

#include "dialogue/CNautrecSerialCommand.h"
#include "dialogue/CTimeout.h"
#include "dialogue/SerialSettings.h"

class CAutoConnectSearch {
public:
    // Trial periods in one pass: 9 rates x 5 parities x 2 stop-bit settings, two periods each.
    static constexpr int kTrialsPerPass = 180;
    // The interval at which a front end calls Tick.
    static constexpr int kTickMs = 100;
    // The probe: the instrument answers with its settings and the prompt.
    static constexpr const char* kProbe = "CB?\n";

    CAutoConnectSearch() = default;
    virtual ~CAutoConnectSearch() = default;
    CAutoConnectSearch(const CAutoConnectSearch&) = delete;
    CAutoConnectSearch& operator=(const CAutoConnectSearch&) = delete;

    // The page's settings; only the port name and the data bits are used.
    void SetSettings(const SerialSettings& settings);
    // The trial settings; after a search that returned true, the settings found.
    const SerialSettings& GetSettings() const { return m_trial; }

    // The start of a detection: InitialWakeUp; when answered, the result is 9600 baud, no
    // parity, one stop bit, and true is returned (nothing but the break was sent). Otherwise
    // ResetSearch, the port opened at the first combination, and false: call Tick from now on.
    bool StartSearch();

    // The break wake-up at 9600 baud, no parity, one stop bit; whether the instrument answered
    // (a banner, an error message or a reply without the maker's name). The port is closed after.
    bool InitialWakeUp();

    // Back to the first combination (9600, no parity, one stop bit), no trials elapsed, the
    // first pass.
    void ResetSearch();

    // Counts one elapsed trial period and moves to the next trial: the same combination for its
    // second period, then the next rate, parity or stop-bit setting; after the last
    // combination a new pass.
    void NextTrial();

    // One step of the search, called every 100 ms: starts a trial period when none runs or the
    // current one has expired, then takes in what has arrived and, when the instrument
    // answered, confirms the trial settings. True when they were found and confirmed (the
    // port is then closed and GetSettings holds them).
    bool Tick();

    // Ends the search without a result: the port is closed.
    void Cancel();

    // Trial periods elapsed in the current pass, 0..179 (the progress bar's position).
    int ProgressPosition() const { return m_nProgress; }
    // The trial period that runs, 1..180 ("trial k of 180").
    int TrialNumber() const { return m_nProgress + 1; }
    // The pass through all combinations that runs, from 1: the bar starts over with each.
    int PassNumber() const { return m_nPass; }
    // "Trial k of 180", for a front end that shows the progress as text.
    std::string ProgressText() const;
    // The combination being tried: "%s, %d, %d, %s, %s" with the port, the rate, the data bits,
    // the parity name and the stop bits, for example "COM1, 9600, 8, None, 1".
    std::string TrialText() const;

    // The length of a trial period at a rate, in ms.
    static int TrialPeriodMs(int nBaudRate);
    // The length of one whole pass, every combination's two trial periods, in ms: a front end
    // states it before the search starts (the slow rates make it minutes).
    static int PassDurationMs();
    // What one pass tries, in one line: "rates 9600, 115200, ..., 300 baud; parities none,
    // odd, even, mark and space; 1 and 2 stop bits".
    static std::string PassText();

private:
    // Starts a trial period at the trial settings: reopen, probe, start the trial timer.
    void StartTrial();
    // Confirms the trial settings with the instrument; true when "CB" and "CK" were accepted.
    bool ConfirmTrial();
    // The settings confirmed: noted in the session (TheApp()) as where the instrument answered.
    void NoteAnswered() const;

    SerialSettings m_trial;
    bool m_bSecondTry = false;
    CTimeout m_trialTimer;
    int m_nProgress = 0;
    int m_nPass = 1;
    CNautrecSerialCommand m_command;
};
