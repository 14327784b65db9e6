#include "core/X11ShmOutput.h"

#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <memory>

namespace velta {
namespace {

// Pictures in flight: one being drawn, one the server may still read, one
// the overlay keeps for repainting, and one spare for a repaint in progress.
constexpr size_t kMaxBuffers = 4;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

void DetachMemory(void* pAddress) { shmdt(pAddress); }

} // namespace

X11ShmOutput::X11ShmOutput(const std::string& strDisplay)
{
    m_pConnection = xcb_connect(strDisplay.empty() ? nullptr : strDisplay.c_str(), nullptr);
    if (xcb_connection_has_error(m_pConnection))
        return;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(m_pConnection, &xcb_shm_id);
    if (!shm || !shm->present)
        return;
    XcbReply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(m_pConnection, xcb_shm_query_version(m_pConnection), nullptr));
    m_bUsable = version != nullptr;
    m_bRender = m_bUsable && RenderSetup();
}

X11ShmOutput::~X11ShmOutput()
{
    if (!xcb_connection_has_error(m_pConnection)) {
        DropBuffers();
        FreeScaling();
        if (m_nGc)
            xcb_free_gc(m_pConnection, m_nGc);
        xcb_flush(m_pConnection);
    }
    m_buffers.clear();
    xcb_disconnect(m_pConnection);
}

bool X11ShmOutput::Usable() const { return m_bUsable && !xcb_connection_has_error(m_pConnection); }

QImage* X11ShmOutput::Acquire(QSize size)
{
    if (!Usable() || size.isEmpty())
        return nullptr;
    if (size != m_bufferSize) {
        DropBuffers();
        m_bufferSize = size;
    }
    DiscardEvents();
    // Held by nobody else (the overlay lets go of a picture when a newer one
    // arrives) and finished with by the server.
    for (Buffer& buffer : m_buffers) {
        if (buffer.image.isDetached() && FenceArrived(buffer))
            return &buffer.image;
    }
    if (m_buffers.size() < kMaxBuffers) {
        if (AddBuffer(size))
            return &m_buffers.back().image;
        m_bUsable = false;
        return nullptr;
    }
    for (Buffer& buffer : m_buffers) {
        if (buffer.image.isDetached()) {
            WaitFence(buffer);
            return &buffer.image;
        }
    }
    return nullptr;
}

bool X11ShmOutput::CanShowIn(uint32_t nWindow)
{
    if (!Usable() || nWindow == 0)
        return false;
    if (nWindow != m_nWindow) {
        m_nWindow = nWindow;
        m_bWindowFits = CheckWindow(nWindow);
    }
    return m_bWindowFits;
}

X11ShmOutput::Buffer* X11ShmOutput::BufferOf(const QImage& image)
{
    for (Buffer& buffer : m_buffers) {
        if (buffer.image.constBits() == image.constBits())
            return &buffer;
    }
    return nullptr;
}

bool X11ShmOutput::Put(uint32_t nWindow, const QImage& image)
{
    Buffer* buffer = CanShowIn(nWindow) ? BufferOf(image) : nullptr;
    if (!buffer)
        return false;
    const auto width = static_cast<uint16_t>(image.width());
    const auto height = static_cast<uint16_t>(image.height());
    xcb_shm_put_image(m_pConnection, nWindow, m_nGc, width, height, 0, 0, width, height, 0, 0, 24,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, buffer->nSegment, 0);
    buffer->fence = xcb_get_input_focus(m_pConnection).sequence;
    xcb_flush(m_pConnection);
    return Usable();
}

bool X11ShmOutput::CanScaleIn(uint32_t nWindow) { return CanShowIn(nWindow) && m_nWindowPicture != 0; }

bool X11ShmOutput::PutScaled(uint32_t nWindow, const QImage& image, QSize size)
{
    Buffer* buffer = CanScaleIn(nWindow) ? BufferOf(image) : nullptr;
    if (!buffer || size.isEmpty() || !EnsureSourcePixmap(nWindow, image.size()))
        return false;
    const auto width = static_cast<uint16_t>(image.width());
    const auto height = static_cast<uint16_t>(image.height());
    xcb_shm_put_image(m_pConnection, m_nPixmap, m_nGc, width, height, 0, 0, width, height, 0, 0, 24,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, buffer->nSegment, 0);
    if (size != m_scaledSize) {
        // Maps the window's pixels onto the picture's, in 16.16 fixed point.
        auto fixed = [](int nFrom, int nTo) {
            return static_cast<xcb_render_fixed_t>((static_cast<int64_t>(nFrom) << 16) / nTo);
        };
        const xcb_render_transform_t transform{
            fixed(image.width(), size.width()), 0, 0, 0, fixed(image.height(), size.height()), 0, 0, 0, 1 << 16};
        xcb_render_set_picture_transform(m_pConnection, m_nPixmapPicture, transform);
        m_scaledSize = size;
    }
    xcb_render_composite(m_pConnection, XCB_RENDER_PICT_OP_SRC, m_nPixmapPicture, XCB_NONE, m_nWindowPicture, 0, 0, 0,
                         0, 0, 0, static_cast<uint16_t>(size.width()), static_cast<uint16_t>(size.height()));
    // The shared memory is read by the put, before the fence's reply.
    buffer->fence = xcb_get_input_focus(m_pConnection).sequence;
    xcb_flush(m_pConnection);
    return Usable();
}

