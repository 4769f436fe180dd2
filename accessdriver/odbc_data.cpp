// Column descriptions and the conversion of values to the application's C types.
#include <sql.h>
#include <sqlext.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "accessdriver/driver_error.h"
#include "accessdriver/odbc_handles.h"
#include "accessdriver/value_format.h"

namespace carrelo::accessdriver {

namespace {

constexpr std::int64_t kLongSize = 1073741823;  // what Access reports for Memo and OLE Object

// Both helpers always throw, so a branch can call one as a statement and the compiler knows
// control never continues past it.
[[noreturn]] void restricted() { throw error::restrictedType(); }
[[noreturn]] void outOfRange() { throw error::numericRange(); }

// Chooses the C type used when the application asks for SQL_C_DEFAULT; every type without its own
// case, Text, Memo, Currency, Guid and Decimal among them, falls to SQL_C_CHAR.
SQLSMALLINT defaultCType(JetType type, std::int32_t odbcVersion) {
    switch (type) {
        case JetType::YesNo: return SQL_C_BIT;
        case JetType::Byte: return SQL_C_UTINYINT;
        case JetType::Integer: return SQL_C_SSHORT;
        case JetType::LongInteger: return SQL_C_SLONG;
        case JetType::Single: return SQL_C_FLOAT;
        case JetType::Double: return SQL_C_DOUBLE;
        // An ODBC 3 environment gets the newer timestamp code and earlier versions the older one,
        // the same split describeColumn makes for the SQL type, so the two always agree.
        case JetType::DateTime: return odbcVersion >= static_cast<std::int32_t>(SQL_OV_ODBC3) ? SQL_C_TYPE_TIMESTAMP : SQL_C_TIMESTAMP;
        case JetType::Binary:
        case JetType::OleObject: return SQL_C_BINARY;
        default: return SQL_C_CHAR;
    }
}

// Each byte becomes two uppercase hex digits, high half first, so the output is exactly twice the
// input's length; a byte 0x3A gives "3A".
std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The value of a cell as text, in UTF-8.
std::string cellText(const ColumnData& data, JetType type, std::uint32_t row) {
    switch (data.storage()) {
        case Storage::Integer:
            // Currency is stored as an integer count of ten-thousandths (numberOf divides by
            // 10000), so it needs formatCurrency rather than plain to_string.
            return type == JetType::Currency ? formatCurrency(data.integer(row)) : std::to_string(data.integer(row));
        case Storage::Real: {
            double v = data.real(row);
            if (type == JetType::Single) return formatSingle(static_cast<float>(v));
            if (type == JetType::Double) return formatDouble(v);
            // Real storage that is neither Single nor Double is read as a date; when dateTimeParts
            // yields nothing, the call fails with a date overflow.
            auto parts = dateTimeParts(v);
            if (!parts) throw error::dateOverflow();
            return formatDateTime(*parts);
        }
        case Storage::Bytes:
            // Binary and OLE Object bytes become hex text; every other byte column is already text
            // and is returned as stored.
            if (type == JetType::Binary || type == JetType::OleObject) return hex(data.bytes(row));
            return std::string(data.bytes(row));
    }
    // Reached only if storage() returns a value outside the three cases; the cell then reads as
    // empty text.
    return {};
}

// Decodes UTF-8 by counting continuation bytes from the lead byte and re-encodes as UTF-16,
// splitting code points at or above 0x10000 into a surrogate pair.
std::u16string utf16(std::string_view utf8) {
    std::u16string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0xFFFD;
        std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c < 0x80) {
            cp = c;
        } else if (extra && i + extra < utf8.size()) {
            // The mask 0x3F shifted by the continuation count keeps 5, 4 or 3 payload bits of the
            // lead byte for 1, 2 or 3 extra bytes; each continuation byte then adds 6 more bits.
            cp = c & (0x3F >> extra);
            for (std::size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        } else {
            // Otherwise a single byte is consumed and U+FFFD is emitted in its place.
            extra = 0;
        }
        i += 1 + extra;
        if (cp >= 0x10000) {
            // Example: U+1F600 minus 0x10000 is 0xF600; its top ten bits 0x3D give 0xD83D and its
            // low ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// A number as the numeric conversions see it.
struct Number {
    // False when the value exists only as a double (reals and parsed text), in which case callers
    // must read `real` and ignore `whole`.
    bool integral = true;
    std::int64_t whole = 0;   // integral part when `integral`
    bool fractional = false;  // a fraction was dropped from `whole`
    double real = 0;          // the value as a double
};

Number numberOf(const ColumnData& data, JetType type, std::uint32_t row) {
    Number n;
    switch (data.storage()) {
        case Storage::Integer: {
            std::int64_t v = data.integer(row);
            if (type == JetType::Currency) {
                // Currency counts ten-thousandths: a stored 123456 gives whole 12, fractional set
                // and real 12.3456; integer division truncates toward zero, so -123456 gives whole
                // -12.
                n.whole = v / 10000;
                n.fractional = v % 10000 != 0;
                n.real = static_cast<double>(v) / 10000.0;
            } else {
                n.whole = v;
                n.real = static_cast<double>(v);
            }
            return n;
        }
        case Storage::Real:
            // A DateTime column has no numeric reading here, so any integer, bit or real request
            // on one is a restricted conversion.
            if (type == JetType::DateTime) restricted();
            n.integral = false;
            n.real = data.real(row);
            return n;
        case Storage::Bytes: {
            // Binary, OLE Object and Guid cannot be read as numbers; any other text must parse as
            // a number, or the call fails with an error that carries the text.
            if (type == JetType::Binary || type == JetType::OleObject || type == JetType::Guid) restricted();
            std::string_view text = data.bytes(row);
            std::optional<double> parsed = parseNumber(text);
            if (!parsed) throw error::notANumber(text);
            n.integral = false;
            n.real = *parsed;
            return n;
        }
    }
    return n;
}

// The integral value of a number for an integer C type of [low, high]; sets
// `truncated` when a fraction is dropped.
std::int64_t integralValue(const Number& n, double low, double high, bool& truncated) {
    // Integral inputs are range-checked as they are, and `truncated` takes the Currency fraction
    // flag; reals are truncated toward zero first, so 3.7 for a SHORT gives 3 with truncated set,
    // and -0.5 gives -0.0, which compares equal to 0 and passes a low of 0.
    if (n.integral) {
        if (static_cast<double>(n.whole) < low || static_cast<double>(n.whole) > high) outOfRange();
        truncated = n.fractional;
        return n.whole;
    }
    // NaN and infinities have no integer value and are reported as out of range before trunc or
    // the cast can see them.
    if (!std::isfinite(n.real)) outOfRange();
    double whole = std::trunc(n.real);
    if (whole < low || whole > high) outOfRange();
    truncated = whole != n.real;
    return static_cast<std::int64_t>(whole);
}

// Copies the value's bytes with memcpy, so the application buffer needs no particular alignment; a
// null target writes nothing.
template <class T>
void store(void* target, T value) {
    if (target) std::memcpy(target, &value, sizeof value);
}

// Writes a length or SQL_NULL_DATA as an SQLLEN through memcpy; a null indicator pointer is
// skipped.
void setIndicator(void* indicator, SQLLEN value) {
    if (indicator) std::memcpy(indicator, &value, sizeof value);
}

}  // namespace

// Fills one ColumnDescription per Jet type with aggregate initialisers in the struct's field
// order; the two assignments before the switch survive only for a type no case lists.
ColumnDescription describeColumn(const ResultColumn& rc, std::int32_t odbcVersion) {
    ColumnDescription d;
    d.nullable = SQL_NULLABLE;
    d.searchable = SQL_PRED_BASIC;
    switch (rc.column.type) {
        case JetType::YesNo:
            // YesNo is the only type described as SQL_NO_NULLS; every other case reports
            // SQL_NULLABLE.
            d = {SQL_BIT, 1, 0, "BIT", 1, 1, true, 0, false, SQL_PRED_BASIC, SQL_NO_NULLS, false};
            break;
        case JetType::Byte:
            d = {SQL_TINYINT, 3, 0, "BYTE", 3, 1, true, 10, false, SQL_PRED_BASIC, SQL_NULLABLE, false};
            break;
        case JetType::Integer:
            d = {SQL_SMALLINT, 5, 0, "SMALLINT", 6, 2, false, 10, false, SQL_PRED_BASIC, SQL_NULLABLE, false};
            break;
        case JetType::LongInteger:
            // An AutoNumber long integer gets the type name COUNTER and passes its autoNumber flag
            // as the last field.
            d = {SQL_INTEGER, 10, 0, rc.column.autoNumber ? "COUNTER" : "INTEGER", 11, 4, false, 10, false,
                 SQL_PRED_BASIC, SQL_NULLABLE, rc.column.autoNumber};
            break;
        case JetType::Currency:
            // Precision 19 with scale 4 matches the ten-thousandths storage that numberOf and
            // putNumeric use.
            d = {SQL_NUMERIC, 19, 4, "CURRENCY", 21, 21, false, 10, true, SQL_PRED_BASIC, SQL_NULLABLE, false};
            break;
        case JetType::Single:
            d = {SQL_REAL, 24, 0, "REAL", 14, 4, false, 2, false, SQL_PRED_BASIC, SQL_NULLABLE, false};
            break;
        case JetType::Double:
            d = {SQL_DOUBLE, 53, 0, "DOUBLE", 24, 8, false, 2, false, SQL_PRED_BASIC, SQL_NULLABLE, false};
            break;
        case JetType::DateTime:
            d = {static_cast<std::int16_t>(odbcVersion >= static_cast<std::int32_t>(SQL_OV_ODBC3) ? SQL_TYPE_TIMESTAMP : SQL_TIMESTAMP), 19, 0,
                 "DATETIME", 19, 16, false, 0, false, SQL_PRED_BASIC, SQL_NULLABLE, false};
            break;
        case JetType::Text: {
            // A size of zero or less falls back to 255 characters; a size of 50 reports 50
            // characters and an octet length of 150.
            auto n = static_cast<std::uint64_t>(rc.column.size > 0 ? rc.column.size : 255);
            // Up to three bytes a character once converted to UTF-8.
            d = {SQL_VARCHAR, n, 0, "VARCHAR", static_cast<std::int64_t>(n), static_cast<std::int64_t>(n * 3),
                 false, 0, false, SQL_PRED_SEARCHABLE, SQL_NULLABLE, false};
            break;
        }
        case JetType::Memo:
            d = {SQL_LONGVARCHAR, kLongSize, 0, "LONGCHAR", kLongSize, kLongSize, false, 0, false, SQL_PRED_CHAR,
                 SQL_NULLABLE, false};
            break;
        case JetType::Binary: {
            auto n = static_cast<std::uint64_t>(rc.column.size > 0 ? rc.column.size : 255);
            // The display size is twice the byte count because cellText shows each byte as two hex
            // digits; a 16-byte column displays as 32.
            d = {SQL_VARBINARY, n, 0, "VARBINARY", static_cast<std::int64_t>(2 * n), static_cast<std::int64_t>(n),
                 false, 0, false, SQL_PRED_BASIC, SQL_NULLABLE, false};
            break;
        }
        case JetType::OleObject:
            // OLE Objects are described as not searchable at all, unlike Memo, which allows
            // character predicates.
            d = {SQL_LONGVARBINARY, kLongSize, 0, "LONGBINARY", kLongSize, kLongSize, false, 0, false,
                 SQL_PRED_NONE, SQL_NULLABLE, false};
            break;
        case JetType::Guid:
            d = {SQL_GUID, 36, 0, "GUID", 38, 38, false, 0, false, SQL_PRED_BASIC, SQL_NULLABLE, false};
            break;
        case JetType::Decimal: {
            auto p = static_cast<std::uint64_t>(rc.column.precision);
            // Precision and scale come from the column; display size and octet length both add
            // two, so precision 18 reports 20.
            d = {SQL_NUMERIC, p, static_cast<std::int16_t>(rc.column.scale), "DECIMAL",
                 static_cast<std::int64_t>(p + 2), static_cast<std::int64_t>(p + 2), false, 10, false, SQL_PRED_BASIC,
                 SQL_NULLABLE, false};
            break;
        }
    }
    return d;
}

namespace {

// Texts and bytes: handed out whole, or in pieces over SQLGetData calls.
std::int16_t putPieces(Statement& s, const ColumnData& data, JetType type, std::uint32_t row, std::int16_t cType,
                       void* target, std::int64_t bufferLength, void* indicator, bool inPieces) {
    // Stored texts in a UTF-8 code page, and stored bytes, are handed
    // out from the result itself; anything else is converted first.
    const bool storedText = type == JetType::Text || type == JetType::Memo;
    const bool utf8 = s.connection.text().isUtf8();
    // Bytes are handed out directly only when no conversion would change them: UTF-8 texts as CHAR
    // or BINARY, and Binary or OLE Object columns as BINARY.
    const bool direct = (storedText && utf8 && (cType == SQL_C_CHAR || cType == SQL_C_BINARY)) ||
                        (cType == SQL_C_BINARY && (type == JetType::Binary || type == JetType::OleObject));
    std::string fresh;
    // For piecewise reads the converted value lives in the statement's cache so later pieces slice
    // the same bytes; a single read converts into a local string.
    std::string& converted = inPieces ? s.getDataCache : fresh;
    std::string_view value;
    if (direct) {
        value = data.bytes(row);
    } else {
        // Converting only at offset zero means later pieces of the same column reuse the cache
        // instead of converting again.
        if (!inPieces || s.getDataOffset == 0) {
            if (cType == SQL_C_BINARY) {
                // BINARY from a column that is neither text nor Binary/OLE is refused; stored text
                // is re-encoded into the connection's code page.
                if (!storedText) restricted();
                converted = s.connection.text().fromUtf8(data.bytes(row));
            } else if (cType == SQL_C_CHAR) {
                converted = s.connection.text().fromUtf8(cellText(data, type, row));
            } else {
                // WCHAR goes through UTF-16 copied as raw bytes, so the offsets, lengths and
                // indicator below all count bytes, not characters.
                std::u16string wide = utf16(cellText(data, type, row));
                converted.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(char16_t));
            }
        }
        value = converted;
    }
    std::size_t offset = inPieces ? s.getDataOffset : 0;
    // Only the bytes not yet handed out; the indicator reports this rather than the full length,
    // so each later piece reports what is left.
    std::size_t remaining = value.size() - offset;
    // Space kept for the terminator: one byte for CHAR, two for WCHAR, none for BINARY.
    std::size_t terminator = cType == SQL_C_CHAR ? 1 : cType == SQL_C_WCHAR ? 2 : 0;
    std::size_t room = 0;
    if (target && bufferLength > static_cast<std::int64_t>(terminator)) {
        room = static_cast<std::size_t>(bufferLength) - terminator;
        // WCHAR room is rounded down to an even count so a UTF-16 unit is never split: a 9-byte
        // buffer leaves 7, then 6.
        if (cType == SQL_C_WCHAR) room &= ~static_cast<std::size_t>(1);
    }
    std::size_t n = std::min(remaining, room);
    // A buffer exactly the terminator's size still receives an empty terminated text, with n zero.
    if (target && bufferLength >= static_cast<std::int64_t>(terminator) && bufferLength > 0) {
        std::memcpy(target, value.data() + offset, n);
        if (terminator) std::memset(static_cast<char*>(target) + n, 0, terminator);
    }
    setIndicator(indicator, static_cast<SQLLEN>(remaining));
    if (inPieces) s.getDataOffset = offset + n;
    // Any leftover is truncation: e.g. 10 bytes of text into an 8-byte CHAR buffer hands out 7,
    // reports 10 and leaves 3 for the next call, which then succeeds and marks the column done.
    if (n < remaining) {
        s.addDiagnostic(error::stringTruncated());
        return SQL_SUCCESS_WITH_INFO;
    }
    // With everything handed out, the next piecewise read of this column returns SQL_NO_DATA in
    // putCell.
    if (inPieces) s.getDataDone = true;
    return SQL_SUCCESS;
}

bool isDateTimeCType(std::int16_t cType) {
    switch (cType) {
        case SQL_C_TYPE_TIMESTAMP:
        case SQL_C_TIMESTAMP:
        case SQL_C_TYPE_DATE:
        case SQL_C_DATE:
        case SQL_C_TYPE_TIME:
        case SQL_C_TIME: return true;
        default: return false;
    }
}

// A date, a time or both; returns true when a part of the value was dropped.
bool putDateTime(const ColumnData& data, JetType type, std::uint32_t row, std::int16_t cType, void* target,
                 void* indicator) {
    // Only DateTime values and text that parseDateTime accepts can become a date or time; any
    // other type is a restricted conversion.
    std::optional<DateTime> parts;
    if (type == JetType::DateTime) {
        parts = dateTimeParts(data.real(row));
        if (!parts) throw error::dateOverflow();
    } else if (type == JetType::Text || type == JetType::Memo) {
        parts = parseDateTime(data.bytes(row));
        if (!parts) throw error::notADate();
    } else {
        restricted();
    }
    if (cType == SQL_C_TYPE_TIMESTAMP || cType == SQL_C_TIMESTAMP) {
        SQL_TIMESTAMP_STRUCT ts{};
        // The fraction field stays zero from the value-initialisation; no fractional seconds are
        // written.
        ts.year = static_cast<SQLSMALLINT>(parts->year);
        ts.month = static_cast<SQLUSMALLINT>(parts->month);
        ts.day = static_cast<SQLUSMALLINT>(parts->day);
        ts.hour = static_cast<SQLUSMALLINT>(parts->hour);
        ts.minute = static_cast<SQLUSMALLINT>(parts->minute);
        ts.second = static_cast<SQLUSMALLINT>(parts->second);
        store(target, ts);
        setIndicator(indicator, sizeof ts);
        return false;
    }
    if (cType == SQL_C_TYPE_DATE || cType == SQL_C_DATE) {
        SQL_DATE_STRUCT d{static_cast<SQLSMALLINT>(parts->year), static_cast<SQLUSMALLINT>(parts->month),
                          static_cast<SQLUSMALLINT>(parts->day)};
        store(target, d);
        setIndicator(indicator, sizeof d);
        // Only a date request reports dropped data, when the time of day is nonzero; a time
        // request drops the date and still returns false.
        return parts->hour || parts->minute || parts->second;
    }
    // Any other C type reaching here is a time, since isDateTimeCType admits only these six.
    SQL_TIME_STRUCT t{static_cast<SQLUSMALLINT>(parts->hour), static_cast<SQLUSMALLINT>(parts->minute),
                      static_cast<SQLUSMALLINT>(parts->second)};
    store(target, t);
    setIndicator(indicator, sizeof t);
    return false;
}

// The integer C types: the range each holds and its size in bytes. The top of
// the 64-bit ranges is the largest double below 2^63, so that the comparison
// in doubles never lets through a value that does not fit.
struct IntegerCType {
    std::int16_t cType;
    double low;
    double high;
    std::size_t size;
};
// TINYINT, SHORT and LONG are treated as signed, like their S-prefixed forms, and the unsigned
// 64-bit type is capped at the same top as the signed one.
constexpr IntegerCType kIntegerCTypes[] = {
    {SQL_C_STINYINT, -128, 127, 1},
    {SQL_C_TINYINT, -128, 127, 1},
    {SQL_C_UTINYINT, 0, 255, 1},
    {SQL_C_SSHORT, -32768, 32767, 2},
    {SQL_C_SHORT, -32768, 32767, 2},
    {SQL_C_USHORT, 0, 65535, 2},
    {SQL_C_SLONG, -2147483648.0, 2147483647.0, 4},
    {SQL_C_LONG, -2147483648.0, 2147483647.0, 4},
    {SQL_C_ULONG, 0, 4294967295.0, 4},
    {SQL_C_SBIGINT, -9223372036854775808.0, 9223372036854774784.0, 8},
    {SQL_C_UBIGINT, 0, 9223372036854774784.0, 8},
};

// Linear lookup by C type; nullptr means the type is not an integer one and putCell tries the next
// kind.
const IntegerCType* integerCType(std::int16_t cType) {
    for (const IntegerCType& t : kIntegerCTypes) {
        if (t.cType == cType) return &t;
    }
    return nullptr;
}

// storeInteger writes exactly 1, 2, 4 or 8 bytes, so the build stops if the ODBC integer typedefs
// had other sizes.
static_assert(sizeof(SQLSMALLINT) == 2 && sizeof(SQLINTEGER) == 4 && sizeof(SQLBIGINT) == 8,
              "the integer C types' sizes are ODBC's");

// Writes `value`, already within the type's range, in `size` bytes. Signed and
// unsigned types of one size share the bit pattern of the value.
void storeInteger(void* target, std::int64_t value, std::size_t size) {
    switch (size) {
        // The cast keeps the low bytes: -1 for SSHORT is stored as 0xFFFF, which reads back as -1
        // in a signed short.
        case 1: store(target, static_cast<std::uint8_t>(value)); break;
        case 2: store(target, static_cast<std::uint16_t>(value)); break;
        case 4: store(target, static_cast<std::uint32_t>(value)); break;
        default: store(target, static_cast<std::uint64_t>(value)); break;
    }
}

// Returns true when a fraction was dropped.
bool putInteger(const Number& n, const IntegerCType& t, void* target, void* indicator) {
    bool truncated = false;
    storeInteger(target, integralValue(n, t.low, t.high, truncated), t.size);
    // The indicator always reports the C type's fixed size, even when no target was given.
    setIndicator(indicator, static_cast<SQLLEN>(t.size));
    return truncated;
}

bool putBit(const Number& n, void* target, void* indicator) {
    // Only 0 and 1, and the reals that truncate to them from above.
    if (n.integral ? (n.whole < 0 || n.whole > 1) : !(n.real >= 0 && n.real < 2)) outOfRange();
    bool truncated = false;
    store(target, static_cast<unsigned char>(integralValue(n, 0, 1, truncated)));
    setIndicator(indicator, 1);
    return truncated;
}

void putReal(const Number& n, std::int16_t cType, void* target, void* indicator) {
    if (cType == SQL_C_DOUBLE) {
        store(target, n.real);
        setIndicator(indicator, sizeof(double));
        return;
    }
    // Only finite magnitudes beyond float's largest value are refused; infinities and NaN keep
    // their kind through the cast, and other values may lose precision.
    if (std::isfinite(n.real) && std::fabs(n.real) > std::numeric_limits<float>::max()) outOfRange();
    store(target, static_cast<float>(n.real));
    setIndicator(indicator, sizeof(float));
}

void putNumeric(const ColumnData& data, JetType type, std::uint32_t row, void* target, void* indicator) {
    // Only integer-stored columns can become SQL_NUMERIC; reals and text are refused.
    if (data.storage() != Storage::Integer) restricted();
    std::int64_t v = data.integer(row);
    SQL_NUMERIC_STRUCT numeric{};
    numeric.precision = 19;
    numeric.scale = type == JetType::Currency ? 4 : 0;
    // ODBC's sign is 1 for positive and 0 for negative; val holds the magnitude least significant
    // byte first, and its bytes past the eighth stay zero.
    numeric.sign = v < 0 ? 0 : 1;
    // Negating in unsigned arithmetic gives the most negative int64 its magnitude without
    // overflow; Currency -12.5 is stored as -125000, magnitude 0x1E848, val bytes 48 E8 01.
    std::uint64_t magnitude = v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i) numeric.val[i] = static_cast<SQLCHAR>(magnitude >> (8 * i));
    store(target, numeric);
    setIndicator(indicator, sizeof numeric);
}

}  // namespace

std::int16_t putCell(Statement& s, std::uint16_t columnNumber, std::int16_t cType, void* target,
                     std::int64_t bufferLength, void* indicator, bool inPieces) {
    ResultSet& result = *s.result;
    // load maps the statement's position to a row of the column data; columnNumber is 1-based, so
    // column 1 reads columns[0].
    const auto row = static_cast<std::uint32_t>(result.load(s.position));
    const ResultColumn& rc = result.columns[columnNumber - 1];
    const ColumnData& data = result.data[rc.data];
    const JetType type = rc.column.type;
    const std::int32_t odbcVersion = s.connection.environment.odbcVersion;
    if (cType == SQL_C_DEFAULT) cType = defaultCType(type, odbcVersion);

    if (inPieces) {
        // Moving to another column restarts the piecewise state; asking again for a column already
        // fully read returns SQL_NO_DATA.
        if (s.getDataColumn != columnNumber) {
            s.getDataColumn = columnNumber;
            s.getDataOffset = 0;
            s.getDataDone = false;
            s.getDataCache.clear();
        } else if (s.getDataDone) {
            return SQL_NO_DATA;
        }
    }
    if (data.isNull(row)) {
        // A NULL can be reported only through the indicator, so without one the call fails.
        if (!indicator) throw error::indicatorRequired();
        setIndicator(indicator, SQL_NULL_DATA);
        if (inPieces) s.getDataDone = true;
        return SQL_SUCCESS;
    }
    // Variable-length types go piecewise; every other type is fixed size and is written whole in
    // one call.
    if (cType == SQL_C_CHAR || cType == SQL_C_WCHAR || cType == SQL_C_BINARY) {
        return putPieces(s, data, type, row, cType, target, bufferLength, indicator, inPieces);
    }

    // Fixed-size values: handed out once.
    if (inPieces) s.getDataDone = true;
    bool truncated = false;
    // Date and time types are tried first, then the integer table, bit, the two real types and
    // numeric; any other C type is an unsupported buffer type.
    if (isDateTimeCType(cType)) {
        truncated = putDateTime(data, type, row, cType, target, indicator);
    } else if (const IntegerCType* integer = integerCType(cType)) {
        truncated = putInteger(numberOf(data, type, row), *integer, target, indicator);
    } else if (cType == SQL_C_BIT) {
        truncated = putBit(numberOf(data, type, row), target, indicator);
    } else if (cType == SQL_C_DOUBLE || cType == SQL_C_FLOAT) {
        putReal(numberOf(data, type, row), cType, target, indicator);
    } else if (cType == SQL_C_NUMERIC) {
        putNumeric(data, type, row, target, indicator);
    } else {
        throw error::bufferType(cType);
    }
    // A dropped fraction or time still fills the buffer but adds a diagnostic and returns success
    // with info.
    if (truncated) {
        s.addDiagnostic(error::fractionalTruncation());
        return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
}

}  // namespace carrelo::accessdriver
