// The pictures reach the program: every one is in the resources at its
// path, with its size, linked through a static library as ostrel_core is.
#include "Catalogue.h"
#include "LinkProbe.h"

#include <OstrelResources.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QString ResourcePath(const AssetSpec& s) { return QStringLiteral(":/") + s.relativePath(); }

TEST(EmbeddedSkin, EveryPictureLoadsFromItsResourcePathAtItsSize)
{
    ASSERT_EQ(LinkProbeAnswer(), 42);
    for (const AssetSpec& s : Catalogue()) {
        SCOPED_TRACE(ResourcePath(s).toStdString());
        QImage img(ResourcePath(s));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), s.size());
    }
}

TEST(EmbeddedSkin, PublishedPrefixesNameTheEmbeddedFiles)
{
    EXPECT_TRUE(QFile::exists(QString::fromLatin1(OstrelResources::kBitmapPrefix) + QStringLiteral("115.png")));
    EXPECT_TRUE(QFile::exists(QString::fromLatin1(OstrelResources::kIconPrefix) + QStringLiteral("100.png")));
    EXPECT_TRUE(QFile::exists(QString::fromLatin1(OstrelResources::kCursorPrefix) + QStringLiteral("144.png")));
}

TEST(EmbeddedSkin, CursorHotSpotIsOnTheFingertip)
{
    const QImage cursor = QImage(QStringLiteral(":/cursors/144.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(cursor.isNull());
    const int x = OstrelResources::kSkinCursorHotX, y = OstrelResources::kSkinCursorHotY;
    // The hot spot touches ink, and nothing of the hand lies above it.
    int ink = 0;
    for (int dy = 0; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            ink += qAlpha(cursor.pixel(x + dx, y + dy)) > 128;
    EXPECT_GT(ink, 0);
    for (int yy = 0; yy + 1 < y; ++yy)
        for (int xx = 0; xx < cursor.width(); ++xx)
            EXPECT_LT(qAlpha(cursor.pixel(xx, yy)), 64) << xx << "," << yy;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
