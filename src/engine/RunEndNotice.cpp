#include "engine/RunEndNotice.h"

#include <utility>

#include "engine/UnchangedRunFiles.h"

namespace {

CRunEndNotice* s_pCurrentNotice = nullptr;

} // namespace

CRunEndNotice::CRunEndNotice(std::function<void(int)> notice) : m_notice(std::move(notice)), m_pPrevious(s_pCurrentNotice)
{
    s_pCurrentNotice = this;
}

CRunEndNotice::~CRunEndNotice() { s_pCurrentNotice = m_pPrevious; }

void NoteRunEnd(int nExitStatus)
{
    // Files this run wrote go first when the instrument is as it was: the next run must not
    // find them.
    RemoveFilesOfUnchangedRun();
    if (s_pCurrentNotice == nullptr || !s_pCurrentNotice->m_notice) return;
    // Once only: what the notice shows may itself end the run.
    const std::function<void(int)> notice = std::move(s_pCurrentNotice->m_notice);
    s_pCurrentNotice->m_notice = nullptr;
    notice(nExitStatus);
}
