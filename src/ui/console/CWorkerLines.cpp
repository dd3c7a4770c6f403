/*
 * Joins pieces of text into lines across calls: what follows the last '\n' stays in m_strLine
 * until a later Add completes it or Finish hands it over.
 */
#include "ui/console/CWorkerLines.h"

std::vector<std::string> CWorkerLines::Add(const std::string& strText)
{
    std::vector<std::string> lines;
    for (const char c : strText) {
        if (c == '\n') {
            // A '\r' that ended the previous piece is still held here.
            if (!m_strLine.empty() && m_strLine.back() == '\r') m_strLine.pop_back();
            lines.push_back(std::move(m_strLine));
            m_strLine.clear();
            m_bDropping = false;
        } else if (!m_bDropping) {
            m_strLine += c;
            m_bDropping = m_strLine.size() >= kMaxLineBytes;
        }
    }
    return lines;
}

std::vector<std::string> CWorkerLines::Finish()
{
    std::vector<std::string> lines;
    if (!m_strLine.empty()) lines.push_back(std::move(m_strLine));
    m_strLine.clear();
    m_bDropping = false;
    return lines;
}
