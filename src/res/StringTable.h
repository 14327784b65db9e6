// The program's string table: every numbered text, in English and, where the
// program has one, in Japanese; and a printf-style formatter for the message
// texts, which keep their C format specifiers.
//
// All functions are thread-safe: the codec library's callbacks build their
// messages on the library's threads.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <concepts>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

enum class StringLanguage { English, Japanese };

// The language LoadStringId(id) uses: Japanese when the system's default
// language is Japanese, else English, unless a test fixed it with
// SetStringLanguage.
StringLanguage CurrentStringLanguage();
void SetStringLanguage(StringLanguage language);
void UseSystemStringLanguage();

// The text of a string id in the current language, or in the given one. Texts
// without a Japanese wording are the English text in both languages. An id
// the table does not hold yields an empty string.
QString LoadStringId(int id);
QString LoadStringId(int id, StringLanguage language);
bool HasStringId(int id);

// "Ostrel": the application title, the caption of every message box.
QString ProgramTitle();

// The string id of a codec library error code 1..51, 0 for any other code.
int ErrorMessageStringId(int code);

// The string id of a deck library fault code: the table's id for 2..19, 0 for
// the codes that carry no message (0, 1, 4, 5) and for 20, whose text comes
// with the report; any other code is taken as a string id itself.
int DeckErrorStringId(int code);

// One entry of a file-dialog filter string "label|patterns|label|patterns||".
struct FileFilterEntry {
    QString label;        // as the string table gives it, e.g. "Mpeg Audio File (*.mpa)"
    QStringList patterns; // e.g. {"*.mpa"}; a ";" in the pattern part separates several
};

QList<FileFilterEntry> ParseFileFilter(const QString& filter);

// The entries as QFileDialog name filters, in the same order (so filter index
// n of the table is entry n - 1 here). "*.*" becomes "*", which on this
// platform also matches names without a dot.
QStringList FileDialogNameFilters(const QString& filter);

// ------------------------------------------------------------- formatting

// One argument of FormatString. Integers keep their signedness and width so
// that %u of a negative int prints what the C library prints.
namespace formatarg_detail {
template <typename T, bool = std::is_enum_v<T>>
struct Integer {
    using type = T;
};
template <typename T>
struct Integer<T, true> {
    using type = std::underlying_type_t<T>;
};
} // namespace formatarg_detail

class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Floating, Text };

    template <typename T>
    requires std::integral<T> || std::is_enum_v<T> FormatArg(T value)
    {
        using U = typename formatarg_detail::Integer<T>::type;
        const U v = static_cast<U>(value);
        if constexpr (std::is_same_v<U, bool>) {
            m_kind = Kind::Signed;
            m_signed = v ? 1 : 0;
        } else if constexpr (std::is_signed_v<U>) {
            m_kind = Kind::Signed;
            m_signed = v;
        } else {
            m_kind = Kind::Unsigned;
            m_unsigned = v;
        }
    }
    template <std::floating_point T>
    FormatArg(T value) : m_kind(Kind::Floating), m_floating(static_cast<double>(value))
    {}
    FormatArg(const QString& text) : m_kind(Kind::Text), m_text(text) {}
    FormatArg(QStringView text) : m_kind(Kind::Text), m_text(text.toString()) {}
    FormatArg(QChar ch) : m_kind(Kind::Text), m_text(ch) {}
    FormatArg(const char* utf8); // nullptr prints as "(null)", as the C library does
    FormatArg(const std::string& utf8);
    FormatArg(std::string_view utf8);

    Kind kind() const { return m_kind; }
    long long signedValue() const { return m_signed; }
    unsigned long long unsignedValue() const { return m_unsigned; }
    double floatingValue() const { return m_floating; }
    const QString& text() const { return m_text; }

private:
    Kind m_kind;
    long long m_signed = 0;
    unsigned long long m_unsigned = 0;
    double m_floating = 0.0;
    QString m_text;
};

// printf with the C library's rules and the "C" locale (a point for the
// decimal separator whatever the user's locale), producing a QString.
//
// Conversions: d i u o x X c s S e E f F g G a A and %%, with the flags
// - + space # 0, a width and a precision (also given as *), and the length
// modifiers hh h l ll j z t L (an argument is read as the size the modifier
// names; without one as int or unsigned int). %s and %S take text or numbers;
// width and precision count UTF-16 units. A directive without an argument
// left prints nothing; %n and unknown conversions are copied as they stand,
// and extra arguments are ignored. Widths and precisions above 4096 are cut
// to 4096.
QString FormatStringArgs(const QString& format, std::span<const FormatArg> args);

template <typename... Args>
QString FormatString(const QString& format, const Args&... args)
{
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatStringArgs(format, list);
}

// FormatString on the text of a string id in the current language.
template <typename... Args>
QString FormatStringId(int id, const Args&... args)
{
    return FormatString(LoadStringId(id), args...);
}
