#include "app/AboutDlg.h"

#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "skin/SkinBitmap.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// Dialog units of the template (Arial 8 pt) in pixels: a quarter of the
// average character width across, an eighth of the character height down.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;

// Integer division rounds down: the full dialog, DialogUnits(0, 0, 186, 108), comes to 186*6/4 =
// 279 by 108*13/8 = 175 pixels.
QRect DialogUnits(int x, int y, int w, int h)
{
    return QRect(x * kBaseUnitX / 4, y * kBaseUnitY / 8, w * kBaseUnitX / 4, h * kBaseUnitY / 8);
}

} // namespace

VersionResource ProgramVersionResource()
{
    VersionResource v;
    v.bPresent = true;
    v.strProductVersion = QStringLiteral("%1.%2").arg(OSTREL_VERSION_MAJOR).arg(OSTREL_VERSION_MINOR);
    v.strFileVersion =
        QStringLiteral("%1.%2.%3").arg(OSTREL_VERSION_MAJOR).arg(OSTREL_VERSION_MINOR).arg(OSTREL_VERSION_PATCH);
    v.strLegalCopyright = QStringLiteral(OSTREL_COPYRIGHT);
    return v;
}

CAboutDlg::CAboutDlg(QWidget* pParent) : CAboutDlg(ProgramVersionResource(), pParent) {}

CAboutDlg::CAboutDlg(const VersionResource& version, QWidget* pParent) : QDialog(pParent)
{
    if (version.bPresent) {
        // A Japanese system shows the three-part file version.
        const bool bJapanese = CurrentStringLanguage() == StringLanguage::Japanese;
        // Without a version record both strings stay empty, so both labels are blank.
        m_strVersion = QStringLiteral("Version ") + (bJapanese ? version.strFileVersion : version.strProductVersion);
        m_strLegalNotice = version.strLegalCopyright;
    }
    Build();
}

void CAboutDlg::Build()
{
    setWindowTitle(QStringLiteral("About Ostrel"));
    setObjectName(QStringLiteral("AboutBox"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    setFont(font);
    setFixedSize(DialogUnits(0, 0, 186, 108).size());

    m_pLogoMarker = new QWidget(this);
    m_pLogoMarker->setObjectName(QString::number(IDC_ABOUT_LOGO));
    m_pLogoMarker->setGeometry(DialogUnits(26, 7, 134, 37));
    m_pLogoMarker->hide();

    auto* version = new QLabel(m_strVersion, this);
    version->setObjectName(QString::number(IDC_ABOUT_VERSION));
    version->setGeometry(DialogUnits(39, 51, 80, 10));

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setLineWidth(1);
    rule->setStyleSheet(QStringLiteral("color: black"));
    const QRect ruleRect = DialogUnits(35, 63, 115, 1);
    // The height is pinned to one pixel, whatever the unit scale gives.
    rule->setGeometry(ruleRect.x(), ruleRect.y(), ruleRect.width(), 1);

    auto* copyright = new QLabel(m_strLegalNotice, this);
    copyright->setObjectName(QString::number(IDC_ABOUT_COPYRIGHT));
    copyright->setGeometry(DialogUnits(39, 68, 141, 10));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(IDOK));
    ok->setGeometry(DialogUnits(77, 87, 32, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QRect CAboutDlg::LogoRect() const { return m_pLogoMarker->geometry(); }

void CAboutDlg::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    QPainter dc(this);
    // The logo is drawn at the bitmap's own size from the marker's top-left corner, not scaled to
    // the marker's rectangle.
    const QImage logo = SkinBitmap().Bitmap(IDB_ABOUT_LOGO);
    const QPoint at = LogoRect().topLeft();
    // Green is the logo's see-through colour.
    SkinBitmap().DrawCellTransparent(IDB_ABOUT_LOGO, kLogoTransparent, dc, at.x(), at.y(), logo.width(), logo.height(),
                                     0, 0);
}
