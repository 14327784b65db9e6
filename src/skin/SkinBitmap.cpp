#include "skin/SkinBitmap.h"

#include <QCoreApplication>
#include <QCursor>
#include <QPainter>
#include <QPixmap>

#include "OstrelResources.h"
#include "res/ResourcePng.h"

#include <optional>

CSkinBitmap& SkinBitmap()
{
    static CSkinBitmap instance;
    return instance;
}

namespace {

QImage LoadBitmap(int nBitmapId)
{
    QImage image = ReadResourcePng(QStringLiteral(":/bitmaps/%1.png").arg(nBitmapId));
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_RGB32);
    return image;
}

} // namespace

CSkinBitmap::~CSkinBitmap() { EndPreload(); }

void CSkinBitmap::EndPreload()
{
    if (m_preloader.joinable())
        m_preloader.join();
}

void CSkinBitmap::Preload(std::vector<int> ids)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_preloader.joinable())
        return;
    std::vector<std::pair<int, std::promise<QImage>>> work;
    for (int nId : ids) {
        if (m_images.count(nId) || m_loading.count(nId))
            continue;
        std::promise<QImage> promise;
        m_loading.emplace(nId, promise.get_future().share());
        work.emplace_back(nId, std::move(promise));
    }
    m_preloader = std::thread([this, work = std::move(work)]() mutable {
        for (auto& [nId, promise] : work) {
            QImage image = LoadBitmap(nId);
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                m_images.emplace(nId, image);
                m_loading.erase(nId);
            }
            promise.set_value(std::move(image));
        }
    });
}

QImage CSkinBitmap::Bitmap(int nBitmapId)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_images.find(nBitmapId);
    if (it != m_images.end())
        return it->second;
    const auto loading = m_loading.find(nBitmapId);
    if (loading != m_loading.end()) {
        const std::shared_future<QImage> image = loading->second;
        lock.unlock();
        return image.get();
    }
    it = m_images.emplace(nBitmapId, LoadBitmap(nBitmapId)).first;
    return it->second;
}

QImage CSkinBitmap::KeyedBitmap(int nBitmapId, QRgb transparent)
{
    const QImage source = Bitmap(nBitmapId);
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto key = std::make_pair(nBitmapId, transparent);
    auto it = m_keyed.find(key);
    if (it == m_keyed.end()) {
        QImage keyed = source.convertToFormat(QImage::Format_ARGB32);
        const QRgb match = transparent | 0xFF000000u;
        for (int y = 0; y < keyed.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
            for (int x = 0; x < keyed.width(); ++x) {
                if ((line[x] | 0xFF000000u) == match)
                    line[x] = 0;
            }
        }
        it = m_keyed.emplace(key, std::move(keyed)).first;
    }
    return it->second;
}

namespace {

void Blit(QPainter& dc, const QImage& image, bool bBlend, int x, int y, int nWidth, int nHeight, int nSrcX, int nSrcY)
{
    if (image.isNull() || nWidth <= 0 || nHeight <= 0)
        return;
    const QPainter::CompositionMode previous = dc.compositionMode();
    dc.setCompositionMode(bBlend ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
    dc.drawImage(QPoint(x, y), image, QRect(nSrcX, nSrcY, nWidth, nHeight));
    dc.setCompositionMode(previous);
}

} // namespace

void CSkinBitmap::DrawCell(int nBitmapId, QPainter& dc, int x, int y, int nWidth, int nHeight, int nSrcX, int nSrcY)
{
    Blit(dc, Bitmap(nBitmapId), m_bUseDrawDib != 0, x, y, nWidth, nHeight, nSrcX, nSrcY);
}

void CSkinBitmap::DrawCells(int nBitmapId, QPainter& dc, const SkinCell* pCells)
{
    const QImage image = Bitmap(nBitmapId);
    const bool bBlend = m_bUseDrawDib != 0;
    for (const SkinCell* p = pCells; p && p->bPresent; ++p)
        Blit(dc, image, bBlend, p->x, p->y, p->nWidth, p->nHeight, p->nSrcX, p->nSrcY);
}

void CSkinBitmap::DrawCellTransparent(int nBitmapId, QRgb transparent, QPainter& dc, int x, int y, int nWidth,
                                      int nHeight, int nSrcX, int nSrcY)
{
    Blit(dc, KeyedBitmap(nBitmapId, transparent), true, x, y, nWidth, nHeight, nSrcX, nSrcY);
}

QCursor SkinPointerCursor()
{
    // One cursor for every control: making one converts the image again.
    // It holds a pixmap, which must go before the application object does.
    static std::optional<QCursor> cursor;
    if (!cursor) {
        const QImage hand = ReadResourcePng(QStringLiteral(":/cursors/%1.png").arg(OstrelResources::kSkinCursorId));
        cursor = hand.isNull() ? QCursor(Qt::PointingHandCursor)
                               : QCursor(QPixmap::fromImage(hand), OstrelResources::kSkinCursorHotX,
                                         OstrelResources::kSkinCursorHotY);
        qAddPostRoutine([] { cursor.reset(); });
    }
    return *cursor;
}
