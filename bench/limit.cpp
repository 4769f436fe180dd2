// carrelo-bench-limit: the fastest plain way to put the workshop's rows into
// the target tables, the yardstick of the benchmark. It generates the same
// rows as carrelo-workshop (same size, scale and seed) in memory before the
// clock starts, then, through the client library's C API alone, writes them
// inside one transaction and commits once, in one of three ways:
//   block  (default) EXECUTE BLOCK statements carrying --batch rows each as
//          parameters, one prepared block per table and number of rows; the
//          keys the database gives come back as the block's outputs;
//   row    one prepared INSERT per table, executed for every row, the keys
//          read back with RETURNING;
//   commit the same with a commit retaining after every row (what a run
//          that commits every row cannot go below);
//   autonomous  blocks as `block`, each row's INSERT in an autonomous
//          transaction of its own: every row committed on its own, in order,
//          with one round trip per block.
// No row is looked up in the database: the keys are kept in memory.
//
// carrelo-bench-limit [--embedded | --host HOST] [--size tiny|small|workshop]
//                     [--scale N] [--seed N] [--method block|row|commit|autonomous]
//                     [--batch N] TARGET.fdb
// Prints one JSON line: seconds, rows and seconds per source table, failures,
// and the rows per block of each table.
// The password is CARRELO_TARGET_PASSWORD or the default target password setting.
#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/limit_rows.h"
#include "db/execute_block.h"
#include "platform/civil_date.h"
#include "platform/settings.h"
#include "platform/utf8_file_names.h"
#include "testkit/workshop.h"

namespace carrelo::bench {
namespace {

using testkit::ColumnType;
using testkit::Value;
using Clock = std::chrono::steady_clock;

std::string statusText(const ISC_STATUS* status) {
    std::string text;
    char buffer[512];
    const ISC_STATUS* p = status;
    while (fb_interpret(buffer, sizeof buffer, &p) > 0) {
        if (!text.empty()) text += "; ";
        text += buffer;
    }
    return text.empty() ? "unknown error" : text;
}

void check(const ISC_STATUS* status, const std::string& what) {
    if (status[0] == 1 && status[1] != 0) throw std::runtime_error(what + ": " + statusText(status));
}

ISC_DATE iscDate(int y, int m, int d) {
    return static_cast<ISC_DATE>(firebirdDayNumber(sysDaysOf(y, m, d)));
}

bool isBlank(const Value& v) {
    if (std::holds_alternative<std::monostate>(v)) return true;
    if (auto s = std::get_if<std::string>(&v)) return s->empty();
    return false;
}

bool flagOf(const Value& v) {
    if (auto b = std::get_if<bool>(&v)) return *b;
    if (auto s = std::get_if<std::string>(&v)) return *s == "True";
    return false;
}

// The text by which a kept key is found again (a client code, a description).
std::string keyText(const Value& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) {
        std::ostringstream out;
        out.precision(15);
        out << *d;
        return out.str();
    }
    if (auto c = std::get_if<testkit::Currency>(&v)) return std::to_string(c->tenThousandths);
    return {};
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

int columnIndex(const testkit::Table& table, const std::string& name) {
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (lower(table.columns[i].name) == lower(name)) return static_cast<int>(i);
    throw std::runtime_error("the generated table " + table.name + " has no column " + name);
}

// Orders values as the source's ORDER BY would: NULL first, numbers by value,
// texts without regard to case.
bool valueLess(const Value& a, const Value& b) {
    auto rank = [](const Value& v) { return std::holds_alternative<std::monostate>(v) ? 0 : 1; };
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    auto number = [](const Value& v) -> std::optional<long double> {
        if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<long double>(*i);
        if (auto d = std::get_if<double>(&v)) return *d;
        if (auto c = std::get_if<testkit::Currency>(&v)) return c->tenThousandths / 10000.0L;
        return std::nullopt;
    };
    auto na = number(a), nb = number(b);
    if (na && nb) return *na < *nb;
    return lower(keyText(a)) < lower(keyText(b));
}

struct Keys {
    std::unordered_map<std::string, std::int64_t> client, type, brand, order;
    std::unordered_map<std::string, std::pair<std::int64_t, std::string>> product;
};

// One parameter: the client-side type it is sent as (fixed for the whole run,
// so the message format never changes) and its buffer.
struct Parameter {
    ParameterPlan plan;
    int sourceColumn = -1;
    bool numberColumn = false;  // a text sent into it must read as a number
    short sendType = 0;
    short scale = 0;
    short length = 0;
    std::vector<char> buffer;
    short indicator = -1;
};

struct Insert {
    TablePlan plan;
    std::vector<DescribedType> described;  // the parameters as the server takes them
    isc_stmt_handle statement = 0;
    std::unique_ptr<char[]> inputMemory, outputMemory;
    XSQLDA* input = nullptr;
    XSQLDA* output = nullptr;
    std::vector<Parameter> parameters;
    std::int64_t returned = 0;
    short returnedIndicator = 0;
    std::int64_t written = 0, failed = 0;
};

enum class Method { Block, Row, Commit, Autonomous };

// One rows slot of a block: copies of the row's parameter buffers.
struct Slot {
    std::vector<std::vector<char>> buffers;
    std::vector<short> indicators;
};

// An EXECUTE BLOCK with `rows` copies of one table's INSERT.
struct Block {
    Insert* insert = nullptr;
    int rows = 0;
    isc_stmt_handle statement = 0;
    std::unique_ptr<char[]> inputMemory, outputMemory;
    XSQLDA* input = nullptr;
    XSQLDA* output = nullptr;
    std::vector<Slot> slots;
    std::vector<ISC_INT64> keys;
    std::vector<short> keyIndicators;
};

// A row waiting for its block.
struct Pending {
    const testkit::Row* row;
    std::int64_t counter;
    std::string keptText;
};

XSQLDA* allocateDescriptor(std::unique_ptr<char[]>& memory, int count) {
    const std::size_t size = XSQLDA_LENGTH(std::max(count, 1));
    memory = std::make_unique<char[]>(size);
    std::memset(memory.get(), 0, size);
    auto* d = reinterpret_cast<XSQLDA*>(memory.get());
    d->version = SQLDA_VERSION1;
    d->sqln = static_cast<ISC_SHORT>(std::max(count, 1));
    return d;
}

class LimitRun {
public:
    LimitRun(std::string attachment, std::string password)
        : attachment_(std::move(attachment)), password_(std::move(password)) {}

