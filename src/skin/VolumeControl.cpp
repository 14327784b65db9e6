#include "skin/VolumeControl.h"

#include "skin/SkinGeometry.h"
#include "skin/SkinHost.h"

#include "res/ResourceIds.h"

#include <QMouseEvent>

CVolumeControl::CVolumeControl(ISkinHost* pHost, QWidget* pParent) : COwnerDrawButton(pParent), m_pMain(pHost) {}

QPoint CVolumeControl::ToMain(const QPoint& pt) const { return mapTo(m_pMain->HostWidget(), pt); }

void CVolumeControl::UpdateLevel(int y)
{
    const int nLevel = SkinGeometry::VolumeLevelFromY(y, height());
    const bool bLeft = (m_nTrackMode == 1 || m_nTrackMode == 3) && m_pMain->OutputLevel(true) != nLevel;
    const bool bRight = (m_nTrackMode == 2 || m_nTrackMode == 3) && m_pMain->OutputLevel(false) != nLevel;
    if (bLeft || bRight)
        m_pMain->SetOutputLevels(bLeft, bRight, nLevel);
}

void CVolumeControl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const QPoint pt = e->position().toPoint();
        const QRect leftTrack(QPoint(2, 0), QPoint(12, height() - 1));
        const QRect rightTrack(QPoint(width() - 13, 0), QPoint(width() - 3, height() - 1));
        const bool bLeft = leftTrack.contains(pt);
        const bool bRight = rightTrack.contains(pt);
        if (bLeft || bRight) {
            m_nTrackMode = m_pMain->IsVolumeLocked() ? 3 : (bLeft ? 1 : 2);
            m_bTracking = true;
            UpdateLevel(pt.y());
        } else {
            m_pMain->BeginDrag(ToMain(pt));
        }
    }
    COwnerDrawButton::mousePressEvent(e);
}

void CVolumeControl::mouseMoveEvent(QMouseEvent* e)
{
    if (m_bTracking)
        UpdateLevel(e->position().toPoint().y());
    else
        m_pMain->DragTo(ToMain(e->position().toPoint()));
    COwnerDrawButton::mouseMoveEvent(e);
}

void CVolumeControl::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        if (m_bTracking) {
            m_bTracking = false;
            UpdateLevel(e->position().toPoint().y());
            m_nTrackMode = 0;
        } else {
            m_pMain->EndDrag(ToMain(e->position().toPoint()));
        }
    }
    COwnerDrawButton::mouseReleaseEvent(e);
}
