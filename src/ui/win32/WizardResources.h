#pragma once
// Identifiers of the native wizard's resources: dialog templates, pictures, icon and controls.
// Included by Firmlift.rc and by the C++ code, so it holds #define lines only.

// Dialog templates of the pages, in the order of the sheet, and of the detection dialog.
#define IDD_WELCOME 238
#define IDD_EXPORT 240
#define IDD_CONNECT 239
#define IDD_SPLASH 133
#define IDD_PROGRESS 139
#define IDD_FINISH 141
#define IDD_AUTOCONNECT 236

// Pictures: the logo at the top of the pages and the four 16 x 16 lamps of the connection page.
#define IDB_LOGO 157
#define IDB_LAMP_RED 129
#define IDB_LAMP_GREEN 130
#define IDB_LAMP_GREY 131
#define IDB_LAMP_YELLOW 136

// The program's icon (the sheet's and the detection dialog's).
#define IDI_FIRMLIFT 130

// The logo picture on each page that carries it.
#define IDC_LOGO 1100

// Welcome page.
#define IDC_DESCRIPTION 1025
#define IDC_INSTRUCTIONS 1027
#define IDC_WELCOME_README 1028

// Export notice.
#define IDC_NOTICE 1031

// Configuration page.
#define IDC_UNIT_TEXT 1004
#define IDC_SPLASH_STATUS 1005
#define IDC_UPGRADE_RATE 1006
#define IDC_INSTRUMENT_TEXT 1011

// The configuration page and the upgrade page: the working stage, its seconds and a moving bar.
#define IDC_STAGE_TEXT 1020
#define IDC_STAGE_BAR 1021

// Upgrade page.
#define IDC_PROGRESS 1012
#define IDC_ACTIVITY 1013
#define IDC_UNIT_LINE 1014

// Finish page.
#define IDC_FINISH_TEXT 1017
#define IDC_FINISH_SUMMARY 1018

// Connection page.
#define IDC_PORT_LIST 1005
#define IDC_RATE_LIST 1006
#define IDC_DATA_LIST 1007
#define IDC_PARITY_LIST 1008
#define IDC_STOP_LIST 1009
#define IDC_CONNECT 1010
#define IDC_AUTO_DETECT 1019
#define IDC_CONNECT_README 1024
#define IDC_REPLY_BOX 1053
#define IDC_MESSAGE_BOX 1060
#define IDC_STATUS_LINE 1418
#define IDC_LAMP 1419

// Detection dialog.
#define IDC_TRIAL_PROGRESS 375
#define IDC_TRIAL_TEXT 376

// The sheet's own buttons, by their standard identifiers.
#define IDC_SHEET_CANCEL 2
#define IDC_SHEET_HELP 9
#define IDC_SHEET_BACK 12323
#define IDC_SHEET_NEXT 12324
#define IDC_SHEET_FINISH 12325

// The message a page posts to itself at the end of its activation (WM_USER + 100).
#define WM_PAGE_POSTED 0x0464
