#include "regfile/RegFile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace regfile {

QString userFilePath()
{
    // The XDG base directory rules ignore relative values.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + u"/.config"_s;
    return QDir::cleanPath(base + u"/PELMORA/Ostrel.reg"_s);
}

QString machineFilePath()
{
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = u"/etc/xdg"_s;
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isRelativePath(dir))
            continue;
        const QString candidate = QDir::cleanPath(dir + u"/PELMORA/Machine.reg"_s);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

} // namespace regfile
