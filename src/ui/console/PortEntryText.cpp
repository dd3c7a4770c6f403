/*
 * Builds one list entry without a line end; an empty description adds neither blanks nor
 * parentheses.
 */
#include "ui/console/PortEntryText.h"

std::string PortEntryText(size_t nIndex, const SerialPortEntry& entry)
{
    std::string strEntry = std::to_string(nIndex + 1) + ") " + entry.strName;
    if (!entry.strDescription.empty()) strEntry += "  (" + entry.strDescription + ")";
    return strEntry;
}
