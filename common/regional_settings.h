#pragma once
// The user's regional settings as values. The programs read them once at
// start from the system (platform/user_locale.h); everything that formats or
// reads numbers and dates takes them from here, so that the tests can inject
// Brazilian or decimal-point settings whatever the machine runs.
#include <string>
#include <string_view>

namespace carrelo {

struct RegionalSettings {
    char decimalSeparator = ',';
    char thousandsSeparator = '.';
    char dateSeparator = '/';
    // Day/month/year letters as the short date format names them ("dd/MM/yyyy").
    std::string shortDateFormat = "dd/MM/yyyy";
    char timeSeparator = ':';
    // "hh:nn:ss" writes the hour with a leading zero, "h:nn:ss" without.
    std::string longTimeFormat = "hh:nn:ss";
    // The narrow ("ANSI") code page of the system (platform/code_page.h):
    // texts from the source driver arrive in it, and are converted from it
    // for the target, the report and the messages.
    std::string codePage = "UTF-8";
    // The process was given no regional settings at all: its locale is C or
    // POSIX (LANG and LC_* unset, as in a headless run, or naming C), so the
    // separators above are no user's. Never on Windows, where every user has
    // regional settings.
    bool cLocale = false;

    // The settings of a Brazilian user: decimal comma, thousands point, d/m/y.
    static RegionalSettings brazilian();
    // A decimal-point user (United States style: m/d/y, thousands comma).
    static RegionalSettings decimalPoint();
};

// A separator as the settings keep it: one ASCII byte. A multi-byte one (a
// non-breaking space, say) or none at all gives `fallback`, chosen by the
// caller from what the decimal separator leaves free.
char separatorByte(std::string_view text, char fallback);

}  // namespace carrelo