    ~LimitRun() {
        ISC_STATUS_ARRAY status;
        for (auto& b : blocks_)
            if (b.statement) isc_dsql_free_statement(status, &b.statement, DSQL_drop);
        for (auto& ins : inserts_)
            if (ins.statement) isc_dsql_free_statement(status, &ins.statement, DSQL_drop);
        if (transaction_) isc_rollback_transaction(status, &transaction_);
        if (database_) isc_detach_database(status, &database_);
    }

    void attach() {
        std::vector<char> dpb{isc_dpb_version1};
        auto add = [&](char tag, const std::string& value) {
            dpb.push_back(tag);
            dpb.push_back(static_cast<char>(value.size()));
            dpb.insert(dpb.end(), value.begin(), value.end());
        };
        add(isc_dpb_user_name, "SYSDBA");
        add(isc_dpb_password, password_);
        add(isc_dpb_lc_ctype, "UTF8");
        add(isc_dpb_utf8_filename, "");  // the path is UTF-8, accents included
        ISC_STATUS_ARRAY status;
        {
            carrelo::Utf8FileNameScope utf8Names;
            isc_attach_database(status, 0, attachment_.c_str(), &database_, static_cast<short>(dpb.size()), dpb.data());
        }
        check(status, "attaching to the target database");
        // No undo log: a single transaction of every row would otherwise keep
        // one entry per record for a rollback it never needs.
        static char tpb[] = {isc_tpb_version3, isc_tpb_write,  isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_nowait,   isc_tpb_no_auto_undo};
        isc_start_transaction(status, &transaction_, 1, &database_, static_cast<unsigned short>(sizeof tpb), tpb);
        check(status, "starting the transaction");
        readServerVersion();
        if (method_ == Method::Block || method_ == Method::Autonomous) readCharacterSets();
    }

