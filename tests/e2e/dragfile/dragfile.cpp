// dragfile: an XDND drag source for the end-to-end checks, spoken directly
// over Xlib so that nothing depends on a pointer grab or a window manager:
// it offers FILE as a file URL to the top-level window at X,Y (root
// coordinates), drops it there and serves the data the target asks for.
// Prints "dropped" when the target took the drop, "refused" otherwise.
//   dragfile FILE X Y
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

Display* g_dpy = nullptr;
Window g_source = 0;

Atom A(const char* name) { return XInternAtom(g_dpy, name, False); }

void Send(Window target, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = g_dpy;
    ev.xclient.window = target;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(g_dpy, target, False, NoEventMask, &ev);
    XFlush(g_dpy);
}

// A server time stamp: the time of a property change on our own window.
Time ServerTime()
{
    XSelectInput(g_dpy, g_source, PropertyChangeMask);
    const unsigned char none = 0;
    XChangeProperty(g_dpy, g_source, A("DRAGFILE_TIME"), XA_STRING, 8, PropModeReplace, &none, 0);
    XEvent ev;
    XWindowEvent(g_dpy, g_source, PropertyChangeMask, &ev);
    return ev.xproperty.time;
}

// The direct child of the root under x,y (a top-level window without a
// window manager) that carries XdndAware; its version, or -1.
Window FindTarget(int x, int y, long* pnVersion)
{
    Window root = DefaultRootWindow(g_dpy), child = 0;
    int tx, ty;
    XTranslateCoordinates(g_dpy, root, root, x, y, &tx, &ty, &child);
    for (Window w = child; w;) {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(g_dpy, w, A("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &n, &after, &data)
                == Success
            && data && n == 1) {
            *pnVersion = *reinterpret_cast<long*>(data);
            XFree(data);
            return w;
        }
        if (data)
            XFree(data);
        Window next = 0;
        XTranslateCoordinates(g_dpy, root, w, x, y, &tx, &ty, &next);
        w = next;
    }
    return 0;
}

void Serve(const XSelectionRequestEvent& req, const std::string& uri)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = req.display;
    reply.xselection.requestor = req.requestor;
    reply.xselection.selection = req.selection;
    reply.xselection.target = req.target;
    reply.xselection.time = req.time;
    reply.xselection.property = None;
    const Atom property = req.property ? req.property : req.target;
    if (req.target == A("TARGETS")) {
        const Atom targets[] = {A("TARGETS"), A("text/uri-list"), A("text/plain")};
        XChangeProperty(g_dpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 3);
        reply.xselection.property = property;
    } else if (req.target == A("text/uri-list") || req.target == A("text/plain")) {
        XChangeProperty(g_dpy, req.requestor, property, req.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
        reply.xselection.property = property;
    }
    XSendEvent(g_dpy, req.requestor, False, NoEventMask, &reply);
    XFlush(g_dpy);
}

std::string FileUri(const char* path)
{
    static const char* const kSafe = "-._~/";
    std::string uri = "file://";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        if (std::isalnum(*p) || std::strchr(kSafe, *p)) {
            uri += static_cast<char>(*p);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", *p);
            uri += hex;
        }
    }
    return uri + "\r\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: dragfile /ABSOLUTE/FILE X Y\n");
        return 2;
    }
    g_dpy = XOpenDisplay(nullptr);
    if (!g_dpy) {
        std::fprintf(stderr, "dragfile: no display\n");
        return 2;
    }
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const std::string uri = FileUri(argv[1]);
    g_source = XCreateSimpleWindow(g_dpy, DefaultRootWindow(g_dpy), -10, -10, 1, 1, 0, 0, 0);
    long nVersion = -1;
    const Window target = FindTarget(x, y, &nVersion);
    if (!target) {
        std::printf("refused\n");
        std::fprintf(stderr, "dragfile: no drop target at %d,%d\n", x, y);
        return 1;
    }
    const Time time = ServerTime();
    XSetSelectionOwner(g_dpy, A("XdndSelection"), g_source, time);
    const long version = nVersion < 5 ? nVersion : 5;
    Send(target, A("XdndEnter"), static_cast<long>(g_source), version << 24, static_cast<long>(A("text/uri-list")),
         static_cast<long>(A("text/plain")), None);
    Send(target, A("XdndPosition"), static_cast<long>(g_source), 0, (static_cast<long>(x) << 16) | y,
         static_cast<long>(time), static_cast<long>(A("XdndActionCopy")));

    bool bAccepted = false, bDropped = false, bFinished = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!bFinished && std::chrono::steady_clock::now() < deadline) {
        if (!XPending(g_dpy)) {
            struct timespec pause {
                0, 10 * 1000 * 1000
            };
            nanosleep(&pause, nullptr);
            continue;
        }
        XEvent ev;
        XNextEvent(g_dpy, &ev);
        if (ev.type == SelectionRequest) {
            Serve(ev.xselectionrequest, uri);
        } else if (ev.type == ClientMessage && ev.xclient.message_type == A("XdndStatus") && !bDropped) {
            bAccepted = ev.xclient.data.l[1] & 1;
            if (bAccepted) {
                Send(target, A("XdndDrop"), static_cast<long>(g_source), 0, static_cast<long>(time), 0, 0);
            } else {
                Send(target, A("XdndLeave"), static_cast<long>(g_source), 0, 0, 0, 0);
                break;
            }
            bDropped = true;
        } else if (ev.type == ClientMessage && ev.xclient.message_type == A("XdndFinished")) {
            // Version 5 says whether the target took it; older ones do not.
            bFinished = true;
            if (version >= 5)
                bAccepted = ev.xclient.data.l[1] & 1;
        }
    }
    std::printf("%s\n", bAccepted && bFinished ? "dropped" : "refused");
    XCloseDisplay(g_dpy);
    return bAccepted && bFinished ? 0 : 1;
}