bool X11ShmOutput::RenderSetup()
{
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(m_pConnection, &xcb_render_id);
    if (!render || !render->present)
        return false;
    // 0.10 for the padded edges (bilinear filtering and transforms are 0.6).
    XcbReply<xcb_render_query_version_reply_t> version(
        xcb_render_query_version_reply(m_pConnection, xcb_render_query_version(m_pConnection, 0, 11), nullptr));
    if (!version || (version->major_version == 0 && version->minor_version < 10))
        return false;
    XcbReply<xcb_render_query_pict_formats_reply_t> formats(
        xcb_render_query_pict_formats_reply(m_pConnection, xcb_render_query_pict_formats(m_pConnection), nullptr));
    if (!formats)
        return false;
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats.get()); screen.rem;
         xcb_render_pictscreen_next(&screen)) {
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem;
             xcb_render_pictdepth_next(&depth)) {
            for (auto visual = xcb_render_pictdepth_visuals_iterator(depth.data); visual.rem;
                 xcb_render_pictvisual_next(&visual))
                m_visualFormats.emplace_back(visual.data->visual, visual.data->format);
        }
    }
    return !m_visualFormats.empty();
}

uint32_t X11ShmOutput::RenderFormatOf(uint32_t nVisual) const
{
    for (const auto& [visual, format] : m_visualFormats) {
        if (visual == nVisual)
            return format;
    }
    return 0;
}

bool X11ShmOutput::EnsureSourcePixmap(uint32_t nWindow, QSize size)
{
    if (m_nPixmap && size == m_pixmapSize)
        return true;
    if (m_nPixmapPicture)
        xcb_render_free_picture(m_pConnection, m_nPixmapPicture);
    if (m_nPixmap)
        xcb_free_pixmap(m_pConnection, m_nPixmap);
    m_nPixmap = xcb_generate_id(m_pConnection);
    const xcb_void_cookie_t pixmap =
        xcb_create_pixmap_checked(m_pConnection, 24, m_nPixmap, nWindow, static_cast<uint16_t>(size.width()),
                                  static_cast<uint16_t>(size.height()));
    m_nPixmapPicture = xcb_generate_id(m_pConnection);
    // Samples beyond the edges repeat the edge, so the border is not
    // darkened by the filter reaching into nothing.
    const uint32_t repeat = XCB_RENDER_REPEAT_PAD;
    const xcb_void_cookie_t picture = xcb_render_create_picture_checked(m_pConnection, m_nPixmapPicture, m_nPixmap,
                                                                        m_nWindowFormat, XCB_RENDER_CP_REPEAT, &repeat);
    static const char kFilter[] = "bilinear";
    const xcb_void_cookie_t filter =
        xcb_render_set_picture_filter_checked(m_pConnection, m_nPixmapPicture, sizeof kFilter - 1, kFilter, 0, nullptr);
    bool bMade = true;
    for (const xcb_void_cookie_t& cookie : {pixmap, picture, filter}) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(m_pConnection, cookie));
        bMade = bMade && !error;
    }
    m_scaledSize = QSize();
    if (!bMade) {
        // Not again for this window: its pictures go unscaled from now on.
        FreeScaling();
        return false;
    }
    m_pixmapSize = size;
    return Usable();
}

void X11ShmOutput::FreeScaling()
{
    if (m_nPixmapPicture)
        xcb_render_free_picture(m_pConnection, m_nPixmapPicture);
    if (m_nPixmap)
        xcb_free_pixmap(m_pConnection, m_nPixmap);
    if (m_nWindowPicture)
        xcb_render_free_picture(m_pConnection, m_nWindowPicture);
    m_nPixmapPicture = m_nPixmap = m_nWindowPicture = 0;
    m_pixmapSize = m_scaledSize = QSize();
}

