// The command line of the headless batch:
//   ostrel --batch-capture LIST [--deck virtual|serial:PATH] [--tape NAME]
// (options in any order; "--deck=..." works too). LIST is a .cbl, a CMX 3600
// .edl or a .csv / .tsv clip log; --tape names the tape in the deck (by
// default the list's first clip's), whose clips alone are captured. It runs a batch list
// without a window and is told apart from the interactive command line by
// the word "--batch-capture" alone.
#pragma once

#include <QString>
#include <QStringList>

struct HeadlessBatchOptions {
    enum class Deck {
        Settings, // the deck of "Setup communication" ("CplType", "CurComPort")
        Virtual,  // the built-in virtual VTR
        Serial,   // a VTR on the serial line at strSerialPath, for the stored COM port
    };
    QString strList;
    Deck deck = Deck::Settings;
    QString strSerialPath;
    QString strTape; // empty: the tape of the list's first clip
};

// True when the arguments (after the program name) ask for a headless batch.
bool IsBatchCaptureCommand(const QStringList& args);

// Parses the arguments after the program name; false with the reason in
// *pstrError for an unknown option, a missing list or a bad deck.
bool ParseBatchCaptureArgs(const QStringList& args, HeadlessBatchOptions* pOptions, QString* pstrError);

// "usage: ostrel --batch-capture LIST [--deck virtual|serial:PATH] [--tape NAME]"
QString BatchCaptureUsage();
