#include "db/target_statement.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "db/firebird_api.h"
#include "db/sql_parameters.h"
#include "db/target_connection.h"

namespace carrelo {

namespace {

// Enough for the two INSERTs that alternate in the applied-parts transfer, and
// for a lookup next to them, without re-preparing every row.
constexpr std::size_t kCachedStatements = 8;
constexpr unsigned short kDialect = SQL_DIALECT_V6;
// 30 December 1899, day 0 of the program's day counts, as a Firebird date
// (days since 17 November 1858).
constexpr ISC_DATE kDayZero = 15018;
constexpr std::size_t kLongestVarying = 32765;
constexpr std::size_t kSegment = 32768;
// The character set id that stands for "the attachment's character set".
constexpr ISC_SHORT kAttachmentCharacterSet = 127;

// An XSQLDA with room for `capacity` columns or parameters.
class Sqlda {
  public:
    explicit Sqlda(short capacity = 1) { resize(capacity); }
    void resize(short capacity) {
        capacity = std::max<short>(capacity, 1);
        auto bytes = XSQLDA_LENGTH(capacity);
        storage_.assign((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t),
                        std::max_align_t{});
        get()->version = SQLDA_VERSION1;
        get()->sqln = capacity;
        get()->sqld = 0;
    }
    XSQLDA* get() { return reinterpret_cast<XSQLDA*>(storage_.data()); }
    const XSQLDA* get() const { return reinterpret_cast<const XSQLDA*>(storage_.data()); }

  private:
    std::vector<std::max_align_t> storage_;
};

struct Value {
    enum class Kind { Null, Text, Float, SmallInt, Date, Currency } kind = Kind::Null;
    std::string text;  // two bytes for the length of a VARCHAR, then the bytes
    double floating = 0;
    ISC_SHORT smallInt = 0;
    ISC_DATE date = 0;
    ISC_INT64 currency = 0;
};

// One prepared statement with its descriptions and buffers.
struct Prepared {
    std::string sql;
    isc_stmt_handle handle = 0;
    int type = 0;
    Sqlda in, out;
    std::vector<XSQLVAR> described;  // the parameters as the server sees them
    std::vector<ISC_SHORT> inNull;
    std::vector<ISC_QUAD> inBlobs;
    std::vector<std::uint64_t> nullData;  // zeros for the data of a NULL parameter
    std::vector<std::uint64_t> row;       // the columns of the fetched row
    std::vector<ISC_SHORT> outNull;
};

int baseType(const XSQLVAR& var) {
    return var.sqltype & ~1;
}

bool isText(int type) {
    return type == SQL_TEXT || type == SQL_VARYING;
}

void freeStatement(FirebirdApi& api, isc_stmt_handle& handle, unsigned short option) noexcept {
    if (handle == 0) return;
    ISC_STATUS_ARRAY status{};
    FIREBIRD(api, isc_dsql_free_statement, status, &handle, option);
    if (option == DSQL_drop) handle = 0;
}

int statementType(FirebirdApi& api, isc_stmt_handle& handle, const std::string& context) {
    const ISC_SCHAR items[] = {isc_info_sql_stmt_type};
    ISC_SCHAR buffer[16] = {};
    ISC_STATUS_ARRAY status{};
    FIREBIRD(api, isc_dsql_sql_info, status, &handle, sizeof items, items, sizeof buffer, buffer);
    api.check(status, context);
    if (buffer[0] != isc_info_sql_stmt_type) return 0;
    auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
    int length = bytes[1] | (bytes[2] << 8);
    int type = 0;
    for (int i = length - 1; i >= 0 && 3 + i < static_cast<int>(sizeof buffer); --i) {
        type = (type << 8) | bytes[3 + i];
    }
    return type;
}

// Output buffers, 8-byte aligned, and an indicator for every column.
void allocateRow(Prepared& p) {
    XSQLDA* out = p.out.get();
    std::vector<std::size_t> offsets;
    std::size_t offset = 0;
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& var = out->sqlvar[i];
        std::size_t size =
            static_cast<std::size_t>(var.sqllen) + (baseType(var) == SQL_VARYING ? 2 : 0);
        offsets.push_back(offset);
        offset += (size + 7) / 8 * 8;
    }
    p.row.assign(offset / 8 + 1, 0);
    p.outNull.assign(static_cast<std::size_t>(std::max<short>(out->sqld, 1)), 0);
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& var = out->sqlvar[i];
        var.sqltype = static_cast<ISC_SHORT>(var.sqltype | 1);  // always report NULL
        var.sqldata = reinterpret_cast<ISC_SCHAR*>(p.row.data()) + offsets[i];
        var.sqlind = &p.outNull[i];
    }
}

