// The Generic page of the file-information sheet (dialog 133): the file's
// icon, name, type, place, playback time and size.
#pragma once

#include "VeltaApi.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

class CPageInfoGeneric : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDD = 133;

    explicit CPageInfoGeneric(QWidget* pParent = nullptr);

    // Fills the page for a file: bPcm when the WAV reader accepted it, info
    // the record the reader or the decoder library made of it. The playback
    // time comes from the PCM player or the decoder library.
    void InitPage(const QString& path, bool bPcm, const FileInfoRecord& info);

    // The texts shown, by control id (1063 name, 1064 type, 1065 place,
    // 1043 playback time, 1034 size); empty for any other id.
    QString ControlText(int nId) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QWidget* m_pIconMarker;
    QLineEdit* m_pName;
    QLineEdit* m_pType;
    QLineEdit* m_pPlace;
    QLabel* m_pPlaybackTime;
    QLabel* m_pSize;
    QPixmap m_icon;
};
