#include "app/AppHelpers.h"

#include "app/FileName.h"
#include "app/RegularFile.h"
#include "device/Sessions.h"
#include "mainframe/MainFrame.h"
#include "playback/WavePlayer.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

#include "VeltaApi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWidget>

bool CanonicalizePath(const QString& path, QString* pOut)
{
    pOut->clear();
    if (path.isEmpty() || FileNameToBytes(path).size() > kMaxPathBytes)
        return false;
    if (!FileNameExists(path))
        return false;
    // cleanPath resolves "." and ".." by name and keeps symbolic links.
    const QString canonical = QDir::cleanPath(AbsoluteFileName(path));
    if (FileNameToBytes(canonical).size() > kMaxPathBytes)
        return false;
    *pOut = canonical;
    return true;
}

bool FormatFileSizeKB(const QString& path, QString* pOut)
{
    QFile file;
    if (!OpenRegularFile(&file, path, QIODevice::Unbuffered))
        return false;
    const qint64 size = file.size();
    if (size < 0)
        return true;
    const qint64 k = size / 1024;
    if (k >= 1000000)
        *pOut = QString::asprintf("%lld,%03lld,%03lldKB", k / 1000000, (k % 1000000) / 1000, k % 1000);
    else if (k >= 1000)
        *pOut = QString::asprintf("%lld,%03lldKB", k / 1000, k % 1000);
    else
        *pOut = QString::asprintf("%lldKB", k);
    return true;
}

void GetFrameSize(int* pnWidth, int* pnHeight, int nTvSystem, int nSizeCode)
{
    if (nSizeCode < 0 || nSizeCode > 2)
        return;
    const bool pal = nTvSystem == 1;
    *pnWidth = nSizeCode == 0 ? 720 : 352;
    if (nSizeCode == 1)
        *pnHeight = pal ? 288 : 240;
    else
        *pnHeight = pal ? 576 : 480;
}

QString VideosFolder()
{
    QString folder = qEnvironmentVariable("XDG_VIDEOS_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (folder.isEmpty())
        folder = QDir::home().filePath(QStringLiteral("Videos"));
    QDir().mkpath(folder);
    return folder;
}

QString PathInVideosFolder(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isAbsolute())
        return path;
    return QDir(VideosFolder()).filePath(path);
}

bool IsPlayableFile(const QString& path)
{
    // The WAV reader answers no whenever PCM playback is unavailable; the
    // file is then judged by the decoder alone.
    FileInfoRecord record{};
    // A WAVE file is playable only when the player can play its samples
    // (not compressed ones, nor a layout it does not know).
    if (WavePlayer().ReadWaveHeader(path, &record))
        return WavePlayer().CanPlayWave(path);
    return DEC_Get_File_Type(g_nDecoderSession, FileNameToBytes(path).constData(), &record) == 0;
}

void ShowUnsupportedFileMessage(const QString& path)
{
    const QString text = FormatStringId(IDS_FMT_PATH_AND_MESSAGE, path, LoadStringId(IDS_UNSUPPORTED_FILE));
    if (CMainFrame* pFrame = g_pMainFrame)
        pFrame->ShowMessage(text, QMessageBox::Warning);
}

void ShowMissingFileMessage(const QString& path)
{
    const QString text = FormatStringId(IDS_FMT_PATH_AND_MESSAGE, path, LoadStringId(IDS_FILE_NOT_FOUND));
    if (CMainFrame* pFrame = g_pMainFrame)
        pFrame->ShowMessage(text, QMessageBox::Warning);
}

void EnableAndRedrawControl(QWidget* pParent, QWidget* pControl, bool bEnable)
{
    if (!pControl)
        return;
    pControl->setEnabled(bEnable);
    if (pParent)
        pParent->update(pControl->geometry());
}

bool IsWaylandPlatform() { return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")); }