std::string readBlob(FirebirdApi& api, isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id,
                     const std::string& context) {
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    FIREBIRD(api, isc_open_blob2, status, db, tr, &blob, &id, 0, nullptr);
    api.check(status, context);
    std::string text;
    std::vector<ISC_SCHAR> buffer(kSegment);
    for (;;) {
        unsigned short got = 0;
        ISC_STATUS rc = FIREBIRD(api, isc_get_segment, status, &blob, &got,
                                 static_cast<unsigned short>(buffer.size()), buffer.data());
        if (rc == 0 || rc == isc_segment) {
            text.append(buffer.data(), got);
        } else if (rc == isc_segstr_eof) {
            break;
        } else {
            ISC_STATUS_ARRAY ignored{};
            FIREBIRD(api, isc_close_blob, ignored, &blob);
            api.raise(status, context);
        }
    }
    FIREBIRD(api, isc_close_blob, status, &blob);
    api.check(status, context);
    return text;
}

ISC_QUAD writeBlob(FirebirdApi& api, isc_db_handle* db, isc_tr_handle* tr, std::string_view bytes,
                   const std::string& context) {
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    FIREBIRD(api, isc_create_blob2, status, db, tr, &blob, &id, 0, nullptr);
    api.check(status, context);
    for (std::size_t at = 0; at < bytes.size(); at += kSegment) {
        auto length = static_cast<unsigned short>(std::min(kSegment, bytes.size() - at));
        FIREBIRD(api, isc_put_segment, status, &blob, length, bytes.data() + at);
        if (status[0] == 1 && status[1] != 0) {
            ISC_STATUS_ARRAY ignored{};
            FIREBIRD(api, isc_close_blob, ignored, &blob);
            api.raise(status, context);
        }
    }
    FIREBIRD(api, isc_close_blob, status, &blob);
    api.check(status, context);
    return id;
}

// Days since 1 January 1970 to a calendar date (proleptic Gregorian).
void civilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2 ? 1 : 0));
}

void fillDate(Timestamp& t, ISC_DATE date) {
    // Firebird dates count from 17 November 1858, 40587 days before 1970.
    civilFromDays(static_cast<long long>(date) - 40587, t.year, t.month, t.day);
}

void fillTime(Timestamp& t, ISC_TIME time) {
    unsigned seconds = time / ISC_TIME_SECONDS_PRECISION;
    t.hour = static_cast<int>(seconds / 3600);
    t.minute = static_cast<int>(seconds / 60 % 60);
    t.second = static_cast<int>(seconds % 60);
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// A scaled integer as the field kinds of db/field.h: currency (ten-thousandths)
// when the scale allows it exactly, otherwise floating.
void setScaled(Field& f, ISC_INT64 value, int scale) {
    if (scale >= 0) {
        f.kind = ColumnKind::Integer;
        f.integer = value;
        for (int i = 0; i < scale; ++i) f.integer *= 10;
        return;
    }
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
    double divisor = 1;
    for (int i = 0; i < -scale; ++i) divisor *= 10;
    f.kind = ColumnKind::Floating;
    f.floating = static_cast<double>(value) / divisor;
}

}  // namespace

struct TargetStatement::State {
    TargetConnection* connection = nullptr;
    const RegionalSettings* settings = nullptr;
    std::vector<std::string> lines;
    std::shared_ptr<const PositionalSql> parsed;
    // The texts parsed lately, most recently used first: the transfers set the
    // same text again for every row, and parsing it anew each time was a hot
    // spot of a whole run.
    struct Parse {
        std::string text;
        std::shared_ptr<const PositionalSql> sql;
    };
    std::vector<Parse> parses;
    std::vector<Value> values;  // one per distinct parameter name
    std::list<Prepared> cache;  // most recently used first
    std::uint64_t serial = 0;   // the attachment the cached handles belong to

