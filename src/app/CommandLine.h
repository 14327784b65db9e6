// The program's command line: the switches "ID", "ID:n" and "VEP:path" (each
// introduced by "/" or "-", compared without regard to case) and a file to
// play (see IsSwitchWord for how "/" tells a switch from a path). Words
// without a leading "/" or "-" are joined with single blanks, so an unquoted
// path with blanks is rebuilt; after a word "--" every word is such a word.
//
// Bounds: the text after "ID:" or "VEP:" may hold at most 255 bytes. A longer
// "VEP:" path is not truncated into another path: the switch then counts only
// as an unknown switch. An "ID:" number that does not fit an int gives 0. The
// file-name string is kept whole here; CanonicalizePath refuses it when it is
// longer than a path may be.
#pragma once

#include <QString>
#include <QStringList>

class CStudioCommandLineInfo {
public:
    // Parses the arguments after the program name.
    void Parse(const QStringList& args);
    // One word: bFlag when it began with "/" or "-" (already stripped).
    void ParseParam(const QString& param, bool bFlag);

    // The standard record's show-splash flag: cleared by "Embedding" and
    // "Automation".
    static bool ShowSplash(const QStringList& args);

    bool m_bInstanceSwitch = false;
    bool m_bEncodeFileSwitch = false;
    bool m_bAnySwitch = false;
    int m_nInstanceNumber = 0;
    QString m_strFileName;

    static constexpr int kSwitchValueBytes = 255;
};

// A word that introduces a switch: "-" and a name, or "/" and a name that is
// not a path (an absolute path also begins with "/": a word with a second "/"
// or naming an existing file is taken as a path).
bool IsSwitchWord(const QString& arg);

// The C library's atoi on a switch value, but without its overflow: leading
// blanks, an optional sign, digits up to the first non-digit; no digits or a
// value outside int gives 0.
int ParseInstanceNumber(const QString& text);
