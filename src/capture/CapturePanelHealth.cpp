// The capture display's recording-health cells: pictures lost so far (dim
// at 0, bright once any is lost) and the time the disk still holds, drawn
// from bitmap 181 while a recording runs. UI thread only.
#include "capture/CapturePanelHealth.h"
#include "capture/CapturePanel.h"

#include "res/ResourceIds.h"
#include "skin/SkinBitmap.h"

#include <QPainter>

namespace {

constexpr int kLabelLost = 0;
constexpr int kLabelDisk = 24;
constexpr int kLabelWidth = 23;
constexpr int kLabelGap = 3;
// Digits are 5 pixels in cells of 8: drawn at a pitch of 6, the colon in 4.
constexpr int kDigit0 = 48;
constexpr int kDigitCell = 8;
constexpr int kDigitWidth = 6;
constexpr int kColon = 129;
constexpr int kColonWidth = 4;
constexpr int kBrightRow = 0;
constexpr int kDimRow = 11;
// More than the cell holds reads as the largest count it shows.
constexpr uint32_t kMaxLost = 99999;
constexpr int64_t kMaxSecondsLeft = 99 * 3600 + 59 * 60 + 59;

void AddNumber(std::vector<CCapturePanel::HealthGlyph>& glyphs, int64_t value, int minDigits)
{
    const QString digits = QString::number(value).rightJustified(minDigits, u'0');
    for (const QChar c : digits)
        glyphs.push_back({kDigit0 + kDigitCell * (c.unicode() - u'0'), kDigitWidth});
}

void DrawGlyphs(QPainter& dc, const QRect& cell, const std::vector<CCapturePanel::HealthGlyph>& glyphs, int row)
{
    dc.fillRect(cell, Qt::black);
    int x = cell.x();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        SkinBitmap().DrawCell(IDB_PANEL_HEALTH, dc, x, cell.y(), glyphs[i].nWidth, cell.height(), glyphs[i].nSrcX, row);
        x += glyphs[i].nWidth + (i == 0 ? kLabelGap : 0);
    }
}

} // namespace

std::vector<CCapturePanel::HealthGlyph> CCapturePanel::LostGlyphs(uint32_t nLost, bool* pbBright)
{
    std::vector<HealthGlyph> glyphs{{kLabelLost, kLabelWidth}};
    AddNumber(glyphs, std::min(nLost, kMaxLost), 1);
    if (pbBright)
        *pbBright = nLost > 0;
    return glyphs;
}

std::vector<CCapturePanel::HealthGlyph> CCapturePanel::DiskGlyphs(int64_t nSecondsLeft)
{
    std::vector<HealthGlyph> glyphs{{kLabelDisk, kLabelWidth}};
    if (nSecondsLeft < 0)
        return glyphs;
    const int64_t t = std::min(nSecondsLeft, kMaxSecondsLeft);
    AddNumber(glyphs, t / 3600, 1);
    glyphs.push_back({kColon, kColonWidth});
    AddNumber(glyphs, (t % 3600) / 60, 2);
    glyphs.push_back({kColon, kColonWidth});
    AddNumber(glyphs, t % 60, 2);
    return glyphs;
}

void CCapturePanel::DrawLostPictures(QPainter& dc, const QPoint& o)
{
    // A sound-only recording loses no pictures: nothing to count.
    if (m_nCaptureMode == 1) {
        dc.fillRect(HealthLostCell().translated(o), Qt::black);
        return;
    }
    bool bBright = false;
    const std::vector<HealthGlyph> glyphs = LostGlyphs(m_health.LostPictures(), &bBright);
    DrawGlyphs(dc, HealthLostCell().translated(o), glyphs, bBright ? kBrightRow : kDimRow);
}

void CCapturePanel::DrawDiskLeft(QPainter& dc, const QPoint& o)
{
    const int64_t nLeft = m_health.SecondsLeft();
    DrawGlyphs(dc, HealthDiskCell().translated(o), DiskGlyphs(nLeft), nLeft < 0 ? kDimRow : kBrightRow);
}
