// X11ShmOutput - puts pictures straight into an X window through shared
// memory, from the thread that makes them. The board's overlay is a window
// the hardware fills without the host's help; this is the nearest a software
// board gets: no copy into the toolkit's back buffer and no work for the GUI
// thread per frame. The server copies each picture once, from memory it
// shares with us.
//
// Where the window's size differs from the picture's, the server scales it
// (RENDER, bilinear) as it copies: the picture is converted at its own size
// and no scaled copy of it is ever made in this process. Servers on a GPU
// scale there; Xvfb scales in software, on its own time.
//
// One per producing thread, with its own connection, so that neither the
// replies nor the errors it causes reach the toolkit's connection (a window
// that goes away under a picture only costs an ignored error here).
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct xcb_connection_t;

namespace velta {

// swscale's SIMD conversion into RGB writes up to 16 pixels past the end of
// a row whose width is not a multiple of 16; rows are drawn in order, so only
// the last row's overrun leaves the picture. Pictures to draw into have this
// much room after their last row.
inline constexpr size_t kPictureSlack = 256;

class X11ShmOutput {
public:
    // Connects to the display named as DISPLAY would name it.
    explicit X11ShmOutput(const std::string& strDisplay);
    ~X11ShmOutput();
    X11ShmOutput(const X11ShmOutput&) = delete;
    X11ShmOutput& operator=(const X11ShmOutput&) = delete;

    // The server is reachable and shares memory with us.
    bool Usable() const;

    // A 32-bit picture of this size in shared memory that neither the server
    // nor anyone else reads any more, to draw into; nullptr when none can be
    // had (the connection then stops being usable).
    QImage* Acquire(QSize size);

    // Whether the window can take our pictures: it is on this display and a
    // 24-bit true-colour window. Asked of the server once per window.
    bool CanShowIn(uint32_t nWindow);

    // Shows a picture from Acquire at the window's top-left corner; false
    // when it could not be sent (the caller shows it some other way).
    bool Put(uint32_t nWindow, const QImage& image);

    // Whether the server can scale pictures into the window (CanShowIn, and
    // RENDER 0.10 or later with a format for the window's visual).
    bool CanScaleIn(uint32_t nWindow);
    // Put, with the picture scaled by the server (bilinear, edges padded) to
    // fill size at the window's top-left corner.
    bool PutScaled(uint32_t nWindow, const QImage& image, QSize size);

private:
    struct Buffer {
        QImage image;
        uint32_t nSegment = 0;
        // A request sent after the picture's last put: once its reply is in,
        // the server has finished reading the memory.
        std::optional<unsigned int> fence;
    };

    bool AddBuffer(QSize size);
    void DropBuffers();
    bool FenceArrived(Buffer& buffer);
    void WaitFence(Buffer& buffer);
    bool CheckWindow(uint32_t nWindow);
    void DiscardEvents();
    Buffer* BufferOf(const QImage& image);
    bool RenderSetup();
    uint32_t RenderFormatOf(uint32_t nVisual) const;
    bool EnsureSourcePixmap(uint32_t nWindow, QSize size);
    void FreeScaling();

    xcb_connection_t* m_pConnection = nullptr;
    bool m_bUsable = false;
    std::vector<Buffer> m_buffers;
    QSize m_bufferSize;
    // The window last checked, and whether it takes our pictures.
    uint32_t m_nWindow = 0;
    bool m_bWindowFits = false;
    uint32_t m_nGc = 0;
    // RENDER: usable at all, the picture format of the window's visual, the
    // window's picture, and the pixmap the picture is put into before the
    // server scales it (with its picture and the sizes it scales between).
    bool m_bRender = false;
    std::vector<std::pair<uint32_t, uint32_t>> m_visualFormats; // visual, format
    uint32_t m_nWindowFormat = 0;
    uint32_t m_nWindowPicture = 0;
    uint32_t m_nPixmap = 0;
    uint32_t m_nPixmapPicture = 0;
    QSize m_pixmapSize;
    QSize m_scaledSize;
};

} // namespace velta
