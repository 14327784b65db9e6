#include "device/Settings.h"

#include "device/SettingsWriter.h"

#include <regfile/RegFile.h>

CIntSetting::CIntSetting(const QString& strName, int nDefault) : m_strName(strName), m_nDefault(nDefault) {}

int CIntSetting::Read(SettingsSection section) const
{
    const QString strKey = SettingsProfile::SectionKeyPath(section);
    if (strKey.isEmpty())
        return 0;
    const auto value = regfile::readValue(SettingsProfile::FilePath(), strKey, m_strName);
    return value ? value->toDword().value_or(m_nDefault) : m_nDefault;
}

bool CIntSetting::Write(SettingsSection section, int nValue) const
{
    const QString strKey = SettingsProfile::SectionKeyPath(section);
    if (strKey.isEmpty())
        return false;
    const QString strFile = SettingsProfile::FilePath();
    return WriteSettingsRetried(strFile, [&] { return regfile::writeDword(strFile, strKey, m_strName, nValue); }) == 0;
}

CStringSetting::CStringSetting(const QString& strName, const QString& strDefault)
    : m_strName(strName), m_strDefault(strDefault)
{}

void CStringSetting::Read(SettingsSection section, QString& strOut) const
{
    const QString strKey = SettingsProfile::SectionKeyPath(section);
    if (strKey.isEmpty())
        return;
    const auto value = regfile::readValue(SettingsProfile::FilePath(), strKey, m_strName);
    strOut = value ? value->toString().value_or(m_strDefault) : m_strDefault;
}

bool CStringSetting::Write(SettingsSection section, const QString& strText) const
{
    const QString strKey = SettingsProfile::SectionKeyPath(section);
    if (strKey.isEmpty())
        return false;
    const QString strFile = SettingsProfile::FilePath();
    return WriteSettingsRetried(strFile, [&] { return regfile::writeString(strFile, strKey, m_strName, strText); })
           == 0;
}