    Insert& prepare(const TablePlan& plan, const testkit::Table& source) {
        inserts_.emplace_back();
        Insert& ins = inserts_.back();
        ins.plan = plan;
        ISC_STATUS_ARRAY status;
        isc_dsql_allocate_statement(status, &database_, &ins.statement);
        check(status, "allocating a statement");
        ins.output = allocateDescriptor(ins.outputMemory, 1);
        const std::string sql = insertText(plan);
        isc_dsql_prepare(status, &transaction_, &ins.statement, 0, sql.c_str(), SQL_DIALECT_V6, ins.output);
        check(status, "preparing the INSERT into " + plan.targetTable);
        ++prepared_;
        const int count = static_cast<int>(plan.parameters.size());
        ins.input = allocateDescriptor(ins.inputMemory, count);
        isc_dsql_describe_bind(status, &ins.statement, SQL_DIALECT_V6, ins.input);
        check(status, "describing the parameters of " + plan.targetTable);
        if (ins.input->sqld != count) throw std::runtime_error("unexpected parameter count for " + plan.targetTable);
        for (int i = 0; i < count; ++i) {
            const XSQLVAR& v = ins.input->sqlvar[i];
            ins.described.push_back({v.sqltype & ~1, v.sqlscale, v.sqllen, v.sqlsubtype});
        }

        ins.parameters.resize(count);
        for (int i = 0; i < count; ++i) {
            Parameter& p = ins.parameters[i];
            p.plan = plan.parameters[i];
            if (!p.plan.column.empty()) p.sourceColumn = columnIndex(source, p.plan.column);
            chooseSendType(p, ins.input->sqlvar[i], source);
            XSQLVAR& var = ins.input->sqlvar[i];
            var.sqltype = static_cast<short>(p.sendType | 1);
            var.sqlscale = p.scale;
            var.sqllen = p.length;
            p.buffer.assign(static_cast<std::size_t>(p.length) + (p.sendType == SQL_VARYING ? 2 : 0), 0);
            var.sqldata = p.buffer.data();
            var.sqlind = &p.indicator;
        }
        if (plan.kept != KeptKey::None) {
            XSQLVAR& out = ins.output->sqlvar[0];
            out.sqltype = SQL_INT64 | 1;
            out.sqlscale = 0;
            out.sqllen = sizeof(ISC_INT64);
            out.sqldata = reinterpret_cast<char*>(&ins.returned);
            out.sqlind = &ins.returnedIndicator;
        }
        return ins;
    }

    // Sets every parameter from the row; false when the row can't be sent
    // as it is (a text longer than its column, which the database refuses too).
    bool bind(Insert& ins, const testkit::Row& row, std::int64_t counter) {
        for (auto& p : ins.parameters) {
            const Value* v = p.sourceColumn >= 0 ? &row[p.sourceColumn] : nullptr;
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
            case ValueFrom::Today: std::memcpy(p.buffer.data(), &today_, sizeof today_); break;
            case ValueFrom::Null: p.indicator = -1; break;
            case ValueFrom::ClientKey: setKey(p, keys_.client, *v); break;
            case ValueFrom::TypeKey: setKey(p, keys_.type, *v); break;
            case ValueFrom::BrandKey: setKey(p, keys_.brand, *v); break;
            case ValueFrom::OrderKey: setKey(p, keys_.order, *v); break;
            case ValueFrom::ProductKey: {
                auto it = keys_.product.find(keyText(*v));
                setInteger(p, it == keys_.product.end() ? 0 : it->second.first);
                break;
            }
            case ValueFrom::ProductText: {
                auto it = keys_.product.find(keyText(*v));
                if (!setText(p, it == keys_.product.end() ? std::string() : it->second.second)) return false;
                break;
            }
            }
        }
        return true;
    }

    void execute(Insert& ins, const testkit::Row& row, const std::string& keptText) {
        ISC_STATUS_ARRAY status;
        if (ins.plan.kept != KeptKey::None)
            isc_dsql_execute2(status, &transaction_, &ins.statement, SQL_DIALECT_V6, ins.input, ins.output);
        else
            isc_dsql_execute(status, &transaction_, &ins.statement, SQL_DIALECT_V6, ins.input);
        const bool failed = status[0] == 1 && status[1] != 0;
        if (failed) failRow(ins, statusText(status));
        if (method_ == Method::Commit) {
            isc_commit_retaining(status, &transaction_);
            check(status, "committing a row");
        }
        if (failed) return;
        ++ins.written;
        keep(ins, keptText, ins.returned);
        (void)row;
    }

    void keep(Insert& ins, const std::string& keptText, std::int64_t returned) {
        switch (ins.plan.kept) {
        case KeptKey::Client: keys_.client.emplace(keptText, returned); break;
        case KeptKey::Type: keys_.type.emplace(keptText, returned); break;
        case KeptKey::Brand: keys_.brand.emplace(keptText, returned); break;
        case KeptKey::Order: keys_.order.emplace(keptText, returned); break;
        case KeptKey::Product: keys_.product.emplace(keptText, std::make_pair(returned, keptText)); break;
        case KeptKey::None: break;
        }
    }

