// One typed registry value, held the way the registry holds it: a type code
// and raw bytes (numbers little-endian, strings UTF-16LE with their NUL).
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace regfile {

// Type codes as the .reg form numbers them in "hex(N):".
enum class RegType : quint32 {
    None = 0,
    String = 1,       // "text"
    ExpandString = 2, // hex(2):
    Binary = 3,       // hex:
    Dword = 4,        // dword:
    DwordBigEndian = 5,
    Link = 6,
    MultiString = 7, // hex(7):
    Qword = 11,      // hex(b):
};

class RegValue {
public:
    RegValue() = default;

    static RegValue fromDword(qint32 value);
    static RegValue fromQword(qint64 value);
    static RegValue fromString(const QString& text);
    static RegValue fromBinary(const QByteArray& bytes);
    // Any type code with its raw bytes, as a "hex(N):" line carries them.
    static RegValue fromRaw(quint32 typeCode, const QByteArray& bytes);

    quint32 typeCode() const { return m_typeCode; }
    RegType type() const { return static_cast<RegType>(m_typeCode); }
    // The bytes as the registry stores them; size() is what "larger than
    // 4 bytes" measures.
    const QByteArray& data() const { return m_data; }
    qsizetype size() const { return m_data.size(); }

    // The number of a dword value (exactly 4 bytes); nothing for any other kind.
    std::optional<qint32> toDword() const;
    // The number of a qword value (exactly 8 bytes); nothing otherwise.
    std::optional<qint64> toQword() const;
    // The text of a string or expandable-string value, up to its first NUL;
    // nothing for any other kind.
    std::optional<QString> toString() const;

    friend bool operator==(const RegValue&, const RegValue&) = default;

private:
    quint32 m_typeCode = 0;
    QByteArray m_data;
};

} // namespace regfile
