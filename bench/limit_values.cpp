/*
 * Turns source cell values into the client-side parameter buffers of a prepared INSERT.
 * chooseSendType fixes each parameter's send type and buffer length once, at prepare time, from
 * where its value comes and from the type the server described. bindRow then fills every parameter
 * for each row: column values go through setValue, and foreign keys come from the Keys maps. keep
 * records each key the database returns, so that later tables' rows can find it by its text.
 */
#include "bench/limit_values.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bench/limit_source.h"
#include "common/civil_date.h"

namespace carrelo::bench {

namespace {

using testkit::ColumnType;
using testkit::Value;

bool plainNumber(const std::string& text) {
    // strtod must consume at least one character, and only trailing spaces may follow: "12.5 "
    // passes, while "12a" and "" fail.
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    while (end && *end == ' ') ++end;
    return end && end != text.c_str() && *end == '\0';
}

short longestText(const testkit::Table& table, int column) {
    // The result is at least 1, even with no rows or no source column (-1). It is capped at 32765,
    // so the buffer with its 2-byte prefix stays within 32767 bytes.
    std::size_t longest = 1;
    if (column >= 0)
        for (const auto& row : table.rows)
            if (auto s = std::get_if<std::string>(&row[column])) longest = std::max(longest, s->size());
    return static_cast<short>(std::min<std::size_t>(longest, 32765));
}

void setInteger(Parameter& p, std::int64_t value) {
    // A SQL_SHORT parameter takes the low 16 bits. Every other send type reaching here is written
    // as the full 8 bytes.
    if (p.sendType == SQL_SHORT) {
        const short s = static_cast<short>(value);
        std::memcpy(p.buffer.data(), &s, sizeof s);
    } else {
        std::memcpy(p.buffer.data(), &value, sizeof value);
    }
}

void setKey(Parameter& p, const std::unordered_map<std::string, std::int64_t>& keys, const Value& v) {
    auto it = keys.find(keyText(v));
    // A text no earlier row was kept under sends NULL, as for an order whose client code was never
    // written.
    if (it == keys.end()) p.indicator = -1;
    else setInteger(p, it->second);
}

bool setText(Parameter& p, const std::string& text) {
    // The length is compared in bytes against the buffer length fixed at prepare time.
    if (text.size() > static_cast<std::size_t>(p.length)) return false;
    // What the engine converts before it sends is checked here as well,
    // so that the server is never sent a value that it refuses.
    if (p.numberColumn && !plainNumber(text)) return false;
    const auto n = static_cast<unsigned short>(text.size());
    // The 2-byte length prefix comes first, which is why prepare adds two bytes to a VARYING
    // buffer.
    std::memcpy(p.buffer.data(), &n, sizeof n);
    std::memcpy(p.buffer.data() + 2, text.data(), text.size());
    return true;
}

bool setValue(Parameter& p, const Value& v) {
    if (std::holds_alternative<std::monostate>(v)) {
        // NULL only sets the indicator and leaves the buffer as it was.
        p.indicator = -1;
        return true;
    }
    switch (p.sendType) {
    // A SQL_SHORT parameter comes from a YesNo column, so it takes 1 or 0 by flagOf, and a text
    // "True" sends 1.
    case SQL_SHORT: setInteger(p, flagOf(v) ? 1 : 0); return true;
    case SQL_INT64:
        // An int64 parameter accepts an integer, a currency's ten-thousandths or a bool. Any other
        // alternative is sent as NULL rather than refused.
        if (auto i = std::get_if<std::int64_t>(&v)) setInteger(p, *i);
        else if (auto c = std::get_if<testkit::Currency>(&v)) setInteger(p, c->tenThousandths);
        else if (auto b = std::get_if<bool>(&v)) setInteger(p, *b ? 1 : 0);
        else p.indicator = -1;
        return true;
    case SQL_DOUBLE: {
        double d = 0;
        // A value that is neither double nor integer is sent as 0.0, not NULL.
        if (auto x = std::get_if<double>(&v)) d = *x;
        else if (auto i = std::get_if<std::int64_t>(&v)) d = static_cast<double>(*i);
        std::memcpy(p.buffer.data(), &d, sizeof d);
        return true;
    }
    case SQL_TIMESTAMP: {
        const auto* t = std::get_if<DateTime>(&v);
        if (!t) {
            p.indicator = -1;
            return true;
        }
        ISC_TIMESTAMP ts;
        ts.timestamp_date = iscDate(t->year, t->month, t->day);
        // ISC_TIME counts ten-thousandths of a second since midnight: 13:30:05 gives (48600 + 1800
        // + 5) × 10000 = 504050000.
        ts.timestamp_time = static_cast<ISC_TIME>((t->hour * 3600 + t->minute * 60 + t->second) * 10000);
        std::memcpy(p.buffer.data(), &ts, sizeof ts);
        return true;
    }
    default:
        // Only text send types reach here. A non-text value is sent as its keyText, so the integer
        // 42 is sent as "42".
        if (auto s = std::get_if<std::string>(&v)) return setText(p, *s);
        return setText(p, keyText(v));
    }
}

}  // namespace

ISC_DATE iscDate(int year, int month, int day) {
    return static_cast<ISC_DATE>(firebirdDayNumber(sysDaysOf(year, month, day)));
}

void chooseSendType(Parameter& p, const XSQLVAR& described, const testkit::Table& source) {
    const short target = static_cast<short>(described.sqltype & ~1);
    // True for every target that is not text or blob, dates included, so any text sent into such a
    // column must pass plainNumber.
    p.numberColumn = target != SQL_VARYING && target != SQL_TEXT && target != SQL_BLOB;
    auto sendText = [&] {
        p.sendType = SQL_VARYING;
        // A text column keeps its declared size; a text blob takes the
        // text as it is (the engine makes the blob, with no round trip of
        // its own), in a buffer as long as the column's longest text, as
        // every row's message carries the whole buffer; a number or date
        // column parses the text, which is never long.
        if (target == SQL_VARYING || target == SQL_TEXT) p.length = described.sqllen;
        else if (target == SQL_BLOB) p.length = longestText(source, p.sourceColumn);
        else p.length = 64;
    };
    auto sendInteger = [&] {
        p.sendType = SQL_INT64;
        p.length = sizeof(ISC_INT64);
    };
    switch (p.plan.from) {
    case ValueFrom::Column:
    case ValueFrom::NonEmptyColumn:
        // The source column's type decides the send type, not the target's. The server converts on
        // insert.
        switch (source.columns[p.sourceColumn].type) {
        case ColumnType::YesNo: p.sendType = SQL_SHORT; p.length = sizeof(short); break;
        case ColumnType::Byte:
        case ColumnType::Integer:
        case ColumnType::LongInteger: sendInteger(); break;
        case ColumnType::Single:
        case ColumnType::Double: p.sendType = SQL_DOUBLE; p.length = sizeof(double); break;
        // A currency is sent as ten-thousandths at scale -4: 25000 arrives as 2.5000.
        case ColumnType::Currency: sendInteger(); p.scale = -4; break;
        case ColumnType::DateTime: p.sendType = SQL_TIMESTAMP; p.length = sizeof(ISC_TIMESTAMP); break;
        case ColumnType::Text:
        case ColumnType::Memo: sendText(); break;
        }
        break;
    case ValueFrom::Flag: p.sendType = SQL_SHORT; p.length = sizeof(short); break;
    case ValueFrom::Today: p.sendType = SQL_TYPE_DATE; p.length = sizeof(ISC_DATE); break;
    case ValueFrom::Null:
        // The server's own type and length are used, since the value is always NULL and never
        // written to the buffer.
        p.sendType = target;
        p.scale = described.sqlscale;
        p.length = described.sqllen;
        break;
    case ValueFrom::ProductText: sendText(); break;
    // Constant, Counter and the key lookups are all sent as int64.
    default: sendInteger(); break;
    }
}

bool bindRow(Insert& ins, const testkit::Row& row, std::int64_t counter, const Keys& keys, ISC_DATE today) {
    for (auto& p : ins.parameters) {
        // v is null when the plan names no column. Each case that dereferences it needs the plan
        // to name one.
        const Value* v = p.sourceColumn >= 0 ? &row[p.sourceColumn] : nullptr;
        // The indicator is reset for every row, since the previous row may have left it at -1.
        p.indicator = 0;
        switch (p.plan.from) {
        case ValueFrom::Column:
            if (!setValue(p, *v)) return false;
            break;
        case ValueFrom::NonEmptyColumn:
            if (isBlank(*v)) p.indicator = -1;
            else if (!setValue(p, *v)) return false;
            break;
        case ValueFrom::Flag: setInteger(p, flagOf(*v) ? 1 : 0); break;
        case ValueFrom::Constant: setInteger(p, p.plan.constant); break;
        case ValueFrom::Counter: setInteger(p, counter); break;
        case ValueFrom::Today: std::memcpy(p.buffer.data(), &today, sizeof today); break;
        case ValueFrom::Null: p.indicator = -1; break;
        case ValueFrom::ClientKey: setKey(p, keys.client, *v); break;
        case ValueFrom::TypeKey: setKey(p, keys.type, *v); break;
        case ValueFrom::BrandKey: setKey(p, keys.brand, *v); break;
        case ValueFrom::OrderKey: setKey(p, keys.order, *v); break;
        case ValueFrom::ProductKey: {
            auto it = keys.product.find(keyText(*v));
            // An unknown product sends key 0, not NULL as the other keys do.
            setInteger(p, it == keys.product.end() ? 0 : it->second.first);
            break;
        }
        case ValueFrom::ProductText: {
            auto it = keys.product.find(keyText(*v));
            // An unknown product sends an empty text, which still goes through setText's checks.
            if (!setText(p, it == keys.product.end() ? std::string() : it->second.second)) return false;
            break;
        }
        }
    }
    return true;
}

void keep(Keys& keys, const Insert& ins, const std::string& keptText, std::int64_t key) {
    // emplace never overwrites, so when two rows share a text, the first key kept for it wins.
    switch (ins.plan.kept) {
    case KeptKey::Client: keys.client.emplace(keptText, key); break;
    case KeptKey::Type: keys.type.emplace(keptText, key); break;
    case KeptKey::Brand: keys.brand.emplace(keptText, key); break;
    case KeptKey::Order: keys.order.emplace(keptText, key); break;
    // A product keeps its text next to its key, and ProductText later sends that text.
    case KeptKey::Product: keys.product.emplace(keptText, std::make_pair(key, keptText)); break;
    case KeptKey::None: break;
    }
}

bool clientKnown(const Keys& keys, const testkit::Value& code) { return keys.client.count(keyText(code)) != 0; }

}  // namespace carrelo::bench