    // The rows of one table that fit in one block: within the server's limit
    // of the statement's text and of 255 tables (contexts) a request names;
    // on a Firebird 2.5 server, within a message of 64 KB, the one the rows
    // are sent in as well as the block's own (prepared here: a tenth fewer
    // rows until the server takes it).
    int rowsPerBlock(Insert& ins, int wanted) {
        int rows = std::clamp(wanted, 1, 255);
        while (rows > 1 && blockText(ins, rows).size() > kLongestStatementText) rows = rows * 9 / 10;
        if (serverMajor_ > 0 && serverMajor_ < 3) {
            std::size_t perRow = 0;
            for (const auto& p : ins.parameters) perRow += p.buffer.size() + 2 + 8;  // the NULL flag, alignment
            rows = std::clamp(static_cast<int>(65535 / std::max<std::size_t>(perRow, 1)), 1, rows);
        }
        for (;;) {
            try {
                block(ins, rows);
                return rows;
            } catch (const std::runtime_error&) {
                if (rows == 1) throw;
                rows = std::max(rows * 9 / 10, 1);
            }
        }
    }

    // Sends the pending rows of `ins` in one block (prepared once per number
    // of rows); a block the server refuses is sent again row by row, so that
    // only the rows at fault fail.
    void executeBlock(Insert& ins, std::vector<Pending>& pending) {
        if (pending.empty()) return;
        Block& b = block(ins, static_cast<int>(pending.size()));
        const std::size_t n = ins.parameters.size();
        for (std::size_t j = 0; j < pending.size(); ++j) {
            if (!bind(ins, *pending[j].row, pending[j].counter))
                throw std::logic_error("a row that cannot be bound reached a block");
            Slot& slot = b.slots[j];
            for (std::size_t i = 0; i < n; ++i) {
                std::memcpy(slot.buffers[i].data(), ins.parameters[i].buffer.data(), slot.buffers[i].size());
                slot.indicators[i] = ins.parameters[i].indicator;
            }
        }
        ISC_STATUS_ARRAY status;
        if (b.output)
            isc_dsql_execute2(status, &transaction_, &b.statement, SQL_DIALECT_V6, b.input, b.output);
        else
            isc_dsql_execute(status, &transaction_, &b.statement, SQL_DIALECT_V6, b.input);
        if (status[0] == 1 && status[1] != 0) {
            ++blocksRefused_;
            for (const auto& p : pending) {
                bind(ins, *p.row, p.counter);
                execute(ins, *p.row, p.keptText);
            }
        } else {
            ins.written += static_cast<std::int64_t>(pending.size());
            if (b.output)
                for (std::size_t j = 0; j < pending.size(); ++j) keep(ins, pending[j].keptText, b.keys[j]);
        }
        pending.clear();
    }

    void setMethod(Method m) { method_ = m; }
    std::uint64_t blocksRefused() const { return blocksRefused_; }

    void failRow(Insert& ins, const std::string& message) {
        if (++ins.failed <= 3) std::cerr << "limit: a row of " << ins.plan.targetTable << " failed: " << message << "\n";
    }

    bool clientKnown(const Value& code) const { return keys_.client.count(keyText(code)) != 0; }

    void commit() {
        ISC_STATUS_ARRAY status;
        isc_commit_transaction(status, &transaction_);
        check(status, "committing");
    }

    void detach() {
        ISC_STATUS_ARRAY status;
        for (auto& b : blocks_) {
            isc_dsql_free_statement(status, &b.statement, DSQL_drop);
            b.statement = 0;
        }
        for (auto& ins : inserts_) {
            isc_dsql_free_statement(status, &ins.statement, DSQL_drop);
            ins.statement = 0;
        }
        isc_detach_database(status, &database_);
        check(status, "detaching");
    }

    std::uint64_t prepared() const { return prepared_; }

