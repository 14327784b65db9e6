#include "app/DefaultApplication.h"

// GIO's application registry: the freedesktop.org rules as the desktops
// themselves apply them (mimeapps.list per desktop, MIME aliases and
// subclasses, mimeinfo.cache, removed associations, Hidden, TryExec).
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>
#include <vector>

namespace {

struct GObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};

} // namespace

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
    // The default first, then the others registered for the type in GIO's
    // order; an entry the user hid, or one that needs a terminal (there is
    // none to give it), is passed over.
    const QByteArray type = mimeType.toUtf8();
    std::vector<std::unique_ptr<GAppInfo, GObjectUnref>> candidates;
    if (GAppInfo* preferred = g_app_info_get_default_for_type(type.constData(), FALSE))
        candidates.emplace_back(preferred);
    GList* all = g_app_info_get_all_for_type(type.constData());
    for (GList* item = all; item; item = item->next)
        candidates.emplace_back(static_cast<GAppInfo*>(item->data));
    g_list_free(all);

    for (const auto& info : candidates) {
        if (G_IS_DESKTOP_APP_INFO(info.get())) {
            GDesktopAppInfo* entry = G_DESKTOP_APP_INFO(info.get());
            if (g_desktop_app_info_get_is_hidden(entry)
                || g_desktop_app_info_get_boolean(entry, G_KEY_FILE_DESKTOP_KEY_TERMINAL))
                continue;
        }
        const char* exec = g_app_info_get_commandline(info.get());
        DesktopLaunch launch;
        if (!exec || !ExpandExecLine(QString::fromUtf8(exec), file, &launch.strProgram, &launch.args))
            continue;
        const char* id = g_app_info_get_id(info.get());
        launch.strDesktopId = id ? QString::fromUtf8(id) : QString();
        *pLaunch = launch;
        return true;
    }
    return false;
}
