#include "sim/CRateMismatchReceiver.h"

namespace {

// No parity, odd, even, mark, space (the line-setting codes).
constexpr int kParityNone = 0;
constexpr int kParityOdd = 1;
constexpr int kParityEven = 2;
constexpr int kParityMark = 3;

int OnesIn(uint32_t n)
{
    int nOnes = 0;
    for (; n != 0; n >>= 1) nOnes += static_cast<int>(n & 1);
    return nOnes;
}

} // namespace

void CRateMismatchReceiver::Seed(uint64_t nSeed)
{
    m_random.Seed(nSeed);
    m_nClockErrorPpm = static_cast<int64_t>(m_random.Below(2 * kMaxClockErrorPpm + 1)) - kMaxClockErrorPpm;
    Reset();
}

void CRateMismatchReceiver::Reset()
{
    m_bInBurst = false;
    m_levels.clear();
    m_tKnownEndPs = 0;
    m_bIdleAfter = false;
    m_bInFrame = false;
    m_nSample = 0;
    m_nBits = 0;
    m_bFrameHadMark = false;
    m_bAfterBreak = false;
    m_tHuntPs = 0;
}

void CRateMismatchReceiver::Feed(const uint8_t* pData, size_t n, const CommLineSettings& sentAt,
                                 const CommLineSettings& readAt, std::vector<uint8_t>& out)
{
    if (sentAt.nBaudRate <= 0 || readAt.nBaudRate <= 0) return;
    if (m_bInBurst && !(sentAt == m_sentAt && readAt == m_readAt)) EndOfBurst(out);
    if (!m_bInBurst) {
        // A new burst after an idle line.
        m_bInBurst = true;
        m_sentAt = sentAt;
        m_readAt = readAt;
        m_nTxBitPs = kPsPerSecond / static_cast<uint64_t>(sentAt.nBaudRate);
        const uint64_t nRxNominalPs = kPsPerSecond / static_cast<uint64_t>(readAt.nBaudRate);
        m_nRxBitPs = static_cast<uint64_t>(static_cast<int64_t>(nRxNominalPs) +
                                           static_cast<int64_t>(nRxNominalPs) * m_nClockErrorPpm / 1000000);
        m_levels.push_back({0, true});
    }
    for (size_t i = 0; i < n; ++i) AppendFrame(pData[i]);
    Listen(false, out);
}

void CRateMismatchReceiver::EndOfBurst(std::vector<uint8_t>& out)
{
    if (!m_bInBurst) return;
    Listen(true, out);
    Reset();
}

std::vector<uint8_t> CRateMismatchReceiver::Hear(const uint8_t* pData, size_t n, const CommLineSettings& sentAt,
                                                 const CommLineSettings& readAt)
{
    std::vector<uint8_t> out;
    Feed(pData, n, sentAt, readAt, out);
    EndOfBurst(out);
    return out;
}

void CRateMismatchReceiver::AppendFrame(uint8_t byValue)
{
    const int nDataBits = m_sentAt.nByteSize;
    const uint32_t nData = byValue & ((1u << nDataBits) - 1);
    AppendLevel(m_nTxBitPs, false);  // start bit
    for (int nBit = 0; nBit < nDataBits; ++nBit) AppendLevel(m_nTxBitPs, ((nData >> nBit) & 1) != 0);
    if (m_sentAt.nParity != kParityNone) {
        bool bParity = false;
        if (m_sentAt.nParity == kParityOdd) bParity = OnesIn(nData) % 2 == 0;
        else if (m_sentAt.nParity == kParityEven) bParity = OnesIn(nData) % 2 == 1;
        else bParity = m_sentAt.nParity == kParityMark;
        AppendLevel(m_nTxBitPs, bParity);
    }
    // Stop bits: code 0 one, 1 one and a half, 2 two.
    AppendLevel(m_nTxBitPs * static_cast<uint64_t>(2 + m_sentAt.nStopBits) / 2, true);
}

void CRateMismatchReceiver::AppendLevel(uint64_t nDurationPs, bool bHigh)
{
    if (m_levels.empty() || m_levels.back().bHigh != bHigh) m_levels.push_back({m_tKnownEndPs, bHigh});
    m_tKnownEndPs += nDurationPs;
}

int CRateMismatchReceiver::LevelAt(uint64_t tPs)
{
    if (tPs >= m_tKnownEndPs) return m_bIdleAfter ? 1 : -1;
    while (m_levels.size() > 1 && m_levels[1].tPs <= tPs) m_levels.pop_front();
    return m_levels.front().bHigh ? 1 : 0;
}

bool CRateMismatchReceiver::NextFallAfter(uint64_t tPs, uint64_t& tFallPs) const
{
    for (const Level& level : m_levels) {
        if (!level.bHigh && level.tPs > tPs) {
            tFallPs = level.tPs;
            return true;
        }
    }
    return false;
}

void CRateMismatchReceiver::Listen(bool bIdleAfter, std::vector<uint8_t>& out)
{
    m_bIdleAfter = bIdleAfter;
    const int nDataBits = m_readAt.nByteSize;
    // Start bit, data bits, parity bit, the stop bit the receiver checks.
    const int nSamples = 1 + nDataBits + (m_readAt.nParity != kParityNone ? 1 : 0) + 1;
    for (;;) {
        // 1. Wait for the line to fall: at once when it is low (a receiver after a frame with a
        //    bad stop bit takes the low line for the next start bit), else at the next fall. The
        //    16-fold clock sees the fall up to one tick late.
        //    After a break it first waits for the line to rise.
        if (!m_bInFrame) {
            const int nLevel = LevelAt(m_tHuntPs);
            uint64_t tFallPs = m_tHuntPs;
            if (nLevel < 0) return;
            if ((nLevel == 1 || m_bAfterBreak) && !NextFallAfter(m_tHuntPs, tFallPs)) {
                if (!bIdleAfter) m_tHuntPs = m_tKnownEndPs;
                return;
            }
            m_tFrameStartPs = tFallPs + m_random.Below(m_nRxBitPs / kTicksPerBit + 1);
            m_bAfterBreak = false;
            m_bInFrame = true;
            m_nSample = 0;
            m_nBits = 0;
            m_bFrameHadMark = false;
        }
        // 2. Sample each bit of the frame in its middle, at the receiver's own bit time.
        uint64_t tSamplePs = 0;
        bool bFalseStart = false;
        while (m_nSample < nSamples) {
            tSamplePs = m_tFrameStartPs + m_nRxBitPs * static_cast<uint64_t>(m_nSample) + m_nRxBitPs / 2;
            const int nLevel = LevelAt(tSamplePs);
            if (nLevel < 0) return;  // the rest of the frame is still to come
            if (m_nSample == 0 && nLevel == 1) {
                bFalseStart = true;  // a glitch, not a start bit
                break;
            }
            if (m_nSample >= 1 && m_nSample <= nDataBits) m_nBits |= static_cast<uint32_t>(nLevel) << (m_nSample - 1);
            if (nLevel == 1) m_bFrameHadMark = true;
            ++m_nSample;
        }
        // 3. A whole frame gives its data bits, whatever its parity and stop bit were; then the
        //    receiver looks for the next start bit from where it sampled the last bit. A frame
        //    low from start to stop is a break: one zero byte, then nothing until the line rises.
        if (!bFalseStart) out.push_back(static_cast<uint8_t>(m_nBits));
        m_bAfterBreak = !bFalseStart && !m_bFrameHadMark;
        m_bFrameHadMark = false;
        m_bInFrame = false;
        m_tHuntPs = tSamplePs;
    }
}
