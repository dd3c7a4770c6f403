#pragma once
// The user-interface seam while firmlift --check reads the instrument. The check prints its
// report only at the end, so this shows nothing on standard output: a message goes to standard
// error, a question is answered No (saved data are left as they are) and nothing of a page is
// drawn. Ctrl-C, a closed terminal or a request to end is the quit request, which ends the
// port's waits so that the check ends as cancelled.

#include "session/CSilentUserInterface.h"

class CCheckUserInterface : public CSilentUserInterface {
public:
    void ShowError(const std::string& strText) override;
    void ShowInformation(const std::string& strText) override;
    bool DispatchPendingEvents() override;
    [[noreturn]] void EndProcess(int nExitStatus) override;
};
