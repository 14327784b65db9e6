// Time codes as editing tools and spreadsheets write them: "HH:MM:SS:FF"
// (non-drop), "HH:MM:SS;FF" (drop-frame: also "." or "," before the frame)
// or a bare frame count. Unlike CTimecode::Parse, which reads whatever is
// typed into a field, these are checked: a field out of range or a text that
// is not a time code is refused with its reason, so that a list row can be
// skipped and said why.
//
// Drop-frame counting exists at 30 fps only (29.97 NTSC): its labels skip
// frames 0 and 1 of every minute that is not a multiple of ten. A drop-frame
// label is converted to the batch's non-drop frame count of the same tape
// position, i.e. the number of frames since 00:00:00;00. At 25 fps there is
// no drop-frame counting and a ";" reads like ":".
#pragma once

#include <QString>

#include <cstdint>

struct ClipTimecodeReading {
    bool bOk = false;
    int32_t nFrames = 0; // frames at the batch's rate, non-drop
    bool bDropFrame = false;
    QString strReason; // why it was refused
};

// bDropFrame: the list says its time codes are drop-frame (an EDL's
// "FCM: DROP FRAME"); a ";" before the frame says so for one time code.
// bAllowFrameCount: a text of digits only is a frame count (CSV); an EDL
// takes time codes only.
ClipTimecodeReading ReadClipTimecode(const QString& strText, int nFps, bool bDropFrame, bool bAllowFrameCount);

// Frames since 00:00:00;00 of a drop-frame label at 30 fps (not validated).
int32_t DropFrameToFrames(int nHours, int nMinutes, int nSeconds, int nFrame);

// "HH:MM:SS:FF", non-drop, as editing tools read it.
QString FormatClipTimecode(int32_t nFrames, int nFps);
