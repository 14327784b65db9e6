#include "batch/ClipTimecode.h"

#include <QRegularExpression>

namespace {

constexpr int kMaxHours = 999;
// A frame count beyond 999 hours at 30 fps is no tape position.
constexpr int64_t kMaxFrameCount = int64_t{kMaxHours + 1} * 3600 * 30;

} // namespace

int32_t DropFrameToFrames(int nHours, int nMinutes, int nSeconds, int nFrame)
{
    const int64_t nTotalMinutes = int64_t{nHours} * 60 + nMinutes;
    const int64_t nLabel = (int64_t{nHours} * 3600 + nMinutes * 60 + nSeconds) * 30 + nFrame;
    // Two labels dropped in every minute but the tenth.
    return static_cast<int32_t>(nLabel - 2 * (nTotalMinutes - nTotalMinutes / 10));
}

ClipTimecodeReading ReadClipTimecode(const QString& strText, int nFps, bool bDropFrame, bool bAllowFrameCount)
{
    ClipTimecodeReading r;
    const QString strTrimmed = strText.trimmed();
    if (strTrimmed.isEmpty()) {
        r.strReason = QStringLiteral("no time code");
        return r;
    }
    static const QRegularExpression kCount(QStringLiteral("^\\d{1,9}$"));
    if (bAllowFrameCount && kCount.match(strTrimmed).hasMatch()) {
        const int64_t nCount = strTrimmed.toLongLong();
        if (nCount > kMaxFrameCount) {
            r.strReason = QStringLiteral("frame count %1 is too large").arg(strTrimmed);
            return r;
        }
        r.bOk = true;
        r.nFrames = static_cast<int32_t>(nCount);
        return r;
    }
    static const QRegularExpression kCode(QStringLiteral("^(\\d{1,3}):(\\d{1,2}):(\\d{1,2})([:;.,])(\\d{1,2})$"));
    const QRegularExpressionMatch m = kCode.match(strTrimmed);
    if (!m.hasMatch()) {
        r.strReason = QStringLiteral("\"%1\" is not a time code").arg(strTrimmed);
        return r;
    }
    const int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int s = m.captured(3).toInt();
    const int f = m.captured(5).toInt();
    const bool bDrop = nFps == 30 && (bDropFrame || m.captured(4) != QStringLiteral(":"));
    if (mi > 59 || s > 59 || f >= nFps) {
        r.strReason = QStringLiteral("%1 is out of range at %2 fps").arg(strTrimmed).arg(nFps);
        return r;
    }
    if (bDrop && s == 0 && f < 2 && mi % 10 != 0) {
        r.strReason = QStringLiteral("%1 does not exist in drop-frame counting").arg(strTrimmed);
        return r;
    }
    r.bOk = true;
    r.bDropFrame = bDrop;
    r.nFrames = bDrop ? DropFrameToFrames(h, mi, s, f) : ((h * 3600 + mi * 60 + s) * nFps + f);
    return r;
}

QString FormatClipTimecode(int32_t nFrames, int nFps)
{
    if (nFps <= 0)
        nFps = 30;
    return QString::asprintf("%02d:%02d:%02d:%02d", nFrames / nFps / 3600, (nFrames / nFps / 60) % 60,
                             (nFrames / nFps) % 60, nFrames % nFps);
}
