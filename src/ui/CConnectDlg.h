#pragma once
// The connection page without a window. The user picks the port and the line settings in five
// lists, connects, or lets the detection find the settings; the page shows the lamp, the status
// line, the instrument's replies (reply box) and the result (message box). All the talking is
// done by the connection it owns; the page fills, reads and enables its lists and hands the
// result to the session (StoreInApplication) whenever it re-enables them. Next is enabled only
// while the instrument is connected.

#include <functional>
#include <string>
#include <vector>

#include "dialogue/CInstrumentConnection.h"
#include "serial/EnumeratePorts.h"
#include "ui/CWizardPage.h"
#include "ui/ConnectNextStep.h"

class CDetectionFrontEnd;

class CConnectDlg : public CWizardPage {
public:
    // Room of the port list.
    static constexpr size_t kMaxPortEntries = 259;

    // The status line before a port is chosen: Connect cannot be pressed yet.
    static constexpr const char* kStatusChoosePort = "Choose a serial port, then click Connect";

    // The port list comes from lister (the platform's EnumeratePorts in the program).
    explicit CConnectDlg(std::function<std::vector<SerialPortEntry>()> lister);

    PageKind Kind() const override { return PAGE_CONNECT; }
    void OnSetActive(CFirmliftDlg& sheet) override;
    bool HasReadMe() const override { return m_bShowReadMe; }
    void ShowReadMe() override;

    // ---- Start-up's settings --------------------------------------------------------------
    CInstrumentConnection& Connection() { return m_connection; }
    const CInstrumentConnection& Connection() const { return m_connection; }
    void SetCaption(const std::string& strCaption) { m_strCaption = strCaption; }
    void SetShowReadMe(bool bShow) { m_bShowReadMe = bShow; }
    // The words a failed connection's next step is given in (the wizard's buttons by default).
    void SetNextStepWords(const NextStepWords& words) { m_pNextStepWords = &words; }
    void SetReadMeFile(const std::string& strFile) { m_strReadMeFile = strFile; }

    // ---- The user's choices ---------------------------------------------------------------
    // A list entry chosen: port, rate (0..7 shown), parity or data bits run the list-change
    // handler; the stop-bits list has none, so its choice is taken along with the next change.
    void SelectPort(int nEntry);
    // A port typed as a device path: added to the list (and kept there) when not listed.
    void SelectPortPath(const std::string& strPath);
    void SelectRate(int nEntry);
    void SelectParity(int nEntry);
    void SelectDataBits(int nEntry);
    void SelectStopBits(int nEntry);
    // The Connect button.
    void OnConnect();
    // The Auto Detect button: the detection dialog, then Connect in every case.
    void OnAutoDetect(CDetectionFrontEnd& frontEnd);

    // Called with the transcript after each step of a Connect or a change of settings, so the
    // reply box can show the replies as they come.
    void SetReplyObserver(std::function<void(const std::string&)> onReply);

    // ---- What the page shows --------------------------------------------------------------
    const std::vector<SerialPortEntry>& Ports() const { return m_ports; }
    int PortSelection() const { return m_nPortSel; }
    int RateSelection() const { return m_nRateSel; }
    int ParitySelection() const { return m_nParitySel; }
    int DataBitsSelection() const { return m_nDataSel; }
    int StopBitsSelection() const { return m_nStopSel; }
    bool IsPortListEnabled() const { return m_bPortListEnabled; }
    bool AreSettingListsEnabled() const { return m_bSettingListsEnabled; }
    bool AreButtonsEnabled() const { return m_bButtonsEnabled; }
    LampColour Lamp() const { return m_eLamp; }
    const std::string& StatusLine() const { return m_strStatusLine; }
    const std::string& ReplyBox() const { return m_strReplyBox; }
    const std::string& MessageBox() const { return m_strMessageBox; }
    const std::string& Caption() const { return m_strCaption; }
    // The next sensible step, which Enter takes: Connect until the instrument answers, then Next.
    bool IsConnectTheDefault() const { return !m_connection.IsConnected(); }

private:
    void OnInitDialog();
    void FillLists();
    void EnableControls(bool bEnabled);
    void ResetStatus();
    void OnListChange();
    void ShowReply(const std::string& strTranscript);
    // The text of the message box: shown by the page, passed to the user interface as a
    // message of the page.
    void ShowMessage(const std::string& strText);

    CInstrumentConnection m_connection;
    std::function<std::vector<SerialPortEntry>()> m_lister;
    std::function<void(const std::string&)> m_onReply;
    CFirmliftDlg* m_pSheet = nullptr;
    bool m_bInitialised = false;

    std::string m_strCaption;
    bool m_bShowReadMe = false;
    std::string m_strReadMeFile;

    std::vector<SerialPortEntry> m_ports;
    std::vector<std::string> m_typedPorts;   // device paths the user typed, kept in the list
    int m_nPortSel = -1;
    int m_nRateSel = -1;
    int m_nParitySel = -1;
    int m_nDataSel = -1;
    int m_nStopSel = -1;

    bool m_bPortListEnabled = false;
    bool m_bSettingListsEnabled = false;
    bool m_bButtonsEnabled = false;
    LampColour m_eLamp = LampGrey;
    std::string m_strStatusLine;
    std::string m_strReplyBox;
    std::string m_strMessageBox;
    const NextStepWords* m_pNextStepWords = &kWizardNextStepWords;
};
