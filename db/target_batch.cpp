#include "db/target_batch.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <map>
#include <optional>
#include <stdexcept>

#include "common/sql_name.h"
#include "db/execute_block.h"
#include "db/firebird_attachment.h"
#include "db/firebird_statement.h"
#include "db/sql_parameters.h"
#include "db/target_connection.h"
#include "db/target_failure.h"
#include "db/target_statement.h"
#include "platform/code_page.h"

namespace carrelo {

namespace {

std::string firstWord(std::string_view s) {
    const auto end = s.find_first_of(" \t\n");
    return asciiUppercase(s.substr(0, end));
}

// "4:UTF8:4;0:NONE:1;..." as LIST() gives it.
CharacterSets parseCharacterSets(std::string_view list, int defaultId) {
    CharacterSets sets;
    sets.defaultId = defaultId;
    while (!list.empty()) {
        const auto end = std::min(list.find(';'), list.size());
        const std::string_view item = list.substr(0, end);
        const auto a = item.find(':');
        const auto b = item.rfind(':');
        if (a != std::string_view::npos && b != a) {
            const int id = std::stoi(std::string(item.substr(0, a)));
            sets.byId[id] = {std::string(item.substr(a + 1, b - a - 1)),
                             std::stoi(std::string(item.substr(b + 1)))};
        }
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return sets;
}

// The bytes a value takes in the message it is sent in, as it is bound
// (db/firebird_statement.cpp): a text at its length, NULL as the parameter
// is declared (`declared`).
std::size_t messageBytesOf(const ParameterValue& value, std::size_t declared) {
    switch (value.kind) {
        case ParameterValue::Kind::Null: return declared;
        case ParameterValue::Kind::Text:
            return messageBytesOf(DescribedType{SQL_VARYING, 0, static_cast<int>(value.text.size() - 2), 0});
        case ParameterValue::Kind::Float: return messageBytesOf(DescribedType{SQL_DOUBLE, 0, 8, 0});
        case ParameterValue::Kind::SmallInt: return messageBytesOf(DescribedType{SQL_SHORT, 0, 2, 0});
        case ParameterValue::Kind::Date: return messageBytesOf(DescribedType{SQL_TYPE_DATE, 0, 4, 0});
        case ParameterValue::Kind::Currency: return messageBytesOf(DescribedType{SQL_INT64, -4, 8, 0});
    }
    return declared;
}

// A block too big for one request: with fewer rows it may prepare.
bool beyondTheServersLimits(const FirebirdError& error) {
    return error.hasCode(isc_too_many_contexts) || error.hasCode(isc_blktoobig) || error.hasCode(isc_imp_exc);
}

}  // namespace

struct TargetBatch::State {
    TargetConnection* connection = nullptr;
    BatchStatements statements;
    int wanted = 1;
    std::string name;

    bool described = false;
    int kinds = 1;
    // The row's inputs by name: which statement's value feeds each.
    struct Input {
        std::string name;
        bool fromLookup = false;
        std::size_t longestText = kLongestVarying;  // bytes of a text that can travel in the block
        // A text for UTF-8 that is not well-formed goes alone, where the
        // server refuses it as it would any row's (in a block, a 3.0 server
        // refuses the whole message and a 2.5 server, taking the text in
        // NONE, would compare it instead of refusing it).
        bool utf8 = false;
    };
    std::vector<Input> inputs;
    bool hasKindInput = false;
    BlockRow row;  // what each row of a block takes and runs
    BlockLimits limits;
    int capacity = 1;
    bool ready = false;  // the block of `capacity` rows is prepared

    // The blocks prepared, by number of rows, for the attachment they belong to.
    std::uint64_t serial = 0;
    std::map<int, std::unique_ptr<PreparedStatement>> blocks;

    // The rows added: every input's value, row after row.
    std::vector<ParameterValue> values;
    std::size_t rows = 0;

    // The block that is out, its rows and the values it reads (kept until
    // the next block goes out).
    std::future<void> out;
    PreparedStatement* outBlock = nullptr;
    std::vector<ParameterValue> outValues;
    std::size_t outRows = 0;
    // The marks of the rows of the block last finished.
    std::vector<int> marks;

    // A block still out is waited for: its statement and values die with us.
    ~State() {
        if (out.valid()) out.wait();
    }

    FirebirdAttachment& attachment() const { return connection->attachment(); }

    CharacterSets readCharacterSets() {
        const std::string sql =
            "select (select list(c.RDB$CHARACTER_SET_ID || ':' || trim(c.RDB$CHARACTER_SET_NAME) || ':' || "
            "c.RDB$BYTES_PER_CHARACTER, ';') from RDB$CHARACTER_SETS c), "
            "(select c.RDB$CHARACTER_SET_ID from RDB$CHARACTER_SETS c "
            "where c.RDB$CHARACTER_SET_NAME = d.RDB$CHARACTER_SET_NAME) from RDB$DATABASE d";
        PreparedStatement query(attachment(), sql, 0, name);
        if (!query.execute(true, name)) throw std::runtime_error(name + ": the database has no character sets");
        const XSQLDA& answer = query.columns();
        const std::string list(query.blobText(0));
        int defaultId = 0;
        const XSQLVAR& id = answer.sqlvar[1];
        if (*id.sqlind >= 0) {
            ISC_SHORT value = 0;
            std::memcpy(&value, id.sqldata, sizeof value);
            defaultId = value;
        }
        return parseCharacterSets(list, defaultId);
    }

