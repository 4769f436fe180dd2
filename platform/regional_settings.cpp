#include "platform/regional_settings.h"

#include <string_view>

#include "platform/code_page.h"
#include "platform/process_environment.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_text_windows.h"
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace carrelo {

RegionalSettings RegionalSettings::brazilian() {
    RegionalSettings s;
    s.decimalSeparator = ',';
    s.thousandsSeparator = '.';
    s.dateSeparator = '/';
    s.shortDateFormat = "dd/MM/yyyy";
    s.timeSeparator = ':';
    s.longTimeFormat = "hh:nn:ss";
    s.codePage = "UTF-8";
    return s;
}

RegionalSettings RegionalSettings::decimalPoint() {
    RegionalSettings s;
    s.decimalSeparator = '.';
    s.thousandsSeparator = ',';
    s.dateSeparator = '/';
    s.shortDateFormat = "M/d/yyyy";
    s.timeSeparator = ':';
    s.longTimeFormat = "h:nn:ss";
    s.codePage = "UTF-8";
    return s;
}

namespace {

// A separator is one byte; a multi-byte one (a non-breaking space, say) or
// none at all falls back to what the decimal separator leaves free.
char singleByte(std::string_view text, char fallback) {
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80) return text[0];
    return fallback;
}

#ifndef _WIN32
// Whether the numbers of the locale that "" names come from C or POSIX: the
// first of LC_ALL, LC_NUMERIC and LANG that is set and not empty names it,
// none names C. ("C.UTF-8" is C with another character type.)
bool numbersFromCLocale() {
    std::string name = "C";
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const auto value = environmentVariable(variable);
        if (value && !value->empty()) {
            name = *value;
            break;
        }
    }
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// "%d/%m/%Y" -> "dd/MM/yyyy", keeping the separator between the fields.
std::string shortDateFromStrftime(std::string_view format, char& separator) {
    std::string out;
    separator = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            char f = format[++i];
            if (f == 'd' || f == 'e') out += "dd";
            else if (f == 'm') out += "MM";
            else if (f == 'Y') out += "yyyy";
            else if (f == 'y') out += "yy";
            else if (f == 'D') { out += "MM/dd/yy"; if (!separator) separator = '/'; }
            else if (f == 'F') { out += "yyyy-MM-dd"; if (!separator) separator = '-'; }
            continue;
        }
        if (!separator) separator = c;
        out += c;
    }
    if (!separator) separator = '/';
    return out;
}
#endif

}  // namespace

RegionalSettings RegionalSettings::fromUserLocale() {
    RegionalSettings s = brazilian();
#ifdef _WIN32
    auto read = [](LCTYPE type) -> std::string {
        wchar_t buffer[128];
        int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
        return n > 0 ? windows::utf8FromWide(std::wstring_view(buffer, static_cast<std::size_t>(n - 1)))
                     : std::string();
    };
    s.decimalSeparator = singleByte(read(LOCALE_SDECIMAL), '.');
    s.thousandsSeparator = singleByte(read(LOCALE_STHOUSAND), s.decimalSeparator == ',' ? '.' : ',');
    s.dateSeparator = singleByte(read(LOCALE_SDATE), '/');
    s.shortDateFormat = read(LOCALE_SSHORTDATE);
    s.timeSeparator = singleByte(read(LOCALE_STIME), ':');
    std::string time = read(LOCALE_STIMEFORMAT);
    s.longTimeFormat = (time.rfind("HH", 0) == 0 || time.rfind("hh", 0) == 0) ? "hh:nn:ss" : "h:nn:ss";
#else
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    s.cLocale = !locale || numbersFromCLocale();
    if (!locale) locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (!locale) return s;
    s.decimalSeparator = singleByte(nl_langinfo_l(RADIXCHAR, locale), '.');
    s.thousandsSeparator =
        singleByte(nl_langinfo_l(THOUSEP, locale), s.decimalSeparator == ',' ? '.' : ',');
    if (s.thousandsSeparator == s.decimalSeparator) s.thousandsSeparator = s.decimalSeparator == ',' ? '.' : ',';
    s.shortDateFormat = shortDateFromStrftime(nl_langinfo_l(D_FMT, locale), s.dateSeparator);
    std::string_view time = nl_langinfo_l(T_FMT, locale);
    s.timeSeparator = ':';
    s.longTimeFormat = (time.find("%H") != std::string_view::npos ||
                        time.find("%T") != std::string_view::npos)
                           ? "hh:nn:ss"
                           : "h:nn:ss";
    freelocale(locale);
#endif
    // The code page of the narrow calls, in which the source driver hands
    // over its texts: the system's, which on Windows may differ from the
    // user's locale, and on Linux is the one the program's locale ended with.
    s.codePage = systemCodePage();
    return s;
}

}  // namespace carrelo
