#pragma once
#include "ui/CUserInterface.h"
#include "ui/CConnectDlg.h"
