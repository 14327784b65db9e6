#include "device/RegSettings.h"

#include "device/SettingsWriter.h"

#include <regfile/RegFile.h>

#include <cerrno>

namespace {

// The longest prefix of strText whose UTF-8 form fits nBytes, never cutting a
// character (or a surrogate pair) in two.
QString FitUtf8(const QString& strText, qsizetype nBytes)
{
    qsizetype nUsed = 0;
    qsizetype i = 0;
    while (i < strText.size()) {
        const char32_t ch =
            strText.at(i).isHighSurrogate() && i + 1 < strText.size() && strText.at(i + 1).isLowSurrogate()
                ? QChar::surrogateToUcs4(strText.at(i), strText.at(i + 1))
                : char32_t(strText.at(i).unicode());
        const qsizetype nUnits = ch > 0xffff ? 2 : 1;
        const qsizetype nSize = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        if (nUsed + nSize > nBytes)
            break;
        nUsed += nSize;
        i += nUnits;
    }
    return strText.left(i);
}

} // namespace

CRegSettings::CRegSettings(SettingsSection section) : m_strFile(SettingsProfile::FilePath())
{
    m_strKeyPath = QStringLiteral("Software\\Pelmora\\Ostrel\\Settings");
    const int nInstance = SettingsProfile::Current().nInstanceNumber;
    if (nInstance != 0)
        m_strKeyPath += u'\\' + QString::number(nInstance);
    switch (section) {
    case SettingsSection::General:
        break;
    case SettingsSection::Capture:
        m_strKeyPath += QStringLiteral("\\Capture");
        break;
    case SettingsSection::Playback:
        m_strKeyPath += QStringLiteral("\\Playback");
        break;
    }
    m_strFullPath = QString::fromUtf16(regfile::kCurrentUser) + u'\\' + m_strKeyPath;

    // Only a missing key costs a write; an existing one is simply open.
    if (!regfile::keyExists(m_strFile, m_strFullPath))
        m_nStatus = WriteSettingsRetried(m_strFile, [this] { return regfile::createKey(m_strFile, m_strFullPath); });
}

int CRegSettings::ReadInt(const QString& strName, int nDefault) const
{
    if (m_nStatus != 0)
        return nDefault;
    const auto value = regfile::readValue(m_strFile, m_strFullPath, strName);
    return value ? value->toDword().value_or(nDefault) : nDefault;
}

void CRegSettings::ReadString(const QString& strName, const QString& strDefault, QString* pBuffer) const
{
    if (!pBuffer)
        return;
    if (m_nStatus == 0) {
        const auto value = regfile::readValue(m_strFile, m_strFullPath, strName);
        const auto text = value ? value->toString() : std::nullopt;
        if (text && text->toUtf8().size() + 1 <= kBufferBytes) {
            *pBuffer = *text;
            return;
        }
    }
    *pBuffer = FitUtf8(strDefault, kBufferBytes - 1);
}

int CRegSettings::WriteString(const QString& strName, const QString& strText)
{
    if (m_nStatus != 0)
        return EBADF;
    return WriteSettingsRetried(m_strFile,
                                [&] { return regfile::writeString(m_strFile, m_strFullPath, strName, strText); });
}
