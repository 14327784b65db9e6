#include "app/DefaultApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTextStream>

#include <optional>

namespace {

QString EnvOr(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

QStringList EnvDirs(const char* name, const QString& fallback)
{
    QStringList dirs;
    for (const QString& dir : EnvOr(name, fallback).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            dirs << QDir::cleanPath(dir);
    return dirs;
}

QString HomePath(const QString& relative) { return QDir::homePath() + QLatin1Char('/') + relative; }

QStringList CurrentDesktops()
{
    QStringList names;
    for (const QString& name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names << name.toLower();
    return names;
}

// The files of one folder, the desktop-specific ones first.
void AddListFiles(const QString& dir, QStringList* pFiles)
{
    for (const QString& desktop : CurrentDesktops())
        *pFiles << dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
    *pFiles << dir + QStringLiteral("/mimeapps.list");
}

// A key file's string value: \s \n \t \r \\ unescaped.
QString UnescapeValue(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar n = raw.at(++i);
        switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: out += c; out += n; break; // left for the Exec quoting rules
        }
    }
    return out;
}

using KeyGroups = QHash<QString, QHash<QString, QString>>;

// The groups and keys of a key file (desktop entry or mimeapps.list). Later
// duplicates of a key are ignored, as the format asks.
KeyGroups ReadKeyFile(const QString& path)
{
    KeyGroups groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QTextStream in(&file);
    QString group;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || group.isEmpty())
            continue;
        const QString key = line.left(eq).trimmed();
        auto& keys = groups[group];
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return groups;
}

QStringList SplitList(const QString& value)
{
    QStringList items;
    for (const QString& item : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// A desktop id names "a-b.desktop" either as that file or as a/b.desktop.
QString FindDesktopFile(const QString& id)
{
    for (const QString& dir : ApplicationDirs()) {
        QString candidate = id;
        for (;;) {
            const QString path = dir + QLatin1Char('/') + candidate;
            if (QFileInfo(path).isFile())
                return path;
            const qsizetype dash = candidate.indexOf(QLatin1Char('-'));
            if (dash < 0)
                break;
            candidate[dash] = QLatin1Char('/');
        }
    }
    return {};
}

bool IsExecutable(const QString& program)
{
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// The launch of one installed entry, or none when it cannot open files.
std::optional<DesktopLaunch> LaunchOf(const QString& id, const QString& file)
{
    const QString path = FindDesktopFile(id);
    if (path.isEmpty())
        return std::nullopt;
    const KeyGroups groups = ReadKeyFile(path);
    const auto entry = groups.constFind(QStringLiteral("Desktop Entry"));
    if (entry == groups.constEnd())
        return std::nullopt;
    const auto value = [&](const char* key) { return UnescapeValue(entry->value(QLatin1String(key))); };
    if (value("Hidden") == QLatin1String("true"))
        return std::nullopt;
    const QString type = value("Type");
    if (!type.isEmpty() && type != QLatin1String("Application"))
        return std::nullopt;
    const QString tryExec = value("TryExec");
    if (!tryExec.isEmpty() && !IsExecutable(tryExec))
        return std::nullopt;
    DesktopLaunch launch;
    launch.strDesktopId = id;
    if (!ExpandExecLine(value("Exec"), file, &launch.strProgram, &launch.args))
        return std::nullopt;
    if (!IsExecutable(launch.strProgram))
        return std::nullopt;
    return launch;
}

} // namespace

QStringList MimeAppsListFiles()
{
    QStringList files;
    AddListFiles(EnvOr("XDG_CONFIG_HOME", HomePath(QStringLiteral(".config"))), &files);
    for (const QString& dir : EnvDirs("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        AddListFiles(dir, &files);
    for (const QString& dir : ApplicationDirs())
        AddListFiles(dir, &files);
    return files;
}

QStringList ApplicationDirs()
{
    QStringList dirs;
    dirs << EnvOr("XDG_DATA_HOME", HomePath(QStringLiteral(".local/share"))) + QStringLiteral("/applications");
    for (const QString& dir : EnvDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        dirs << dir + QStringLiteral("/applications");
    return dirs;
}

bool ExpandExecLine(const QString& exec, const QString& file, QString* pProgram, QStringList* pArgs)
{
    // Words: blanks separate, double quotes group; inside quotes a backslash
    // escapes " ` $ and itself. Field codes count only outside quotes.
    QStringList words;
    QList<bool> quoted;
    QString word;
    bool bInWord = false, bInQuotes = false, bWordQuoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (bInQuotes) {
            if (c == QLatin1Char('"')) {
                bInQuotes = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec.at(++i);
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            bInQuotes = bInWord = bWordQuoted = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (bInWord) {
                words << word;
                quoted << bWordQuoted;
                word.clear();
                bInWord = bWordQuoted = false;
            }
        } else {
            word += c;
            bInWord = true;
        }
    }
    if (bInQuotes)
        return false;
    if (bInWord) {
        words << word;
        quoted << bWordQuoted;
    }

    // The program itself is never a field code.
    if (words.isEmpty() || (!quoted.first() && words.first().contains(QLatin1Char('%'))))
        return false;

    QStringList out;
    bool bFilePlaced = false;
    for (qsizetype w = 0; w < words.size(); ++w) {
        if (quoted[w]) {
            out << words[w];
            continue;
        }
        const QString& in = words[w];
        QString expanded;
        bool bKeep = true;
        for (qsizetype i = 0; i < in.size(); ++i) {
            if (in.at(i) != QLatin1Char('%') || i + 1 == in.size()) {
                expanded += in.at(i);
                continue;
            }
            const QChar code = in.at(++i);
            switch (code.unicode()) {
            case '%':
                expanded += QLatin1Char('%');
                break;
            case 'f':
            case 'u':
            case 'F':
            case 'U':
                // One file is opened: a second file code stays empty.
                if (!bFilePlaced)
                    expanded += file;
                bFilePlaced = true;
                if (in.size() == 2 && expanded.isEmpty())
                    bKeep = false;
                break;
            default:
                // %i %c %k and the deprecated codes: nothing to give.
                if (in.size() == 2)
                    bKeep = false;
                break;
            }
        }
        if (bKeep)
            out << expanded;
    }
    if (out.isEmpty() || out.first().isEmpty())
        return false;
    if (!bFilePlaced)
        out << file;
    *pProgram = out.takeFirst();
    *pArgs = out;
    return true;
}

bool FindDefaultApplication(const QString& mimeType, const QString& file, DesktopLaunch* pLaunch)
{
    const QStringList listFiles = MimeAppsListFiles();
    QStringList removed;
    QStringList added;
    for (const QString& listFile : listFiles) {
        const KeyGroups groups = ReadKeyFile(listFile);
        for (const QString& id : SplitList(groups.value(QStringLiteral("Removed Associations")).value(mimeType)))
            removed << id;
        for (const QString& id : SplitList(groups.value(QStringLiteral("Default Applications")).value(mimeType))) {
            if (removed.contains(id))
                continue;
            if (const auto launch = LaunchOf(id, file)) {
                *pLaunch = *launch;
                return true;
            }
        }
        for (const QString& id : SplitList(groups.value(QStringLiteral("Added Associations")).value(mimeType)))
            if (!removed.contains(id))
                added << id;
    }
    for (const QString& id : added) {
        if (const auto launch = LaunchOf(id, file)) {
            *pLaunch = *launch;
            return true;
        }
    }
    // Installed entries that list the type, most local folder first.
    for (const QString& dir : ApplicationDirs()) {
        QStringList names = QDir(dir).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            if (removed.contains(name))
                continue;
            const KeyGroups groups = ReadKeyFile(dir + QLatin1Char('/') + name);
            const QStringList types = SplitList(groups.value(QStringLiteral("Desktop Entry")).value(QStringLiteral("MimeType")));
            if (!types.contains(mimeType))
                continue;
            if (const auto launch = LaunchOf(name, file)) {
                *pLaunch = *launch;
                return true;
            }
        }
    }
    return false;
}
