#pragma once
// One column value of a source row or of a lookup row, with the three reads
// that the transfers use: text value, number value, currency value.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/civil_date.h"
#include "common/regional_format.h"  // the formats the reads below follow
#include "common/regional_settings.h"

namespace carrelo {

enum class ColumnKind { Text, Integer, Floating, Currency, YesNo, DateTime };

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

}  // namespace carrelo
