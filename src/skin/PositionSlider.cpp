#include "skin/PositionSlider.h"

#include "skin/SkinGeometry.h"

#include <QMouseEvent>

namespace {

// Process-wide, as there is one drag at a time. UI thread only.
int g_nSavedPlayState = 0;

} // namespace

int CPositionSlider::SavedPlayState() { return g_nSavedPlayState; }

void CPositionSlider::OnTrack(Track track, int x)
{
    if (!m_pHost)
        return;
    if (track == Track::Press && m_pHost->PlayState() != 0) {
        m_pHost->SetSeeking(true);
        g_nSavedPlayState = m_pHost->PlayState();
    }
    m_pHost->SetPosition(SkinGeometry::PositionFromX(x, width(), m_pHost->Duration()));
    if (track == Track::Release) {
        m_pHost->SeekTo(g_nSavedPlayState != 2);
        g_nSavedPlayState = 0;
        return;
    }
    if (track == Track::Press && m_pHost->PlayState() != 1)
        m_pHost->TogglePause();
    m_pHost->UpdatePosition(0);
}

void CPositionSlider::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        m_bTracking = true;
        OnTrack(Track::Press, e->position().toPoint().x());
    }
    COwnerDrawButton::mousePressEvent(e);
}

void CPositionSlider::mouseMoveEvent(QMouseEvent* e)
{
    if (m_bTracking)
        OnTrack(Track::Move, e->position().toPoint().x());
    COwnerDrawButton::mouseMoveEvent(e);
}

void CPositionSlider::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_bTracking) {
        m_bTracking = false;
        OnTrack(Track::Release, e->position().toPoint().x());
    }
    COwnerDrawButton::mouseReleaseEvent(e);
}
