#include "db/target_batch.h"

#include <ibase.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <map>
#include <stdexcept>

#include "db/execute_block.h"
#include "db/firebird_attachment.h"
#include "db/firebird_statement.h"
#include "db/sql_parameters.h"
#include "db/target_connection.h"
#include "db/target_statement.h"
#include "platform/sql_name.h"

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

}  // namespace

struct TargetBatch::State {
    TargetConnection* connection = nullptr;
    BatchStatements statements;
    int wanted = 1;
    std::string name;

    bool described = false;
    int kinds = 1;
    // The procedure's inputs by name: which statement's value feeds each.
    struct Input {
        std::string name;
        bool fromLookup = false;
    };
    std::vector<Input> inputs;
    bool hasKindInput = false;
    RowProcedure procedure;
    int capacity = 1;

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
        const XSQLDA& row = query.columns();
        const std::string list(query.blobText(0));
        int defaultId = 0;
        const XSQLVAR& id = row.sqlvar[1];
        if (*id.sqlind >= 0) {
            ISC_SHORT value = 0;
            std::memcpy(&value, id.sqldata, sizeof value);
            defaultId = value;
        }
        return parseCharacterSets(list, defaultId);
    }

    // Prepares each of the row's statements on its own to learn the types of
    // its parameters; the procedure takes them with those types.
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
            PreparedStatement prepared(attachment(), sql.text, sql.slots.size(), name);
            const auto& parameters = prepared.parameters();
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
        if (hasKindInput) procedure.inputs.push_back({"ROW_KIND", "SMALLINT"});
        for (const auto& [n, type] : typed) procedure.inputs.push_back({n, declarationOf(type, sets)});
        procedure.locals = statements.locals;
        procedure.body = rowBody(statements.lookup, statements.lookupInto, statements.prelude, statements.inserts);
        procedure.stopsAtFailure = statements.stopsAtFailure;
        capacity = rowsThatFit(procedure, wanted);
        described = true;
    }

    PreparedStatement& block(int count) {
        if (serial != attachment().serial) {
            blocks.clear();
            serial = attachment().serial;
        }
        auto& slot = blocks[count];
        if (!slot || !slot->current()) {
            slot.reset();
            slot = std::make_unique<PreparedStatement>(attachment(), blockText(procedure, count),
                                                       static_cast<std::size_t>(count) * procedure.inputs.size(),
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
    state_->describe();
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
        if (value && value->kind == ParameterValue::Kind::Text && value->text.size() - 2 > kLongestVarying) {
            s.values.resize(start);
            return false;
        }
        s.values.push_back(value ? *value : ParameterValue{});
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
    try {
        prepared = &s.block(static_cast<int>(s.outRows));
        const std::size_t n = s.procedure.inputs.size();
        for (std::size_t i = 0; i < s.outValues.size(); ++i)
            prepared->bind(i, s.outValues[i], s.procedure.inputs[i % n].name, s.name);
    } catch (...) {
        std::promise<void> refused;
        refused.set_exception(std::current_exception());
        s.out = refused.get_future();
        return;
    }
    PreparedStatement& block = *prepared;
    s.outBlock = &block;
    s.out = std::async(std::launch::async, [&block, name = s.name] { block.executeSingleton(name); });
}

bool TargetBatch::started() const {
    return state_->out.valid();
}

std::vector<TargetBatch::Outcome> TargetBatch::finish() {
    State& s = *state_;
    const int count = static_cast<int>(s.outRows);
    std::vector<Outcome> outcomes(s.outRows, Outcome::Written);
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
        outcomes[static_cast<std::size_t>(a.row)] = a.outcome == kRowLeftOut ? Outcome::LeftOut : Outcome::Failed;
        if (a.outcome != kRowLeftOut && s.procedure.stopsAtFailure) {
            std::fill(outcomes.begin() + a.row + 1, outcomes.end(), Outcome::NotRun);
            break;
        }
    }
    return outcomes;
}

}  // namespace carrelo
