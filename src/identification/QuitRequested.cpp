#include "identification/QuitRequested.h"

#include "platform/CRuntime.h"
#include "ui/CUserInterface.h"

bool QuitRequested() { return !CRuntime::UserInterface().DispatchPendingEvents(); }
