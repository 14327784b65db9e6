#include "app/BatchCommandLine.h"
#include "app/CommandLine.h"
#include "app/ProgramOptions.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
    const char* name;
    QStringList args;
    bool bInstance;
    int nInstance;
    bool bVep;
    bool bAnySwitch;
    QString fileName;
};

QString S(const char* text) { return QString::fromUtf8(text); }

} // namespace

TEST(CommandLine, SwitchTable)
{
    const QString longValue(300, u'7');
    const CommandLineCase cases[] = {
        {"bare ID", {S("/ID")}, true, 0, false, true, {}},
        {"numbered", {S("/ID:2")}, true, 2, false, true, {}},
        {"lower case and dash", {S("-id:3")}, true, 3, false, true, {}},
        {"no digits", {S("/ID:x")}, true, 0, false, true, {}},
        {"blanks and sign", {S("/ID: +12abc")}, true, 12, false, true, {}},
        {"number beyond int", {S("/ID:99999999999")}, true, 0, false, true, {}},
        {"value beyond 255 bytes", {S("/ID:") + longValue}, true, 0, false, true, {}},
        {"unknown switch keeps file", {S("/foo"), S("clip.mpg")}, false, 0, false, true, S("clip.mpg")},
        {"vep then word", {S("/VEP:a.vep"), S("clip")}, false, 0, true, true, S("a.vep clip")},
        {"overlong vep is no vep", {S("/VEP:") + longValue}, false, 0, false, true, {}},
        {"unquoted path rebuilt",
         {S("/home/ann/My"), S("Clip.mpg")},
         false,
         0,
         false,
         false,
         S("/home/ann/My Clip.mpg")},
        {"IDX is not ID", {S("/IDX")}, false, 0, false, true, {}},
        {"absolute path is a file", {S("/tmp/clip.mpg")}, false, 0, false, false, S("/tmp/clip.mpg")},
        {"existing root entry is a file", {S("/tmp")}, false, 0, false, false, S("/tmp")},
        {"after -- a dash is a file",
         {S("/ID"), S("--"), S("-take"), S("2.mpg")},
         true,
         0,
         false,
         true,
         S("-take 2.mpg")},
    };
    for (const auto& c : cases) {
        CStudioCommandLineInfo info;
        info.Parse(c.args);
        EXPECT_EQ(info.m_bInstanceSwitch, c.bInstance) << c.name;
        EXPECT_EQ(info.m_nInstanceNumber, c.nInstance) << c.name;
        EXPECT_EQ(info.m_bEncodeFileSwitch, c.bVep) << c.name;
        EXPECT_EQ(info.m_bAnySwitch, c.bAnySwitch) << c.name;
        EXPECT_EQ(info.m_strFileName, c.fileName) << c.name;
    }
}

TEST(CommandLine, SplashIsOffForEmbeddingAndAutomation)
{
    EXPECT_TRUE(CStudioCommandLineInfo::ShowSplash({S("clip.mpg")}));
    EXPECT_FALSE(CStudioCommandLineInfo::ShowSplash({S("/Embedding")}));
    EXPECT_FALSE(CStudioCommandLineInfo::ShowSplash({S("-automation")}));
    EXPECT_TRUE(CStudioCommandLineInfo::ShowSplash({S("Embedding")}));
}

