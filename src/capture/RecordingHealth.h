// What a running recording needs watching for: pictures lost (from the
// board's lost-picture extension) and the time the free space on the
// recording's file system still holds at the rate the files grow, with the
// clean stop before the disk fills (the reserve: a number of minutes at that
// rate or a number of megabytes, whichever is larger).
//
// Begin and the results' readers run on the UI thread; Poll runs on the
// encoder watch thread. The results are atomics, written by Poll only.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

class CRecordingHealth {
public:
    // The reserve settings (section Capture): "DiskReserveMinutes" (2) and
    // "DiskReserveMB" (200).
    struct Reserve {
        int nMinutes = 2;
        int nMegabytes = 200;
    };
    static Reserve StoredReserve();

    // Disk arithmetic, free of any file system: seconds the free bytes hold
    // at the rate (-1 while the rate is not known yet), and whether the free
    // space is below the reserve.
    struct DiskEstimate {
        int64_t nSecondsLeft = -1;
        bool bBelowReserve = false;
    };
    static DiskEstimate Estimate(int64_t nFreeBytes, double dBytesPerSecond, const Reserve& reserve);

    // A new recording writes these files (those that exist when polled count).
    void Begin(const QStringList& files, const Reserve& reserve);
    // Watch thread, every 100 ms, with the seconds recorded so far: reads the
    // lost pictures and the disk. True exactly once, when the free space fell
    // below the reserve.
    bool Poll(double dSecondsRecorded);

    // Any thread.
    uint32_t LostPictures() const { return m_nLost.load(); }
    int64_t SecondsLeft() const { return m_nSecondsLeft.load(); }
    int64_t FreeBytes() const { return m_nFreeBytes.load(); }
    bool StoppedForSpace() const { return m_bStoppedForSpace.load(); }
    // Bytes a second the files grow by (0 while not known yet).
    double BytesPerSecond() const { return m_dRate.load(); }
    QString Folder() const;

private:
    // Written by Begin (UI thread) before the watch thread starts.
    QStringList m_files;
    QString m_strFolder;
    Reserve m_reserve;

    // Atomic, shared: written by Poll.
    std::atomic<uint32_t> m_nLost{0};
    std::atomic<int64_t> m_nSecondsLeft{-1};
    std::atomic<int64_t> m_nFreeBytes{-1};
    std::atomic<bool> m_bStoppedForSpace{false};
    std::atomic<double> m_dRate{0.0};
    int64_t m_nLoggedSecond = -1; // watch thread only
};
