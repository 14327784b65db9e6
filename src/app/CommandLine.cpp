#include "app/CommandLine.h"

#include "app/FileName.h"

#include <limits>

int ParseInstanceNumber(const QString& text)
{
    int i = 0;
    while (i < text.size()
           && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' || text[i] == u'\v'
               || text[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return 0;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(value);
}

bool IsSwitchWord(const QString& arg)
{
    if (arg.startsWith(u'-'))
        return arg.size() > 1;
    // "/" also begins every absolute path here: a word with a second "/" or
    // naming an existing file is a path, not a switch.
    if (!arg.startsWith(u'/') || arg.size() == 1)
        return false;
    return !arg.mid(1).contains(u'/') && !FileNameExists(arg);
}

void CStudioCommandLineInfo::Parse(const QStringList& args)
{
    bool bOptionsEnded = false;
    for (const QString& arg : args) {
        // "--" ends the switches: a file may then begin with "-".
        if (!bOptionsEnded && arg == QStringLiteral("--")) {
            bOptionsEnded = true;
            continue;
        }
        if (!bOptionsEnded && IsSwitchWord(arg))
            ParseParam(arg.mid(1), true);
        else
            ParseParam(arg, false);
    }
}

void CStudioCommandLineInfo::ParseParam(const QString& param, bool bFlag)
{
    if (!bFlag) {
        if (!m_strFileName.isEmpty())
            m_strFileName += u' ';
        m_strFileName += param;
        return;
    }
    m_bAnySwitch = true;
    if (param.compare(u"ID", Qt::CaseInsensitive) == 0) {
        m_bInstanceSwitch = true;
        return;
    }
    if (param.startsWith(u"ID:", Qt::CaseInsensitive)) {
        m_bInstanceSwitch = true;
        const QString value = param.mid(3);
        m_nInstanceNumber = value.toUtf8().size() <= kSwitchValueBytes ? ParseInstanceNumber(value) : 0;
        return;
    }
    if (param.startsWith(u"VEP:", Qt::CaseInsensitive)) {
        const QString value = param.mid(4);
        if (value.toUtf8().size() > kSwitchValueBytes)
            return;
        m_bEncodeFileSwitch = true;
        m_strFileName = value;
    }
}

bool CStudioCommandLineInfo::ShowSplash(const QStringList& args)
{
    for (const QString& arg : args) {
        if (!IsSwitchWord(arg))
            continue;
        const QString name = arg.mid(1);
        if (name.compare(u"Embedding", Qt::CaseInsensitive) == 0
            || name.compare(u"Automation", Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}
