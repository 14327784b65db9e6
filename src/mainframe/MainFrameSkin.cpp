// The main window's skin: layout, back buffer, painting and transport states.
#include "mainframe/MainFrame.h"

#include <QPainter>

// TODO(skin): the skin work replaces these with the back buffer of the skin
// bitmaps; until then the window shows a plain dark face.
void CMainFrame::RecomputeLayout() {}

void CMainFrame::RepaintBackBuffer() { update(); }

void CMainFrame::EnableTransport(bool) {}

void CMainFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x22, 0x26));
    painter.setPen(QColor(0xE0, 0xA0, 0x30));
    painter.drawText(rect().adjusted(12, 8, -12, -8), Qt::AlignLeft | Qt::AlignTop,
                     windowTitle() + (IsPlaybackMode(m_nMode) ? QStringLiteral("  -  playback") : QStringLiteral("  -  capture")));
}
