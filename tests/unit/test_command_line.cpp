#include "app/CommandLine.h"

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
        {"unquoted path rebuilt", {S("/home/ann/My"), S("Clip.mpg")}, false, 0, false, false, S("/home/ann/My Clip.mpg")},
        {"IDX is not ID", {S("/IDX")}, false, 0, false, true, {}},
        {"absolute path is a file", {S("/tmp/clip.mpg")}, false, 0, false, false, S("/tmp/clip.mpg")},
        {"existing root entry is a file", {S("/tmp")}, false, 0, false, false, S("/tmp")},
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
