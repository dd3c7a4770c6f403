#pragma once
#include "dialogue/CNautrecSerialCommand.h"
#include "session/CFirmliftApp.h"
#include "ui/CUserInterface.h"
#include "EnginePort.h"
