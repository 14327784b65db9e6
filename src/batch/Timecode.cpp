#include "batch/Timecode.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The leading decimal digits at nStart; 0 when it does not start with a digit.
int64_t ReadGroup(const QString& strText, int nStart)
{
    constexpr int64_t kCap = std::numeric_limits<int32_t>::max();
    int64_t nValue = 0;
    for (int i = nStart; i < strText.size() && IsDigit(strText[i]); ++i)
        nValue = std::min(kCap, nValue * 10 + (strText[i].unicode() - u'0'));
    return nValue;
}

} // namespace

int32_t CTimecode::Parse(const QString& strText, int nFps)
{
    int i = static_cast<int>(strText.size()) - 1;
    while (i >= 0 && !IsDigit(strText[i]))
        --i;
    if (i < 0)
        return 0;

    // Group starts from the right: frame, seconds, minutes, hours.
    std::array<int, 4> starts{};
    int nStarts = 0;
    for (; i >= 0 && nStarts < 4; --i) {
        if (!IsDigit(strText[i]))
            starts[nStarts++] = i + 1;
    }
    if (nStarts < 4 && IsDigit(strText[0]))
        starts[nStarts++] = 0;

    std::array<int64_t, 4> groups{};
    for (int k = 0; k < nStarts; ++k)
        groups[k] = ReadGroup(strText, starts[k]);
    const int64_t nFrames = ((groups[3] * 3600 + groups[2] * 60 + groups[1]) * nFps) + groups[0];
    return static_cast<int32_t>(std::min<int64_t>(nFrames, std::numeric_limits<int32_t>::max()));
}

QString CTimecode::Format(int32_t nFrames, int nFps)
{
    if (nFps <= 0)
        nFps = 30;
    return QString::asprintf("%02d:%02d:%02d;%02d", nFrames / nFps / 3600, (nFrames / nFps / 60) % 60,
                             (nFrames / nFps) % 60, nFrames % nFps);
}

int32_t CTimecode::FromDeck(const DeckTimecode& tc, int nFps, QString* pstrText)
{
    if (pstrText)
        *pstrText = QString::asprintf("%02d:%02d:%02d;%02d", tc.nHours, tc.nMinutes, tc.nSeconds, tc.nFrame);
    return ((int32_t{tc.nHours} * 60 + tc.nMinutes) * 60 + tc.nSeconds) * nFps + tc.nFrame;
}

DeckTimecode CTimecode::ToDeck(int32_t nFrames, int nFps, int32_t* pnPacked)
{
    if (nFps <= 0)
        nFps = 30;
    const DeckTimecode tc{static_cast<uint8_t>(nFrames / nFps / 3600), static_cast<uint8_t>((nFrames / nFps / 60) % 60),
                          static_cast<uint8_t>((nFrames / nFps) % 60), static_cast<uint8_t>(nFrames % nFps)};
    if (pnPacked)
        *pnPacked = PackDeckTimecode(tc);
    return tc;
}
