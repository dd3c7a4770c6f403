#include "identification/CListingExtent.h"

#include "dialogue/InstrumentPrompt.h"
#include "identification/CBoundedLineReader.h"

bool CListingExtent::EndsWith(const char* pszLine, bool bListingLine, bool bHeardNothing)
{
    if (bListingLine) m_bBegun = true;
    if (LineContains(pszLine, kInstrumentPromptText)) {
        // The listing's own prompt, or the end of an earlier reply that came before it.
        if (m_bBegun) return true;
        m_bStrayPrompt = true;
        return false;
    }
    // After an earlier reply's prompt, a silent line: no listing follows it.
    return !m_bBegun && m_bStrayPrompt && bHeardNothing;
}
