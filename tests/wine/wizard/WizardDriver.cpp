// firmlift_wizard_driver.exe: drives the native wizard (firmlift.exe) under wine as a user
// would, through window messages, against firmlift-sim on COM5 (tests/wine/wizard.sh starts the
// simulator with each case's scenario and checks what the instrument holds afterwards). On the
// way it takes a picture of each page, of the detection dialog and of a message box into the
// picture folder, and fails a case when a picture is blank or a control's text is cut off.
//
// Usage: firmlift_wizard_driver.exe CASE WIZARD_EXE WORK_DIR PICTURE_DIR IMAGE_BYTES
// Cases: upgrade, failed-upgrade, detection-cancel, boot-firmware, busy-port, vanished-port.
// Exit status 0 when every check of the case held. In vanished-port the driver prints the line
// "download begun" once records go out: wizard.sh then takes the simulator (and the port) away.

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "CWizardWindows.h"
#include "WindowPicture.h"
#include "serial/win32/PortClaimPrefix.h"
#include "ui/win32/WizardResources.h"

namespace {

// Identifiers of the sheet's buttons and of the page controls the cases use.
constexpr int kBack = IDC_SHEET_BACK, kNext = IDC_SHEET_NEXT, kFinish = IDC_SHEET_FINISH, kCancel = IDC_SHEET_CANCEL;
constexpr int kOk = IDOK;
constexpr int kPortList = IDC_PORT_LIST, kConnect = IDC_CONNECT, kAutoDetect = IDC_AUTO_DETECT;
constexpr int kStatusLine = IDC_STATUS_LINE, kMessageText = IDC_MESSAGE_BOX, kUpgradeRate = IDC_UPGRADE_RATE;
constexpr int kSplashStatus = IDC_SPLASH_STATUS, kProgressBar = IDC_PROGRESS, kFinishText = IDC_FINISH_TEXT;
constexpr int kTrialText = IDC_TRIAL_TEXT;
constexpr int kFinishSummary = IDC_FINISH_SUMMARY, kStageText = IDC_STAGE_TEXT, kStageBar = IDC_STAGE_BAR;

// Two pictures of a working page this far apart show its seconds move on.
constexpr DWORD kLifeGapMs = 1100;
// Enter that would leave the connection page has done so within this time.
constexpr DWORD kEnterMs = 2000;

// Bounds of the waits, in real time under the emulator.
constexpr DWORD kShortMs = 15000;     // a page change, a connect
constexpr DWORD kUpgradeMs = 240000;  // the whole upgrade of the test image
constexpr DWORD kAnswerMs = 5000;     // a window that takes no message this long is hung

// The COM port the prefix links to the simulator.
constexpr const char* kPort = "COM5";

int g_nFailures = 0;
std::string g_strPictures;

void Fail(const std::string& strWhat)
{
    std::printf("FAILED: %s\n", strWhat.c_str());
    std::fflush(stdout);
    ++g_nFailures;
}

void Expect(bool bHeld, const std::string& strWhat)
{
    if (!bHeld) Fail(strWhat);
}

// The kinds of window whose texts are measured, by the font they draw in.
enum TextFont : int { FONT_PAGE, FONT_DETECTION, FONT_MESSAGE_BOX };

// A picture of the window, which must not be blank, and the texts of hTextsOf (the page, or
// the window itself), which must fit their controls.
void Picture(HWND hWnd, const std::string& strName, HWND hTextsOf, TextFont eFont)
{
    if (hWnd == nullptr) {
        Fail("no window for the picture " + strName);
        return;
    }
    ::SetForegroundWindow(hWnd);
    const size_t nColours = SaveWindowPicture(hWnd, g_strPictures + "\\" + strName + ".bmp");
    // A drawn page has its face, its texts (smoothed), its frame and its pictures.
    Expect(nColours >= 6, "the picture " + strName + " is blank (" + std::to_string(nColours) + " colours)");
    // The page area is as large as the largest page template (306 x 175 dialog units); the
    // detection dialog's template is 230 x 72.
    const HWND hTexts = hTextsOf != nullptr ? hTextsOf : hWnd;
    const HFONT hFont = eFont == FONT_MESSAGE_BOX ? MessageBoxFont()
                        : eFont == FONT_DETECTION ? MatchDialogFont(hTexts, 230, 72)
                                                  : MatchDialogFont(hTexts, 306, 175);
    for (const std::string& strCut : CutOffTexts(hTexts, hFont)) Fail("text cut off in " + strName + ": " + strCut);
    ::DeleteObject(hFont);
}

void PagePicture(CWizardWindows& wizard, const std::string& strName)
{
    Picture(wizard.Sheet(), strName, wizard.Page(), FONT_PAGE);
}

bool OnPage(CWizardWindows& wizard, DriverPage ePage)
{
    return wizard.WaitFor([&] { return wizard.PageKind() == ePage; }, kShortMs);
}

void PressNext(CWizardWindows& wizard)
{
    Expect(wizard.Click(wizard.Sheet(), kNext), "Next could not be clicked");
}

// A message names the saved calibration by its path with single backslashes: the file's own
// path has two before the name.
void ExpectSavedDataNamed(const std::string& strMessage)
{
    Expect(strMessage.find("\\quorva_flash.tmp") != std::string::npos, "the message does not say where the data are kept");
    Expect(strMessage.find("\\\\") == std::string::npos, "the message shows a doubled backslash");
}

// The bytes of a picture file; empty when it cannot be read.
std::string FileBytes(const std::string& strPath)
{
    std::string strBytes;
    if (FILE* pFile = std::fopen(strPath.c_str(), "rb")) {
        char buffer[4096];
        size_t nRead = 0;
        while ((nRead = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) strBytes.append(buffer, nRead);
        std::fclose(pFile);
    }
    return strBytes;
}

// While a page works its stage line names strStage and counts the seconds beside a moving bar
// (or the download's own): two pictures a second apart differ, and both name the stage.
// Returns false when the stage line did not come up.
bool ExpectSignOfLife(CWizardWindows& wizard, const std::string& strStage, const std::string& strPicture)
{
    const HWND hPage = wizard.Page();
    const HWND hLine = ::GetDlgItem(hPage, kStageText);
    if (!wizard.WaitFor([&] { return ::IsWindowVisible(hLine) && wizard.Text(hPage, kStageText).rfind(strStage, 0) == 0; },
                        kShortMs)) {
        Fail("no stage line \"" + strStage + "\" (it shows \"" + wizard.Text(hPage, kStageText) + "\")");
        return false;
    }
    const std::string strFirst = wizard.Text(hPage, kStageText);
    PagePicture(wizard, strPicture + "-a");
    ::Sleep(kLifeGapMs);
    const std::string strSecond = wizard.Text(hPage, kStageText);
    PagePicture(wizard, strPicture + "-b");
    std::printf("stage line: \"%s\", then \"%s\"\n", strFirst.c_str(), strSecond.c_str());
    Expect(strSecond.rfind(strStage, 0) == 0, "the stage line changed stage within a second: " + strSecond);
    Expect(strFirst != strSecond, "the stage line did not count on: " + strFirst);
    Expect(FileBytes(g_strPictures + "\\" + strPicture + "-a.bmp") != FileBytes(g_strPictures + "\\" + strPicture + "-b.bmp"),
           "the pictures " + strPicture + "-a and -b are the same");
    // Nothing to press while the page works: no Back, no Next.
    Expect(!wizard.IsButtonEnabled(kBack) && !wizard.IsButtonEnabled(kNext), "Back or Next enabled while " + strStage);
    return true;
}

// A run that did not complete: after its message the finish page says what ended it, where the
// saved data are kept, what to do and where the session log is; Finish ends with exit status 1.
void FinishAfterFailure(CWizardWindows& wizard, const std::string& strPicture)
{
    Expect(wizard.WaitFor([&] { return wizard.PageKind() == DRIVER_FINISH && wizard.MessageBoxWindow() == nullptr; },
                          kShortMs),
           "no finish page after the failure");
    const HWND hPage = wizard.Page();
    const std::string strSummary = wizard.Text(hPage, kFinishSummary);
    std::printf("finish page: %s / %s\n", wizard.Text(hPage, kFinishText).c_str(), strSummary.c_str());
    Expect(wizard.Text(hPage, kFinishText) == "The upgrade did not complete", "finish page headline after a failure");
    ExpectSavedDataNamed(strSummary);
    Expect(strSummary.find("run Firmlift again") != std::string::npos, "the finish page does not say what to do");
    Expect(strSummary.find("firmlift.log") != std::string::npos, "the finish page does not say where the log is");
    Expect(wizard.IsButtonEnabled(kFinish) && !wizard.IsButtonVisible(kCancel), "finish page: not Finish alone");
    PagePicture(wizard, strPicture);
    Expect(wizard.Click(wizard.Sheet(), kFinish), "Finish could not be clicked");
    const int nExit = wizard.WaitForExit(kShortMs);
    Expect(nExit == 1, "exit status " + std::to_string(nExit) + " after a failed upgrade");
}

// A run that ends as cancelled shows what it changed in a box with the information icon; OK ends
// the process with exit status 3.
void EndWithCancelSummary(CWizardWindows& wizard, const std::string& strExpected, const std::string& strPicture)
{
    Expect(wizard.WaitFor([&] { return wizard.MessageBoxWindow() != nullptr; }, kShortMs), "no summary after Cancel");
    const std::string strSummary = wizard.MessageBoxText();
    std::printf("summary: %s\n", strSummary.c_str());
    Expect(strSummary.rfind(strExpected, 0) == 0, "the summary does not begin with \"" + strExpected + "\"");
    if (!strPicture.empty()) Picture(wizard.MessageBoxWindow(), strPicture, nullptr, FONT_MESSAGE_BOX);
    Expect(wizard.Click(wizard.MessageBoxWindow(), kOk), "OK of the summary could not be clicked");
    const int nExit = wizard.WaitForExit(kShortMs);
    Expect(nExit == 3, "exit status " + std::to_string(nExit) + " after Cancel");
}


// Welcome, the export notice when the target family has it, then the connection page.
void ToConnectionPage(CWizardWindows& wizard, bool bExportNotice)
{
    Expect(OnPage(wizard, DRIVER_WELCOME), "the wizard does not open on the welcome page");
    Expect(!wizard.IsButtonEnabled(kBack) && wizard.IsButtonEnabled(kNext), "welcome page: not Next alone");
    PagePicture(wizard, "1-welcome");
    PressNext(wizard);
    if (bExportNotice) {
        Expect(OnPage(wizard, DRIVER_EXPORT), "no export notice after the welcome page");
        Expect(wizard.IsButtonEnabled(kNext), "export notice: Next not enabled");
        PagePicture(wizard, "2-export");
        PressNext(wizard);
    }
    Expect(OnPage(wizard, DRIVER_CONNECT), "no connection page");
    Expect(!wizard.IsButtonEnabled(kNext), "connection page: Next enabled before connecting");
}

// Chooses the simulator's port and clicks Connect.
void ClickConnect(CWizardWindows& wizard, HWND hPage)
{
    Expect(wizard.Choose(hPage, kPortList, kPort), std::string(kPort) + " is not in the port list");
    Expect(wizard.WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(hPage, kConnect)) != FALSE; }, kShortMs),
           "Connect not enabled with a port chosen");
    Expect(wizard.Click(hPage, kConnect), "Connect could not be clicked");
}

