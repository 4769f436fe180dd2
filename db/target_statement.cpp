/*
 * Implements statements with named parameters. The text is kept as lines, and on first need its
 * joined text is looked up in a per-statement cache. The cache entry gives the distinct parameter
 * names and the name each positional slot refers to. The setters store one value per name. run
 * prepares or reuses the entry's statement, binds every slot from those values and executes it; a
 * query then keeps a pointer to that statement for reading its first row. Any change to the text
 * drops the entry, the values and the row, so parameters must be set after the text is complete.
 */
#include "db/target_statement.h"

#include <stdexcept>
#include <vector>

#include "db/firebird_attachment.h"
#include "db/firebird_columns.h"
#include "db/firebird_statement.h"
#include "db/target_connection.h"

namespace carrelo {

struct TargetStatement::State {
    TargetConnection* connection = nullptr;
    const RegionalSettings* settings = nullptr;
    std::vector<std::string> lines;
    StatementCache cache;
    // The cache entry of the current text, once it has been looked up.
    StatementCache::Entry* entry = nullptr;
    std::vector<ParameterValue> values;  // one per distinct parameter name

    // The query's result: the first row, if any, of the statement last opened.
    const PreparedStatement* result = nullptr;
    // active is true only after a query's run has succeeded; hasRow tells whether that run fetched
    // a row.
    bool active = false;
    bool hasRow = false;

    std::string text() const {
        std::string sql;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i) sql += '\n';
            sql += lines[i];
        }
        return sql;
    }

    StatementCache::Entry& current() {
        if (!entry) {
            // Looked up lazily, so building a text line by line costs no lookups. Each new entry
            // resets the values to one NULL per distinct name.
            entry = &cache.find(text());
            values.assign(entry->sql.names.size(), ParameterValue{});
        }
        return *entry;
    }

    void closeResult() {
        active = hasRow = false;
        result = nullptr;
    }

    void textChanged() {
        entry = nullptr;
        values.clear();
        closeResult();
    }

    ParameterValue& parameter(std::string_view name, const std::string& statement) {
        // One leading colon is dropped, so ":COD" and "COD" name the same parameter.
        if (!name.empty() && name.front() == ':') name.remove_prefix(1);
        const auto& sql = current().sql;
        auto index = findName(sql.names, name);
        // findName answers the number of names when nothing matches, which gives a message such
        // as: ZQry_Firebird : Parameter not found : "X".
        if (index == sql.names.size()) {
            throw std::runtime_error(statement + " : Parameter not found : \"" + std::string(name) +
                                     "\"");
        }
        return values[index];
    }
};

TargetStatement::TargetStatement(TargetConnection& connection, const RegionalSettings& settings,
                                 std::string name)
    : state_(std::make_unique<State>()), name_(std::move(name)) {
    // The connection and the settings are held by pointer, not owned, so both must outlive the
    // statement.
    state_->connection = &connection;
    state_->settings = &settings;
}

TargetStatement::~TargetStatement() = default;

void TargetStatement::clearSql() {
    state_->lines.clear();
    state_->textChanged();
}

void TargetStatement::addLine(std::string_view line) {
    state_->lines.emplace_back(line);
    // Each added line also drops the entry and every value set so far.
    state_->textChanged();
}

std::string TargetStatement::sql() const {
    return state_->text();
}

void TargetStatement::setText(std::string_view param, std::string_view bytes) {
    auto& v = state_->parameter(param, name_);
    v.kind = ParameterValue::Kind::Text;
    // Two zero bytes leave room for the length that binding writes: setting "AB" stores four
    // bytes, and the text starts at offset 2.
    v.text.assign(2, '\0');
    v.text.append(bytes);
}

void TargetStatement::setSourceText(std::string_view param, std::string_view text) {
    setText(param, state_->connection->textFromSource(text, state_->settings->codePage));
}

void TargetStatement::setFloat(std::string_view param, double value) {
    auto& v = state_->parameter(param, name_);
    v.kind = ParameterValue::Kind::Float;
    v.floating = value;
}

