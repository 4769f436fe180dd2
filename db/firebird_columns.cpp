/*
 * Turns the buffers of a fetched Firebird row into Field values, and converts the program's day
 * counts to Firebird dates. decodeColumn switches on the column type with the nullable bit cleared
 * and copies the raw bytes out with memcpy. Scaled integers go through setScaled, and dates and
 * times through fillDate and fillTime. findColumn gives the index that a caller then decodes by
 * name.
 */
#include "db/firebird_columns.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "common/civil_date.h"
#include "common/sql_name.h"

namespace carrelo {

namespace {

// The low bit of sqltype only marks the column as nullable; clearing it leaves the type constant
// to switch on.
int baseType(const XSQLVAR& var) {
    return var.sqltype & ~1;
}

template <typename T>
T read(const char* data) {
    T value;
    // memcpy rather than a cast, so the buffer's alignment and the aliasing rules do not matter.
    std::memcpy(&value, data, sizeof value);
    return value;
}

void fillDate(DateTime& t, ISC_DATE date) {
    const DateTime d = dateOf(fromFirebirdDayNumber(date));
    t.year = d.year;
    t.month = d.month;
    t.day = d.day;
}

void fillTime(DateTime& t, ISC_TIME time) {
    // ISC_TIME counts fractions of a second, ISC_TIME_SECONDS_PRECISION to the second, and the
    // fraction is dropped: 45296 seconds give 12:34:56.
    unsigned seconds = time / ISC_TIME_SECONDS_PRECISION;
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
}

// A scaled integer as the field kinds of db/field.h: currency (ten-thousandths)
// when the scale allows it exactly, otherwise floating.
void setScaled(Field& f, ISC_INT64 value, int scale) {
    // A non-negative scale is a whole number times a power of ten: value 5 at scale 2 becomes
    // integer 500.
    if (scale >= 0) {
        f.kind = ColumnKind::Integer;
        f.integer = value;
        for (int i = 0; i < scale; ++i) f.integer *= 10;
        return;
    }
    // Currency holds ten-thousandths, so scale -2 multiplies by 10^(4-2) = 100: 12345 (123.45)
    // becomes 1234500. The bounds test keeps the product inside ISC_INT64; a value beyond it falls
    // through to floating.
    if (scale >= -4) {
        ISC_INT64 factor = 1;
        for (int i = 0; i < 4 + scale; ++i) factor *= 10;
        if (value <= std::numeric_limits<ISC_INT64>::max() / factor &&
            value >= std::numeric_limits<ISC_INT64>::min() / factor) {
            f.kind = ColumnKind::Currency;
            f.integer = value * factor;
            return;
        }
    }
    // Scales below -4, and currency products that would not fit, end as a double: 123456 at scale
    // -6 gives 0.123456, rounded as a double.
    double divisor = 1;
    for (int i = 0; i < -scale; ++i) divisor *= 10;
    f.kind = ColumnKind::Floating;
    f.floating = static_cast<double>(value) / divisor;
}

}  // namespace

ISC_DATE firebirdDate(std::int32_t dayCount) {
    return static_cast<ISC_DATE>(firebirdDayNumber(fromAccessDayNumber(dayCount)));
}

int findColumn(const XSQLDA& columns, std::string_view name) {
    for (int i = 0; i < columns.sqld; ++i) {
        const XSQLVAR& var = columns.sqlvar[i];
        if (sameSqlName(std::string_view(var.aliasname, static_cast<std::size_t>(var.aliasname_length)),
                     name)) {
            return i;
        }
    }
    return -1;
}

Field decodeColumn(const XSQLVAR& var, bool hasRow, std::string_view blobText,
                   const std::string& context, std::string_view columnName) {
    const char* data = var.sqldata;
    Field f;
    // NULL when there is no row or the indicator is negative; the kind is still set from the type,
    // which is why the integer cases pass 0 to setScaled.
    f.null = !hasRow || *var.sqlind < 0;
    switch (baseType(var)) {
        case SQL_SHORT:
            setScaled(f, f.null ? 0 : read<ISC_SHORT>(data), var.sqlscale);
            break;
        case SQL_LONG:
            setScaled(f, f.null ? 0 : read<ISC_LONG>(data), var.sqlscale);
            break;
        case SQL_INT64:
            setScaled(f, f.null ? 0 : read<ISC_INT64>(data), var.sqlscale);
            break;
        case SQL_FLOAT:
            f.kind = ColumnKind::Floating;
            if (!f.null) f.floating = read<float>(data);
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            f.kind = ColumnKind::Floating;
            if (!f.null) f.floating = read<double>(data);
            break;
        case SQL_TEXT:
            f.kind = ColumnKind::Text;
            // CHAR is fixed length: the view spans all sqllen bytes, padding included. Like every
            // text here, it points into the row buffer and lasts only until that buffer is
            // refilled.
            if (!f.null) f.text = std::string_view(data, static_cast<std::size_t>(var.sqllen));
            break;
        case SQL_VARYING:
            f.kind = ColumnKind::Text;
            // A VARYING buffer begins with a two-byte length, followed by that many bytes.
            if (!f.null) f.text = std::string_view(data + 2, read<ISC_USHORT>(data));
            break;
        case SQL_BLOB:
            f.kind = ColumnKind::Text;
            // The blob's contents live in the caller's string; this view is only as long-lived as
            // that string.
            if (!f.null) f.text = blobText;
            break;
        case SQL_TYPE_DATE:
            f.kind = ColumnKind::DateTime;
            if (!f.null) fillDate(f.timestamp, read<ISC_DATE>(data));
            break;
        case SQL_TIMESTAMP:
            f.kind = ColumnKind::DateTime;
            if (!f.null) {
                auto stamp = read<ISC_TIMESTAMP>(data);
                fillDate(f.timestamp, stamp.timestamp_date);
                fillTime(f.timestamp, stamp.timestamp_time);
            }
            break;
        case SQL_TYPE_TIME:
            f.kind = ColumnKind::DateTime;
            if (!f.null) fillTime(f.timestamp, read<ISC_TIME>(data));
            break;
        case SQL_BOOLEAN:
            f.kind = ColumnKind::YesNo;
            // One byte, with any non-zero value read as yes.
            if (!f.null) f.integer = data[0] ? 1 : 0;
            break;
        case SQL_NULL:
            f.kind = ColumnKind::Text;
            f.null = true;
            break;
        default:
            // Every type not listed stops the read, rather than yielding a value of a guessed
            // kind.
            throw std::runtime_error(context + ": the column " + std::string(columnName) +
                                     " has a type that cannot be read");
    }
    return f;
}

}  // namespace carrelo
