#pragma once
// What the engine still writes when a run ends early (a failure or a cancel ends the process at
// once, with no unwinding): the upgrade's line in the instrument's upgrade log. While a
// CRunEndNotice lives, NoteRunEnd calls it once with the exit status, before the user interface
// ends the process. Notices nest; the newest one is called. Every such end also removes the
// files this run wrote when the instrument is as it was (UnchangedRunFiles.h).

#include <functional>

class CRunEndNotice {
public:
    explicit CRunEndNotice(std::function<void(int)> notice);
    ~CRunEndNotice();
    CRunEndNotice(const CRunEndNotice&) = delete;
    CRunEndNotice& operator=(const CRunEndNotice&) = delete;

    // The notice has been given by other means (the run ended normally): it is not called.
    void Dismiss() { m_notice = nullptr; }

private:
    friend void NoteRunEnd(int nExitStatus);
    std::function<void(int)> m_notice;
    CRunEndNotice* m_pPrevious;
};

// Called by every end of the process from the engine, just before EndProcess.
void NoteRunEnd(int nExitStatus);
