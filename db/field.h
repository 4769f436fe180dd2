#pragma once
// One column value of a source row or of a lookup row, with the three reads
// that the transfers use: text value, number value, currency value.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/civil_date.h"
#include "platform/regional_settings.h"

namespace carrelo {

enum class ColumnKind { Text, Integer, Floating, Currency, YesNo, DateTime };

using Timestamp = DateTime;

// A non-owning view of one cell. `text` is set for Text columns, `integer`
// for Integer, YesNo (0/1) and Currency (ten-thousandths), `floating` for
// Floating, `timestamp` for DateTime.
struct Field {
    ColumnKind kind = ColumnKind::Text;
    bool null = true;
    std::string_view text;
    std::int64_t integer = 0;
    double floating = 0;
    DateTime timestamp;
    const RegionalSettings* settings = nullptr;

    bool isNull() const { return null; }
    // Text value: texts unchanged; integers as digits; floats and currency in
    // the general form (15 significant digits, regional decimal separator);
    // "True"/"False"; dates in the short date format plus the long time when
    // the time of day is not midnight; NULL as the empty text.
    std::string asText() const;
    // Number value: numbers as they are (NULL 0); dates as the day count;
    // texts read by the number rules, else "\"%s\" is an invalid float".
    double asNumber() const;
    // Currency value: ten-thousandths, exact for currency columns, otherwise
    // the number value times 10000 rounded half to even.
    std::int64_t asCurrency() const;
};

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

}  // namespace carrelo
