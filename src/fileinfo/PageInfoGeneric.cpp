#include "fileinfo/PageInfoGeneric.h"

#include "app/AppHelpers.h"
#include "app/FileName.h"
#include "device/Sessions.h"
#include "fileinfo/DialogUnits.h"
#include "fileinfo/FileInfoText.h"
#include "playback/WavePlayer.h"
#include "res/ResourceIds.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {

constexpr int kPageWidth = 210; // dialog units
constexpr int kPageHeight = 111;
constexpr int kIconPixels = 32;
constexpr int kValueX = 70; // where the values beside the labels begin
constexpr int kValueWidth = kPageWidth - kValueX - 8;

// A read-only edit that reads as text on the page but can be selected and
// copied, like a borderless read-only edit control.
QLineEdit* MakeReadOnlyEdit(QWidget* pParent, int nId)
{
    auto* pEdit = new QLineEdit(pParent);
    pEdit->setObjectName(QString::number(nId));
    pEdit->setReadOnly(true);
    pEdit->setFrame(false);
    pEdit->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = pEdit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    pEdit->setPalette(palette);
    return pEdit;
}

QLabel* MakeText(QWidget* pParent, const QString& text, int nId = 0)
{
    auto* pLabel = new QLabel(text, pParent);
    if (nId != 0) {
        pLabel->setObjectName(QString::number(nId));
        // Level with the text of the read-only edits above it.
        pLabel->setContentsMargins(2, 0, 0, 0);
    }
    return pLabel;
}

} // namespace

CPageInfoGeneric::CPageInfoGeneric(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QString::number(IDD));
    setFixedSize(DialogUnitRect(this, 0, 0, kPageWidth, kPageHeight).size());

    m_pIconMarker = new QWidget(this);
    m_pIconMarker->setObjectName(QString::number(IDC_INFO_ICON));
    m_pIconMarker->setGeometry(DialogUnitRect(this, 8, 8, 20, 20));
    m_pIconMarker->hide();

    m_pName = MakeReadOnlyEdit(this, IDC_INFO_NAME);
    m_pName->setGeometry(DialogUnitRect(this, 36, 12, kPageWidth - 36 - 8, 10));

    auto* pRule = new QFrame(this);
    pRule->setFrameShape(QFrame::HLine);
    pRule->setFrameShadow(QFrame::Sunken);
    const QRect rule = DialogUnitRect(this, 8, 34, kPageWidth - 16, 1);
    pRule->setGeometry(rule.x(), rule.y(), rule.width(), 2);

    struct Row {
        const char* label;
        int y;
    };
    const Row rows[] = {{"Type :", 44}, {"Place :", 58}, {"Playback time :", 72}, {"Size :", 86}};
    for (const Row& row : rows)
        MakeText(this, QString::fromLatin1(row.label))->setGeometry(DialogUnitRect(this, 8, row.y, kValueX - 10, 10));

    m_pType = MakeReadOnlyEdit(this, IDC_INFO_TYPE);
    m_pType->setGeometry(DialogUnitRect(this, kValueX, 44, kValueWidth, 10));
    m_pPlace = MakeReadOnlyEdit(this, IDC_INFO_PLACE);
    m_pPlace->setGeometry(DialogUnitRect(this, kValueX, 58, kValueWidth, 10));
    m_pPlaybackTime = MakeText(this, QString(), IDC_INFO_PLAYBACK_TIME);
    m_pPlaybackTime->setGeometry(DialogUnitRect(this, kValueX, 72, kValueWidth, 10));
    m_pSize = MakeText(this, QString(), IDC_INFO_SIZE);
    m_pSize->setGeometry(DialogUnitRect(this, kValueX, 86, kValueWidth, 10));

    const QPixmap icon(QStringLiteral(":/icons/%1.png").arg(IDI_VIDEO));
    m_icon = icon.isNull() || icon.size() == QSize(kIconPixels, kIconPixels)
                 ? icon
                 : icon.scaled(kIconPixels, kIconPixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void CPageInfoGeneric::InitPage(const QString& path, bool bPcm, const FileInfoRecord& info)
{
    QString size;
    FormatFileSizeKB(path, &size);
    m_pSize->setText(size);

    // The name with its extension; the place is everything before it, with
    // the closing separator, as a drive and directory would be.
    const qsizetype nSlash = path.lastIndexOf(QLatin1Char('/'));
    m_pName->setText(path.mid(nSlash + 1));
    m_pName->setCursorPosition(0);
    m_pPlace->setText(path.left(nSlash + 1));
    m_pPlace->setCursorPosition(0);

    m_pType->setText(FileTypeText(bPcm, info.nStreamType));
    m_pType->setCursorPosition(0);

    uint32_t nMilliseconds = 0;
    if (bPcm)
        WavePlayer().QueryWaveLength(path, &nMilliseconds);
    else
        DEC_Get_Playback_Time_Ex(g_nDecoderSession, FileNameToBytes(path).constData(), &nMilliseconds);
    m_pPlaybackTime->setText(PlaybackTimeText(nMilliseconds));
}

QString CPageInfoGeneric::ControlText(int nId) const
{
    switch (nId) {
    case IDC_INFO_NAME:
        return m_pName->text();
    case IDC_INFO_TYPE:
        return m_pType->text();
    case IDC_INFO_PLACE:
        return m_pPlace->text();
    case IDC_INFO_PLAYBACK_TIME:
        return m_pPlaybackTime->text();
    case IDC_INFO_SIZE:
        return m_pSize->text();
    default:
        return QString();
    }
}

void CPageInfoGeneric::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    if (m_icon.isNull())
        return;
    QPainter dc(this);
    dc.drawPixmap(m_pIconMarker->geometry().topLeft(), m_icon);
}
