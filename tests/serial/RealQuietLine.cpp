// The unit tests time the waits of a real line: a quiet-line time set in the developer's shell
// for runs against the simulator must not reach them. A test that wants one sets it itself.

#include <gtest/gtest.h>

#include <optional>

#include "serial/QuietLine.h"
#include "support/CEnvironmentGuard.h"

namespace {

class CRealQuietLine : public ::testing::Environment {
public:
    void SetUp() override { m_guard.Set(kQuietLineVariable, std::nullopt); }

private:
    CEnvironmentGuard m_guard;
};

[[maybe_unused]] ::testing::Environment* const g_pRealQuietLine =
    ::testing::AddGlobalTestEnvironment(new CRealQuietLine);

} // namespace
