/*
 * Joins the holders in the order given, with no comma for an empty list; a nameless one reads "a
 * program (process 4711)".
 */
#include "platform/DeviceHolders.h"

std::string DeviceHoldersText(const std::vector<DeviceHolder>& holders)
{
    std::string strText;
    for (const DeviceHolder& holder : holders) {
        if (!strText.empty()) strText += ", ";
        const std::string strName = holder.strProgram.empty() ? std::string("a program") : holder.strProgram;
        strText += strName + " (process " + std::to_string(holder.nProcessId) + ")";
    }
    return strText;
}
