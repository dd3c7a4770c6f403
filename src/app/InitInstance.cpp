#include "app/InitInstance.h"

#include "session/CFirmliftApp.h"
#include "app/CheckSetup.h"
#include "app/NoteSetupInSessionLog.h"
#include "app/ReportFinalSettings.h"
#include "app/RestoreSerialParameters.h"
#include "engine/SettingsBeforeUpgrade.h"
#include "engine/ArchiveFolder.h"
#include "engine/EndWithError.h"
#include "engine/UnchangedRunFiles.h"
#include "ui/CConnectDlg.h"
#include "ui/CExportDlg.h"
#include "ui/CFinishDlg.h"
#include "ui/CFirmliftDlg.h"
#include "ui/CProgressDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/CWelcomeDlg.h"
#include "ui/CWizardFrontEnd.h"
#include "ui/ShowReadMeFile.h"

int InitInstance(CWizardFrontEnd& frontEnd)
{
    CFirmliftApp& app = TheApp();

    // 1. The setup file, then what it gives the session checked before any port is opened: a
    //    setup or an image the upgrade could not use ends the run here, with nothing sent.
    app.ReadSetupFile();
    NoteSetupInSessionLog(app);
    std::string strSetupFault = CheckSetup(app);
    // The calibration archive as well: an upgrade must have a place to keep what it reads.
    if (strSetupFault.empty()) strSetupFault = CheckArchiveFolder();
    if (!strSetupFault.empty()) EndWithError(strSetupFault, EXIT_BAD_SETUP);

    // 2. and 3. The program's own version and the title.
    app.ReadVersionInfo();
    app.FormatTitle();

    // 4. The sheet and its pages, alive until the wizard returns.
    CFirmliftDlg sheet;
    app.m_pSheet = &sheet;
    CWelcomeDlg welcome;
    CExportDlg exportNotice;
    CConnectDlg connection([&frontEnd] { return frontEnd.ListPorts(); });
    CSplashDlg configuration;
    CProgressDlg upgrade;
    CFinishDlg finish;
    // The settings at which the instrument answered the user before the upgrade: from the
    // connection page, or from saved data of an earlier run that the upgrade takes. The pages
    // that use them get them here; the restore after the wizard puts the instrument back there.
    SettingsBeforeUpgrade before;
    configuration.SetSettingsBeforeUpgrade(before, connection.Connection());
    upgrade.SetSettingsBeforeUpgrade(before);

    // 5. The pages in their order; the notice only for the controlled target families.
    sheet.AddPage(&welcome);
    if (CExportDlg::IsShownFor(app.m_nVersionMajor)) sheet.AddPage(&exportNotice);
    sheet.AddPage(&connection);
    sheet.AddPage(&configuration);
    sheet.AddPage(&upgrade);
    sheet.AddPage(&finish);

    // 6. What the welcome page names.
    welcome.SetUnitAndVersion(app.m_strUnit, app.m_strVersion);

    // 7. The connection page: the session's rate, "Comm Timeout" for every reply, a wake-up
    //    with an error message and the boot firmware both shown green, Read Me hidden.
    CInstrumentConnection& link = connection.Connection();
    link.SetBaudRate(app.m_nBaudRate);
    link.SetNormalTimeouts(app.m_nCommTimeout, app.m_nCommTimeout);
    link.SetSlowTimeouts(app.m_nCommTimeout, app.m_nCommTimeout);
    link.SetWakeupTimeouts(app.m_nCommTimeout, app.m_nCommTimeout);
    link.SetErrorReplyLevel(CInstrumentConnection::kLevelGreen);
    link.SetBootFirmwareLevel(CInstrumentConnection::kLevelGreen);
    connection.SetCaption(app.m_strTitle);
    connection.SetShowReadMe(false);
    connection.SetReadMeFile(kReadMeFileName);

    // 8. The wizard, run modally; how it ended is the run's outcome.
    sheet.SetTitle(app.m_strTitle);
    frontEnd.RunModal(sheet);
    app.m_pSheet = nullptr;
    // An upgrade that ran to its verified end is completed, even when a Ctrl-C during it made
    // the wizard end as cancelled afterwards; a page that ended the wizard says how.
    // An upgrade that completed without a calibration to write back says so with its own status.
    const int nCompleted = app.m_nEndStatus == EXIT_COMPLETED_WITHOUT_CALIBRATION ? EXIT_COMPLETED_WITHOUT_CALIBRATION
                                                                                 : EXIT_COMPLETED;
    const int nExitStatus = app.m_bUpgradeCompleted                           ? nCompleted
                            : app.m_nEndStatus >= 0                         ? app.m_nEndStatus
                            : sheet.Result() == CFirmliftDlg::SHEET_CANCEL ? EXIT_CANCELLED
                                                                           : EXIT_FAILED;

    // 9. The instrument back at the settings the user connected at, or after a completed
    //    upgrade with saved data of an earlier run at those it had before that upgrade, when the
    //    session moved it; then where it answers, told and recorded. A run that leaves it
    //    elsewhere has not completed.
    const SettingsRestore restore = RestoreSettingsBeforeUpgrade(connection.Connection(), before);
    const bool bRestored = ReportFinalSettings(restore, before);
    if (restore.bRestored) app.m_bSettingsMoved = false;

    // 10. A run that ends with the instrument as it was leaves none of the files it wrote.
    RemoveFilesOfUnchangedRun();

    // 11. The port is closed and the process ends.
    app.m_serial.Close();
    return !bRestored && app.m_bUpgradeCompleted ? EXIT_FAILED : nExitStatus;
}
