#include "app/StartupTrace.h"

#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

double ClockMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The monotonic clock's reading at exec: the start time in /proc counts clock
// ticks since boot, which is the boot-time clock's zero.
double ExecMonotonicMs()
{
    const double nowMono = ClockMs(CLOCK_MONOTONIC);
    const double nowBoot = ClockMs(CLOCK_BOOTTIME);
    FILE* pFile = std::fopen("/proc/self/stat", "r");
    if (!pFile)
        return nowMono;
    char buffer[1024] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, pFile);
    std::fclose(pFile);
    buffer[n] = '\0';
    // The command name may hold blanks and parentheses: count from the last ')'.
    const char* p = std::strrchr(buffer, ')');
    if (!p)
        return nowMono;
    // Field 22 is the start time; the text after ')' begins with field 3.
    unsigned long long nTicks = 0;
    int nField = 2;
    for (const char* q = p + 1; *q; ++q) {
        if (*q == ' ' && ++nField == 22) {
            nTicks = std::strtoull(q + 1, nullptr, 10);
            break;
        }
    }
    const long nHz = sysconf(_SC_CLK_TCK);
    if (nTicks == 0 || nHz <= 0)
        return nowMono;
    return nowMono - (nowBoot - static_cast<double>(nTicks) * 1e3 / static_cast<double>(nHz));
}

class CFirstPaintWatch : public QObject {
public:
    explicit CFirstPaintWatch(QWidget* pWindow) : QObject(pWindow) { pWindow->installEventFilter(this); }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::Paint)
            return false;
        pWatched->removeEventFilter(this);
        // Painting and the flush to the window system end before the event
        // loop's next turn.
        QMetaObject::invokeMethod(
            this,
            [this] {
                StartupTrace::Mark("first paint");
                deleteLater();
            },
            Qt::QueuedConnection);
        return false;
    }
};

} // namespace

namespace StartupTrace {

bool Enabled()
{
    static const bool bEnabled = [] {
        const char* psz = std::getenv("OSTREL_STARTUP_TRACE");
        return psz && *psz && std::strcmp(psz, "0") != 0;
    }();
    return bEnabled;
}

void Mark(const char* pszStep)
{
    if (!Enabled())
        return;
    static const double execMs = ExecMonotonicMs();
    const double nowMs = ClockMs(CLOCK_MONOTONIC);
    std::fprintf(stderr, "ostrel startup: %7.1f ms clock %.3f %s\n", nowMs - execMs, nowMs, pszStep);
}

void MarkFirstPaint(QWidget* pWindow)
{
    if (Enabled() && pWindow)
        new CFirstPaintWatch(pWindow);
}

} // namespace StartupTrace
