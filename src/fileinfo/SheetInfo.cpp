/*
 * Builds the modal file-information dialog as three tabs above OK and Cancel, then describes one
 * file on them. SetFile reads the file once into m_info, through the WAV reader or, when that
 * refuses it, the decoder session. It removes the Video and Audio tabs that the page predicates
 * reject and hands the same record to each page that remains. Removed pages are deleted and their
 * pointers nulled, so later calls skip them.
 */
#include "fileinfo/SheetInfo.h"

#include "app/FileName.h"
#include "device/Sessions.h"
#include "fileinfo/FileInfoText.h"
#include "fileinfo/PageInfoAudio.h"
#include "fileinfo/PageInfoGeneric.h"
#include "fileinfo/PageInfoVideo.h"
#include "mainframe/MessageBox.h"
#include "playback/WavePlayer.h"
#include "res/StringTable.h"

#include <QDialogButtonBox>
#include <QLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

// A null parent gives the dialog the message-box owner widget rather than leaving it without an
// owner.
QWidget* SheetOwner(QWidget* pParent)
{
    if (pParent)
        return pParent;
    return MessageOwnerWidget();
}

} // namespace

CSheetInfo::CSheetInfo(int nCaptionId, QWidget* pParent, int nSelectPage)
    : QDialog(SheetOwner(pParent)), m_pTabs(new QTabWidget(this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      m_pGeneric(new CPageInfoGeneric), m_pVideo(new CPageInfoVideo), m_pAudio(new CPageInfoAudio)
{
    setWindowTitle(LoadStringId(nCaptionId));
    setObjectName(QStringLiteral("SheetInfo"));
    // A property sheet: no context-help button in the caption either.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_pTabs->addTab(m_pGeneric, QStringLiteral("Generic"));
    m_pTabs->addTab(m_pVideo, QStringLiteral("Video"));
    m_pTabs->addTab(m_pAudio, QStringLiteral("Audio"));
    m_pTabs->setCurrentIndex(nSelectPage);

    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTabs);
    pLayout->addWidget(m_pButtons);
    // SetFixedSize sizes the dialog to its contents' size hint and keeps the user from resizing
    // it.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
}

CSheetInfo::~CSheetInfo() = default;

void CSheetInfo::SetFile(const QString& path)
{
    m_strPath = path;
    // Cleared first so that fields neither reader sets read as zero, also on a second call.
    std::memset(&m_info, 0, sizeof(m_info));
    m_bPcm = WavePlayer().ReadWaveHeader(path, &m_info);
    if (!m_bPcm)
        DEC_Get_File_Information(g_nDecoderSession, FileNameToBytes(path).constData(), &m_info);

    // Removal comes before filling, so the null checks below skip removed pages.
    if (!HasVideoPage(m_bPcm, m_info.nStreamType))
        RemovePage(m_pVideo);
    if (!HasAudioPage(m_info.nStreamType))
        RemovePage(m_pAudio);

    m_pGeneric->InitPage(m_strPath, m_bPcm, m_info);
    if (m_pVideo)
        m_pVideo->InitPage(m_info);
    if (m_pAudio)
        m_pAudio->InitPage(m_info, m_bPcm);
}

void CSheetInfo::RemovePage(QWidget* pPage)
{
    const int nIndex = m_pTabs->indexOf(pPage);
    // A page already removed, or a null pointer, is not among the tabs, so nothing happens.
    if (nIndex < 0)
        return;
    m_pTabs->removeTab(nIndex);
    if (pPage == m_pVideo)
        m_pVideo = nullptr;
    else if (pPage == m_pAudio)
        m_pAudio = nullptr;
    // removeTab only detaches the widget from the tabs, so the page is deleted here.
    delete pPage;
}