// Chooses the simulator's port and connects; true when Next came up.
bool Connect(CWizardWindows& wizard)
{
    const HWND hPage = wizard.Page();
    ClickConnect(wizard, hPage);
    const bool bConnected = wizard.WaitFor([&] { return wizard.IsButtonEnabled(kNext); }, kShortMs);
    Expect(bConnected, "Next not enabled after Connect: " + wizard.Text(hPage, kStatusLine) + " / " +
                           wizard.Text(hPage, kMessageText));
    return bConnected;
}

// Connected, on through the configuration page at the rate it shows, to the upgrade; false when
// the connect failed.
bool StartUpgrade(CWizardWindows& wizard)
{
    ToConnectionPage(wizard, true);
    if (!Connect(wizard)) return false;
    PressNext(wizard);
    Expect(OnPage(wizard, DRIVER_SPLASH), "no configuration page");
    PressNext(wizard);
    return true;
}

// The whole upgrade, the rate moved to 115200 on the configuration page first.
void CaseUpgrade(CWizardWindows& wizard, unsigned long nImageBytes)
{
    ToConnectionPage(wizard, true);
    PagePicture(wizard, "3-connection");
    // Before a port is chosen the status line asks for one, and Enter (Connect, disabled) does
    // nothing: the page stays.
    Expect(wizard.Text(wizard.Page(), kStatusLine) == "Choose a serial port, then click Connect",
           "connection page status: " + wizard.Text(wizard.Page(), kStatusLine));
    Expect(wizard.DefaultButton() != kBack, "Back is the default button before a port is chosen");
    Expect(wizard.PressEnter(), "Enter could not be pressed");
    Expect(!wizard.WaitFor([&] { return wizard.PageKind() != DRIVER_CONNECT; }, kEnterMs),
           "Enter left the connection page before a port was chosen");
    if (!Connect(wizard)) return;
    // Once the instrument answered, Enter goes on: Next is the default button.
    Expect(wizard.DefaultButton() == kNext, "the default button is " + std::to_string(wizard.DefaultButton()) +
                                                ", not Next, once connected");
    PagePicture(wizard, "4-connected");
    PressNext(wizard);
    Expect(OnPage(wizard, DRIVER_SPLASH), "no configuration page");
    HWND hPage = wizard.Page();
    Expect(::IsWindowEnabled(::GetDlgItem(hPage, kUpgradeRate)) != FALSE, "the upgrade rate list is disabled");
    Expect(wizard.Text(hPage, kSplashStatus) == "Click Next to begin", "configuration page: no \"Click Next to begin\"");
    // The rate change moves the instrument at once; Next is back when it is done.
    Expect(wizard.Choose(hPage, kUpgradeRate, "115200"), "115200 cannot be chosen");
    Expect(wizard.WaitFor([&] { return wizard.IsButtonEnabled(kNext); }, kShortMs), "Next not back after the rate change");
    Expect(wizard.MessageBoxWindow() == nullptr, "the rate change failed: " + wizard.MessageBoxText());
    PagePicture(wizard, "5-configuration");
    PressNext(wizard);
    // The configuration run reads the instrument for seconds: its stage line counts them, and
    // the rate list takes no choice meanwhile.
    if (ExpectSignOfLife(wizard, "Reading the ADCP's configuration", "5b-configuration-run")) {
        Expect(::IsWindowEnabled(::GetDlgItem(hPage, kUpgradeRate)) == FALSE, "the rate list is enabled during the run");
    }

    Expect(OnPage(wizard, DRIVER_UPGRADE), "no upgrade page");
    hPage = wizard.Page();
    PagePicture(wizard, "6-upgrade");
    // The download has its own bar and the stage line beside it; the close box is refused with
    // the reason and the time it still takes.
    const HWND hDownloadBar = ::GetDlgItem(hPage, kProgressBar);
    if (wizard.WaitFor([&] { return ::SendMessageA(hDownloadBar, PBM_GETPOS, 0, 0) > 0; }, kUpgradeMs) &&
        ExpectSignOfLife(wizard, "Loading the firmware", "6b-download")) {
        Expect(!::IsWindowVisible(::GetDlgItem(hPage, kStageBar)), "the moving bar is shown beside the download's bar");
        ::PostMessageA(wizard.Sheet(), WM_SYSCOMMAND, SC_CLOSE, 0);
        Expect(wizard.WaitFor([&] { return wizard.Text(hPage, kStageText).find("cannot be stopped now") != std::string::npos ||
                                           wizard.PageKind() == DRIVER_FINISH; }, kShortMs),
               "the close box during the download is refused without a word");
        const std::string strWhy = wizard.Text(hPage, kStageText);
        std::printf("close box during the download: %s\n", strWhy.c_str());
        Expect(wizard.PageKind() == DRIVER_FINISH || strWhy.find("ends by itself in about ") != std::string::npos,
               "the refusal does not say how long the download still takes: " + strWhy);
    }
    Expect(wizard.WaitFor([&] { return wizard.PageKind() == DRIVER_FINISH || wizard.MessageBoxWindow() != nullptr; },
                          kUpgradeMs),
           "the upgrade did not end");
    if (wizard.MessageBoxWindow() != nullptr) {
        Fail("message during the upgrade: " + wizard.MessageBoxText());
        return;
    }
    // The bar ran to the image's length.
    const HWND hBar = ::GetDlgItem(hPage, kProgressBar);
    const auto nHigh = static_cast<unsigned long>(::SendMessageA(hBar, PBM_GETRANGE, FALSE, 0));
    const auto nPos = static_cast<unsigned long>(::SendMessageA(hBar, PBM_GETPOS, 0, 0));
    Expect(nHigh == nImageBytes && nPos == nImageBytes,
           "download bar at " + std::to_string(nPos) + " of " + std::to_string(nHigh) + ", image " +
               std::to_string(nImageBytes) + " bytes");

    hPage = wizard.Page();
    Expect(wizard.Text(hPage, kFinishText) == "Firmware installation completed", "finish page text");
    // Under it what the read-back verified and where the log is.
    const std::string strSummary = wizard.Text(hPage, kFinishSummary);
    std::printf("finish page: %s\n", strSummary.c_str());
    for (const char* pszPart : {"Verified: firmware 16.31; parameter block", "the transformation matrix read back as saved.",
                                "Session log: "}) {
        Expect(strSummary.find(pszPart) != std::string::npos, std::string("the finish page does not say \"") + pszPart + "\"");
    }
    Expect(!wizard.IsButtonVisible(kCancel), "Cancel shown on the finish page");
    Expect(wizard.IsButtonEnabled(kFinish), "Finish not enabled on the finish page");
    PagePicture(wizard, "7-finish");
    Expect(wizard.Click(wizard.Sheet(), kFinish), "Finish could not be clicked");
    const int nExit = wizard.WaitForExit(kShortMs);
    Expect(nExit == 0, "exit status " + std::to_string(nExit) + " after a completed upgrade");
}

