#include "ui/CConnectDlg.h"

#include "session/CRuntime.h"
#include "dialogue/ResponseStatus.h"
#include "ui/CDlgAutoConnect.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CUserInterface.h"
#include "ui/ConnectListTables.h"
#include "ui/RateTable.h"
#include "ui/SavedDataRates.h"
#include "ui/ShowReadMeFile.h"

CConnectDlg::CConnectDlg(std::function<std::vector<SerialPortEntry>()> lister)
    : m_lister(std::move(lister))
{
}

void CConnectDlg::SetReplyObserver(std::function<void(const std::string&)> onReply)
{
    m_onReply = std::move(onReply);
    m_connection.SetStepObserver([this](const std::string& strTranscript) { ShowReply(strTranscript); });
}

void CConnectDlg::ShowReply(const std::string& strTranscript)
{
    m_strReplyBox = strTranscript;
    if (m_onReply) m_onReply(strTranscript);
}

void CConnectDlg::OnInitDialog()
{
    // 1. The grey lamp and the first hint.
    m_eLamp = LampGrey;
    m_strStatusLine = CInstrumentConnection::kStatusNotConnected;
    // 2. The caption start-up handed over is the page's window text (shown by the sheet).
    // 3.-4. The lists, then the controls enabled: the lamp turns red and only Back is offered.
    FillLists();
    EnableControls(true);
}

void CConnectDlg::OnSetActive(CFirmliftDlg& sheet)
{
    m_pSheet = &sheet;
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    FillLists();
    sheet.SetWizardButtons(m_connection.IsConnected() ? WIZB_BACK_NEXT : WIZB_BACK);
}

void CConnectDlg::FillLists()
{
    // The ports found now, then the paths the user typed that are not among them.
    m_ports = m_lister ? m_lister() : std::vector<SerialPortEntry>();
    for (const std::string& strPath : m_typedPorts) {
        bool bListed = false;
        for (const SerialPortEntry& entry : m_ports) bListed = bListed || entry.strName == strPath;
        if (!bListed) m_ports.push_back({strPath, ""});
    }
    if (m_ports.size() > kMaxPortEntries) m_ports.resize(kMaxPortEntries);

    const SerialSettings& settings = m_connection.GetSettings();
    m_nPortSel = -1;
    for (size_t i = 0; i < m_ports.size(); ++i) {
        if (m_ports[i].strName == settings.strPort) m_nPortSel = static_cast<int>(i);
    }
    m_nRateSel = ListSelectionOfRate(settings.nBaudRate);
    m_nParitySel = ParityEntryOfCode(settings.nParity);
    m_nDataSel = DataBitsEntryOfValue(settings.nDataBits);
    m_nStopSel = StopBitsEntryOfCode(settings.nStopBits);
}

void CConnectDlg::EnableControls(bool bEnabled)
{
    // 1.-4. The port list; the setting lists only while the boot firmware did not answer; the
    // buttons only with a port selected.
    m_bPortListEnabled = bEnabled;
    m_bSettingListsEnabled = bEnabled && !m_connection.IsBootFirmware();
    m_bButtonsEnabled = bEnabled && m_nPortSel >= 0;
    // 5. Lamp and status line.
    const StatusLampView view = m_connection.StatusLamp(bEnabled);
    m_eLamp = view.eLamp;
    m_strStatusLine = view.strStatusLine;
    // Without a port the first thing to do is to choose one.
    if (bEnabled && m_nPortSel < 0 && !m_connection.IsConnected()) m_strStatusLine = kStatusChoosePort;
    // 6. The session gets the result; Next only while connected.
    if (bEnabled) {
        const bool bConnected = m_connection.StoreInApplication();
        if (m_pSheet != nullptr) m_pSheet->SetWizardButtons(bConnected ? WIZB_BACK_NEXT : WIZB_BACK);
    }
}

void CConnectDlg::ResetStatus()
{
    m_strReplyBox.clear();
    m_strMessageBox.clear();
    m_eLamp = LampGrey;
    m_strStatusLine = CInstrumentConnection::kStatusNotConnected;
}

