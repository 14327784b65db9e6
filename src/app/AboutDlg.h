// The About box (dialog 104): the logo, the version line and the copyright
// line. The texts come from the program's version record: the product
// version "major.minor", or on a Japanese system the file version
// "major.minor.patch", and the copyright notice.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// What the program's version resource held on the original platform; here
// it is the CMake project version and copyright line built in.
struct VersionResource {
    bool bPresent = false;
    QString strProductVersion; // "1.0"
    QString strFileVersion;    // "1.0.0"
    QString strLegalCopyright;
};

// The version record of this program.
VersionResource ProgramVersionResource();

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
    // With another version record (for a build without one: empty lines).
    CAboutDlg(const VersionResource& version, QWidget* pParent);

    // "Version 1.0" (or the file version on a Japanese system); empty without
    // a version record.
    const QString& VersionText() const { return m_strVersion; }
    const QString& LegalNotice() const { return m_strLegalNotice; }
    // Where the logo is drawn (the hidden marker control 1122).
    QRect LogoRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void Build();

    QString m_strLegalNotice;
    QString m_strVersion;
    QWidget* m_pLogoMarker = nullptr;
};