TEST(CommandLine, HeadlessBatchArguments)
{
    using Deck = HeadlessBatchOptions::Deck;
    struct Case {
        const char* name;
        QStringList args;
        bool bOk;
        QString list;
        Deck deck;
        QString serial;
        QString tape = {};
    };
    const Case cases[] = {
        {"list only: the deck of the settings",
         {S("--batch-capture"), S("night.cbl")},
         true,
         S("night.cbl"),
         Deck::Settings,
         {}},
        {"virtual deck, options in any order",
         {S("--deck"), S("virtual"), S("--batch-capture"), S("a.cbl")},
         true,
         S("a.cbl"),
         Deck::Virtual,
         {}},
        {"serial deck with =",
         {S("--batch-capture=a b.cbl"), S("--deck=serial:/dev/pts/7")},
         true,
         S("a b.cbl"),
         Deck::Serial,
         S("/dev/pts/7")},
        {"missing list", {S("--batch-capture")}, false, {}, Deck::Settings, {}},
        {"an option is not the list", {S("--batch-capture"), S("--deck"), S("virtual")}, false, {}, Deck::Settings, {}},
        {"unknown deck", {S("--batch-capture"), S("a.cbl"), S("--deck"), S("tape")}, false, {}, Deck::Settings, {}},
        {"serial without a path",
         {S("--batch-capture"), S("a.cbl"), S("--deck"), S("serial:")},
         false,
         {},
         Deck::Settings,
         {}},
        {"unknown option", {S("--batch-capture"), S("a.cbl"), S("--fast")}, false, {}, Deck::Settings, {}},
        {"a second list", {S("--batch-capture"), S("a.cbl"), S("b.cbl")}, false, {}, Deck::Settings, {}},
        {"an edit list with the tape in the deck",
         {S("--batch-capture"), S("cut.edl"), S("--tape"), S("B002")},
         true,
         S("cut.edl"),
         Deck::Settings,
         {},
         S("B002")},
        {"tape with =",
         {S("--tape= A001 "), S("--batch-capture"), S("log.csv")},
         true,
         S("log.csv"),
         Deck::Settings,
         {},
         S("A001")},
        {"tape without a name", {S("--batch-capture"), S("a.edl"), S("--tape")}, false, {}, Deck::Settings, {}},
        {"two tapes", {S("--batch-capture"), S("a.edl"), S("--tape=A"), S("--tape=B")}, false, {}, Deck::Settings, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsBatchCaptureCommand(c.args));
        HeadlessBatchOptions options;
        QString error;
        ASSERT_EQ(ParseBatchCaptureArgs(c.args, &options, &error), c.bOk) << error.toStdString();
        if (!c.bOk) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(options.strList, c.list);
        EXPECT_EQ(options.deck, c.deck);
        EXPECT_EQ(options.strSerialPath, c.serial);
        EXPECT_EQ(options.strTape, c.tape);
    }
    // The interactive command line is left alone, a file named like the switch too.
    EXPECT_FALSE(IsBatchCaptureCommand({S("/ID:2"), S("clip.mpg")}));
    EXPECT_FALSE(IsBatchCaptureCommand({S("/home/ann/--batch-capture.mpg")}));
}

TEST(CommandLine, LinuxOptions)
{
    using Action = ProgramOptions::Action;
    struct Case {
        const char* name;
        QStringList args;
        Action action;
        const char* error;
    };
    const Case cases[] = {
        {"nothing", {}, Action::Run, ""},
        {"a file and switches", {S("/ID:2"), S("-VEP:a.vep"), S("clip.mpg")}, Action::Run, ""},
        {"help wins over a file", {S("clip.mpg"), S("--help")}, Action::Help, ""},
        {"version", {S("--version")}, Action::Version, ""},
        {"help after an unknown option", {S("--bogus"), S("--help")}, Action::Help, ""},
        {"unknown option", {S("--bogus"), S("clip.mpg")}, Action::Error, "unrecognized option '--bogus'"},
        {"unknown option with a value",
         {S("--fullscreen=yes")},
         Action::Error,
         "unrecognized option '--fullscreen=yes'"},
        {"Qt's option and its value", {S("--platform"), S("wayland"), S("clip.mpg")}, Action::Run, ""},
        {"Qt's option with =", {S("--style=Fusion")}, Action::Run, ""},
        {"Qt's value is not an option", {S("--platform"), S("--bogus")}, Action::Run, ""},
        {"after -- nothing is an option", {S("--"), S("--help"), S("--bogus")}, Action::Run, ""},
        {"the batch's own options", {S("--batch-capture"), S("a.cbl"), S("--deck=virtual")}, Action::Run, ""},
        {"the batch judges the rest with its own usage",
         {S("--batch-capture"), S("a.edl"), S("--tape"), S("B002"), S("--fast")},
         Action::Run,
         ""},
        {"--deck without a batch", {S("--deck"), S("virtual")}, Action::Error, "unrecognized option '--deck'"},
        {"single dash is a switch", {S("-bogus")}, Action::Run, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramOptions options = ParseProgramOptions(c.args);
        EXPECT_EQ(options.action, c.action);
        EXPECT_EQ(options.strError, S(c.error));
    }
    EXPECT_TRUE(HelpText().startsWith(UsageLine() + u'\n'));
    for (const char* option : {"--help", "--version", "--batch-capture", "--tape", "-ID:N", "-VEP:FILE"})
        EXPECT_TRUE(HelpText().contains(S(option))) << option;
    EXPECT_TRUE(VersionText().startsWith(
        S("ostrel %1.%2.%3\n").arg(OSTREL_VERSION_MAJOR).arg(OSTREL_VERSION_MINOR).arg(OSTREL_VERSION_PATCH)));
}
