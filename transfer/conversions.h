#pragma once
// The value conversions the table transfers share, over the regional formats
// (common/regional_format.h): the day count of a date, the text cleaners,
// the re-encoding of lookup keys, the flag of a yes/no column and the
// non-empty guard.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/civil_date.h"
#include "common/regional_format.h"
#include "common/regional_settings.h"
#include "db/field.h"
#include "platform/code_page.h"

namespace carrelo {

// Today's date, the default TodayFunction; injectable so that the products'
// entry dates can be tested on any day too.
DateTime systemToday();

// Whole days since 30 December 1899 (negative before it).
std::int32_t dayCountOf(const DateTime& date);

// Drops "R" and "$", and the regional thousands separator (the "." of the
// Brazilian settings) where it splits the whole part of an amount into groups
// of three digits ("R$ 1.234,56" -> " 1234,56"). Elsewhere the separator
// stays, so that the text is no number to the converter and its row fails:
// under a decimal point "78,71" is not 7871, under a decimal comma "12.5" is
// not 125.
std::string RemoveSimbolosMoeda(std::string_view text, const RegionalSettings& settings);
// Drops every ",", "`", "'" and ".".
std::string RemovePontuacao(std::string_view text);
// Re-encodes from the user's narrow code page, the one the source driver
// delivers texts in, into UTF-8 (identity when that code page is UTF-8).
std::string TextoParaUtf8(std::string_view text, const RegionalSettings& settings);
// The key that finds a brand, a device type or a product by its text, from
// the text as the target attachment takes it (TargetConnection::textFromSource).
std::string lookupKey(std::string_view targetText);

// The text a date column gives the date converter: its text value, but for a
// date/time column without its time of day, so that a time does not turn the
// date into "no date" (the target keeps dates only).
std::string dateTextOf(const Field& field, const RegionalSettings& settings);

// 1 when the column's text value is exactly "True", else 0.
std::int16_t flagOf(const Field& field);
// The non-empty guard: the column's text value when it is not empty.
std::optional<std::string> nonEmptyText(const Field& field);

// A number value as a count of ten-thousandths (currency parameters).
std::int64_t toTenThousandths(long double value);

// A client code or order number for a lookup: the number the target makes of
// the text when it compares it with its number column, or the invalid float
// error for a text the target would refuse.
double lookupNumberOrThrow(std::string_view text, const RegionalSettings& settings);

}  // namespace carrelo
