/*
 * Shows a file's video description as the rows of the shared list page.
 */
#include "fileinfo/PageInfoVideo.h"

#include "res/ResourceIds.h"

CPageInfoVideo::CPageInfoVideo(QWidget* pParent) : CPageInfoList(IDD, IDC_INFO_VIDEO_LIST, pParent) {}

void CPageInfoVideo::InitPage(const FileInfoRecord& info) { SetRows(VideoInfoRows(info)); }
