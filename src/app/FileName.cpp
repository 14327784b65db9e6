#include "app/FileName.h"

#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {

// The code point of the well-formed UTF-8 sequence at p (no overlong forms,
// no surrogates, nothing above U+10FFFF) and its length; 0 when there is none.
int DecodeUtf8(const unsigned char* p, qsizetype nLeft, char32_t* pCode)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        *pCode = b0;
        return 1;
    }
    int nLength = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        nLength = 2;
        code = b0 & 0x1F;
        minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        nLength = 3;
        code = b0 & 0x0F;
        minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        nLength = 4;
        code = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (nLeft < nLength)
        return 0;
    for (int i = 1; i < nLength; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    *pCode = code;
    return nLength;
}

void AppendUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

bool StatName(const QString& name, struct stat* pStat)
{
    const QByteArray bytes = FileNameToBytes(name);
    return !bytes.isEmpty() && ::stat(bytes.constData(), pStat) == 0;
}

} // namespace

QString FileNameFromBytes(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype i = 0;
    while (i < bytes.size()) {
        char32_t code = 0;
        const int nLength = DecodeUtf8(p + i, bytes.size() - i, &code);
        if (nLength == 0) {
            name.append(QChar(char16_t(0xDC00 + p[i])));
            ++i;
            continue;
        }
        if (code > 0xFFFF) {
            name.append(QChar::highSurrogate(code));
            name.append(QChar::lowSurrogate(code));
        } else {
            name.append(QChar(char16_t(code)));
        }
        i += nLength;
    }
    return name;
}

QByteArray FileNameToBytes(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, name.at(i + 1).unicode()));
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            bytes.append(char(unit - 0xDC00));
        } else if (QChar::isSurrogate(unit)) {
            // Not from a file name: what Qt itself would write for it.
            AppendUtf8(bytes, 0xFFFD);
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString FileNameFromUrl(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    // A file on another host keeps Qt's "//host/path" form.
    if (!url.host().isEmpty())
        return url.toLocalFile();
    return FileNameFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString AbsoluteFileName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/'))
        return name;
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder))
        return name;
    return FileNameFromBytes(QByteArray(folder)) + u'/' + name;
}

bool FileNameExists(const QString& name)
{
    struct stat st {};
    return StatName(name, &st);
}

bool IsRegularFileName(const QString& name)
{
    struct stat st {};
    return StatName(name, &st) && S_ISREG(st.st_mode);
}

bool IsFolderName(const QString& name)
{
    struct stat st {};
    return StatName(name, &st) && S_ISDIR(st.st_mode);
}

qint64 FileNameSize(const QString& name)
{
    struct stat st {};
    return StatName(name, &st) ? qint64(st.st_size) : -1;
}
