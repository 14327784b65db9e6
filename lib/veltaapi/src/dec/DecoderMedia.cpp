/*
 * Ties one session's decoder half to the playback engine: a static registration builds a
 * DecoderMedia per slot, whose engine hooks draw frames on the overlay, post the end event and set
 * the status. Load publishes its result under m_mutex for Info and ReloadIfChanged.
 */
#include "dec/DecoderMedia.h"

#include "dec/FileInspector.h"

namespace velta::dec {
namespace {

const bool g_bRegistered = RegisterMediaFactory(Half::Decoder, [](SessionSlot& slot) {
    return std::shared_ptr<SessionMedia>(std::make_shared<DecoderMedia>(slot));
});

} // namespace

bool DecoderMedia::FileStamp::operator==(const FileStamp& o) const
{
    // Device and inode differ when the path now names another file; size and nanosecond
    // modification time catch rewrites in place.
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
           && modified.tv_nsec == o.modified.tv_nsec;
}

bool DecoderMedia::Stamp(const std::string& strPath, FileStamp& stamp)
{
    struct stat st {};
    if (::stat(strPath.c_str(), &st) != 0)
        return false;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    return true;
}

DecoderMedia::DecoderMedia(SessionSlot& slot)
    : m_slot(slot),
      m_engine(PlaybackEngine::Hooks{
          [this](const AVFrame& frame) { m_presenter.Present(m_slot.Overlay(), &frame, m_slot.Decoder().overlay); },
          [this] { m_slot.PostEvent(VELTA_EVENT_END); }, [this](int nStatus) { m_slot.SetStatus(nStatus); }})
{
    (void)g_bRegistered;
    m_engine.SetAudioLevels(m_slot.Decoder().audio);
}

DecoderMedia::~DecoderMedia() { m_engine.Shutdown(); }

void DecoderMedia::Shutdown() { m_engine.Shutdown(); }

void DecoderMedia::ParametersChanged() { m_engine.SetAudioLevels(m_slot.Decoder().audio); }

int DecoderMedia::Load(const std::string& strPath, FileInfoRecord& info)
{
    FileStamp stamp;
    int nResult = InspectFile(strPath, info);
    if (nResult == VELTA_SUCCESS && !Stamp(strPath, stamp))
        nResult = VELTA_ERROR_SYSTEM_ERROR;
    if (nResult == VELTA_SUCCESS)
        nResult = m_engine.Load(strPath, info);
    // Any failing step, even after a successful inspection, unloads the engine and zeroes the
    // caller's record, so no half-loaded state remains.
    if (nResult != VELTA_SUCCESS) {
        m_engine.Unload();
        info = FileInfoRecord{};
    }
    std::lock_guard lock(m_mutex);
    m_bLoaded = nResult == VELTA_SUCCESS;
    if (!m_bLoaded) {
        m_strPath.clear();
        m_info = FileInfoRecord{};
        return nResult;
    }
    m_strPath = strPath;
    m_info = info;
    m_stamp = stamp;
    return VELTA_SUCCESS;
}

bool DecoderMedia::Info(FileInfoRecord& info) const
{
    std::lock_guard lock(m_mutex);
    info = m_info;
    return m_bLoaded;
}

bool DecoderMedia::ReloadIfChanged()
{
    std::string strPath;
    {
        std::lock_guard lock(m_mutex);
        if (!m_bLoaded)
            return false;
        FileStamp now;
        // A path that can no longer be stat'ed counts as changed; the reload then fails and leaves
        // nothing loaded.
        if (Stamp(m_strPath, now) && now == m_stamp)
            return false;
        strPath = m_strPath;
    }
    // Load runs after the lock is released because it takes m_mutex itself, and std::mutex is not
    // recursive.
    FileInfoRecord info;
    Load(strPath, info);
    return true;
}

} // namespace velta::dec
