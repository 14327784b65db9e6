// A scoped key of the user's settings store, for the few places that read a
// value once (start-up's "ModeState") or keep short strings (the batch capture
// folder and file). Lives on the stack of one function call.
//
// Its key path is "Software\Pelmora\Ostrel\Settings", then "\N" for a numbered
// instance N, then nothing for General, "\Capture" or "\Playback" (any other
// section number adds nothing). Names compare without regard to case, so this
// is the same tree as the named settings' "Software\PELMORA\Ostrel"; note the
// different place of N (see device/Settings.h).
#pragma once

#include "device/Settings.h"

#include <QString>

class CRegSettings {
public:
    // The capacity of the callers' text buffers, terminator included, counted
    // in UTF-8 bytes.
    static constexpr int kBufferBytes = 260;

    // Composes the key path from the profile's instance number and opens the
    // key, creating it (and the file) when it does not exist yet.
    explicit CRegSettings(SettingsSection section);
    CRegSettings(const CRegSettings&) = delete;
    CRegSettings& operator=(const CRegSettings&) = delete;

    // 0 when the key is open; otherwise the errno of the failed create
    // (EACCES, ENOLCK, EIO, ...). Reads yield defaults and writes do nothing
    // while it is not 0.
    int Status() const { return m_nStatus; }
    // Below HKEY_CURRENT_USER, e.g. "Software\Pelmora\Ostrel\Settings\3\Capture".
    const QString& KeyPath() const { return m_strKeyPath; }

    // The stored number when it is a dword (4 bytes); otherwise nDefault.
    int ReadInt(const QString& strName, int nDefault) const;
    // *pBuffer receives the stored text when it is text that fits the buffer
    // (UTF-8 length + terminator <= kBufferBytes); otherwise the default, cut
    // to fit at a character boundary. A null pBuffer does nothing.
    void ReadString(const QString& strName, const QString& strDefault, QString* pBuffer) const;
    // Stores the text when the key is open. Returns 0 or the errno of the
    // failed write (EBADF when the key is not open).
    int WriteString(const QString& strName, const QString& strText);
    // (No integer write: nothing needs one.)

private:
    QString m_strKeyPath;  // below HKEY_CURRENT_USER
    QString m_strFullPath; // with the hive
    QString m_strFile;
    int m_nStatus = 0;
};
