// The Audio page of the file-information sheet (dialog 135, list 1136).
#pragma once

#include "fileinfo/PageInfoList.h"

#include "VeltaApi.h"

class CPageInfoAudio : public CPageInfoList {
    Q_OBJECT
public:
    static constexpr int IDD = 135;

    explicit CPageInfoAudio(QWidget* pParent = nullptr);

    // bPcm: the WAV reader described the file.
    void InitPage(const FileInfoRecord& info, bool bPcm);
};