    void setToday(int y, int m, int d) { today_ = iscDate(y, m, d); }

private:
    // The character sets, for the declarations of the blocks' parameters.
    void readCharacterSets() {
        ISC_STATUS_ARRAY status;
        isc_stmt_handle statement = 0;
        isc_dsql_allocate_statement(status, &database_, &statement);
        check(status, "allocating a statement");
        std::unique_ptr<char[]> memory;
        XSQLDA* out = allocateDescriptor(memory, 4);
        const char* sql =
            "select c.RDB$CHARACTER_SET_ID, trim(c.RDB$CHARACTER_SET_NAME), c.RDB$BYTES_PER_CHARACTER, "
            "iif(c.RDB$CHARACTER_SET_NAME = d.RDB$CHARACTER_SET_NAME, 1, 0) "
            "from RDB$CHARACTER_SETS c cross join RDB$DATABASE d";
        isc_dsql_prepare(status, &transaction_, &statement, 0, sql, SQL_DIALECT_V6, out);
        check(status, "reading the character sets");
        ISC_LONG id = 0, bytes = 0, isDefault = 0;
        char name[2 + 256] = {};
        short nulls[4] = {};
        auto set = [&](int i, short type, short length, void* data) {
            out->sqlvar[i].sqltype = static_cast<short>(type | 1);
            out->sqlvar[i].sqlscale = 0;
            out->sqlvar[i].sqllen = length;
            out->sqlvar[i].sqldata = static_cast<char*>(data);
            out->sqlvar[i].sqlind = &nulls[i];
        };
        set(0, SQL_LONG, sizeof id, &id);
        set(1, SQL_VARYING, 256, name);
        set(2, SQL_LONG, sizeof bytes, &bytes);
        set(3, SQL_LONG, sizeof isDefault, &isDefault);
        isc_dsql_execute(status, &transaction_, &statement, SQL_DIALECT_V6, nullptr);
        check(status, "reading the character sets");
        while (isc_dsql_fetch(status, &statement, SQL_DIALECT_V6, out) == 0) {
            unsigned short length = 0;
            std::memcpy(&length, name, sizeof length);
            characterSets_.byId[id] = {std::string(name + 2, length), static_cast<int>(bytes)};
            if (isDefault && nulls[3] >= 0) characterSets_.defaultId = id;
        }
        isc_dsql_free_statement(status, &statement, DSQL_drop);
    }

    // The server's major version ("LI-V2.5.9.27156 Firebird 2.5": 2); 0 when it does not say.
    void readServerVersion() {
        const char items[] = {isc_info_firebird_version, isc_info_end};
        char buffer[256] = {};
        ISC_STATUS_ARRAY status;
        isc_database_info(status, &database_, sizeof items, items, sizeof buffer, buffer);
        if ((status[0] == 1 && status[1] != 0) || buffer[0] != isc_info_firebird_version) return;
        const std::string version(buffer + 5, static_cast<unsigned char>(buffer[4]));
        const auto dash = version.find('-');
        if (dash != std::string::npos && dash + 2 < version.size()) serverMajor_ = std::atoi(version.c_str() + dash + 2);
    }

    std::string blockText(const Insert& ins, int rows) const {
        const std::size_t n = ins.parameters.size();
        std::string head = "EXECUTE BLOCK (", body, columns;
        for (const auto& p : ins.plan.parameters) columns += (columns.empty() ? "" : ",") + p.targetColumn;
        const bool kept = ins.plan.kept != KeptKey::None;
        std::string returns;
        for (int j = 0; j < rows; ++j) {
            if (method_ == Method::Autonomous) body += "IN AUTONOMOUS TRANSACTION DO ";
            body += "INSERT INTO " + ins.plan.targetTable + "(" + columns + ")VALUES(";
            for (std::size_t i = 0; i < n; ++i) {
                const std::string name = shortName(j * n + i);
                head += (j || i ? "," : "") + name + " " + declarationOf(ins.described[i], characterSets_) + "=?";
                body += (i ? ",:" : ":") + name;
            }
            body += ")";
            if (kept) {
                const std::string key = shortName(rows * n + j);
                returns += (j ? "," : "") + key + " BIGINT";
                body += "RETURNING " + ins.plan.keyColumn + " INTO :" + key;
            }
            body += ";\n";
        }
        head += ")";
        if (kept) head += "RETURNS(" + returns + ")";
        return head + "AS BEGIN\n" + body + (kept ? "SUSPEND;\n" : "") + "END";
    }

