#include "app/ProgramOptions.h"

#include "app/BatchCommandLine.h"

namespace {

// QGuiApplication's and QApplication's options, which Qt also accepts with
// two dashes; the first group takes a value in the next word.
const char* const kQtValueOptions[] = {
    "platform",     "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon",  "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",      "geometry",           "name",          "title",  "visual",
    "qmljsdebugger"};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

bool IsQtOption(const QString& name, bool* pTakesValue)
{
    const QString bare = name.section(u'=', 0, 0);
    for (const char* option : kQtValueOptions)
        if (bare == QLatin1String(option)) {
            *pTakesValue = !name.contains(u'=');
            return true;
        }
    for (const char* option : kQtFlagOptions)
        if (name == QLatin1String(option)) {
            *pTakesValue = false;
            return true;
        }
    return false;
}

} // namespace

ProgramOptions ParseProgramOptions(const QStringList& args)
{
    ProgramOptions result;
    const bool bBatch = IsBatchCaptureCommand(args);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QStringLiteral("--"))
            break;
        if (arg == QStringLiteral("--help"))
            return {ProgramOptions::Action::Help, {}};
        if (arg == QStringLiteral("--version"))
            return {ProgramOptions::Action::Version, {}};
        if (!arg.startsWith(QStringLiteral("--")))
            continue;
        // The headless batch checks its own options, with its own usage line.
        if (bBatch)
            continue;
        bool bTakesValue = false;
        if (IsQtOption(arg.mid(2), &bTakesValue)) {
            if (bTakesValue)
                ++i;
            continue;
        }
        if (result.action == ProgramOptions::Action::Run)
            result = {ProgramOptions::Action::Error, QStringLiteral("unrecognized option '%1'").arg(arg)};
    }
    return result;
}

QString UsageLine() { return QStringLiteral("Usage: ostrel [OPTION]... [FILE]"); }

QString HelpText()
{
    return UsageLine() + QStringLiteral(R"(
MPEG capture and playback studio for the Velta board.
With FILE (an MPEG or WAV file) it starts playing it; a running Ostrel is
handed the file instead.

  -ID                 start another instance beside a running one
  -ID:N               start instance N, with its own settings and board N
  -VEP:FILE           give the encoder the video encoding parameter FILE
  --batch-capture LIST [--deck virtual|serial:PATH] [--tape NAME]
                      record the clips of a batch list without a window
                      (exit status 0 all whole, 1 not all, 2 bad list, 3 no board)
  --help              show this help and exit
  --version           show the version and exit

Switches may also begin with "/" (/ID:2). Qt's options such as
-platform wayland or -style Fusion are accepted too.
The user manual: Help > User Manual in the program, or man ostrel.
)");
}

QString VersionText()
{
    return QStringLiteral("ostrel %1.%2.%3\n%4\n")
        .arg(OSTREL_VERSION_MAJOR)
        .arg(OSTREL_VERSION_MINOR)
        .arg(OSTREL_VERSION_PATCH)
        .arg(QStringLiteral(OSTREL_COPYRIGHT));
}
