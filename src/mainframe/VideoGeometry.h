// Where the video goes, owned by the main window: the video area of the
// integrated layout (client coordinates), the separate video window's place
// and size, whether the user placed that window by hand, and where this run's
// placement put the strip for it. Values only: the window reads them to make
// and move the video window and stores back what the video window became.
// UI thread only.
#pragma once

#include <QPoint>
#include <QRect>

class CVideoGeometry {
public:
    // The remembered sizes, kept with the capture settings.
    struct Sizes {
        int nOverlayWidth = 0;
        int nOverlayHeight = 0;
        int nIntegratedX = 0;
        int nIntegratedY = 0;
        int nIntegratedWidth = 0;
        int nIntegratedHeight = 0;
    };
    Sizes StoredSizes() const;
    void SetStoredSizes(const Sizes& sizes);

    // The video rectangle of a layout: the integrated area in the main
    // window, or the separate window's place on the desktop and its size.
    QRect Area(bool bIntegrated) const;
    // What the video window of that layout now is.
    void StoreArea(bool bIntegrated, const QRect& rect);
    QPoint IntegratedOrigin() const { return {m_nIntegratedOverlayX, m_nIntegratedOverlayY}; }
    QPoint SeparatePosition() const { return {m_nOverlayPosX, m_nOverlayPosY}; }
    void SetSeparatePosition(const QPoint& pt);

    // The separate window was moved by hand: its place is kept from now on
    // (persisted as "OverlayPlacedByUser").
    bool IsPlacedByUser() const { return m_bOverlayPlacedByUser; }
    void SetPlacedByUser(bool bByUser) { m_bOverlayPlacedByUser = bByUser; }
    // Once per run, after the program's placement or none: a place the user
    // chose on a monitor that is gone comes back on screen.
    void KeepUserPlacementOnScreen();

    // The program's placement of the separate window: where it went and
    // whether it had to overlap the strip.
    void NotePlacement(const QPoint& ptVideo, bool bStripOverVideo);
    bool IsStripOverVideo() const { return m_bStripOverVideo; }
    // The placement moved the strip there.
    void NoteStripMoved(const QPoint& ptStrip);
    // The strip still stands where this run's placement put it.
    bool IsStripWherePlaced(const QPoint& ptStrip) const
    {
        return m_bStripMovedForVideo && ptStrip == m_ptStripForVideo;
    }

private:
    // Tests read and set the values through the window's peer.
    friend class CMainFramePeer;

    // Separate video window size; integrated video area position and size.
    int m_nOverlayWidth = 0;
    int m_nOverlayHeight = 0;
    int m_nIntegratedOverlayX = 0;
    int m_nIntegratedOverlayY = 0;
    int m_nIntegratedOverlayWidth = 0;
    int m_nIntegratedOverlayHeight = 0;
    // Separate video window position.
    int m_nOverlayPosX = 0;
    int m_nOverlayPosY = 0;
    bool m_bOverlayPlacedByUser = false;
    bool m_bSeparatePlacementChecked = false;
    bool m_bStripOverVideo = false;
    // Where this run's placement put the strip: still the program's place,
    // not the user's, as long as the strip stands there.
    bool m_bStripMovedForVideo = false;
    QPoint m_ptStripForVideo;
};