    Block& block(Insert& ins, int rows) {
        for (auto& b : blocks_)
            if (b.insert == &ins && b.rows == rows) return b;
        blocks_.emplace_back();
        Block& b = blocks_.back();
        b.insert = &ins;
        b.rows = rows;
        const std::size_t n = ins.parameters.size();
        ISC_STATUS_ARRAY status;
        isc_dsql_allocate_statement(status, &database_, &b.statement);
        check(status, "allocating a statement");
        const bool kept = ins.plan.kept != KeptKey::None;
        if (kept) b.output = allocateDescriptor(b.outputMemory, rows);
        const std::string sql = blockText(ins, rows);
        isc_dsql_prepare(status, &transaction_, &b.statement, 0, sql.c_str(), SQL_DIALECT_V6, b.output);
        check(status, "preparing the block of " + std::to_string(rows) + " rows into " + ins.plan.targetTable);
        ++prepared_;
        b.input = allocateDescriptor(b.inputMemory, static_cast<int>(rows * n));
        isc_dsql_describe_bind(status, &b.statement, SQL_DIALECT_V6, b.input);
        check(status, "describing the block's parameters");
        b.slots.resize(rows);
        for (int j = 0; j < rows; ++j) {
            Slot& slot = b.slots[j];
            slot.buffers.resize(n);
            slot.indicators.assign(n, -1);
            for (std::size_t i = 0; i < n; ++i) {
                const Parameter& p = ins.parameters[i];
                const XSQLVAR& model = ins.input->sqlvar[i];
                slot.buffers[i].assign(p.buffer.size(), 0);
                XSQLVAR& var = b.input->sqlvar[j * n + i];
                var.sqltype = model.sqltype;
                var.sqlscale = model.sqlscale;
                var.sqllen = model.sqllen;
                var.sqlsubtype = model.sqlsubtype;
                var.sqldata = slot.buffers[i].data();
                var.sqlind = &slot.indicators[i];
            }
        }
        if (kept) {
            b.keys.assign(rows, 0);
            b.keyIndicators.assign(rows, 0);
            for (int j = 0; j < rows; ++j) {
                XSQLVAR& out = b.output->sqlvar[j];
                out.sqltype = SQL_INT64 | 1;
                out.sqlscale = 0;
                out.sqllen = sizeof(ISC_INT64);
                out.sqldata = reinterpret_cast<char*>(&b.keys[j]);
                out.sqlind = &b.keyIndicators[j];
            }
        }
        return b;
    }

    void chooseSendType(Parameter& p, const XSQLVAR& described, const testkit::Table& source) {
        const short target = static_cast<short>(described.sqltype & ~1);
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
            switch (source.columns[p.sourceColumn].type) {
            case ColumnType::YesNo: p.sendType = SQL_SHORT; p.length = sizeof(short); break;
            case ColumnType::Byte:
            case ColumnType::Integer:
            case ColumnType::LongInteger: sendInteger(); break;
            case ColumnType::Single:
            case ColumnType::Double: p.sendType = SQL_DOUBLE; p.length = sizeof(double); break;
            case ColumnType::Currency: sendInteger(); p.scale = -4; break;
            case ColumnType::DateTime: p.sendType = SQL_TIMESTAMP; p.length = sizeof(ISC_TIMESTAMP); break;
            case ColumnType::Text:
            case ColumnType::Memo: sendText(); break;
            }
            break;
        case ValueFrom::Flag: p.sendType = SQL_SHORT; p.length = sizeof(short); break;
        case ValueFrom::Today: p.sendType = SQL_TYPE_DATE; p.length = sizeof(ISC_DATE); break;
        case ValueFrom::Null:
            p.sendType = target;
            p.scale = described.sqlscale;
            p.length = described.sqllen;
            break;
        case ValueFrom::ProductText: sendText(); break;
        default: sendInteger(); break;
        }
    }

    static bool plainNumber(const std::string& text) {
        char* end = nullptr;
        std::strtod(text.c_str(), &end);
        while (end && *end == ' ') ++end;
        return end && end != text.c_str() && *end == '\0';
    }

    static short longestText(const testkit::Table& table, int column) {
        std::size_t longest = 1;
        if (column >= 0)
            for (const auto& row : table.rows)
                if (auto s = std::get_if<std::string>(&row[column])) longest = std::max(longest, s->size());
        return static_cast<short>(std::min<std::size_t>(longest, 32765));
    }

    void setInteger(Parameter& p, std::int64_t value) {
        if (p.sendType == SQL_SHORT) {
            const short s = static_cast<short>(value);
            std::memcpy(p.buffer.data(), &s, sizeof s);
        } else {
            std::memcpy(p.buffer.data(), &value, sizeof value);
        }
    }

    void setKey(Parameter& p, const std::unordered_map<std::string, std::int64_t>& keys, const Value& v) {
        auto it = keys.find(keyText(v));
        if (it == keys.end()) p.indicator = -1;
        else setInteger(p, it->second);
    }

    bool setText(Parameter& p, const std::string& text) {
        if (text.size() > static_cast<std::size_t>(p.length)) return false;
        // What the engine converts before it sends is checked here as well,
        // so that the server is never sent a value that it refuses.
        if (p.numberColumn && !plainNumber(text)) return false;
        const auto n = static_cast<unsigned short>(text.size());
        std::memcpy(p.buffer.data(), &n, sizeof n);
        std::memcpy(p.buffer.data() + 2, text.data(), text.size());
        return true;
    }

