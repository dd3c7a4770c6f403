#pragma once
#include "platform/CClock.h"
#include "session/CRuntime.h"
#include "ui/CUserInterface.h"
