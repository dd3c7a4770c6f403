/*
 * Stores the label of a trace, turning a null pointer into an empty string.
 */
#include "serial/CIndentedTrace.h"

CIndentedTrace::CIndentedTrace(const char* pszLabel) : m_strLabel(pszLabel != nullptr ? pszLabel : "") {}

CIndentedTrace::~CIndentedTrace() = default;
