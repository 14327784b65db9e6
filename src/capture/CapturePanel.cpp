#include "capture/CapturePanel.h"

CCapturePanel::CCapturePanel(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("WndCapture"));
    hide();
    setEnabled(false);
    for (int id = 0; id < CS_PanelCount; ++id) {
        const CaptureSettingSpec& entry = CaptureSetting(static_cast<CaptureSettingId>(id));
        m_settings.emplace_back(QString::fromLatin1(entry.pszName), entry.nDefault);
    }
    const CIntSetting comPort(QString::fromLatin1(CaptureSetting(CS_CurComPort).pszName),
                              CaptureSetting(CS_CurComPort).nDefault);
    const CIntSetting deckType(QString::fromLatin1(CaptureSetting(CS_CplType).pszName),
                               CaptureSetting(CS_CplType).nDefault);
    DeckBinding().nComPort = comPort.Read(SettingsSection::Capture);
    DeckBinding().nDeckType = deckType.Read(SettingsSection::Capture);
}

CCapturePanel::~CCapturePanel()
{
    CIntSetting(QString::fromLatin1(CaptureSetting(CS_CplType).pszName), CaptureSetting(CS_CplType).nDefault)
        .Write(SettingsSection::Capture, DeckBinding().nDeckType);
    CIntSetting(QString::fromLatin1(CaptureSetting(CS_CurComPort).pszName), CaptureSetting(CS_CurComPort).nDefault)
        .Write(SettingsSection::Capture, DeckBinding().nComPort);
}

int CCapturePanel::Read(CaptureSettingId id) const { return m_settings[id].Read(SettingsSection::Capture); }

void CCapturePanel::Write(CaptureSettingId id, int nValue) const
{
    m_settings[id].Write(SettingsSection::Capture, nValue);
}
