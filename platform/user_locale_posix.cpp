#include "platform/user_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/process_environment.h"

namespace carrelo {

namespace {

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

}  // namespace

RegionalSettings userRegionalSettings() {
    RegionalSettings s = RegionalSettings::brazilian();
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    s.cLocale = !locale || numbersFromCLocale();
    if (!locale) locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (!locale) return s;
    s.decimalSeparator = separatorByte(nl_langinfo_l(RADIXCHAR, locale), '.');
    s.thousandsSeparator =
        separatorByte(nl_langinfo_l(THOUSEP, locale), s.decimalSeparator == ',' ? '.' : ',');
    if (s.thousandsSeparator == s.decimalSeparator) s.thousandsSeparator = s.decimalSeparator == ',' ? '.' : ',';
    s.shortDateFormat = shortDateFromStrftime(nl_langinfo_l(D_FMT, locale), s.dateSeparator);
    std::string_view time = nl_langinfo_l(T_FMT, locale);
    s.timeSeparator = ':';
    s.longTimeFormat = (time.find("%H") != std::string_view::npos ||
                        time.find("%T") != std::string_view::npos)
                           ? "hh:nn:ss"
                           : "h:nn:ss";
    freelocale(locale);
    // The code page of the narrow calls, in which the source driver hands
    // over its texts: the one the program's locale ended with.
    s.codePage = systemCodePage();
    return s;
}

}  // namespace carrelo
