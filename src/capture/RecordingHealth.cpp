/*
 * Tracks a running recording's health: the encoder's lost pictures, the free space on the
 * recording's file system, and how fast the files grow. Begin stores the file list, folder and
 * reserve, and resets every result. Poll then reads the lost-picture counters and the disk,
 * measures the rate from the files' sizes, and passes it to Estimate. Poll's return value tells
 * the caller to stop before the disk fills.
 */
#include "capture/RecordingHealth.h"

#include "app/FileName.h"
#include "device/Sessions.h"
#include "device/Settings.h"

#include "VeltaApi.h"

#include <QLoggingCategory>

#include <sys/statvfs.h>

namespace {

// Once a second while recording, for a support report or an unattended check.
Q_LOGGING_CATEGORY(lcHealth, "ostrel.recording", QtInfoMsg)

// The rate is measured from what the files hold, once there is enough of it
// to mean something (the multiplexer's first packs are mostly headers).
constexpr double kMinMeasuredSeconds = 1.0;
// One mebibyte, for turning the reserve's megabytes into bytes.
constexpr int64_t kMegabyte = 1024 * 1024;

const CIntSetting& ReserveMinutesSetting()
{
    static const CIntSetting setting(QStringLiteral("DiskReserveMinutes"), 2);
    return setting;
}

const CIntSetting& ReserveMegabytesSetting()
{
    static const CIntSetting setting(QStringLiteral("DiskReserveMB"), 200);
    return setting;
}

} // namespace

CRecordingHealth::Reserve CRecordingHealth::StoredReserve()
{
    Reserve reserve;
    // A negative stored value is treated as 0, which turns that part of the reserve off.
    reserve.nMinutes = std::max(0, ReserveMinutesSetting().Read(SettingsSection::Capture));
    reserve.nMegabytes = std::max(0, ReserveMegabytesSetting().Read(SettingsSection::Capture));
    return reserve;
}

CRecordingHealth::DiskEstimate CRecordingHealth::Estimate(int64_t nFreeBytes, double dBytesPerSecond,
                                                          const Reserve& reserve)
{
    DiskEstimate estimate;
    const int64_t nReserveBytes = int64_t{reserve.nMegabytes} * kMegabyte;
    if (dBytesPerSecond <= 0.0) {
        // Without a rate only the fixed part of the reserve can be judged.
        estimate.bBelowReserve = nFreeBytes < nReserveBytes;
        return estimate;
    }
    // Negative free space counts as none. For example, 100,000,000 free bytes at 750,000 bytes a
    // second leave 133 seconds.
    estimate.nSecondsLeft = static_cast<int64_t>(std::max<int64_t>(nFreeBytes, 0) / dBytesPerSecond);
    const double dReserveForTime = reserve.nMinutes * 60.0 * dBytesPerSecond;
    // The larger part of the reserve wins. At 750,000 bytes a second, 2 minutes are 90,000,000
    // bytes and 200 MB are 209,715,200 bytes, so 100,000,000 free bytes are below the reserve.
    estimate.bBelowReserve = double(nFreeBytes) < std::max(dReserveForTime, double(nReserveBytes));
    return estimate;
}

void CRecordingHealth::Begin(const QStringList& files, const Reserve& reserve)
{
    m_files = files;
    // By text alone: QFileInfo would re-encode a name that is not UTF-8.
    const QString first = files.isEmpty() ? QString() : AbsoluteFileName(files.front());
    // The folder is the text up to the last slash, but at least one character, so "/x.mpg" gives
    // "/". With no files the folder stays empty, and Poll then stops after reading the lost
    // pictures.
    m_strFolder = first.left(qMax<qsizetype>(first.lastIndexOf(u'/'), 1));
    m_reserve = reserve;
    m_nLost = 0;
    m_nSecondsLeft = -1;
    m_nFreeBytes = -1;
    m_bStoppedForSpace = false;
    m_dRate = 0.0;
    m_nLoggedSecond = -1;
}

QString CRecordingHealth::Folder() const { return m_strFolder; }

bool CRecordingHealth::Poll(double dSeconds)
{
    VeltaLostFrames lost{};
    // If the call fails, the count from the last successful read stays.
    if (ENC_Get_Lost_Frames(g_nEncoderSession, &lost) == 0)
        m_nLost = lost.nEncoderOverrun + lost.nSourceGap;

    struct statvfs fs {};
    if (m_strFolder.isEmpty() || ::statvfs(FileNameToBytes(m_strFolder).constData(), &fs) != 0)
        return false;
    // Uses the blocks available to an unprivileged process, not all free blocks.
    const int64_t nFree = static_cast<int64_t>(fs.f_bavail) * static_cast<int64_t>(fs.f_frsize);
    m_nFreeBytes = nFree;

    int64_t nWritten = 0;
    for (const QString& file : m_files)
        nWritten += qMax<qint64>(FileNameSize(file), 0);
    // The rate is the total size of all files divided by the recorded time. It stays 0 for the
    // first second, or while nothing has been written, so Estimate only checks the megabyte part
    // of the reserve.
    const double dRate = dSeconds >= kMinMeasuredSeconds && nWritten > 0 ? nWritten / dSeconds : 0.0;
    const DiskEstimate estimate = Estimate(nFree, dRate, m_reserve);
    m_nSecondsLeft = estimate.nSecondsLeft;
    m_dRate = dRate;
    // Logs at most once per whole second, even though Poll runs every 100 ms.
    if (static_cast<int64_t>(dSeconds) != m_nLoggedSecond) {
        m_nLoggedSecond = static_cast<int64_t>(dSeconds);
        qCInfo(lcHealth, "at=%.2f lost=%u free=%lld rate=%.0f left=%lld", dSeconds, m_nLost.load(),
               static_cast<long long>(nFree), dRate, static_cast<long long>(estimate.nSecondsLeft));
    }
    if (!estimate.bBelowReserve || m_bStoppedForSpace.load())
        return false;
    // Latches until the next Begin, so a disk that stays full makes Poll return true only once.
    m_bStoppedForSpace = true;
    return true;
}
