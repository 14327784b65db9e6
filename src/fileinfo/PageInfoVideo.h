// The Video page of the file-information sheet (dialog 134, list 1035).
#pragma once

#include "fileinfo/PageInfoList.h"

#include "VeltaApi.h"

class CPageInfoVideo : public CPageInfoList {
    Q_OBJECT
public:
    static constexpr int IDD = 134;

    explicit CPageInfoVideo(QWidget* pParent = nullptr);

    void InitPage(const FileInfoRecord& info);
};