    bool setValue(Parameter& p, const Value& v) {
        if (std::holds_alternative<std::monostate>(v)) {
            p.indicator = -1;
            return true;
        }
        switch (p.sendType) {
        case SQL_SHORT: setInteger(p, flagOf(v) ? 1 : 0); return true;
        case SQL_INT64:
            if (auto i = std::get_if<std::int64_t>(&v)) setInteger(p, *i);
            else if (auto c = std::get_if<testkit::Currency>(&v)) setInteger(p, c->tenThousandths);
            else if (auto b = std::get_if<bool>(&v)) setInteger(p, *b ? 1 : 0);
            else p.indicator = -1;
            return true;
        case SQL_DOUBLE: {
            double d = 0;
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
            ts.timestamp_time = static_cast<ISC_TIME>((t->hour * 3600 + t->minute * 60 + t->second) * 10000);
            std::memcpy(p.buffer.data(), &ts, sizeof ts);
            return true;
        }
        default:
            if (auto s = std::get_if<std::string>(&v)) return setText(p, *s);
            return setText(p, keyText(v));
        }
    }

    std::string attachment_, password_;
    isc_db_handle database_ = 0;
    isc_tr_handle transaction_ = 0;
    std::deque<Insert> inserts_;  // a deque: the descriptors point into its elements
    std::deque<Block> blocks_;
    CharacterSets characterSets_;
    Method method_ = Method::Block;
    std::uint64_t blocksRefused_ = 0;
    int serverMajor_ = 0;
    Keys keys_;
    ISC_DATE today_ = 0;
    std::uint64_t prepared_ = 0;

};

struct Options {
    std::string host;  // empty: embedded
    testkit::WorkshopOptions workshop;
    std::string target;
    Method method = Method::Block;
    int batch = 100;
};

Options parseArguments(int argc, char** argv) {
    Options o;
    o.workshop.size = testkit::WorkshopSize::Workshop;
    o.host = "localhost";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--embedded") o.host.clear();
        else if (a == "--host") o.host = next();
        else if (a == "--size") {
            const std::string s = next();
            if (s == "tiny") o.workshop.size = testkit::WorkshopSize::Tiny;
            else if (s == "small") o.workshop.size = testkit::WorkshopSize::Small;
            else if (s == "workshop") o.workshop.size = testkit::WorkshopSize::Workshop;
            else throw std::runtime_error("unknown size " + s);
        } else if (a == "--scale") o.workshop.scale = std::stod(next());
        else if (a == "--seed") o.workshop.seed = std::stoull(next());
        else if (a == "--method") {
            const std::string m = next();
            if (m == "block") o.method = Method::Block;
            else if (m == "row") o.method = Method::Row;
            else if (m == "commit") o.method = Method::Commit;
            else if (m == "autonomous") o.method = Method::Autonomous;
            else throw std::runtime_error("unknown method " + m);
        } else if (a == "--batch") o.batch = std::stoi(next());
        else if (!a.empty() && a[0] == '-') throw std::runtime_error("unknown option " + a);
        else o.target = a;
    }
    if (o.target.empty())
        throw std::runtime_error(
            "usage: carrelo-bench-limit [--embedded | --host HOST] [--size tiny|small|workshop] [--scale N] "
            "[--seed N] [--method block|row|commit|autonomous] [--batch N] TARGET.fdb");
    return o;
}

bool blocksUsed(Method m) { return m == Method::Block || m == Method::Autonomous; }

std::string jsonEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

