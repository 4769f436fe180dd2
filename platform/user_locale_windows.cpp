#include "platform/user_locale.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/wide_text_windows.h"

namespace carrelo {

RegionalSettings userRegionalSettings() {
    RegionalSettings s = RegionalSettings::brazilian();
    auto read = [](LCTYPE type) -> std::string {
        wchar_t buffer[128];
        int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
        return n > 0 ? windows::utf8FromWide(std::wstring_view(buffer, static_cast<std::size_t>(n - 1)))
                     : std::string();
    };
    s.decimalSeparator = separatorByte(read(LOCALE_SDECIMAL), '.');
    s.thousandsSeparator = separatorByte(read(LOCALE_STHOUSAND), s.decimalSeparator == ',' ? '.' : ',');
    s.dateSeparator = separatorByte(read(LOCALE_SDATE), '/');
    s.shortDateFormat = read(LOCALE_SSHORTDATE);
    s.timeSeparator = separatorByte(read(LOCALE_STIME), ':');
    std::string time = read(LOCALE_STIMEFORMAT);
    s.longTimeFormat = (time.rfind("HH", 0) == 0 || time.rfind("hh", 0) == 0) ? "hh:nn:ss" : "h:nn:ss";
    // The code page of the narrow calls, in which the source driver hands
    // over its texts: the system's, which may differ from the user's locale.
    s.codePage = systemCodePage();
    return s;
}

}  // namespace carrelo
