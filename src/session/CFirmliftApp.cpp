#include "session/CFirmliftApp.h"

#include <stdexcept>

CFirmliftApp* CFirmliftApp::s_pCurrent = nullptr;

CFirmliftApp::CFirmliftApp() : m_pPrevious(s_pCurrent)
{
    s_pCurrent = this;
}

CFirmliftApp::~CFirmliftApp()
{
    // Usually the current object ends first; one that ends out of turn is taken out of the chain.
    if (s_pCurrent == this) {
        s_pCurrent = m_pPrevious;
        return;
    }
    for (CFirmliftApp* p = s_pCurrent; p != nullptr; p = p->m_pPrevious) {
        if (p->m_pPrevious == this) {
            p->m_pPrevious = m_pPrevious;
            return;
        }
    }
}

CFirmliftApp& TheApp()
{
    CFirmliftApp* pApp = CFirmliftApp::Current();
    if (pApp == nullptr) throw std::logic_error("the application object is used before it exists");
    return *pApp;
}
