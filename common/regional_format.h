#pragma once
// Numbers and dates as text under the user's regional settings, both ways:
// the general number form, currency amounts, the short date and long time,
// and the readings of the number and date converters.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/civil_date.h"
#include "common/regional_settings.h"

namespace carrelo {

// The general number form with at most 15 significant digits.
std::string formatGeneral(double value, char decimalSeparator);
// Exact text of a count of ten-thousandths in the general form ("12,5", "0").
std::string formatCurrency(std::int64_t tenThousandths, char decimalSeparator);
// Text of a date/time column: the short date of the settings, then a blank and
// the long time unless the time of day is midnight.
std::string formatTimestamp(const DateTime& t, const RegionalSettings& settings);

// Reads a text as a number under the regional settings: blanks before it, a
// sign, digits around the decimal separator, an exponent; no thousands
// separators. Returns false when it is no number.
bool parseNumber(std::string_view text, const RegionalSettings& settings, long double& value);
// Rounds to the nearest integer, ties to even.
std::int64_t roundHalfEven(long double value);
// The "\"%s\" is an invalid float" error of a text that is no number: the one
// wording the operator sees, whichever reading refused the text.
[[noreturn]] void throwInvalidFloat(std::string_view text);
// (For a text of the source, in the code page of the settings, see
// platform/code_page.h.)

// Today's date. Injectable so that the current-year readings of dates can be
// tested on any day.
using TodayFunction = std::function<DateTime()>;

// Reads `text` as a date in the regional short date format (the date converter's
// rules): one to three numbers split by the date separator, blanks skipped,
// two-digit years in the 50-years-back window. Anything else is no date.
// `today` is asked only when the text needs it.
std::optional<DateTime> readDate(std::string_view text, const RegionalSettings& settings,
                                 const TodayFunction& today);

}  // namespace carrelo
