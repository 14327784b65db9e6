#include "fileinfo/PageInfoAudio.h"

#include "res/ResourceIds.h"

CPageInfoAudio::CPageInfoAudio(QWidget* pParent) : CPageInfoList(IDD, IDC_INFO_AUDIO_LIST, pParent) {}

void CPageInfoAudio::InitPage(const FileInfoRecord& info, bool bPcm) { SetRows(AudioInfoRows(info, bPcm)); }
