// The texts of the file-information sheet, from the file information record
// (layout in VeltaApi.h): the Generic page's type and playback time and the
// rows of the Video and Audio pages.
#pragma once

#include "VeltaApi.h"

#include <QString>

#include <cstdint>
#include <vector>

struct InfoRow {
    QString strItem;        // column "Item", from the string table
    QString strInformation; // column "Information"
};

// "PCM audio" for a file the WAV reader accepted, else by stream type
// ("MPEG audio", "MPEG1 video", ...), empty for an unknown type.
QString FileTypeText(bool bPcm, int32_t nStreamType);

// "h:mm:ss", rounded to the nearest second.
QString PlaybackTimeText(uint32_t nMilliseconds);

// Which pages a file has: no Video page for PCM and MPEG audio, no Audio
// page for MPEG video elementary streams.
bool HasVideoPage(bool bPcm, int32_t nStreamType);
bool HasAudioPage(int32_t nStreamType);

// Standard, image size, bit rate, aspect ratio; for MPEG-2 video and program
// streams also profile and level and field sequence.
std::vector<InfoRow> VideoInfoRows(const FileInfoRecord& info);

// Sampling rate, layer, emphasis, channel, bit rate and the flags.
std::vector<InfoRow> AudioInfoRows(const FileInfoRecord& info, bool bPcm);
