#include "ui/CSplashDlg.h"

#include "session/CFirmliftApp.h"
#include "dialogue/BuildSerialParameterCommand.h"
#include "dialogue/CInstrumentConnection.h"
#include "dialogue/CNautrecSerialCommand.h"
#include "engine/RunSystemConfiguration.h"
#include "engine/VersionText.h"
#include "session/CRuntime.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CUserInterface.h"
#include "ui/RateTable.h"

void CSplashDlg::OnSetActive(CFirmliftDlg& sheet)
{
    CFirmliftApp& app = TheApp();
    // 1. The unit and the firmware it is to receive.
    m_strUnitText = app.m_strUnit + " Firmware Version " + app.m_strVersion;
    // 2.-5. Cancel shown, the hint to click Next, no Help, Back and Next offered.
    sheet.ShowCancel(true);
    m_strStatus = kClickNext;
    sheet.ShowHelp(false);
    sheet.SetWizardButtons(WIZB_BACK_NEXT);
    // 6. The rate of the session; 600 and 300 have no entry in the list and show no selection.
    m_nRateSelection = ListSelectionOfRate(app.m_nBaudRate);
    // 7. The boot firmware is addressed at 9600 only.
    m_bRateListEnabled = app.m_bBootCodeMode == 0;
    // 8. The title is set again once the page is drawn.
    sheet.PostToPage();
}

std::string CSplashDlg::InstrumentText() const
{
    const CFirmliftApp& app = TheApp();
    if (app.m_bBootCodeMode) return "The ADCP runs its boot firmware: no serial number or firmware version";
    // Nothing is known until the listing has been read.
    if (app.m_nUnitMajor == 0 && app.m_nUnitMinor == 0) return std::string();
    const std::string strSerial =
        app.m_nSerialNumber >= 0 ? "Serial number " + std::to_string(app.m_nSerialNumber) : "Serial number not listed";
    return strSerial + ", firmware " + VersionText(app.m_nUnitMajor, app.m_nUnitMinor);
}

void CSplashDlg::OnPostedMessage(CFirmliftDlg& sheet) { sheet.SetTitle(TheApp().m_strTitle); }

void CSplashDlg::OnRateSelected(CFirmliftDlg& sheet, int nIndex)
{
    CFirmliftApp& app = TheApp();
    m_nRateSelection = nIndex;

    // 1.-2. The new rate is in force from now on, whatever follows; the same rate sends nothing.
    const int32_t nOldRate = app.m_nBaudRate;
    const int32_t nNewRate = RateAtIndex(nIndex);
    app.m_nBaudRate = nNewRate;
    if (nNewRate == nOldRate) return;

    // 3.-4. Next waits while the instrument is moved; its own command channel, default time-outs.
    sheet.EnableNext(false);
    CNautrecSerialCommand command;
    command.Open(app.m_strPortName, nOldRate, app.m_nParity, app.m_nStopBits);

    // 5. The serial-parameter command at the old rate (never the boot firmware's form). From
    //    here on the instrument may answer elsewhere until the restore after the wizard.
    app.m_bSettingsMoved = true;
    std::string strReply;
    command.SendCommand(BuildSerialParameterCommand(nNewRate, app.m_nParity, app.m_nStopBits, false));
    command.ReadResponse(ReplyModeNormal);
    command.GetReplyToPrompt(strReply);
    bool bFailed = command.ValidateResponse(true) != RESPONSE_OK;

    // 6. At the new rate the instrument keeps the setting ("CK\n"), unless it is in boot code.
    if (!bFailed) {
        command.Close();
        command.Open(app.m_strPortName, nNewRate, app.m_nParity, app.m_nStopBits);
        if (app.m_bBootCodeMode == 0) {
            command.Send(kKeepCommand);
            command.ReadResponse(ReplyModeSlow);
            command.GetReplyToPrompt(strReply);
            bFailed = command.ValidateResponse(true) != RESPONSE_OK;
        }
    }

    // 7. An unconfirmed change ends the wizard as if cancelled; the restore after it runs from
    //    where the instrument last answered. A confirmed one is where it answers from now on.
    if (bFailed) {
        CRuntime::UserInterface().ShowError(kConnectionFailed);
        sheet.EndAsCancelled();
    } else {
        app.m_answered = {app.m_strPortName, nNewRate, app.m_nParity, app.m_nStopBits};
    }

    // 8. The page's own command channel closed, and Next offered again.
    command.Close();
    sheet.EnableNext(true);
}

bool CSplashDlg::OnWizardNext(CFirmliftDlg& sheet)
{
    // The configuration run: a refusal or a quit request during it ends the wizard, which then
    // brings the instrument back to the settings the user connected at.
    sheet.ShowCancel(false);
    // Where the user connected, before this page moved the instrument to the upgrade rate; the
    // boot firmware's settings are not the instrument's own.
    if (m_pBefore != nullptr && m_pConnection != nullptr && m_pConnection->HasConnectedSettings()) {
        const SerialSettings& connected = m_pConnection->GetConnectedSettings();
        NoteConnectedSettings(*m_pBefore, m_pConnection->IsConnectedToBootFirmware()
                                              ? LineSettings{}
                                              : LineSettings{connected.nBaudRate, connected.nParity, connected.nStopBits});
    }
    if (RunSystemConfiguration(m_pBefore)) return true;
    sheet.EndAsCancelled();
    return false;
}
