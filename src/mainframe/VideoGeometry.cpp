/*
 * Keeps the video placement values and answers from them. Sizes carries the six persisted values
 * in and out. Area and StoreArea read and write one layout's rectangle. The remaining methods
 * record where the separate window went and where the strip was moved for it. Only
 * KeepUserPlacementOnScreen looks at the real screens.
 */
#include "mainframe/VideoGeometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// With no screens listed, any_of finds nothing and the point counts as off screen.
bool IsOnAnyScreen(const QPoint& point)
{
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&point](const QScreen* screen) { return screen->geometry().contains(point); });
}

} // namespace

CVideoGeometry::Sizes CVideoGeometry::StoredSizes() const
{
    // The separate window's position is not part of Sizes, so it is neither returned here nor
    // overwritten by SetStoredSizes.
    return {m_nOverlayWidth,       m_nOverlayHeight,          m_nIntegratedOverlayX,
            m_nIntegratedOverlayY, m_nIntegratedOverlayWidth, m_nIntegratedOverlayHeight};
}

void CVideoGeometry::SetStoredSizes(const Sizes& sizes)
{
    m_nOverlayWidth = sizes.nOverlayWidth;
    m_nOverlayHeight = sizes.nOverlayHeight;
    m_nIntegratedOverlayX = sizes.nIntegratedX;
    m_nIntegratedOverlayY = sizes.nIntegratedY;
    m_nIntegratedOverlayWidth = sizes.nIntegratedWidth;
    m_nIntegratedOverlayHeight = sizes.nIntegratedHeight;
}

QRect CVideoGeometry::Area(bool bIntegrated) const
{
    return bIntegrated ? QRect(m_nIntegratedOverlayX, m_nIntegratedOverlayY, m_nIntegratedOverlayWidth,
                               m_nIntegratedOverlayHeight)
                       : QRect(m_nOverlayPosX, m_nOverlayPosY, m_nOverlayWidth, m_nOverlayHeight);
}

void CVideoGeometry::StoreArea(bool bIntegrated, const QRect& rect)
{
    if (bIntegrated) {
        m_nIntegratedOverlayX = rect.x();
        m_nIntegratedOverlayY = rect.y();
        m_nIntegratedOverlayWidth = rect.width();
        m_nIntegratedOverlayHeight = rect.height();
    } else {
        m_nOverlayPosX = rect.x();
        m_nOverlayPosY = rect.y();
        m_nOverlayWidth = rect.width();
        m_nOverlayHeight = rect.height();
    }
}

void CVideoGeometry::SetSeparatePosition(const QPoint& pt)
{
    m_nOverlayPosX = pt.x();
    m_nOverlayPosY = pt.y();
}

void CVideoGeometry::KeepUserPlacementOnScreen()
{
    // The flag is set below even when nothing was moved, so this check runs at most once. The
    // position is clamped between 0 and the window's own size, not the screen's. For example,
    // (5000, -300) with a 640x480 window becomes (640, 0).
    if (m_bOverlayPlacedByUser && !m_bSeparatePlacementChecked && !IsOnAnyScreen(SeparatePosition())) {
        m_nOverlayPosX = std::max(0, std::min(m_nOverlayPosX, m_nOverlayWidth));
        m_nOverlayPosY = std::max(0, std::min(m_nOverlayPosY, m_nOverlayHeight));
    }
    m_bSeparatePlacementChecked = true;
}

void CVideoGeometry::NotePlacement(const QPoint& ptVideo, bool bStripOverVideo)
{
    SetSeparatePosition(ptVideo);
    m_bStripOverVideo = bStripOverVideo;
}

void CVideoGeometry::NoteStripMoved(const QPoint& ptStrip)
{
    m_bStripMovedForVideo = true;
    m_ptStripForVideo = ptStrip;
}