// The instrument falls silent during the download: the message says what was kept, and the
// wizard ends with a non-zero status.
void CaseFailedUpgrade(CWizardWindows& wizard)
{
    if (!StartUpgrade(wizard)) return;
    Expect(wizard.WaitFor([&] { return wizard.MessageBoxWindow() != nullptr; }, kUpgradeMs), "no message after the fault");
    const std::string strMessage = wizard.MessageBoxText();
    std::printf("message: %s\n", strMessage.c_str());
    ExpectSavedDataNamed(strMessage);
    Picture(wizard.MessageBoxWindow(), "8-error-message", nullptr, FONT_MESSAGE_BOX);
    Expect(wizard.Click(wizard.MessageBoxWindow(), kOk), "OK could not be clicked");
    FinishAfterFailure(wizard, "8-failed-finish");
}

// No export notice for this target; the detection dialog shows its trials and Cancel ends it,
// after which Connect runs at the unchanged settings, finds nothing, and Cancel ends the wizard.
void CaseDetectionCancel(CWizardWindows& wizard)
{
    ToConnectionPage(wizard, false);
    const HWND hPage = wizard.Page();
    Expect(wizard.Choose(hPage, kPortList, kPort), std::string(kPort) + " is not in the port list");
    Expect(wizard.WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(hPage, kAutoDetect)) != FALSE; }, kShortMs),
           "Auto Detect not enabled");
    Expect(wizard.Click(hPage, kAutoDetect), "Auto Detect could not be clicked");
    Expect(wizard.WaitFor([&] { return !wizard.Text(wizard.DetectionDialog(), kTrialText).empty(); }, kShortMs),
           "no detection dialog with its trial");
    const std::string strTrial = wizard.Text(wizard.DetectionDialog(), kTrialText);
    Expect(strTrial.rfind("COM5, ", 0) == 0 && strTrial.find(", 8, ") != std::string::npos,
           "trial text \"" + strTrial + "\"");
    Picture(wizard.DetectionDialog(), "9-detection", nullptr, FONT_DETECTION);
    Expect(wizard.Click(wizard.DetectionDialog(), kCancel), "the detection's Cancel could not be clicked");
    Expect(wizard.WaitFor([&] { return wizard.DetectionDialog() == nullptr; }, kShortMs), "the detection did not end");
    // Connect at 9600 finds nothing from an instrument at 115200: Next stays disabled.
    Expect(wizard.WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(hPage, kConnect)) != FALSE &&
                                       !wizard.Text(hPage, kMessageText).empty(); }, kShortMs),
           "the connect after the detection did not end");
    Expect(!wizard.IsButtonEnabled(kNext), "Next enabled without an answer");
    // With a port chosen and no answer Connect is the default button, never Back: Enter stays
    // on the page.
    const HWND hConnect = ::GetDlgItem(hPage, kConnect);
    Expect(wizard.DefaultButton() == kConnect, "the default button is " + std::to_string(wizard.DefaultButton()) +
                                                   ", not Connect, before the instrument answered");
    Expect(wizard.PressEnter(), "Enter could not be pressed");
    Expect(!wizard.WaitFor([&] { return wizard.PageKind() != DRIVER_CONNECT; }, kEnterMs),
           "Enter left the connection page before the instrument answered (the focus on " + wizard.FocusName() + ")");
    // Whatever Enter started is over before Cancel.
    Expect(wizard.WaitFor([&] { return ::IsWindowEnabled(hConnect) != FALSE; }, kShortMs), "Connect not enabled again");
    Expect(!wizard.IsButtonEnabled(kNext), "Next enabled without an answer after Enter");
    Expect(wizard.Click(wizard.Sheet(), kCancel), "Cancel could not be clicked");
    EndWithCancelSummary(wizard, "Cancelled: nothing was changed in the instrument.", "12-cancel-summary");
}

