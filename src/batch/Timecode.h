// Time codes of a batch: whole frames, counted non-drop at 30 or 25 frames a
// second, in three forms: the frame count, the text "hh:mm:ss;ff" shown in
// the list and the fields, and the deck library's four-byte record.
#pragma once

#include "deck/DeckLibrary.h"

#include <QString>

#include <cstdint>

class CTimecode {
public:
    // Reads digit groups from the right: frame, seconds, minutes, hours; any
    // run of non-digits separates them, text after the last digit and beyond
    // the fourth separator is ignored, a missing or empty group is 0, no sign
    // is read and groups are not range-checked ("0:0:0;45" at 30 fps is 45).
    // Never fails; saturates at INT32_MAX for absurdly long digit groups.
    static int32_t Parse(const QString& strText, int nFps);

    // "%02d:%02d:%02d;%02d"; hours do not wrap and print with more digits
    // from 100 on.
    static QString Format(int32_t nFrames, int nFps);

    // Frames of a deck time code; *pstrText (when given) receives its four
    // bytes printed in the text form.
    static int32_t FromDeck(const DeckTimecode& tc, int nFps, QString* pstrText = nullptr);

    // The deck record of a frame count (hours cut to 8 bits); *pnPacked
    // (when given) receives it packed for CPL_Seek.
    static DeckTimecode ToDeck(int32_t nFrames, int nFps, int32_t* pnPacked = nullptr);
};
