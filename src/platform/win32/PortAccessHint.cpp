#include "platform/PortAccessHint.h"

// Windows gives a COM port to any user; its "Access is denied" means another program holds the
// port, which the connection's own texts already say.
std::string PortAccessHint(uint32_t /*dwError*/, const std::string& /*strPath*/) { return std::string(); }