bool X11ShmOutput::AddBuffer(QSize size)
{
    const qsizetype nStride = static_cast<qsizetype>(size.width()) * 4;
    const size_t nBytes = static_cast<size_t>(nStride) * static_cast<size_t>(size.height());
    const int nShmId = shmget(IPC_PRIVATE, nBytes + kPictureSlack, IPC_CREAT | 0600);
    if (nShmId < 0)
        return false;
    void* pAddress = shmat(nShmId, nullptr, 0);
    if (pAddress == reinterpret_cast<void*>(-1)) {
        shmctl(nShmId, IPC_RMID, nullptr);
        return false;
    }
    const uint32_t nSegment = xcb_generate_id(m_pConnection);
    XcbReply<xcb_generic_error_t> error(
        xcb_request_check(m_pConnection, xcb_shm_attach_checked(m_pConnection, nSegment, nShmId, 1)));
    // Marked for removal at once: it goes when the last of us and the server
    // lets go, even if this process dies.
    shmctl(nShmId, IPC_RMID, nullptr);
    if (error || xcb_connection_has_error(m_pConnection)) {
        shmdt(pAddress);
        return false;
    }
    Buffer buffer;
    buffer.image = QImage(static_cast<uchar*>(pAddress), size.width(), size.height(), nStride, QImage::Format_RGB32,
                          DetachMemory, pAddress);
    buffer.nSegment = nSegment;
    m_buffers.push_back(std::move(buffer));
    return true;
}

void X11ShmOutput::DropBuffers()
{
    // The server reads requests in order: a detach after the last put is safe.
    // A picture someone still holds keeps its memory until they let it go.
    for (Buffer& buffer : m_buffers) {
        if (buffer.fence)
            xcb_discard_reply(m_pConnection, *buffer.fence);
        xcb_shm_detach(m_pConnection, buffer.nSegment);
    }
    m_buffers.clear();
}

bool X11ShmOutput::FenceArrived(Buffer& buffer)
{
    if (!buffer.fence)
        return true;
    void* pReply = nullptr;
    xcb_generic_error_t* pError = nullptr;
    if (!xcb_poll_for_reply(m_pConnection, *buffer.fence, &pReply, &pError))
        return false;
    std::free(pReply);
    std::free(pError);
    buffer.fence.reset();
    return true;
}

void X11ShmOutput::WaitFence(Buffer& buffer)
{
    if (!buffer.fence)
        return;
    xcb_generic_error_t* pError = nullptr;
    std::free(xcb_wait_for_reply(m_pConnection, *buffer.fence, &pError));
    std::free(pError);
    buffer.fence.reset();
}

bool X11ShmOutput::CheckWindow(uint32_t nWindow)
{
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_pConnection, xcb_get_geometry(m_pConnection, nWindow), nullptr));
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_pConnection, xcb_get_window_attributes(m_pConnection, nWindow), nullptr));
    if (!geometry || !attributes) {
        // Not there (yet: the toolkit may not have sent its creation); ask
        // again next time rather than settle on the other way for good.
        m_nWindow = 0;
        return false;
    }
    if (geometry->depth != 24)
        return false;

    // Our pictures are 32-bit words 0x00RRGGBB, least significant byte first.
    const xcb_setup_t* setup = xcb_get_setup(m_pConnection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool bFormat = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        bFormat = bFormat || (it.data->depth == 24 && it.data->bits_per_pixel == 32);
    bool bVisual = false;
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth)) {
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual)) {
                const xcb_visualtype_t& v = *visual.data;
                if (v.visual_id == attributes->visual)
                    bVisual = v._class == XCB_VISUAL_CLASS_TRUE_COLOR && v.red_mask == 0xff0000
                              && v.green_mask == 0x00ff00 && v.blue_mask == 0x0000ff;
            }
        }
    }
    if (!bFormat || !bVisual)
        return false;
    if (!m_nGc) {
        m_nGc = xcb_generate_id(m_pConnection);
        const uint32_t noExposures = 0;
        xcb_create_gc(m_pConnection, m_nGc, nWindow, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
    // A picture of the window for the server's scaling; the one of the
    // window before (gone or left) goes.
    if (m_nWindowPicture)
        xcb_render_free_picture(m_pConnection, m_nWindowPicture);
    m_nWindowPicture = 0;
    m_nWindowFormat = m_bRender ? RenderFormatOf(attributes->visual) : 0;
    if (m_nWindowFormat) {
        // Checked: a server that refuses leaves the pictures unscaled here
        // rather than not shown at all.
        const uint32_t nPicture = xcb_generate_id(m_pConnection);
        XcbReply<xcb_generic_error_t> error(
            xcb_request_check(m_pConnection, xcb_render_create_picture_checked(m_pConnection, nPicture, nWindow,
                                                                               m_nWindowFormat, 0, nullptr)));
        m_nWindowPicture = error ? 0 : nPicture;
    }
    return true;
}

void X11ShmOutput::DiscardEvents()
{
    // Only errors come here (a window gone under a picture); nothing to do.
    // What is already read only: reading is left to the fence checks.
    while (xcb_generic_event_t* pEvent = xcb_poll_for_queued_event(m_pConnection))
        std::free(pEvent);
}

} // namespace velta
