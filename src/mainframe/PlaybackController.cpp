#include "mainframe/PlaybackController.h"

#include <QTimer>

namespace {

constexpr int kPlaybackTimerMs = 200;

} // namespace

CPlaybackController::CPlaybackController(std::function<void()> onTick) : m_onTick(std::move(onTick)) {}

CPlaybackController::~CPlaybackController() = default;

void CPlaybackController::ResetClock()
{
    m_nPosition = 0;
    m_nPlayTime = 0;
    m_nDuration = 0;
}

void CPlaybackController::NoteDecoderEnd()
{
    const AfterStop nAfterStop = m_nAfterStop;
    if (m_nPlayState == PlayState::Playing && nAfterStop != AfterStop::PlayFromPosition
        && nAfterStop != AfterStop::SeekAndPause)
        m_nPosition = 0;
}

bool CPlaybackController::FollowPlayTime(bool bOnlyIfChanged)
{
    if (m_bSeeking)
        return true;
    const uint32_t nPlayTime = static_cast<uint32_t>(m_nPlayTime.load());
    if (bOnlyIfChanged && m_nPosition == nPlayTime)
        return false;
    m_nPosition = nPlayTime;
    return true;
}

void CPlaybackController::StartTimer()
{
    if (!m_pTimer) {
        m_pTimer = std::make_unique<QTimer>();
        m_pTimer->setInterval(kPlaybackTimerMs);
        QObject::connect(m_pTimer.get(), &QTimer::timeout, [this] { m_onTick(); });
    }
    m_pTimer->start();
}

void CPlaybackController::StopTimer()
{
    if (m_pTimer)
        m_pTimer->stop();
}

bool CPlaybackController::IsTimerActive() const { return m_pTimer && m_pTimer->isActive(); }