    // The query's result: the first row, if any, of the statement last opened.
    Prepared* current = nullptr;
    bool active = false;
    bool hasRow = false;
    std::vector<std::string> blobs;  // the text of each blob column of the row

    std::string text() const {
        std::string sql;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i) sql += '\n';
            sql += lines[i];
        }
        return sql;
    }

    const PositionalSql& positional() {
        if (!parsed) {
            std::string raw = text();
            auto hit = std::find_if(parses.begin(), parses.end(), [&](const Parse& p) { return p.text == raw; });
            if (hit != parses.end()) {
                std::rotate(parses.begin(), hit, hit + 1);
            } else {
                auto sql = std::make_shared<const PositionalSql>(toPositional(raw));
                if (parses.size() >= kCachedStatements) parses.pop_back();
                parses.insert(parses.begin(), Parse{std::move(raw), std::move(sql)});
            }
            parsed = parses.front().sql;
            values.assign(parsed->names.size(), Value{});
        }
        return *parsed;
    }

    void textChanged() {
        parsed.reset();
        values.clear();
        active = hasRow = false;
        current = nullptr;
        blobs.clear();
    }

    Value& parameter(std::string_view name, const std::string& statement) {
        if (!name.empty() && name.front() == ':') name.remove_prefix(1);
        const auto& sql = positional();
        auto index = findName(sql.names, name);
        if (index == sql.names.size()) {
            throw std::runtime_error(statement + " : Parameter not found : \"" + std::string(name) +
                                     "\"");
        }
        return values[index];
    }

    // `handlesLive`: the cached handles belong to the current attachment.
    void dropCache(bool handlesLive) noexcept {
        if (handlesLive) {
            for (auto& p : cache) freeStatement(connection->api(), p.handle, DSQL_drop);
        }
        cache.clear();
        current = nullptr;
        active = hasRow = false;
    }
};

TargetStatement::TargetStatement(TargetConnection& connection, const RegionalSettings& settings,
                                 std::string name)
    : state_(std::make_unique<State>()), name_(std::move(name)) {
    state_->connection = &connection;
    state_->settings = &settings;
}

TargetStatement::~TargetStatement() {
    const auto& connection = *state_->connection;
    state_->dropCache(connection.connected() && state_->serial == connection.attachmentSerial());
}

void TargetStatement::clearSql() {
    state_->lines.clear();
    state_->textChanged();
}

void TargetStatement::addLine(std::string_view line) {
    state_->lines.emplace_back(line);
    state_->textChanged();
}

std::string TargetStatement::sql() const {
    return state_->text();
}

void TargetStatement::setText(std::string_view param, std::string_view bytes) {
    auto& v = state_->parameter(param, name_);
    v.kind = Value::Kind::Text;
    v.text.assign(2, '\0');
    v.text.append(bytes);
}

void TargetStatement::setFloat(std::string_view param, double value) {
    auto& v = state_->parameter(param, name_);
    v.kind = Value::Kind::Float;
    v.floating = value;
}

void TargetStatement::setSmallInt(std::string_view param, std::int16_t value) {
    auto& v = state_->parameter(param, name_);
    v.kind = Value::Kind::SmallInt;
    v.smallInt = value;
}

void TargetStatement::setDate(std::string_view param, std::int32_t dayCount) {
    auto& v = state_->parameter(param, name_);
    v.kind = Value::Kind::Date;
    v.date = static_cast<ISC_DATE>(dayCount) + kDayZero;
}

void TargetStatement::setCurrency(std::string_view param, std::int64_t tenThousandths) {
    auto& v = state_->parameter(param, name_);
    v.kind = Value::Kind::Currency;
    v.currency = tenThousandths;
}

void TargetStatement::setNull(std::string_view param) {
    state_->parameter(param, name_) = Value{};
}

void TargetStatement::close() noexcept {}

