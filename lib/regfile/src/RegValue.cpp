#include "regfile/RegValue.h"

#include <QtEndian>

namespace regfile {

RegValue RegValue::fromDword(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(value, bytes.data());
    return fromRaw(quint32(RegType::Dword), bytes);
}

RegValue RegValue::fromQword(qint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian<qint64>(value, bytes.data());
    return fromRaw(quint32(RegType::Qword), bytes);
}

RegValue RegValue::fromString(const QString& text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0'); // the registry keeps the terminator
    return fromRaw(quint32(RegType::String), bytes);
}

RegValue RegValue::fromBinary(const QByteArray& bytes) { return fromRaw(quint32(RegType::Binary), bytes); }

RegValue RegValue::fromRaw(quint32 typeCode, const QByteArray& bytes)
{
    RegValue v;
    v.m_typeCode = typeCode;
    v.m_data = bytes;
    return v;
}

std::optional<qint32> RegValue::toDword() const
{
    if (type() != RegType::Dword || m_data.size() != 4)
        return std::nullopt;
    return qFromLittleEndian<qint32>(m_data.constData());
}

std::optional<qint64> RegValue::toQword() const
{
    if (type() != RegType::Qword || m_data.size() != 8)
        return std::nullopt;
    return qFromLittleEndian<qint64>(m_data.constData());
}

std::optional<QString> RegValue::toString() const
{
    if (type() != RegType::String && type() != RegType::ExpandString)
        return std::nullopt;
    QString text;
    text.reserve(m_data.size() / 2);
    for (qsizetype i = 0; i + 1 < m_data.size(); i += 2) {
        const char16_t unit = char16_t(uchar(m_data[i]) | (uchar(m_data[i + 1]) << 8));
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

} // namespace regfile
