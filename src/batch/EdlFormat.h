// CMX 3600 edit decision lists, as editing tools exchange them.
//
// Reading: each video event's source in and out become a clip (the record
// side is ignored). A CMX source out is the first frame after the clip, so
// the clip's last frame is one before it. The clip is named by the event's
// "* FROM CLIP NAME:" comment ("* TO CLIP NAME:" for the incoming clip of a
// transition); without one the caller names it from the reel and the event
// number. A dissolve, wipe or key takes the incoming line's source range; the
// outgoing line of the same event is part of the transition, not a clip.
// Audio-only events are counted, black (BL) events skipped with a reason.
// Time codes are drop-frame after "FCM: DROP FRAME" or with a ";" before
// the frame.
//
// Writing: "TITLE:", "FCM: NON-DROP FRAME", then one cut per clip with the
// record side equal to the source side, its file's base name in a
// "* FROM CLIP NAME:" comment and its comment in "* COMMENT:".
#pragma once

#include "batch/BatchClip.h"
#include "batch/ClipListImport.h"

#include <QString>

#include <vector>

// strText: the file's text (any line ends). nFps: the batch's rate.
ClipListImport ReadEdl(const QString& strText, int nFps);

// The name of an event without a clip name comment: "REEL_007".
QString EdlFallbackName(const QString& strReel, int nEvent);

// The reel written for a row: its own, else strTape, else "AX" (the CMX name
// of a source without a tape name); blanks become "_".
QString EdlReel(const CBatchClip& row, const QString& strTape);

// The whole file, CRLF line ends; rows' In and Out read at nFps.
QString WriteEdl(const QString& strTitle, const std::vector<CBatchClip>& rows, const QString& strTape, int nFps);
