// A whole .reg file in memory: keys with their values, parsed from and
// written back to the registry editor's text form.
//
// Key paths are full paths below a hive, separated by "\" (e.g.
// "HKEY_CURRENT_USER\Software\PELMORA\Ostrel\Settings"); the abbreviations
// HKCU, HKLM, HKCR, HKU and HKCC are accepted. Key and value names compare
// without regard to case; the spelling a key or value was first stored with is
// kept, and a new key takes the stored spelling of the ancestors it shares
// with existing keys. The empty value name is the key's default value ("@").
#pragma once

#include "regfile/RegValue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>

namespace regfile {

class RegDocument {
public:
    // Reads "Windows Registry Editor Version 5.00" (or "REGEDIT4") text in
    // UTF-8, or UTF-16 with a byte-order mark; CRLF or LF. Never fails: what
    // cannot be understood is skipped and marks the document damaged. Text
    // without a valid header yields an empty, damaged document. An empty file
    // is a valid empty document.
    static RegDocument parse(const QByteArray& bytes);

    // True when parse() skipped anything: the source should not be
    // overwritten without keeping a copy.
    bool isDamaged() const { return m_bDamaged; }

    // The document as UTF-8 text with LF line ends; keys sorted by path,
    // values in the order they were stored.
    QByteArray toBytes() const;

    // A key exists when it was stored itself or any key below it was.
    bool hasKey(const QString& keyPath) const;
    std::optional<RegValue> value(const QString& keyPath, const QString& valueName) const;
    // Stored spellings of all keys, and of one key's values.
    QStringList keyPaths() const;
    QStringList valueNames(const QString& keyPath) const;

    // Each returns whether the document changed. Key paths that do not start
    // with a hive (HKEY_...) or hold control characters, and value names
    // containing line breaks, are refused (and skipped as damage when read).
    bool createKey(const QString& keyPath);
    bool setValue(const QString& keyPath, const QString& valueName, const RegValue& value);
    bool deleteValue(const QString& keyPath, const QString& valueName);
    // Removes the key and everything below it.
    bool deleteKey(const QString& keyPath);

    // "HKCU\\a\\\\b\\" -> "HKEY_CURRENT_USER\\a\\b": hive names expanded,
    // empty components dropped. Empty when nothing is left.
    static QString normalizeKeyPath(const QString& keyPath);

private:
    struct Key {
        QString path; // stored spelling
        QList<std::pair<QString, RegValue>> values;
    };

    Key* findKey(const QString& normalizedPath);
    const Key* findKey(const QString& normalizedPath) const;
    Key& ensureKey(const QString& normalizedPath, bool* pCreated);
    QString inheritedSpelling(const QString& normalizedPath) const;
    void parseLines(const QString& text);

    // Ordered so that a key comes right before the keys below it.
    std::map<QString, Key> m_keys;
    bool m_bDamaged = false;
};

} // namespace regfile
