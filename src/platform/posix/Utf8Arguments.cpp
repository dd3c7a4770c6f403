#include "platform/Utf8Arguments.h"

// POSIX hands the program its arguments as the bytes that were typed: UTF-8 already.
void UseUtf8Arguments(int&, char**&) {}
