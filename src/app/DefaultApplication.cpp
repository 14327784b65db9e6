#include "app/DefaultApplication.h"

#include "app/ResolveSymbol.h"

// GIO's application registry: the freedesktop.org rules as the desktops
// themselves apply them (mimeapps.list per desktop, MIME aliases and
// subclasses, mimeinfo.cache, removed associations, Hidden, TryExec).
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <dlfcn.h>
#include <memory>
#include <vector>

namespace {

// GIO is opened on the first lookup, not linked: with the GObject type system
// and the libraries under it, it was seven of the libraries every start of
// the program loaded, for a lookup made only when the manual is opened. Its
// headers give the signatures, so a call that does not match does not
// compile.
struct GioFunctions {
    decltype(&g_app_info_get_default_for_type) pfnDefaultForType = nullptr;
    decltype(&g_app_info_get_all_for_type) pfnAllForType = nullptr;
    decltype(&g_app_info_get_commandline) pfnCommandLine = nullptr;
    decltype(&g_app_info_get_id) pfnId = nullptr;
    decltype(&g_desktop_app_info_get_type) pfnDesktopAppInfoType = nullptr;
    decltype(&g_desktop_app_info_get_is_hidden) pfnIsHidden = nullptr;
    decltype(&g_desktop_app_info_get_boolean) pfnGetBoolean = nullptr;
    decltype(&g_type_check_instance_is_a) pfnIsA = nullptr;
    decltype(&g_object_unref) pfnUnref = nullptr;
    decltype(&g_list_free) pfnListFree = nullptr;
};

// Null when GIO cannot be opened: then no application is found.
const GioFunctions* Gio()
{
    static const std::unique_ptr<GioFunctions> functions = []() -> std::unique_ptr<GioFunctions> {
        // Kept open: GIO registers its types for the life of the process.
        void* h = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!h)
            return nullptr;
        auto f = std::make_unique<GioFunctions>();
        // GObject's and GLib's functions come through GIO's own dependencies.
        const bool bComplete = ResolveSymbol(h, "g_app_info_get_default_for_type", f->pfnDefaultForType)
                               && ResolveSymbol(h, "g_app_info_get_all_for_type", f->pfnAllForType)
                               && ResolveSymbol(h, "g_app_info_get_commandline", f->pfnCommandLine)
                               && ResolveSymbol(h, "g_app_info_get_id", f->pfnId)
                               && ResolveSymbol(h, "g_desktop_app_info_get_type", f->pfnDesktopAppInfoType)
                               && ResolveSymbol(h, "g_desktop_app_info_get_is_hidden", f->pfnIsHidden)
                               && ResolveSymbol(h, "g_desktop_app_info_get_boolean", f->pfnGetBoolean)
                               && ResolveSymbol(h, "g_type_check_instance_is_a", f->pfnIsA)
                               && ResolveSymbol(h, "g_object_unref", f->pfnUnref)
                               && ResolveSymbol(h, "g_list_free", f->pfnListFree);
        return bComplete ? std::move(f) : nullptr;
    }();
    return functions.get();
}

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
    const GioFunctions* gio = Gio();
    if (!gio)
        return false;
    const auto unref = [gio](GAppInfo* p) { gio->pfnUnref(p); };
    // The default first, then the others registered for the type in GIO's
    // order; an entry the user hid, or one that needs a terminal (there is
    // none to give it), is passed over.
    const QByteArray type = mimeType.toUtf8();
    std::vector<std::unique_ptr<GAppInfo, decltype(unref)>> candidates;
    if (GAppInfo* preferred = gio->pfnDefaultForType(type.constData(), FALSE))
        candidates.emplace_back(preferred, unref);
    GList* all = gio->pfnAllForType(type.constData());
    for (GList* item = all; item; item = item->next)
        candidates.emplace_back(static_cast<GAppInfo*>(item->data), unref);
    gio->pfnListFree(all);

    const GType desktopEntry = gio->pfnDesktopAppInfoType();
    for (const auto& info : candidates) {
        auto* instance = reinterpret_cast<GTypeInstance*>(info.get());
        if (gio->pfnIsA(instance, desktopEntry)) {
            auto* entry = reinterpret_cast<GDesktopAppInfo*>(info.get());
            if (gio->pfnIsHidden(entry) || gio->pfnGetBoolean(entry, G_KEY_FILE_DESKTOP_KEY_TERMINAL))
                continue;
        }
        const char* exec = gio->pfnCommandLine(info.get());
        DesktopLaunch launch;
        if (!exec || !ExpandExecLine(QString::fromUtf8(exec), file, &launch.strProgram, &launch.args))
            continue;
        const char* id = gio->pfnId(info.get());
        launch.strDesktopId = id ? QString::fromUtf8(id) : QString();
        *pLaunch = launch;
        return true;
    }
    return false;
}