void TargetStatement::run(bool fetchFirstRow) {
    State& st = *state_;
    TargetConnection& connection = *st.connection;
    if (!connection.connected()) {
        throw std::runtime_error(name_ + ": the target database is not connected");
    }
    FirebirdApi& api = connection.api();
    auto* db = static_cast<isc_db_handle*>(connection.databaseHandle());
    auto* tr = static_cast<isc_tr_handle*>(connection.transactionHandle());
    const PositionalSql& sql = st.positional();

    // Handles of an earlier attachment died with it.
    if (st.serial != connection.attachmentSerial()) {
        st.dropCache(false);
        st.serial = connection.attachmentSerial();
    }
    st.active = st.hasRow = false;
    st.current = nullptr;
    st.blobs.clear();

    // Prepare, or reuse the statement prepared for the same text.
    auto found = std::find_if(st.cache.begin(), st.cache.end(),
                              [&](const Prepared& p) { return p.sql == sql.text; });
    if (found != st.cache.end()) {
        st.cache.splice(st.cache.begin(), st.cache, found);
    } else {
        st.cache.emplace_front();
        Prepared& p = st.cache.front();
        p.sql = sql.text;
        try {
            ISC_STATUS_ARRAY status{};
            FIREBIRD(api, isc_dsql_allocate_statement, status, db, &p.handle);
            api.check(status, name_);
            p.out.resize(16);
            FIREBIRD(api, isc_dsql_prepare, status, tr, &p.handle, 0, p.sql.c_str(), kDialect,
                     p.out.get());
            api.check(status, name_);
            if (p.out.get()->sqld > p.out.get()->sqln) {
                p.out.resize(p.out.get()->sqld);
                FIREBIRD(api, isc_dsql_describe, status, &p.handle, kDialect, p.out.get());
                api.check(status, name_);
            }
            p.in.resize(static_cast<short>(std::max<std::size_t>(sql.slots.size(), 1)));
            FIREBIRD(api, isc_dsql_describe_bind, status, &p.handle, kDialect, p.in.get());
            api.check(status, name_);
            if (p.in.get()->sqld > p.in.get()->sqln) {
                p.in.resize(p.in.get()->sqld);
                FIREBIRD(api, isc_dsql_describe_bind, status, &p.handle, kDialect, p.in.get());
                api.check(status, name_);
            }
            const XSQLDA* in = p.in.get();
            if (static_cast<std::size_t>(in->sqld) != sql.slots.size()) {
                throw std::runtime_error(
                    name_ + ": the statement takes " + std::to_string(in->sqld) +
                    " parameters but its text names " + std::to_string(sql.slots.size()));
            }
            p.type = statementType(api, p.handle, name_);
            p.described.assign(in->sqlvar, in->sqlvar + in->sqld);
            p.inNull.assign(p.described.size(), 0);
            p.inBlobs.assign(p.described.size(), ISC_QUAD{});
            std::size_t widest = 8;
            for (const auto& d : p.described) widest = std::max<std::size_t>(widest, d.sqllen + 2);
            p.nullData.assign((widest + 7) / 8, 0);
            allocateRow(p);
        } catch (...) {
            freeStatement(api, p.handle, DSQL_drop);
            st.cache.pop_front();
            throw;
        }
        connection.countPrepared();
        while (st.cache.size() > kCachedStatements) {
            freeStatement(api, st.cache.back().handle, DSQL_drop);
            st.cache.pop_back();
        }
    }
    Prepared& p = st.cache.front();

    // Bind every "?" to the value of its name, typed as the value was set.
    XSQLDA* in = p.in.get();
    for (std::size_t i = 0; i < p.described.size(); ++i) {
        XSQLVAR& var = in->sqlvar[i];
        const XSQLVAR& described = p.described[i];
        Value& value = st.values[sql.slots[i]];
        var.sqlind = &p.inNull[i];
        p.inNull[i] = 0;
        var.sqlscale = 0;
        switch (value.kind) {
            case Value::Kind::Null:
                var.sqltype = static_cast<ISC_SHORT>(described.sqltype | 1);
                var.sqllen = described.sqllen;
                var.sqlscale = described.sqlscale;
                var.sqlsubtype = described.sqlsubtype;
                var.sqldata = reinterpret_cast<ISC_SCHAR*>(p.nullData.data());
                p.inNull[i] = -1;
                break;
            case Value::Kind::Text: {
                std::size_t length = value.text.size() - 2;
                if (length <= kLongestVarying) {
                    auto prefix = static_cast<ISC_USHORT>(length);
                    std::memcpy(value.text.data(), &prefix, sizeof prefix);
                    var.sqltype = SQL_VARYING | 1;
                    var.sqllen = static_cast<ISC_SHORT>(length);
                    // The bytes go as they are: in the character set the
                    // server expects for a text, else in the attachment's.
                    var.sqlsubtype = isText(baseType(described)) ? described.sqlsubtype
                                                                 : kAttachmentCharacterSet;
                    var.sqldata = value.text.data();
                } else if (baseType(described) == SQL_BLOB) {
                    p.inBlobs[i] =
                        writeBlob(api, db, tr, std::string_view(value.text).substr(2), name_);
                    var.sqltype = SQL_BLOB | 1;
                    var.sqllen = sizeof(ISC_QUAD);
                    var.sqlsubtype = described.sqlsubtype;
                    var.sqldata = reinterpret_cast<ISC_SCHAR*>(&p.inBlobs[i]);
                } else {
                    throw std::runtime_error(name_ + ": the text for the parameter " +
                                             sql.names[sql.slots[i]] + " is longer than " +
                                             std::to_string(kLongestVarying) + " bytes");
                }
                break;
            }
            case Value::Kind::Float:
                var.sqltype = SQL_DOUBLE | 1;
                var.sqllen = sizeof(double);
                var.sqlsubtype = 0;
                var.sqldata = reinterpret_cast<ISC_SCHAR*>(&value.floating);
                break;
            case Value::Kind::SmallInt:
                var.sqltype = SQL_SHORT | 1;
                var.sqllen = sizeof(ISC_SHORT);
                var.sqlsubtype = 0;
                var.sqldata = reinterpret_cast<ISC_SCHAR*>(&value.smallInt);
                break;
            case Value::Kind::Date:
                var.sqltype = SQL_TYPE_DATE | 1;
                var.sqllen = sizeof(ISC_DATE);
                var.sqlsubtype = 0;
                var.sqldata = reinterpret_cast<ISC_SCHAR*>(&value.date);
                break;
            case Value::Kind::Currency:
                // An exact count of ten-thousandths: NUMERIC(18,4) as it travels.
                var.sqltype = SQL_INT64 | 1;
                var.sqllen = sizeof(ISC_INT64);
                var.sqlscale = -4;
                var.sqlsubtype = 0;
                var.sqldata = reinterpret_cast<ISC_SCHAR*>(&value.currency);
                break;
        }
    }
    const XSQLDA* inArg = p.described.empty() ? nullptr : in;

    ISC_STATUS_ARRAY status{};
    bool select = p.type == isc_info_sql_stmt_select || p.type == isc_info_sql_stmt_select_for_upd;
    if (select) {
        FIREBIRD(api, isc_dsql_execute, status, tr, &p.handle, kDialect, inArg);
        api.check(status, name_);
        if (fetchFirstRow) {
            ISC_STATUS rc = FIREBIRD(api, isc_dsql_fetch, status, &p.handle, kDialect, p.out.get());
            if (rc != 0 && rc != 100) {
                freeStatement(api, p.handle, DSQL_close);
                api.raise(status, name_);
            }
            st.hasRow = rc == 0;
        }
        // The row stays in our buffers; the cursor is not needed any longer.
        if (st.hasRow) {
            try {
                const XSQLDA* out = p.out.get();
                st.blobs.assign(static_cast<std::size_t>(out->sqld), std::string());
                for (int i = 0; i < out->sqld; ++i) {
                    const XSQLVAR& var = out->sqlvar[i];
                    if (baseType(var) == SQL_BLOB && *var.sqlind >= 0) {
                        ISC_QUAD id;
                        std::memcpy(&id, var.sqldata, sizeof id);
                        st.blobs[i] = readBlob(api, db, tr, id, name_);
                    }
                }
            } catch (...) {
                freeStatement(api, p.handle, DSQL_close);
                st.hasRow = false;
                throw;
            }
        }
        freeStatement(api, p.handle, DSQL_close);
    } else if (p.out.get()->sqld > 0) {
        FIREBIRD(api, isc_dsql_execute2, status, tr, &p.handle, kDialect, inArg, p.out.get());
        api.check(status, name_);
        st.hasRow = true;
    } else {
        FIREBIRD(api, isc_dsql_execute, status, tr, &p.handle, kDialect, inArg);
        api.check(status, name_);
    }
    if (fetchFirstRow) {
        st.current = &p;
        st.active = true;
    }
}

