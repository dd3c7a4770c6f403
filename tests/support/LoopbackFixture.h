#pragma once
// A test's whole world in virtual time: a virtual clock, one loopback line registered under
// the device path "COM1" (and "\\.\COM10" for the device-name rule), the recording user
// interface, all installed as the program's seams for the length of the test.

#include <gtest/gtest.h>

#include "session/CRuntime.h"
#include "sim/CLoopbackDevice.h"
#include "sim/CLoopbackLine.h"
#include "sim/CVirtualClock.h"
#include "support/CRecordingUserInterface.h"

class LoopbackFixture : public ::testing::Test {
protected:
    LoopbackFixture() : m_line(m_clock), m_line10(m_clock), m_scope(&m_clock, &m_factory, &m_ui)
    {
        m_factory.AddLine("COM1", m_line);
        m_factory.AddLine("\\\\.\\COM10", m_line10);
    }

    uint64_t Now() { return m_clock.NowMs(); }

    CVirtualClock m_clock{1000000};
    CLoopbackDeviceFactory m_factory;
    CLoopbackLine m_line;
    CLoopbackLine m_line10;
    CRecordingUserInterface m_ui;
    CRuntimeScope m_scope;
};
