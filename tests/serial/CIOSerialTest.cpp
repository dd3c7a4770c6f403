/*
 * Drives CIOSerial over simulated loopback lines and checks three things: what a call returns,
 * what the line saw and which error code the device holds. A test plays the far side itself, by
 * delivering bytes at chosen times, setting the count of unsent bytes or injecting a failure. A
 * recorded code stays on the device until it is taken, so tests that provoke several failures take
 * one code before checking the next. Exact comparisons with Now() show whether a call waited.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SystemError.h"
#include "serial/CIOSerial.h"
#include "serial/DeviceErrors.h"
#include "serial/SerialErrors.h"
#include "sim/LoopbackErrors.h"
#include "support/LoopbackFixture.h"

namespace {

class CIOSerialTest : public LoopbackFixture {
protected:
    // The last system error lives outside the device and outlasts a test, so it is zeroed here to
    // keep an earlier test's code from being recorded in this one.
    CIOSerialTest() { SetLastSystemError(0); }

    // The settings of the command exchange: 8 data bits, 1024-byte buffers.
    static SerialOpenParams Params(const char* pszPort, int nBaudRate = 9600, int nParity = 0, int nStopBits = 0)
    {
        return SerialOpenParams{pszPort, nBaudRate, nParity, nStopBits, 8, 1024, 1024};
    }

    int OpenCom1() { return m_device.Open(Params("COM1")); }

    std::string ErrorText()
    {
        std::string strText;
        m_device.GetErrorText(strText);
        return strText;
    }

    CIOSerial m_device;
};

TEST_F(CIOSerialTest, OpensWithTheGivenSettingsAndBuffers)
{
    ASSERT_EQ(m_device.Open(Params("COM1", 19200, 2, 2)), 1);
    EXPECT_EQ(m_device.IsOpen(), 1);
    // CommLineSettings puts the data bits before parity and stop bits, while Params takes the
    // rate, parity and stop bits: (19200, 2, 2) becomes {19200, 8, 2, 2}.
    EXPECT_EQ(m_line.DeviceSettings(), (CommLineSettings{19200, 8, 2, 2}));
    EXPECT_EQ(m_line.RequestedInQueue(), 1024u);
    EXPECT_EQ(m_line.RequestedOutQueue(), 1024u);
    EXPECT_EQ(m_device.GetError(), 0u);
    EXPECT_EQ(m_device.Close(0), 1);
    EXPECT_FALSE(m_line.IsDeviceOpen());
}

TEST_F(CIOSerialTest, RateThePortDoesNotOfferOpensAt9600)
{
    // Open returns 1 all the same, so its result does not tell the caller that 7200 was replaced.
    ASSERT_EQ(m_device.Open(Params("COM1", 7200)), 1);
    EXPECT_EQ(m_line.DeviceSettings().nBaudRate, 9600);
}

TEST_F(CIOSerialTest, PortsNumberedTenAndUpOpenThroughTheDeviceNamespace)
{
    ASSERT_EQ(m_device.Open(Params("COM10")), 1);
    EXPECT_TRUE(m_line10.IsDeviceOpen());
    EXPECT_EQ(m_factory.OpenedPaths().back(), "\\\\.\\COM10");
}

TEST_F(CIOSerialTest, MissingPortRecordsTheSystemsNotFoundCodeAndStaysClosed)
{
    EXPECT_EQ(m_device.Open(Params("COM7")), 0);
    EXPECT_EQ(m_device.IsOpen(), 0);
    EXPECT_EQ(m_device.GetError(), kLoopbackErrNotFound);
    EXPECT_EQ(ErrorText(), SystemErrorText(kLoopbackErrNotFound));
}

TEST_F(CIOSerialTest, SettingsTheDeviceRefusesCloseThePortAgain)
{
    // The settings are refused after the device itself has opened, so Open must close it again
    // before returning 0. CSerial::Open differs: there the device stays open until Close.
    m_line.SetConfigureError(kLoopbackErrInvalid);
    EXPECT_EQ(OpenCom1(), 0);
    EXPECT_EQ(m_device.IsOpen(), 0);
    EXPECT_FALSE(m_line.IsDeviceOpen());
    EXPECT_EQ(m_device.GetError(), kLoopbackErrInvalid);
}

TEST_F(CIOSerialTest, OpenOfAnOpenPortClosesItFirst)
{
    ASSERT_EQ(OpenCom1(), 1);
    ASSERT_EQ(m_device.Open(Params("COM1", 38400)), 1);
    EXPECT_EQ(m_line.DeviceSettings().nBaudRate, 38400);
    // Comparisons add 0 or 1 to the counts. Two opens and one close mean the first session was
    // ended and the second is still running.
    int nOpens = 0, nCloses = 0;
    for (const LineEvent& ev : m_line.Events()) {
        nOpens += ev.eKind == LineEvent::LINE_OPEN;
        nCloses += ev.eKind == LineEvent::LINE_CLOSE;
    }
    EXPECT_EQ(nOpens, 2);
    EXPECT_EQ(nCloses, 1);
}

TEST_F(CIOSerialTest, ReadNeverWaitsAndGivesWhatHasArrived)
{
    ASSERT_EQ(OpenCom1(), 1);
    const uint64_t t0 = Now();
    uint8_t buf[16] = {};

    // Nothing waiting: 0 at once, no time passes.
    EXPECT_EQ(m_device.Read(buf, 1), 0);
    EXPECT_EQ(Now(), t0);

    // Three waiting, ten asked for: three.
    m_line.Deliver(t0, "abc");
    // Due 50 ms after the read, so it must not be counted: ten are asked for, three are there, and
    // the ReadByte at the end still finds nothing.
    m_line.Deliver(t0 + 50, "later");
    EXPECT_EQ(m_device.Read(buf, 10), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "abc");
    EXPECT_EQ(Now(), t0);
    EXPECT_EQ(m_device.ReadByte(buf), 0);
}

TEST_F(CIOSerialTest, ReadOfZeroOrNegativeCountsIsRecorded)
{
    ASSERT_EQ(OpenCom1(), 1);
    uint8_t buf[4] = {};
    // Both calls return 0, just as a read on a quiet line does, so only the recorded code tells
    // the cases apart: a warning for zero, an error for a negative count.
    EXPECT_EQ(m_device.Read(buf, 0), 0);
    EXPECT_EQ(m_device.TakeError(), SERIAL_WARN_READ_ZERO);
    EXPECT_EQ(m_device.Read(buf, -1), 0);
    EXPECT_EQ(m_device.TakeError(), IO_ERR_NEGATIVE_READ);
}

TEST_F(CIOSerialTest, WriteMustLeaveAByteOfTheTransmitBufferFree)
{
    ASSERT_EQ(OpenCom1(), 1);
    const std::vector<uint8_t> data(1024, 'x');

    EXPECT_EQ(m_device.Write(data.data(), 1024), 0);
    EXPECT_TRUE(m_line.Written().empty());
    EXPECT_EQ(m_device.GetError(), SERIAL_ERR_BUFFER_FULL);
    EXPECT_EQ(ErrorText(), "The write buffer could not hold all the data. No data was written.");
    m_device.TakeError();

    EXPECT_EQ(m_device.Write(data.data(), 1023), 1023);
    EXPECT_EQ(m_line.Written().size(), 1023u);

    // Bytes still queued for sending take their share of the room.
    m_line.ClearEvents();
    // A write passes only if queued plus new bytes stay below 1024: 1000 + 24 = 1024 is refused
    // whole, 1000 + 23 = 1023 goes through.
    m_line.SetOutQueueCount(1000);
    EXPECT_EQ(m_device.Write(data.data(), 24), 0);
    EXPECT_EQ(m_device.Write(data.data(), 23), 23);
    // More is queued than the buffer size of 1024, so the room must count as none; an unsigned
    // 1024 - 2000 would wrap to a huge value and let the byte pass.
    m_line.SetOutQueueCount(2000);
    EXPECT_EQ(m_device.Write(data.data(), 1), 0);
    EXPECT_EQ(m_line.Written().size(), 23u);
}

TEST_F(CIOSerialTest, WriteFailuresRecordThePortsCodes)
{
    const uint8_t data[10] = {};
    // A write of 0 bytes, also on a closed port.
    EXPECT_EQ(m_device.Write(data, 0), 0);
    // The count is checked before the handle: the port is closed here, yet the zero-byte warning
    // is what gets recorded.
    EXPECT_EQ(m_device.TakeError(), SERIAL_WARN_WRITE_ZERO);
    // A closed port.
    EXPECT_EQ(m_device.Write(data, 5), 0);
    EXPECT_EQ(m_device.TakeError(), SERIAL_ERR_INVALID_HANDLE);
    EXPECT_EQ(m_device.Read(const_cast<uint8_t*>(data), 1), 0);
    EXPECT_EQ(m_device.TakeError(), SERIAL_ERR_INVALID_HANDLE);

    // The driver took fewer bytes without an error of its own.
    ASSERT_EQ(OpenCom1(), 1);
    m_line.SetWriteLimit(4);
    // The result is 0 and not 4, so a caller cannot learn from it that the driver took part of the
    // data.
    EXPECT_EQ(m_device.Write(data, 10), 0);
    EXPECT_EQ(m_device.TakeError(), SERIAL_ERR_SHORT_WRITE);
    EXPECT_EQ(m_device.Write(data, 0), 0);
    EXPECT_EQ(m_device.TakeError(), SERIAL_WARN_WRITE_ZERO);
}

TEST_F(CIOSerialTest, RecordedCodeOutlivesLaterSuccessesUntilTaken)
{
    const uint8_t data[2] = {'O', 'K'};
    // Plants a warning before the port is opened; neither Open nor the good write below may clear
    // it, and it later makes Close return 0.
    m_device.Write(data, 0);
    ASSERT_EQ(OpenCom1(), 1);
    EXPECT_EQ(m_device.Write(data, 2), 2);
    EXPECT_EQ(m_device.GetError(), SERIAL_WARN_WRITE_ZERO);
    // Close reports the code still recorded.
    EXPECT_EQ(m_device.Close(0), 0);
    EXPECT_EQ(m_device.GetAndClearError(), SERIAL_WARN_WRITE_ZERO);
}

TEST_F(CIOSerialTest, OneBytePushBackComesBeforeTheLine)
{
    uint8_t buf[4] = {};
    EXPECT_EQ(m_device.PushBack('p'), 0);
    EXPECT_EQ(m_device.TakeError(), IO_ERR_NOT_OPEN);

    ASSERT_EQ(OpenCom1(), 1);
    EXPECT_EQ(m_device.PushBack('p'), 1);
    // There is room for one byte only. The refused 'q' leaves 'p' in place, as the read of "pab"
    // below shows.
    EXPECT_EQ(m_device.PushBack('q'), 0);
    EXPECT_EQ(m_device.GetError(), IO_ERR_UNREAD_OVERFLOW);

    m_line.Deliver(Now(), "ab");
    EXPECT_EQ(m_device.Read(buf, 4), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "pab");

    // Once read, a byte may be pushed back again.
    EXPECT_EQ(m_device.PushBack('r'), 1);
    EXPECT_EQ(m_device.ReadByte(buf), 1);
    EXPECT_EQ(buf[0], 'r');
}

} // namespace
