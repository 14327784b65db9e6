// Small helpers of the application object that several parts of the program
// call.
#pragma once

#include <QString>

class QWidget;

// Longest path accepted, in bytes as the system has it, without the terminator (the hand-off
// and the path buffers hold 520 bytes).
inline constexpr int kMaxPathBytes = 519;

// The absolute form of an existing path: "." and ".." resolved, symbolic links
// kept. False (and pOut emptied) when the path does not exist, is empty or is
// longer than kMaxPathBytes before or after resolution.
bool CanonicalizePath(const QString& path, QString* pOut);

// The file's size in whole KB with thousands separators ("1,000KB"); false when
// it is not a regular file or cannot be opened, leaving pOut alone.
bool FormatFileSizeKB(const QString& path, QString* pOut);

// Picture size of a conversion type (0 720 wide, 1 352 x 240/288, 2 352 x
// 480/576) in a TV system (1 = 625 lines). Other codes leave the outputs alone.
void GetFrameSize(int* pnWidth, int* pnHeight, int nTvSystem, int nSizeCode);

// The user's videos folder: $XDG_VIDEOS_DIR, else the desktop's movies
// location, else ~/Videos; created when it does not exist.
QString VideosFolder();
// A path as the program stores it, made absolute: a relative one (the default
// current file "capture.m2p") lies in the videos folder.
QString PathInVideosFolder(const QString& path);

// Playable by the decoder (or, once it exists, by the PCM player).
bool IsPlayableFile(const QString& path);

// "path\n\nThis file is not an MPEG file, ..." through the main window.
void ShowUnsupportedFileMessage(const QString& path);
// "path\n\nThis file does not exist." through the main window.
void ShowMissingFileMessage(const QString& path);

// Enables or disables a child and repaints what lies behind it on a skinned
// parent.
void EnableAndRedrawControl(QWidget* pParent, QWidget* pControl, bool bEnable);

// True on a Wayland display, where a client can neither place its windows
// nor learn where they are: moves and full screen go through the compositor.
bool IsWaylandPlatform();