void TargetStatement::setSmallInt(std::string_view param, std::int16_t value) {
    auto& v = state_->parameter(param, name_);
    v.kind = ParameterValue::Kind::SmallInt;
    v.smallInt = value;
}

void TargetStatement::setDate(std::string_view param, std::int32_t dayCount) {
    auto& v = state_->parameter(param, name_);
    v.kind = ParameterValue::Kind::Date;
    v.date = firebirdDate(dayCount);
}

void TargetStatement::setCurrency(std::string_view param, std::int64_t tenThousandths) {
    auto& v = state_->parameter(param, name_);
    v.kind = ParameterValue::Kind::Currency;
    v.currency = tenThousandths;
}

const ParameterValue* TargetStatement::valueOf(std::string_view param) const {
    const State& st = *state_;
    // Until something has looked up the current text, no parameter is known, even one that the
    // text contains.
    if (!st.entry) return nullptr;
    const auto index = findName(st.entry->sql.names, param);
    return index < st.values.size() ? &st.values[index] : nullptr;
}

std::string TargetStatement::valueAsSent(std::string_view param) const {
    const ParameterValue* v = valueOf(param);
    if (!v) return {};
    // The kind comes first, then the value's raw bytes in this machine's layout. For example, the
    // text "AB" becomes the kind byte, a size_t holding 2, then "AB", and a NULL is the kind byte
    // alone. A name the text lacks gives the empty string, which no set value equals.
    std::string bytes(1, static_cast<char>(v->kind));
    auto put = [&bytes](const auto& value) {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    switch (v->kind) {
        case ParameterValue::Kind::Null: break;
        case ParameterValue::Kind::Text: {
            // The bytes after the two of its length, which binding fills in;
            // their count first, so that values one after another stay apart.
            const std::string_view text = std::string_view(v->text).substr(2);
            put(text.size());
            bytes += text;
            break;
        }
        case ParameterValue::Kind::Float: put(v->floating); break;
        case ParameterValue::Kind::SmallInt: put(v->smallInt); break;
        case ParameterValue::Kind::Date: put(v->date); break;
        case ParameterValue::Kind::Currency: put(v->currency); break;
    }
    return bytes;
}

void TargetStatement::setNull(std::string_view param) {
    state_->parameter(param, name_) = ParameterValue{};
}

void TargetStatement::run(bool fetchFirstRow) {
    State& st = *state_;
    FirebirdAttachment& attachment = st.connection->attachment();
    if (!attachment.connected()) {
        throw std::runtime_error(name_ + ": the target database is not connected");
    }
    StatementCache::Entry& entry = st.current();
    st.closeResult();

    PreparedStatement& statement = StatementCache::prepare(entry, attachment, name_);
    const PositionalSql& sql = entry.sql;
    // Each slot holds the index of its name, so a name written twice in the text is bound with the
    // same value in both places.
    for (std::size_t i = 0; i < sql.slots.size(); ++i) {
        statement.bind(i, st.values[sql.slots[i]], sql.names[sql.slots[i]], name_);
    }
    // For a command the row state stays cleared: result stays null and active stays false.
    st.hasRow = statement.execute(fetchFirstRow, name_);
    if (fetchFirstRow) {
        st.result = &statement;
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
    // Closing first means a run that throws leaves the query inactive, with no row from an earlier
    // open.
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
    state_->closeResult();
}

Field TargetQuery::field(std::string_view columnName) const {
    const State& st = *state_;
    // A query that is not open reads no columns: even a real column name throws "Field not found"
    // until open succeeds.
    const PreparedStatement* result = st.active ? st.result : nullptr;
    int index = result ? findColumn(result->columns(), columnName) : -1;
    if (index < 0) {
        throw std::runtime_error(name_ + " : Field not found : \"" + std::string(columnName) +
                                 "\"");
    }
    // When no row was fetched, the false hasRow makes the column read as NULL. The field carries
    // the regional settings for its later conversions.
    Field f = decodeColumn(result->columns().sqlvar[index], st.hasRow, result->blobText(index),
                           name_, columnName);
    f.settings = st.settings;
    return f;
}

}  // namespace carrelo
