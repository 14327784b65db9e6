// The separate video window that holds the library's overlay when the video
// is not shown inside the main window.
#pragma once

#include <QWidget>

// TODO(video): scaling, following the main window, full screen and the window
// events come with the video window work.
class COverlayFrame : public QWidget {
    Q_OBJECT
public:
    explicit COverlayFrame(QWidget* pParent = nullptr) : QWidget(pParent, Qt::Window) {}
};
