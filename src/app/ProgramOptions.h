// The Linux side of the command line: "--help" and "--version" answer and end
// the program before any window or display is needed, and a word beginning
// with "--" that neither the program nor Qt knows is an error, not a file.
// Single-dash and "/" switches ("-ID:2", "/VEP:a.vep") keep their own rules
// (CommandLine.h): an unknown one of those only stops a file being opened.
// "--" ends the options: every word after it is a file name.
#pragma once

#include <QString>
#include <QStringList>

struct ProgramOptions {
    enum class Action {
        Run,     // go on: the interactive program or the headless batch
        Help,    // print HelpText() on standard output, exit 0
        Version, // print VersionText() on standard output, exit 0
        Error,   // print the error and UsageLine() on standard error, exit 2
    };
    Action action = Action::Run;
    QString strError; // for Error: "unrecognized option '--foo'"
};

// Reads the arguments after the program name. Qt's own options ("-platform
// wayland", also spelt "--platform") are let through for QApplication.
ProgramOptions ParseProgramOptions(const QStringList& args);

QString UsageLine();   // "Usage: ostrel [OPTION]... [FILE]"
QString HelpText();    // the usage line, what the program is, every option
QString VersionText(); // "ostrel 1.0.0" and the copyright line

// Exit status of a command line the program refuses.
constexpr int kExitUsage = 2;