    // Prepares each of the row's statements on its own to learn the types of
    // its parameters; the row takes them with those types.
    void describe() {
        if (described) return;
        std::vector<std::string> locals;
        for (const std::string& local : statements.locals) locals.push_back(firstWord(local));
        auto isLocal = [&](const std::string& n) {
            return std::find(locals.begin(), locals.end(), n) != locals.end();
        };
        std::vector<std::pair<std::string, DescribedType>> typed;
        auto learn = [&](const std::string& text, bool lookup) {
            if (text.empty()) return;
            const PositionalSql sql = toPositional(text);
            // A statement that does not prepare alone cannot go in a block
            // either; one by one, each row meets its error as it would.
            std::optional<PreparedStatement> prepared;
            try {
                prepared.emplace(attachment(), sql.text, sql.slots.size(), name);
            } catch (const FirebirdError& e) {
                if (targetFailureOf(e) != TargetFailure::Row) throw;
                throw BlockRefused(e.what());
            }
            const auto& parameters = prepared->parameters();
            for (std::size_t slot = 0; slot < sql.slots.size(); ++slot) {
                const std::string& n = sql.names[sql.slots[slot]];
                if (isLocal(n)) continue;
                if (std::any_of(inputs.begin(), inputs.end(), [&](const Input& i) { return i.name == n; })) continue;
                const XSQLVAR& v = parameters[slot];
                inputs.push_back({n, lookup});
                typed.push_back({n, {v.sqltype & ~1, v.sqlscale, v.sqllen, v.sqlsubtype}});
            }
        };
        learn(statements.lookup, true);
        for (const std::string& insert : statements.inserts) learn(insert, false);
        kinds = static_cast<int>(statements.inserts.size());
        hasKindInput = kinds > 1;

        const CharacterSets sets = readCharacterSets();
        limits = blockLimitsOf(attachment().server.major);
        if (hasKindInput) row.inputs.push_back({"ROW_KIND", "SMALLINT", messageBytesOf({SQL_SHORT, 0, 2, 0})});
        for (std::size_t i = 0; i < typed.size(); ++i) {
            DescribedType type = typed[i].second;
            if (type.type == SQL_VARYING || type.type == SQL_TEXT) {
                const auto set = sets.byId.find(type.subtype & 0xFF);
                inputs[i].utf8 = set != sets.byId.end() &&
                                 (set->second.name == "UTF8" || set->second.name == "UNICODE_FSS");
            }
            if (limits.message > 0) {
                type = narrowedForMessage(type, sets);
                if (type.type == SQL_VARYING) inputs[i].longestText = static_cast<std::size_t>(type.length);
            }
            try {
                row.inputs.push_back({typed[i].first, declarationOf(type, sets), messageBytesOf(type)});
            } catch (const std::exception& e) {
                throw BlockRefused(name + ": " + e.what());
            }
        }
        row.locals = statements.locals;
        row.body = rowBody(statements.lookup, statements.lookupInto, statements.prelude, statements.inserts,
                           statements.afterWrite);
        row.stopsAtFailure = statements.stopsAtFailure;
        capacity = rowsThatFit(row, wanted, limits);
        described = true;
    }

    // The block of `capacity` rows, prepared now: a server whose limits the
    // reckoning missed gets fewer rows, and one that prepares none says why.
    void prepareFull() {
        describe();
        while (!ready) {
            try {
                block(capacity);
                ready = true;
            } catch (const FirebirdError& e) {
                if (targetFailureOf(e) != TargetFailure::Row) throw;
                if (capacity > 1 && beyondTheServersLimits(e)) {
                    capacity = std::max(capacity / 2, 1);
                    continue;
                }
                throw BlockRefused(e.what());
            }
        }
    }

