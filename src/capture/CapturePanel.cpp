#include "capture/CapturePanel.h"

CCapturePanel::CCapturePanel(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("WndCapture"));
    hide();
    setEnabled(false);
}

// TODO(capture): the capture settings, the encoder configuration and the panel
// display arrive with the capture work; until then the encoder keeps the
// values it reports and nothing is stored.
void CCapturePanel::ConfigureEncoder() {}

void CCapturePanel::SaveSettings() {}

void CCapturePanel::CurrentCaptureFile(QString* pPath) const
{
    switch (m_nCaptureMode) {
    case 1:
        *pPath = m_strAudioFile;
        break;
    case 2:
    case 3:
        *pPath = m_strVideoFile;
        break;
    case 16:
        *pPath = m_strStreamFile;
        break;
    default:
        break;
    }
}

void CCapturePanel::RefreshTime() { update(); }

void CCapturePanel::RefreshRecordState() { update(); }
