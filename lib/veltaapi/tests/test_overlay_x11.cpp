// The overlay on a real X server: pictures go into the overlay's own X window
// from the board's threads, follow its size, and the GUI thread paints
// nothing per frame; a repaint still shows the last picture. Runs under
// xvfb-run with the xcb platform (skipped on any other).
#include "BoardFixture.h"
#include "PumpUntil.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Reads what the X server shows in a window, through a connection of its own.
class ScreenReader {
public:
    ScreenReader() : m_pConnection(xcb_connect(nullptr, nullptr)) {}
    ~ScreenReader() { xcb_disconnect(m_pConnection); }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // The pixel at (x, y) of the window as 0xRRGGBB; -1 when it cannot be read.
    long Pixel(uint32_t window, int x, int y) const
    {
        std::unique_ptr<xcb_get_image_reply_t, FreeDeleter> reply(
            xcb_get_image_reply(m_pConnection,
                                xcb_get_image(m_pConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(x),
                                              static_cast<int16_t>(y), 1, 1, ~0u),
                                nullptr));
        if (!reply || xcb_get_image_data_length(reply.get()) < 4)
            return -1;
        const uint8_t* p = xcb_get_image_data(reply.get());
        return (long{p[2]} << 16) | (long{p[1]} << 8) | p[0];
    }

private:
    xcb_connection_t* m_pConnection;
};

bool IsRed(long c) { return c >= 0 && ((c >> 16) & 0xff) > 180 && ((c >> 8) & 0xff) < 80 && (c & 0xff) < 80; }
bool IsBlue(long c) { return c >= 0 && (c & 0xff) > 180 && ((c >> 16) & 0xff) < 80 && ((c >> 8) & 0xff) < 80; }

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    std::atomic<int> count{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

class OverlayX11 : public BoardTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (runs under xvfb-run)";
        BoardTest::SetUp();
    }

    void MakeClip(const std::string& name)
    {
        // One second of red, then one of blue.
        const std::string cmd =
            "ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:s=352x288:r=25:d=1 "
            "-f lavfi -i color=c=blue:s=352x288:r=25:d=1 -filter_complex [0:v][1:v]concat=n=2:v=1:a=0[v] "
            "-map [v] -c:v mpeg2video -g 12 -bf 2 -b:v 2M -f vob "
            + Path(name);
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
};

TEST_F(OverlayX11, PlaybackGoesStraightIntoTheOverlaysOwnWindow)
{
    MakeClip("colours.m2p");
    ASSERT_EQ(OpenDecoder(2), VELTA_SUCCESS);

    // The host is a plain child of a window, as the program's video area is.
    QWidget top;
    top.resize(560, 440);
    auto* host = new QWidget(&top);
    host->setGeometry(10, 10, 540, 420);
    top.show();
    VeltaWindow handle = nullptr;
    ASSERT_EQ(DEC_Create_Overlay_Window(2, host, &handle, 0, 0, 352, 288), VELTA_SUCCESS);
    auto* overlay = static_cast<QWidget*>(handle);
    ASSERT_TRUE(PumpUntil([&] { return overlay->isVisible() && overlay->internalWinId() != 0; }));
    // Only the overlay has a window of its own: the host and what surrounds
    // it are painted as before.
    EXPECT_EQ(host->internalWinId(), 0u);
    const auto window = static_cast<uint32_t>(overlay->internalWinId());

    FileInfoRecord info{};
    ASSERT_EQ(DEC_Set_Movie_File_Ex(2, Path("colours.m2p").c_str(), &info), VELTA_SUCCESS);
    PaintCounter paints;
    overlay->installEventFilter(&paints);
    ScreenReader screen;
    ASSERT_EQ(DEC_Play(2), VELTA_SUCCESS);
    EXPECT_TRUE(PumpUntil([&] { return IsRed(screen.Pixel(window, 176, 144)); }));

    // A bigger overlay gets pictures of its new size, out to the last row
    // and column (the server's scaling does not darken the edges).
    ASSERT_EQ(DEC_Resize_Overlay_Window(2, 500, 400), VELTA_SUCCESS);
    auto near = [](long a, long b) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(((a >> shift) & 0xff) - ((b >> shift) & 0xff)) > 16)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(PumpUntil([&] {
        const long corner = screen.Pixel(window, 499, 399), inside = screen.Pixel(window, 490, 390);
        return (IsRed(corner) || IsBlue(corner)) && near(corner, inside);
    }));
    EXPECT_TRUE(PumpUntil([&] { return IsBlue(screen.Pixel(window, 250, 200)); }));
    EXPECT_TRUE(CallbackLog::Instance().WaitForEvent(VELTA_EVENT_END, 8s));

    // About 50 pictures were shown; the GUI thread painted only for the
    // window's own reasons (showing, resizing).
    EXPECT_LT(paints.count.load(), 10);

    // A repaint (an uncovered window) shows the last picture, not black.
    const QImage repainted = overlay->grab().toImage();
    EXPECT_TRUE(IsBlue(static_cast<long>(repainted.pixel(250, 200) & 0xffffff)));
    overlay->removeEventFilter(&paints);
}

TEST_F(OverlayX11, LiveMonitorGoesStraightIntoTheOverlaysOwnWindow)
{
    ASSERT_EQ(OpenEncoder(1), VELTA_SUCCESS);
    QWidget top;
    top.resize(400, 300);
    top.show();
    VeltaWindow handle = nullptr;
    ASSERT_EQ(ENC_Create_Overlay_Window(1, &top, &handle, 0, 0, 360, 240), VELTA_SUCCESS);
    auto* overlay = static_cast<QWidget*>(handle);
    ASSERT_TRUE(PumpUntil([&] { return overlay->isVisible() && overlay->internalWinId() != 0; }));
    const auto window = static_cast<uint32_t>(overlay->internalWinId());
    ScreenReader screen;
    // The test signal's first colour bar is a light grey in the top-left corner.
    EXPECT_TRUE(PumpUntil([&] {
        const long c = screen.Pixel(window, 10, 10);
        return c >= 0 && ((c >> 8) & 0xff) > 150;
    }));
}

} // namespace
