/*
 * Implements the three reads of a Field, each chosen by its kind. Text uses the field's regional
 * settings for separators and date formats. The number read parses text columns and converts the
 * others. The currency read returns stored ten-thousandths as they are and otherwise scales the
 * number read. A field with no settings uses one default-constructed RegionalSettings shared by
 * all such fields.
 */
#include "db/field.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/code_page.h"

namespace carrelo {

namespace {

const RegionalSettings& settingsOf(const Field& field) {
    static const RegionalSettings fallback;
    return field.settings ? *field.settings : fallback;
}

}  // namespace

std::string Field::asText() const {
    // NULL is the empty text before the kind is looked at.
    if (null) return {};
    const RegionalSettings& regional = settingsOf(*this);
    switch (kind) {
        case ColumnKind::Text:
            return std::string(text);
        case ColumnKind::Integer:
            return std::to_string(integer);
        case ColumnKind::Floating:
            return formatGeneral(floating, regional.decimalSeparator);
        case ColumnKind::Currency:
            return formatCurrency(integer, regional.decimalSeparator);
        case ColumnKind::YesNo:
            // Any nonzero integer reads as True.
            return integer != 0 ? "True" : "False";
        case ColumnKind::DateTime:
            return formatTimestamp(timestamp, regional);
    }
    return {};
}

double Field::asNumber() const {
    if (kind == ColumnKind::Text) {
        // Text is handled before the NULL test: a NULL text goes to parseNumber as an empty view
        // instead of reading as 0 like the other kinds.
        const std::string_view value = null ? std::string_view() : text;
        long double number = 0;
        if (!parseNumber(value, settingsOf(*this), number) ||
            std::fabs(number) > std::numeric_limits<double>::max()) {
            throwInvalidFloat(value, settingsOf(*this));
        }
        return static_cast<double>(number);
    }
    if (null) return 0;
    switch (kind) {
        case ColumnKind::Integer:
        case ColumnKind::YesNo:
            return static_cast<double>(integer);
        case ColumnKind::Floating:
            return floating;
        case ColumnKind::Currency:
            // Ten-thousandths to units: 123450 gives 12.345.
            return static_cast<double>(integer) / 10000.0;
        case ColumnKind::DateTime:
            return accessSerial(timestamp);
        case ColumnKind::Text:
            break;
    }
    return 0;
}

std::int64_t Field::asCurrency() const {
    // Stored currency passes through exactly, without a double.
    if (kind == ColumnKind::Currency) return null ? 0 : integer;
    // A NULL text is not 0 here; it goes through asNumber like any text.
    if (null && kind != ColumnKind::Text) return 0;
    // The multiplication in extended precision, so the double's exact value decides the tie.
    return roundHalfEven(static_cast<long double>(asNumber()) * 10000.0L);
}

}  // namespace carrelo