// An instrument in its boot firmware: the upgrade rate list is disabled; closing the window on
// the configuration page ends the wizard as cancelled.
void CaseBootFirmware(CWizardWindows& wizard)
{
    ToConnectionPage(wizard, true);
    if (!Connect(wizard)) return;
    PressNext(wizard);
    Expect(OnPage(wizard, DRIVER_SPLASH), "no configuration page");
    Expect(::IsWindowEnabled(::GetDlgItem(wizard.Page(), kUpgradeRate)) == FALSE,
           "the upgrade rate list is enabled for the boot firmware");
    ::PostMessageA(wizard.Sheet(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EndWithCancelSummary(wizard, "Cancelled: nothing was changed in the instrument", "");
}

// Another program holds the port: Connect says the port could not be opened and why, Next stays
// disabled, and Cancel ends the wizard as cancelled, as on the terminal. Under wine a terminal
// device is not refused to a second opener, whatever the sharing asked for, so the port is held
// the way a run of Firmlift that works on it holds it: by its claim.
void CaseBusyPort(CWizardWindows& wizard)
{
    const HANDLE hClaim = ::CreateMutexA(nullptr, FALSE, (std::string(kClaimPrefix) + kPort).c_str());
    Expect(hClaim != nullptr && ::GetLastError() != ERROR_ALREADY_EXISTS, std::string(kPort) + " cannot be held");
    ToConnectionPage(wizard, true);
    const HWND hPage = wizard.Page();
    ClickConnect(wizard, hPage);
    Expect(wizard.WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(hPage, kConnect)) != FALSE &&
                                       !wizard.Text(hPage, kMessageText).empty(); }, kShortMs),
           "the connect did not end");
    const std::string strMessage = wizard.Text(hPage, kMessageText);
    std::printf("message: %s\n", strMessage.c_str());
    Expect(strMessage.find(std::string("The port ") + kPort + " could not be opened: ") != std::string::npos,
           "the message does not say that the port could not be opened, and why");
    Expect(!wizard.IsButtonEnabled(kNext), "Next enabled with the port held by another program");
    PagePicture(wizard, "10-busy-port");
    Expect(wizard.Click(wizard.Sheet(), kCancel), "Cancel could not be clicked");
    EndWithCancelSummary(wizard, "Cancelled: nothing was changed in the instrument.", "");
    if (hClaim != nullptr) ::CloseHandle(hClaim);
}