void CConnectDlg::OnConnect()
{
    // 2. Nothing can be chosen while the instrument is woken.
    EnableControls(false);
    // 3. The reply box follows each step through the observer.
    m_connection.Connect();
    std::string strReplyBox = m_connection.GetTranscript();
    std::string strMessage = m_connection.ResultMessage(m_connection.GetResultCode());
    // 3a. Nothing answered while saved data of an interrupted upgrade are kept: the instrument
    //     may keep the upgrade rate or 9600 baud since; those are tried too. The first attempt's
    //     replies and result stay on the page unless another rate answered.
    const std::string strTried = ConnectAtSavedDataRates(m_connection);
    if (m_connection.IsConnected()) {
        strReplyBox = m_connection.GetTranscript();
        strMessage = m_connection.ResultMessage(m_connection.GetResultCode());
        m_nRateSel = ListSelectionOfRate(m_connection.GetSettings().nBaudRate);
    }
    if (!strTried.empty()) strMessage += (strMessage.empty() ? "" : "\n") + strTried;
    // 3b. Not connected: the next step for the cause; after the rates of saved data were tried
    //     as well, the instrument may be stuck half way: its power is cycled first.
    const std::string strNextStep = m_connection.IsConnected() ? std::string()
                                    : strTried.empty()         ? ConnectNextStep(m_connection, *m_pNextStepWords)
                                                               : std::string(m_pNextStepWords->pszAfterSavedRates);
    if (!strNextStep.empty()) strMessage += (strMessage.empty() ? "" : "\n") + strNextStep;
    m_strReplyBox = strReplyBox;
    // 4.-5. The result in the message box, then the controls enabled again.
    ShowMessage(strMessage);
    EnableControls(true);
}

void CConnectDlg::OnAutoDetect(CDetectionFrontEnd& frontEnd)
{
    // 1.-2. The detection on the page's port and settings.
    CDlgAutoConnect dialog;
    dialog.SetSettings(m_connection.GetSettings());
    const bool bFound = frontEnd.RunModal(dialog);
    // 3. The settings found become the connection's; the lists show them.
    if (bFound) {
        SerialSettings settings = dialog.Result();
        m_connection.SetSettings(settings);
        m_nRateSel = ListSelectionOfRate(settings.nBaudRate);
        m_nParitySel = ParityEntryOfCode(settings.nParity);
        m_nStopSel = StopBitsEntryOfCode(settings.nStopBits);
    }
    // 4. Connect in every case, unless the user asked to quit meanwhile.
    if (!CRuntime::UserInterface().DispatchPendingEvents()) return;
    OnConnect();
}

void CConnectDlg::SelectPort(int nEntry)
{
    m_nPortSel = nEntry >= 0 && static_cast<size_t>(nEntry) < m_ports.size() ? nEntry : -1;
    OnListChange();
}

void CConnectDlg::SelectPortPath(const std::string& strPath)
{
    for (size_t i = 0; i < m_ports.size(); ++i) {
        if (m_ports[i].strName == strPath) {
            SelectPort(static_cast<int>(i));
            return;
        }
    }
    if (m_ports.size() >= kMaxPortEntries) return;
    m_typedPorts.push_back(strPath);
    m_ports.push_back({strPath, ""});
    SelectPort(static_cast<int>(m_ports.size() - 1));
}

void CConnectDlg::SelectRate(int nEntry)
{
    m_nRateSel = nEntry;
    OnListChange();
}

void CConnectDlg::SelectParity(int nEntry)
{
    m_nParitySel = nEntry;
    OnListChange();
}

void CConnectDlg::SelectDataBits(int nEntry)
{
    m_nDataSel = nEntry;
    OnListChange();
}

void CConnectDlg::SelectStopBits(int nEntry) { m_nStopSel = nEntry; }

void CConnectDlg::OnListChange()
{
    // 1. Port, rate, parity and stop bits from the lists; the data bits stay as they are.
    const SerialSettings& current = m_connection.GetSettings();
    SerialSettings chosen = current;
    chosen.strPort = m_nPortSel >= 0 ? m_ports[static_cast<size_t>(m_nPortSel)].strName : kNoPortName;
    chosen.nBaudRate = RateAtIndex(m_nRateSel);
    chosen.nParity = ParityCodeOfEntry(m_nParitySel);
    chosen.nStopBits = StopBitsCodeOfEntry(m_nStopSel);

    // 2. The settings in force: nothing more.
    if (chosen == current) return;

    // 3. Not connected, or another port: the settings are taken and nothing is sent.
    const bool bWasConnected = m_connection.IsConnected();
    if (!bWasConnected || chosen.strPort != current.strPort) {
        m_connection.ChangeSettings(chosen);
        EnableControls(true);
        if (bWasConnected) ResetStatus();
        return;
    }

    // 4. Connected on the same port: the instrument is moved to the new settings.
    m_strReplyBox.clear();
    m_connection.ChangeSettings(chosen);
    m_strReplyBox = m_connection.GetTranscript();
    EnableControls(true);
    ShowMessage(m_connection.ResultMessage(m_connection.GetResultCode()));
}

void CConnectDlg::ShowMessage(const std::string& strText)
{
    m_strMessageBox = strText;
    // The page draws its box itself; the user interface hears of the text for the run's record.
    if (!strText.empty()) CRuntime::UserInterface().NotePageMessage(strText);
}

void CConnectDlg::ShowReadMe()
{
    if (m_bShowReadMe) ShowReadMeFile(m_strReadMeFile);
}
