#include "regfile/RegDocument.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace regfile {

namespace {

constexpr QStringView kHeaderV5 = u"Windows Registry Editor Version 5.00";
constexpr QStringView kHeaderV4 = u"REGEDIT4";

// Case-folded path with the separator mapped below every printable character,
// so that std::map keeps a key directly before the keys below it.
QString sortKey(const QString& normalizedPath)
{
    QString key = normalizedPath.toCaseFolded();
    key.replace(u'\\', QChar(1));
    return key;
}

bool isBelow(const QString& candidateSortKey, const QString& parentSortKey)
{
    return candidateSortKey.size() > parentSortKey.size() && candidateSortKey.startsWith(parentSortKey)
           && candidateSortKey[parentSortKey.size()] == QChar(1);
}

bool hasLineBreak(const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); }

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A quoted name or string starting at line[pos] == '"'. Only \\ and \" are
// escapes in this format; any other backslash stands for itself.
bool parseQuoted(QStringView line, qsizetype& pos, QString& out)
{
    out.clear();
    // A line whose name lacks its opening quote is damage, not a name one
    // character shorter (that character may be half of a surrogate pair).
    if (pos >= line.size() || line[pos] != u'"')
        return false;
    ++pos;
    while (pos < line.size()) {
        const QChar c = line[pos];
        if (c == u'\\' && pos + 1 < line.size() && (line[pos + 1] == u'\\' || line[pos + 1] == u'"')) {
            out.append(line[pos + 1]);
            pos += 2;
        } else if (c == u'"') {
            ++pos;
            return true;
        } else {
            out.append(c);
            ++pos;
        }
    }
    return false;
}

bool parseHexBytes(QStringView list, QByteArray& out)
{
    out.clear();
    if (list.trimmed().isEmpty())
        return true;
    const auto items = list.split(u',');
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QStringView item = items[i].trimmed();
        if (item.isEmpty() && i == items.size() - 1)
            break; // a trailing comma
        bool ok = false;
        const uint byte = item.toUInt(&ok, 16);
        if (!ok || item.size() > 2 || byte > 0xff)
            return false;
        out.append(char(byte));
    }
    return true;
}

// REGEDIT4 files hold text data in the 8-bit code page; keep it as UTF-16LE.
QByteArray widenLegacyText(const QByteArray& bytes)
{
    const QString text = QString::fromLatin1(bytes);
    QByteArray wide;
    for (QChar c : text) {
        wide.append(char(c.unicode() & 0xff));
        wide.append(char(c.unicode() >> 8));
    }
    return wide;
}

enum class ValueLine { Set, Delete, Bad };

ValueLine parseValueLine(QStringView line, bool bLegacy, QString& name, RegValue& value)
{
    qsizetype pos = 0;
    if (line.startsWith(u'@')) {
        name.clear();
        pos = 1;
    } else if (!parseQuoted(line, pos, name)) {
        return ValueLine::Bad;
    }
    while (pos < line.size() && line[pos].isSpace())
        ++pos;
    if (pos >= line.size() || line[pos] != u'=')
        return ValueLine::Bad;
    const QStringView data = line.mid(pos + 1).trimmed();

    if (data == u"-")
        return ValueLine::Delete;
    if (data.startsWith(u'"')) {
        qsizetype p = 0;
        QString text;
        if (!parseQuoted(data, p, text) || !data.mid(p).trimmed().isEmpty())
            return ValueLine::Bad;
        value = RegValue::fromString(text);
        return ValueLine::Set;
    }
    if (data.startsWith(u"dword:", Qt::CaseInsensitive)) {
        const QStringView digits = data.mid(6).trimmed();
        bool ok = false;
        const uint number = digits.toUInt(&ok, 16);
        if (!ok || digits.isEmpty() || digits.size() > 8 || digits.startsWith(u'+') || digits.startsWith(u'-'))
            return ValueLine::Bad;
        value = RegValue::fromDword(qint32(number));
        return ValueLine::Set;
    }
    if (data.startsWith(u"hex", Qt::CaseInsensitive)) {
        quint32 typeCode = quint32(RegType::Binary);
        qsizetype p = 3;
        if (p < data.size() && data[p] == u'(') {
            const qsizetype close = data.indexOf(u')', p);
            if (close < 0)
                return ValueLine::Bad;
            const QStringView digits = data.mid(p + 1, close - p - 1);
            bool ok = false;
            typeCode = digits.toUInt(&ok, 16);
            if (!ok || digits.isEmpty() || digits.size() > 8)
                return ValueLine::Bad;
            p = close + 1;
        }
        if (p >= data.size() || data[p] != u':')
            return ValueLine::Bad;
        QByteArray bytes;
        if (!parseHexBytes(data.mid(p + 1), bytes))
            return ValueLine::Bad;
        const auto type = RegType(typeCode);
        if (bLegacy && (type == RegType::String || type == RegType::ExpandString || type == RegType::MultiString))
            bytes = widenLegacyText(bytes);
        value = RegValue::fromRaw(typeCode, bytes);
        return ValueLine::Set;
    }
    return ValueLine::Bad;
}