// The port goes away while records are sent (wizard.sh ends the simulator and its
// pseudo-terminal on "download begun"): the sheet keeps taking its messages, the failure names
// the saved data, and the wizard ends with exit status 1.
void CaseVanishedPort(CWizardWindows& wizard)
{
    if (!StartUpgrade(wizard)) return;
    Expect(OnPage(wizard, DRIVER_UPGRADE), "no upgrade page");
    const HWND hBar = ::GetDlgItem(wizard.Page(), kProgressBar);
    if (!wizard.WaitFor([&] { return ::SendMessageA(hBar, PBM_GETPOS, 0, 0) > 0; }, kUpgradeMs)) {
        Fail("no record went out: " + wizard.MessageBoxText());
        return;
    }
    std::printf("download begun\n");
    std::fflush(stdout);
    // Until the failure is shown, the sheet answers its messages (it is never stuck in a wait).
    int nHung = 0;
    const bool bEnded = wizard.WaitFor([&] {
        if (wizard.MessageBoxWindow() != nullptr) return true;
        if (!wizard.Answers(wizard.Sheet(), kAnswerMs)) ++nHung;
        return false;
    }, kUpgradeMs);
    Expect(nHung == 0, "the sheet did not answer " + std::to_string(nHung) + " time(s) after the port went");
    Expect(bEnded, "no message after the port went");
    if (!bEnded) return;
    PagePicture(wizard, "11-port-vanished");
    const std::string strMessage = wizard.MessageBoxText();
    std::printf("message: %s\n", strMessage.c_str());
    ExpectSavedDataNamed(strMessage);
    Picture(wizard.MessageBoxWindow(), "11-port-vanished-message", nullptr, FONT_MESSAGE_BOX);
    Expect(wizard.Click(wizard.MessageBoxWindow(), kOk), "OK could not be clicked");
    FinishAfterFailure(wizard, "11-port-vanished-finish");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s CASE WIZARD_EXE WORK_DIR PICTURE_DIR IMAGE_BYTES\n", argv[0]);
        return 2;
    }
    const std::string strCase = argv[1];
    g_strPictures = argv[4];
    CWizardWindows wizard;
    if (!wizard.Start(argv[2], argv[3])) {
        std::printf("FAILED: %s cannot be started\n", argv[2]);
        return 1;
    }
    if (!wizard.WaitFor([&] { return wizard.Sheet() != nullptr; }, kShortMs)) {
        Fail("the wizard's window did not open: " + wizard.MessageBoxText());
        return 1;
    }
    if (strCase == "upgrade") CaseUpgrade(wizard, std::strtoul(argv[5], nullptr, 10));
    else if (strCase == "failed-upgrade") CaseFailedUpgrade(wizard);
    else if (strCase == "detection-cancel") CaseDetectionCancel(wizard);
    else if (strCase == "boot-firmware") CaseBootFirmware(wizard);
    else if (strCase == "busy-port") CaseBusyPort(wizard);
    else if (strCase == "vanished-port") CaseVanishedPort(wizard);
    else Fail("unknown case " + strCase);
    return g_nFailures == 0 ? 0 : 1;
}