TargetCommand::TargetCommand(TargetConnection& connection, const RegionalSettings& settings,
                             std::string name)
    : TargetStatement(connection, settings, std::move(name)) {}

void TargetCommand::execute() {
    run(false);
}

TargetQuery::TargetQuery(TargetConnection& connection, const RegionalSettings& settings,
                         std::string name)
    : TargetStatement(connection, settings, std::move(name)) {}

void TargetQuery::open() {
    close();
    run(true);
}

bool TargetQuery::active() const {
    return state_->active;
}

bool TargetQuery::empty() const {
    return !state_->hasRow;
}

void TargetQuery::close() noexcept {
    state_->active = state_->hasRow = false;
    state_->current = nullptr;
    state_->blobs.clear();
}

Field TargetQuery::field(std::string_view columnName) const {
    const State& st = *state_;
    const XSQLDA* out = st.active && st.current ? st.current->out.get() : nullptr;
    int index = -1;
    for (int i = 0; out && i < out->sqld && index < 0; ++i) {
        const XSQLVAR& var = out->sqlvar[i];
        if (sameName(std::string_view(var.aliasname, var.aliasname_length), columnName)) index = i;
    }
    if (index < 0) {
        throw std::runtime_error(name_ + " : Field not found : \"" + std::string(columnName) +
                                 "\"");
    }
    const XSQLVAR& var = out->sqlvar[index];
    const char* data = var.sqldata;
    Field f;
    f.settings = st.settings;
    f.null = !st.hasRow || *var.sqlind < 0;
    switch (baseType(var)) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            ISC_INT64 value = 0;
            if (!f.null) {
                if (baseType(var) == SQL_SHORT) {
                    ISC_SHORT v;
                    std::memcpy(&v, data, sizeof v);
                    value = v;
                } else if (baseType(var) == SQL_LONG) {
                    ISC_LONG v;
                    std::memcpy(&v, data, sizeof v);
                    value = v;
                } else {
                    std::memcpy(&value, data, sizeof value);
                }
            }
            setScaled(f, value, var.sqlscale);
            break;
        }
        case SQL_FLOAT: {
            f.kind = ColumnKind::Floating;
            if (!f.null) {
                float v;
                std::memcpy(&v, data, sizeof v);
                f.floating = v;
            }
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            f.kind = ColumnKind::Floating;
            if (!f.null) std::memcpy(&f.floating, data, sizeof f.floating);
            break;
        case SQL_TEXT:
            f.kind = ColumnKind::Text;
            if (!f.null) f.text = std::string_view(data, static_cast<std::size_t>(var.sqllen));
            break;
        case SQL_VARYING:
            f.kind = ColumnKind::Text;
            if (!f.null) {
                ISC_USHORT length;
                std::memcpy(&length, data, sizeof length);
                f.text = std::string_view(data + 2, length);
            }
            break;
        case SQL_BLOB:
            f.kind = ColumnKind::Text;
            if (!f.null) f.text = st.blobs[static_cast<std::size_t>(index)];
            break;
        case SQL_TYPE_DATE:
            f.kind = ColumnKind::DateTime;
            if (!f.null) {
                ISC_DATE date;
                std::memcpy(&date, data, sizeof date);
                fillDate(f.timestamp, date);
            }
            break;
        case SQL_TIMESTAMP:
            f.kind = ColumnKind::DateTime;
            if (!f.null) {
                ISC_TIMESTAMP stamp;
                std::memcpy(&stamp, data, sizeof stamp);
                fillDate(f.timestamp, stamp.timestamp_date);
                fillTime(f.timestamp, stamp.timestamp_time);
            }
            break;
        case SQL_TYPE_TIME:
            f.kind = ColumnKind::DateTime;
            if (!f.null) {
                ISC_TIME time;
                std::memcpy(&time, data, sizeof time);
                fillTime(f.timestamp, time);
            }
            break;
        case SQL_BOOLEAN:
            f.kind = ColumnKind::YesNo;
            if (!f.null) f.integer = data[0] ? 1 : 0;
            break;
        case SQL_NULL:
            f.kind = ColumnKind::Text;
            f.null = true;
            break;
        default:
            throw std::runtime_error(name_ + ": the column " + std::string(columnName) +
                                     " has a type that cannot be read");
    }
    return f;
}

}  // namespace carrelo