QString quoted(const QString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    out.append(u'"');
    for (QChar c : s) {
        if (c == u'\\' || c == u'"')
            out.append(u'\\');
        out.append(c);
    }
    out.append(u'"');
    return out;
}

bool hasControlCharacters(const QString& s)
{
    for (QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// A surrogate without its partner (a file name's byte that is not UTF-8, as
// the program carries it) has no UTF-8 form: the quoted text would lose it.
bool hasUnpairedSurrogates(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (s.at(i).isSurrogate())
            return true;
    }
    return false;
}

// Long byte lists wrap like the registry editor's export: at most about 80
// columns, continued with "\" and two blanks.
void appendHexBytes(QString& line, const QByteArray& bytes, QString& out)
{
    constexpr qsizetype kMaxColumns = 77;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        QString piece = QString::number(uchar(bytes[i]), 16).rightJustified(2, u'0');
        if (i + 1 < bytes.size())
            piece.append(u',');
        if (i > 0 && line.size() + piece.size() > kMaxColumns) {
            out += line + u"\\\n"_s;
            line = u"  "_s;
        }
        line += piece;
    }
    out += line + u'\n';
}

void appendValue(const QString& name, const RegValue& value, QString& out)
{
    QString line = name.isEmpty() ? u"@"_s : quoted(name);
    line.append(u'=');

    if (value.type() == RegType::String) {
        const QString text = value.toString().value_or(QString());
        // Only text that survives the quoted form exactly is written quoted.
        if (!hasControlCharacters(text) && !hasUnpairedSurrogates(text) && RegValue::fromString(text) == value) {
            out += line + quoted(text) + u'\n';
            return;
        }
    }
    if (value.type() == RegType::Dword && value.size() == 4) {
        const auto number = quint32(*value.toDword());
        out += line + u"dword:"_s + QString::number(number, 16).rightJustified(8, u'0') + u'\n';
        return;
    }
    if (value.type() == RegType::Binary)
        line += u"hex:"_s;
    else
        line += u"hex("_s + QString::number(value.typeCode(), 16) + u"):"_s;
    appendHexBytes(line, value.data(), out);
}

} // namespace