int run(int argc, char** argv) {
    const Options options = parseArguments(argc, argv);
    const char* env = std::getenv("CARRELO_TARGET_PASSWORD");
    const std::string password = env ? env : Settings::load().defaultTargetPassword;

    // The rows, in memory and in the source's order, before the clock starts.
    std::vector<testkit::Table> tables = testkit::generateWorkshop(options.workshop);
    auto findTable = [&](const std::string& name) -> testkit::Table& {
        for (auto& t : tables)
            if (lower(t.name) == lower(name)) return t;
        throw std::runtime_error("the generated workshop has no table " + name);
    };
    const auto& plan = migrationPlan();
    std::int64_t sourceRows = 0;
    for (const auto& source : plan) {
        auto& table = findTable(source.sourceTable);
        const int order = columnIndex(table, source.orderBy);
        std::stable_sort(table.rows.begin(), table.rows.end(),
                         [order](const testkit::Row& a, const testkit::Row& b) { return valueLess(a[order], b[order]); });
        sourceRows += static_cast<std::int64_t>(table.rows.size());
    }

    const std::string attachment = options.host.empty() ? options.target : options.host + ":" + options.target;
    LimitRun limit(attachment, password);
    limit.setMethod(options.method);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    limit.setToday(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);

    struct TableTime {
        std::string name;
        std::int64_t rows = 0;
        double seconds = 0;
        int perBlock = 1;
    };
    std::vector<TableTime> times;
    std::int64_t failed = 0;

    const auto start = Clock::now();
    limit.attach();
    const double attachSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const auto& source : plan) {
        const auto tableStart = Clock::now();
        const auto& table = findTable(source.sourceTable);
        std::vector<Insert*> inserts;
        for (const auto& target : source.targets) inserts.push_back(&limit.prepare(target, table));

        const bool parts = source.sourceTable == "pecasaplicadas";
        const bool orders = source.sourceTable == "ordemservico";
        const int codpeca = parts ? columnIndex(table, "codpeca") : -1;
        const int codcliente = orders ? columnIndex(table, "codcliente") : -1;
        const int keptBy = source.targets[0].keptBy.empty() ? -1 : columnIndex(table, source.targets[0].keptBy);
        std::int64_t counter = 0;
        const bool blocks = blocksUsed(options.method);
        std::vector<int> perBlock;
        for (auto* ins : inserts) perBlock.push_back(blocks ? limit.rowsPerBlock(*ins, options.batch) : 1);
        std::vector<std::vector<Pending>> pending(inserts.size());
        for (const auto& row : table.rows) {
            ++counter;
            std::size_t which = 0;
            if (parts) {
                const Value& code = row[codpeca];
                const auto* text = std::get_if<std::string>(&code);
                if (text && *text == "S/COd") continue;
                if (!(text && *text == "0000")) which = 1;
            }
            Insert* ins = inserts[which];
            if (orders && (isBlank(row[codcliente]) || !limit.clientKnown(row[codcliente]))) continue;
            if (!limit.bind(*ins, row, counter)) {
                limit.failRow(*ins, "a value its column cannot take");
                continue;
            }
            std::string kept = keptBy >= 0 ? keyText(row[keptBy]) : std::string();
            if (!blocks) {
                limit.execute(*ins, row, kept);
                continue;
            }
            pending[which].push_back({&row, counter, std::move(kept)});
            if (static_cast<int>(pending[which].size()) == perBlock[which]) limit.executeBlock(*ins, pending[which]);
        }
        for (std::size_t i = 0; i < inserts.size(); ++i) limit.executeBlock(*inserts[i], pending[i]);
        for (auto* ins : inserts) failed += ins->failed;
        times.push_back({source.sourceTable, static_cast<std::int64_t>(table.rows.size()),
                         std::chrono::duration<double>(Clock::now() - tableStart).count(),
                         *std::max_element(perBlock.begin(), perBlock.end())});
    }
    const auto committing = Clock::now();
    limit.commit();
    const auto detaching = Clock::now();
    limit.detach();
    const auto end = Clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();

    std::ostringstream json;
    json.precision(6);
    const char* method = options.method == Method::Block        ? "block"
                         : options.method == Method::Autonomous ? "autonomous"
                         : options.method == Method::Row        ? "row"
                                                                : "commit";
    json << "{\"contender\": \"L\", \"method\": \"" << method << "\", \"batch\": "
         << (blocksUsed(options.method) ? options.batch : 1)
         << ", \"blocks_refused\": " << limit.blocksRefused() << ", \"seconds\": " << seconds << ", \"rows\": " << sourceRows
         << ", \"failed\": " << failed << ", \"prepared\": " << limit.prepared()
         << ", \"attach_seconds\": " << attachSeconds
         << ", \"commit_seconds\": " << std::chrono::duration<double>(detaching - committing).count()
         << ", \"detach_seconds\": " << std::chrono::duration<double>(end - detaching).count() << ", \"tables\": {";
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (i) json << ", ";
        json << "\"" << jsonEscape(times[i].name) << "\": {\"rows\": " << times[i].rows
             << ", \"seconds\": " << times[i].seconds << ", \"rows_per_block\": " << times[i].perBlock << "}";
    }
    json << "}}";
    std::cout << json.str() << std::endl;
    return 0;
}

}  // namespace
}  // namespace carrelo::bench

int main(int argc, char** argv) {
    try {
        return carrelo::bench::run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "carrelo-bench-limit: " << e.what() << "\n";
        return 1;
    }
}
