// The per-user settings of the program: three sections (general, capture,
// playback) in the settings store (lib/regfile, the user's Ostrel.reg), read
// and written through named settings that carry their built-in default.
//
// Reads never fail: a missing file, key or value, a value of another kind
// (a string where a number is expected, a qword or anything larger than
// 4 bytes, a number where text is expected), an unreadable file and whatever
// of a damaged file cannot be made out all yield the reader's default. A write
// that cannot be done is retried and then reported (device/SettingsWriter.h).
// Nothing is cached: every read and write goes to the file, so the values of
// another running instance are seen and never overwritten wholesale.
//
// Where a section lives (below HKEY_CURRENT_USER\Software\<company>\<application>,
// N being the instance number):
//
//   section    named settings, N = 0 / N >= 1       CRegSettings, N = 0 / N >= 1
//   General    Settings          / N\Settings          Settings          / Settings\N
//   Capture    Settings\Capture  / N\Settings\Capture  Settings\Capture  / Settings\N\Capture
//   Playback   Settings\Playback / N\Settings\Playback Settings\Playback / Settings\N\Playback
//
// N comes from a numbered start ("ID:N"). Both compositions are part of the
// stored format; for N = 0 both front ends share the keys.
#pragma once

#include <QString>

// The section numbers are stored nowhere but are part of the interface:
// a number outside 0..2 reads as 0 (or leaves a string unchanged) and
// writes nothing.
enum class SettingsSection : int {
    General = 0,
    Capture = 1,
    Playback = 2,
};

// The profile of this process: which keys the named settings use.
struct SettingsProfileConfig {
    QString strCompanyKey = QStringLiteral("PELMORA");
    QString strApplication = QStringLiteral("Ostrel");
    // Profile section names as the application object holds them; for a
    // numbered instance already prefixed with "N\" (see ForInstance).
    QString strGeneralSection = QStringLiteral("Settings");
    QString strCaptureSection = QStringLiteral("Settings\\Capture");
    QString strPlaybackSection = QStringLiteral("Settings\\Playback");
    // N of "ID:N"; 0 without one. Used by CRegSettings' composition.
    int nInstanceNumber = 0;

    // The standard profile of instance N: the three section names prefixed
    // with "N\" when N != 0, the instance number set.
    static SettingsProfileConfig ForInstance(int nInstance);
    // "N\<section>" for N != 0; the section unchanged for N == 0.
    static QString NumberedSection(const QString& strSection, int nInstance);
};

// Process-wide profile. Start-up calls Configure once, after parsing the
// command line and before any setting is read; until then the standard
// profile of instance 0 applies. Safe to read from any thread.
class SettingsProfile {
public:
    static void Configure(const SettingsProfileConfig& config);
    static SettingsProfileConfig Current();

    // Full key path of the profile section, e.g.
    // "HKEY_CURRENT_USER\Software\PELMORA\Ostrel\3\Settings\Capture";
    // empty for a section outside 0..2.
    static QString SectionKeyPath(SettingsSection section);
    // The user's settings file, $XDG_CONFIG_HOME/PELMORA/Ostrel.reg.
    static QString FilePath();
};

// A named integer setting, stored as a dword (signed 32-bit).
class CIntSetting {
public:
    CIntSetting(const QString& strName, int nDefault);

    // The stored number, or the default when it is missing or not a dword;
    // 0 for a section outside 0..2.
    int Read(SettingsSection section) const;
    // Stores the number, creating the file and keys as needed. Returns whether
    // it was stored; nothing is done for a section outside 0..2.
    bool Write(SettingsSection section, int nValue) const;
    // The built-in default, without touching the store.
    int Default() const { return m_nDefault; }
    const QString& Name() const { return m_strName; }

private:
    QString m_strName;
    int m_nDefault;
};

// A named string setting.
class CStringSetting {
public:
    CStringSetting(const QString& strName, const QString& strDefault);

    // strOut receives the stored text, or the default when it is missing or
    // not text; a section outside 0..2 leaves strOut unchanged.
    void Read(SettingsSection section, QString& strOut) const;
    // Stores the text. Returns whether it was stored; nothing is done for a
    // section outside 0..2.
    bool Write(SettingsSection section, const QString& strText) const;
    const QString& Default() const { return m_strDefault; }
    const QString& Name() const { return m_strName; }

private:
    QString m_strName;
    QString m_strDefault;
};
