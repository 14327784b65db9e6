#include "fileinfo/DialogUnits.h"

#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>

QRect DialogUnitRect(const QWidget* pWidget, int x, int y, int cx, int cy)
{
    const QFontMetrics metrics(pWidget->font());
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int nBaseX = std::max(1, static_cast<int>(std::lround(metrics.horizontalAdvance(alphabet) / 52.0)));
    const int nBaseY = std::max(1, metrics.height());
    auto across = [nBaseX](int n) { return n * nBaseX / 4; };
    auto down = [nBaseY](int n) { return n * nBaseY / 8; };
    return QRect(across(x), down(y), across(cx), down(cy));
}
