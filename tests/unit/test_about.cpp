// The About box: the version line by the system's language, the copyright
// line, empty lines without a version record, and the logo drawn with its
// green see-through.
#include "StudioTestFixture.h"

#include "app/AboutDlg.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "skin/SkinBitmap.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

QString LabelText(const CAboutDlg& dlg, int nId)
{
    const auto* label = dlg.findChild<QLabel*>(QString::number(nId));
    return label ? label->text() : QStringLiteral("<missing>");
}

class AboutBox : public ::testing::Test {
protected:
    void TearDown() override { UseSystemStringLanguage(); }
};

} // namespace

TEST_F(AboutBox, ProductVersionElsewhereFileVersionOnJapaneseSystems)
{
    const QString product = QStringLiteral("%1.%2").arg(OSTREL_VERSION_MAJOR).arg(OSTREL_VERSION_MINOR);
    const QString file = product + QStringLiteral(".%1").arg(OSTREL_VERSION_PATCH);
    const struct {
        StringLanguage language;
        QString version;
    } cases[] = {{StringLanguage::English, QStringLiteral("Version ") + product},
                 {StringLanguage::Japanese, QStringLiteral("Version ") + file}};
    for (const auto& c : cases) {
        SetStringLanguage(c.language);
        CAboutDlg dlg;
        EXPECT_EQ(dlg.VersionText(), c.version);
        EXPECT_EQ(LabelText(dlg, IDC_ABOUT_VERSION), c.version);
        EXPECT_EQ(LabelText(dlg, IDC_ABOUT_COPYRIGHT), QStringLiteral(OSTREL_COPYRIGHT));
    }
    EXPECT_EQ(ProgramVersionResource().strProductVersion, QStringLiteral("1.0"));
}

TEST_F(AboutBox, WithoutAVersionRecordBothLinesAreEmpty)
{
    CAboutDlg dlg(VersionResource{}, nullptr);
    EXPECT_TRUE(dlg.VersionText().isEmpty());
    EXPECT_TRUE(dlg.LegalNotice().isEmpty());
    EXPECT_TRUE(LabelText(dlg, IDC_ABOUT_VERSION).isEmpty());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About Ostrel"));
}

TEST_F(AboutBox, LogoIsDrawnTransparentlyAtItsMarker)
{
    CAboutDlg dlg;
    dlg.show();
    const QRect at = dlg.LogoRect();
    // The marker of dialog units (26, 7) at Arial 8's base units.
    EXPECT_EQ(at.topLeft(), QPoint(39, 11));
    const QImage shot = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage logo = SkinBitmap().Bitmap(IDB_ABOUT_LOGO);
    ASSERT_EQ(logo.size(), QSize(200, 63));
    const QRgb background = dlg.palette().color(QPalette::Window).rgb();
    int see_through = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) {
            const QRgb p = logo.pixel(x, y) | 0xFF000000u;
            if (p == kLogoTransparent) {
                ++see_through;
                ASSERT_EQ(shot.pixel(at.topLeft() + QPoint(x, y)), background) << x << "," << y;
            } else {
                ASSERT_EQ(shot.pixel(at.topLeft() + QPoint(x, y)), p) << x << "," << y;
            }
        }
    EXPECT_GT(see_through, 0);
    const QString dir =
        qEnvironmentVariable("OSTREL_TEST_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/about_box.png")));
}

TEST_F(AboutBox, OkClosesIt)
{
    CAboutDlg dlg;
    dlg.show();
    auto* ok = dlg.findChild<QPushButton*>(QString::number(IDOK));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
}