QString RegDocument::normalizeKeyPath(const QString& keyPath)
{
    QStringList parts = keyPath.split(u'\\', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    static const std::pair<QStringView, QStringView> kHives[] = {
        {u"HKCU", u"HKEY_CURRENT_USER"}, {u"HKLM", u"HKEY_LOCAL_MACHINE"},  {u"HKCR", u"HKEY_CLASSES_ROOT"},
        {u"HKU", u"HKEY_USERS"},         {u"HKCC", u"HKEY_CURRENT_CONFIG"},
    };
    for (const auto& [abbreviation, full] : kHives) {
        if (parts[0].compare(abbreviation, Qt::CaseInsensitive) == 0)
            parts[0] = full.toString();
    }
    return parts.join(u'\\');
}

namespace {
bool isValidKeyPath(const QString& normalizedPath)
{
    // A control character would be written back as it is, but U+0001 is the
    // separator of the sort keys: such a key would be taken for a sibling's
    // ancestor and respelled on the next read.
    return normalizedPath.startsWith(u"HKEY_", Qt::CaseInsensitive) && !hasControlCharacters(normalizedPath);
}
} // namespace

RegDocument::Key* RegDocument::findKey(const QString& normalizedPath)
{
    const auto it = m_keys.find(sortKey(normalizedPath));
    return it == m_keys.end() ? nullptr : &it->second;
}

const RegDocument::Key* RegDocument::findKey(const QString& normalizedPath) const
{
    const auto it = m_keys.find(sortKey(normalizedPath));
    return it == m_keys.end() ? nullptr : &it->second;
}

QString RegDocument::inheritedSpelling(const QString& normalizedPath) const
{
    QStringList parts = normalizedPath.split(u'\\');
    for (qsizetype length = parts.size(); length > 0; --length) {
        const QString prefix = sortKey(parts.mid(0, length).join(u'\\'));
        const auto it = m_keys.lower_bound(prefix);
        if (it == m_keys.end() || (it->first != prefix && !isBelow(it->first, prefix)))
            continue;
        const QStringList stored = it->second.path.split(u'\\');
        for (qsizetype i = 0; i < length; ++i)
            parts[i] = stored[i];
        break;
    }
    return parts.join(u'\\');
}

RegDocument::Key& RegDocument::ensureKey(const QString& normalizedPath, bool* pCreated)
{
    const QString sk = sortKey(normalizedPath);
    auto it = m_keys.find(sk);
    *pCreated = it == m_keys.end();
    if (*pCreated)
        it = m_keys.emplace(sk, Key{inheritedSpelling(normalizedPath), {}}).first;
    return it->second;
}

bool RegDocument::hasKey(const QString& keyPath) const
{
    const QString path = normalizeKeyPath(keyPath);
    if (path.isEmpty())
        return false;
    const QString sk = sortKey(path);
    const auto it = m_keys.lower_bound(sk);
    return it != m_keys.end() && (it->first == sk || isBelow(it->first, sk));
}

std::optional<RegValue> RegDocument::value(const QString& keyPath, const QString& valueName) const
{
    const Key* key = findKey(normalizeKeyPath(keyPath));
    if (!key)
        return std::nullopt;
    for (const auto& [name, value] : key->values) {
        if (sameName(name, valueName))
            return value;
    }
    return std::nullopt;
}

QStringList RegDocument::keyPaths() const
{
    QStringList paths;
    for (const auto& [sk, key] : m_keys)
        paths.append(key.path);
    return paths;
}

QStringList RegDocument::valueNames(const QString& keyPath) const
{
    QStringList names;
    if (const Key* key = findKey(normalizeKeyPath(keyPath))) {
        for (const auto& entry : key->values)
            names.append(entry.first);
    }
    return names;
}

bool RegDocument::createKey(const QString& keyPath)
{
    const QString path = normalizeKeyPath(keyPath);
    if (!isValidKeyPath(path))
        return false;
    bool bCreated = false;
    ensureKey(path, &bCreated);
    return bCreated;
}

bool RegDocument::setValue(const QString& keyPath, const QString& valueName, const RegValue& value)
{
    const QString path = normalizeKeyPath(keyPath);
    if (!isValidKeyPath(path) || hasLineBreak(valueName))
        return false;
    bool bCreated = false;
    Key& key = ensureKey(path, &bCreated);
    for (auto& entry : key.values) {
        if (sameName(entry.first, valueName)) {
            if (entry.second == value)
                return bCreated;
            entry.second = value;
            return true;
        }
    }
    key.values.append({valueName, value});
    return true;
}

bool RegDocument::deleteValue(const QString& keyPath, const QString& valueName)
{
    Key* key = findKey(normalizeKeyPath(keyPath));
    if (!key)
        return false;
    return key->values.removeIf([&](const auto& entry) { return sameName(entry.first, valueName); }) > 0;
}

bool RegDocument::deleteKey(const QString& keyPath)
{
    const QString path = normalizeKeyPath(keyPath);
    if (path.isEmpty())
        return false;
    const QString sk = sortKey(path);
    auto it = m_keys.lower_bound(sk);
    bool bChanged = false;
    while (it != m_keys.end() && (it->first == sk || isBelow(it->first, sk))) {
        it = m_keys.erase(it);
        bChanged = true;
    }
    return bChanged;
}

RegDocument RegDocument::parse(const QByteArray& bytes)
{
    RegDocument doc;
    QString text;
    auto decode = [&](QStringDecoder::Encoding encoding, qsizetype skip) {
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        text = decoder(QByteArrayView(bytes).sliced(skip));
        if (decoder.hasError())
            doc.m_bDamaged = true;
        // The UTF-16 decoder lets a surrogate without its pair through; it
        // would be written back as "?", so a name holding one would change
        // on every save. Taken like a byte that is not UTF-8.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
            } else if (text[i].isSurrogate()) {
                text[i] = QChar::ReplacementCharacter;
                doc.m_bDamaged = true;
            }
        }
    };
    if (bytes.startsWith("\xff\xfe"))
        decode(QStringDecoder::Utf16LE, 2);
    else if (bytes.startsWith("\xfe\xff"))
        decode(QStringDecoder::Utf16BE, 2);
    else if (bytes.startsWith("\xef\xbb\xbf"))
        decode(QStringDecoder::Utf8, 3);
    else
        decode(QStringDecoder::Utf8, 0);
    doc.parseLines(text);
    return doc;
}