    PreparedStatement& block(int count) {
        if (serial != attachment().serial) {
            blocks.clear();
            serial = attachment().serial;
        }
        auto& slot = blocks[count];
        if (!slot || !slot->current()) {
            slot.reset();
            slot = std::make_unique<PreparedStatement>(attachment(), blockText(row, count),
                                                       static_cast<std::size_t>(count) * row.inputs.size(),
                                                       name);
        }
        return *slot;
    }
};

TargetBatch::TargetBatch(TargetConnection& connection, BatchStatements statements, int wantedRows,
                         std::string name)
    : state_(std::make_unique<State>()) {
    state_->connection = &connection;
    state_->statements = std::move(statements);
    state_->wanted = std::max(wantedRows, 1);
    state_->name = std::move(name);
}

TargetBatch::~TargetBatch() = default;

int TargetBatch::capacity() {
    state_->prepareFull();
    return state_->capacity;
}

std::size_t TargetBatch::size() const {
    return state_->rows;
}

bool TargetBatch::add(int kind, const TargetStatement& insert, const TargetStatement* lookup) {
    State& s = *state_;
    s.describe();
    const std::size_t start = s.values.size();
    if (s.hasKindInput) {
        ParameterValue k;
        k.kind = ParameterValue::Kind::SmallInt;
        k.smallInt = static_cast<ISC_SHORT>(kind);
        s.values.push_back(k);
    }
    for (const auto& input : s.inputs) {
        const TargetStatement* from = input.fromLookup ? lookup : &insert;
        const ParameterValue* value = from ? from->valueOf(input.name) : nullptr;
        if (value && value->kind == ParameterValue::Kind::Text &&
            (value->text.size() - 2 > input.longestText ||
             (input.utf8 && !isValidUtf8(std::string_view(value->text).substr(2))))) {
            s.values.resize(start);
            return false;
        }
        s.values.push_back(value ? *value : ParameterValue{});
    }
    // The message the rows are sent in carries each text at its length, a
    // text for a blob column too: where the server takes a message of
    // limited size, a row may take its share of it and no more.
    if (s.limits.message > 0) {
        std::size_t bytes = 0;
        for (std::size_t i = start; i < s.values.size(); ++i)
            bytes += messageBytesOf(s.values[i], s.row.inputs[i - start].bytes);
        if (bytes > s.limits.message / static_cast<std::size_t>(std::max(s.capacity, 1))) {
            s.values.resize(start);
            return false;
        }
    }
    ++s.rows;
    return true;
}

void TargetBatch::start() {
    State& s = *state_;
    if (s.out.valid()) throw std::logic_error(s.name + ": a block is already out");
    s.outRows = s.rows;
    s.outValues.swap(s.values);
    s.values.clear();
    s.rows = 0;
    if (s.outRows == 0) return;
    // Prepared and bound here: only the execution leaves this thread, and the
    // values it reads stay in outValues until it is done.
    PreparedStatement* prepared = nullptr;
    auto refuse = [&s](std::exception_ptr error) {
        std::promise<void> refused;
        refused.set_exception(std::move(error));
        s.out = refused.get_future();
    };
    try {
        try {
            prepared = &s.block(static_cast<int>(s.outRows));
        } catch (const FirebirdError& e) {
            if (targetFailureOf(e) != TargetFailure::Row) throw;
            throw BlockRefused(e.what());
        }
        const std::size_t n = s.row.inputs.size();
        for (std::size_t i = 0; i < s.outValues.size(); ++i)
            prepared->bind(i, s.outValues[i], s.row.inputs[i % n].name, s.name);
    } catch (...) {
        refuse(std::current_exception());
        return;
    }
    PreparedStatement& block = *prepared;
    FirebirdAttachment& attachment = s.attachment();
    s.outBlock = &block;
    // The attachment is the block's until it is back: lent before the thread
    // starts, so that nothing slips in between.
    BorrowedAttachment::lend(attachment);
    try {
        s.out = std::async(std::launch::async, [&block, &attachment, name = s.name] {
            BorrowedAttachment borrowed(attachment);
            block.executeSingleton(name);
        });
    } catch (...) {
        BorrowedAttachment::giveBack(attachment);
        s.outBlock = nullptr;
        refuse(std::current_exception());
    }
}

bool TargetBatch::started() const {
    return state_->out.valid();
}

std::vector<TargetBatch::Outcome> TargetBatch::finish() {
    State& s = *state_;
    const int count = static_cast<int>(s.outRows);
    std::vector<Outcome> outcomes(s.outRows, Outcome::Written);
    s.marks.assign(s.outRows, 0);
    s.outRows = 0;
    if (!s.out.valid()) return outcomes;
    s.out.get();
    const XSQLVAR& answer = s.outBlock->columns().sqlvar[0];
    ISC_USHORT length = 0;
    std::memcpy(&length, answer.sqldata, sizeof length);
    std::vector<RowAnswer> answers;
    try {
        answers = parseOutcomes(std::string_view(answer.sqldata + 2, length));
    } catch (const std::exception& e) {
        throw BlockAnswerError(s.name + ": " + e.what());
    }
    for (const RowAnswer& a : answers) {
        if (a.row < 0 || a.row >= count) throw BlockAnswerError(s.name + ": the block named a row it has not");
        if (a.outcome < 0) {
            // Written, with the mark its statements gave it.
            s.marks[static_cast<std::size_t>(a.row)] = static_cast<int>(-a.outcome);
            continue;
        }
        outcomes[static_cast<std::size_t>(a.row)] = a.outcome == kRowLeftOut ? Outcome::LeftOut : Outcome::Failed;
        if (a.outcome != kRowLeftOut && s.row.stopsAtFailure) {
            std::fill(outcomes.begin() + a.row + 1, outcomes.end(), Outcome::NotRun);
            break;
        }
    }
    return outcomes;
}

const std::vector<int>& TargetBatch::marks() const {
    return state_->marks;
}

}  // namespace carrelo
