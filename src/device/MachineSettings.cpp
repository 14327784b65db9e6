#include "device/MachineSettings.h"

#include <regfile/RegFile.h>

namespace {

QString FullKeyPath(const QString& strKeyPath)
{
    const QString strNormal = regfile::RegDocument::normalizeKeyPath(strKeyPath);
    if (strNormal.startsWith(QStringLiteral("HKEY_"), Qt::CaseInsensitive))
        return strNormal;
    return QString::fromUtf16(regfile::kLocalMachine) + u'\\' + strNormal;
}

} // namespace

QString CMachineSettings::FilePath() { return regfile::machineFilePath(); }

std::optional<regfile::RegValue> CMachineSettings::ReadValue(const QString& strKeyPath, const QString& strName)
{
    const QString strFile = FilePath();
    if (strFile.isEmpty())
        return std::nullopt;
    return regfile::readValue(strFile, FullKeyPath(strKeyPath), strName);
}

std::optional<QString> CMachineSettings::ReadString(const QString& strKeyPath, const QString& strName)
{
    const auto value = ReadValue(strKeyPath, strName);
    return value ? value->toString() : std::nullopt;
}

QString CMachineSettings::SerdeckLocation()
{
    return ReadString(kSerdeckKey.toString(), kSerdeckSharedValue.toString()).value_or(QString());
}