void RegDocument::parseLines(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    qsizetype i = 0;
    auto nextLine = [&]() -> QString {
        QString line = lines[i++];
        if (line.endsWith(u'\r'))
            line.chop(1);
        return line;
    };

    QString header;
    while (i < lines.size() && header.isEmpty())
        header = nextLine().trimmed();
    if (header.isEmpty())
        return; // an empty file is an empty tree
    const bool bLegacy = header == kHeaderV4;
    if (header != kHeaderV5 && !bLegacy) {
        m_bDamaged = true;
        return;
    }

    Key* current = nullptr;
    bool bInDeletedKey = false;
    while (i < lines.size()) {
        QString line = nextLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;

        if (line.startsWith(u'[')) {
            const qsizetype close = line.lastIndexOf(u']');
            if (close < 0 || !line.mid(close + 1).trimmed().isEmpty()) {
                m_bDamaged = true;
                current = nullptr;
                bInDeletedKey = false;
                continue;
            }
            const bool bDelete = line.size() > 1 && line[1] == u'-';
            const QString path = normalizeKeyPath(line.mid(bDelete ? 2 : 1, close - (bDelete ? 2 : 1)));
            current = nullptr;
            bInDeletedKey = bDelete;
            if (!isValidKeyPath(path)) {
                m_bDamaged = true;
            } else if (bDelete) {
                deleteKey(path);
            } else {
                bool bCreated = false;
                current = &ensureKey(path, &bCreated);
            }
            continue;
        }

        // Hex data continues on the next line after a trailing backslash.
        while (line.endsWith(u'\\') && i < lines.size()) {
            line.chop(1);
            line += nextLine().trimmed();
        }

        QString name;
        RegValue value;
        const ValueLine kind = parseValueLine(line, bLegacy, name, value);
        if (kind == ValueLine::Bad || (!current && !bInDeletedKey)) {
            m_bDamaged = true;
            continue;
        }
        if (!current)
            continue; // values of a key the file deletes are ignored
        if (kind == ValueLine::Delete) {
            current->values.removeIf([&](const auto& entry) { return sameName(entry.first, name); });
            continue;
        }
        bool bFound = false;
        for (auto& entry : current->values) {
            if (sameName(entry.first, name)) {
                entry.second = value;
                bFound = true;
                break;
            }
        }
        if (!bFound)
            current->values.append({name, value});
    }
}

QByteArray RegDocument::toBytes() const
{
    QString out = kHeaderV5.toString() + u"\n\n"_s;
    for (const auto& [sk, key] : m_keys) {
        out += u'[' + key.path + u"]\n"_s;
        for (const auto& [name, value] : key.values)
            appendValue(name, value, out);
        out += u'\n';
    }
    return out.toUtf8();
}

} // namespace regfile
