#include "device/Settings.h"

#include <regfile/RegFile.h>

#include <mutex>

namespace {

std::mutex g_profileMutex;
SettingsProfileConfig g_profile; // guarded by g_profileMutex

} // namespace

SettingsProfileConfig SettingsProfileConfig::ForInstance(int nInstance)
{
    SettingsProfileConfig config;
    config.strGeneralSection = NumberedSection(config.strGeneralSection, nInstance);
    config.strCaptureSection = NumberedSection(config.strCaptureSection, nInstance);
    config.strPlaybackSection = NumberedSection(config.strPlaybackSection, nInstance);
    config.nInstanceNumber = nInstance;
    return config;
}

QString SettingsProfileConfig::NumberedSection(const QString& strSection, int nInstance)
{
    if (nInstance == 0)
        return strSection;
    return QString::number(nInstance) + u'\\' + strSection;
}

void SettingsProfile::Configure(const SettingsProfileConfig& config)
{
    std::lock_guard lock(g_profileMutex);
    g_profile = config;
}

SettingsProfileConfig SettingsProfile::Current()
{
    std::lock_guard lock(g_profileMutex);
    return g_profile;
}

QString SettingsProfile::SectionKeyPath(SettingsSection section)
{
    const SettingsProfileConfig profile = Current();
    const QString* pSection = nullptr;
    switch (section) {
    case SettingsSection::General:
        pSection = &profile.strGeneralSection;
        break;
    case SettingsSection::Capture:
        pSection = &profile.strCaptureSection;
        break;
    case SettingsSection::Playback:
        pSection = &profile.strPlaybackSection;
        break;
    }
    if (!pSection)
        return {};
    return QString::fromUtf16(regfile::kCurrentUser) + QStringLiteral("\\Software\\") + profile.strCompanyKey + u'\\'
           + profile.strApplication + u'\\' + *pSection;
}

QString SettingsProfile::FilePath() { return regfile::userFilePath(); }
