#pragma once
// Traces a message followed by the thread's last system error and its text. Tracing is
// switched off in this program, so this writes nothing; the last error is left as it was.

void TraceLastError(const char* pszMessage);
