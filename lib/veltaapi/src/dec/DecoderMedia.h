// The decoder half of one session: the loaded file, its record and the
// player, wired to the session's overlay window, callbacks and status.
#pragma once

#include "core/Board.h"
#include "core/FramePresenter.h"
#include "dec/PlaybackEngine.h"

#include <mutex>
#include <string>
#include <sys/stat.h>

namespace velta::dec {

class DecoderMedia final : public SessionMedia {
public:
    explicit DecoderMedia(SessionSlot& slot);
    ~DecoderMedia() override;

    void Shutdown() override;
    void ParametersChanged() override;

    // Inspects and loads a file; on failure nothing stays loaded and the
    // record is zero.
    int Load(const std::string& strPath, FileInfoRecord& info);
    // The record of the loaded file; false when none is loaded.
    bool Info(FileInfoRecord& info) const;
    // True (and the file reloaded from its start) when the loaded file
    // changed on disk since it was loaded.
    bool ReloadIfChanged();

    PlaybackEngine& Engine() { return m_engine; }

private:
    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const FileStamp& o) const;
    };
    static bool Stamp(const std::string& strPath, FileStamp& stamp);

    SessionSlot& m_slot;
    FramePresenter m_presenter; // player thread only
    mutable std::mutex m_mutex;
    // Under m_mutex.
    bool m_bLoaded = false;
    std::string m_strPath;
    FileInfoRecord m_info{};
    FileStamp m_stamp;
    PlaybackEngine m_engine; // last: its thread uses the members above
};

} // namespace velta::dec
