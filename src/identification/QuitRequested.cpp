/*
 * Asking also dispatches the pending interface events; false from them means quit.
 */
#include "identification/QuitRequested.h"

#include "session/CRuntime.h"
#include "ui/CUserInterface.h"

bool QuitRequested() { return !CRuntime::UserInterface().DispatchPendingEvents(); }
