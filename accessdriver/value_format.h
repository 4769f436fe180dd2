#pragma once
// Values in the forms the driver hands out as text, and back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/civil_date.h"

namespace carrelo::accessdriver {

// Access's day count (days since 30 December 1899; for dates before it the
// fraction is still the time of day, counted forward) as a calendar date and
// time, rounded to the second. Empty for values outside the years 100 to 9999.
std::optional<DateTime> dateTimeParts(double dayCount);
// The same instant on a straight time line, for ordering.
double chronologicalDays(double dayCount);
// "YYYY-MM-DD HH:MM:SS"
std::string formatDateTime(const DateTime& parts);
// Reads "YYYY-MM-DD[ HH:MM:SS]".
std::optional<DateTime> parseDateTime(std::string_view text);

// The shortest text that reads back as the same number ("12.5", "0.1", "1e+20").
std::string formatDouble(double value);
std::string formatSingle(float value);
// Ten-thousandths as an exact decimal with four decimals ("1234.5678", "-0.5000").
std::string formatCurrency(std::int64_t tenThousandths);
// Reads a decimal number with "." as the separator, blanks around allowed.
std::optional<double> parseNumber(std::string_view text);

}  // namespace carrelo::accessdriver
