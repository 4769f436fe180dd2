/*
 * Owns the limit's connection to the Firebird target: one attachment, one transaction started
 * without an undo log, every statement handle allocated on that attachment, and the prepared
 * single-row INSERTs. attach must run first, because prepare, newStatement and readCharacterSets
 * all use the database and transaction handles it opens. Statement handles and Inserts live in
 * deques, so references already handed out stay valid while more are appended. freeStatements
 * drops every handle before detach or destruction.
 */
#include "bench/limit_target.h"

#include <cstring>
#include <stdexcept>
#include <vector>

#include "bench/limit_source.h"
#include "db/target_connection.h"
#include "platform/utf8_file_names.h"

namespace carrelo::bench {

// Only the client library is resolved here. Nothing is attached until attach.
LimitTarget::LimitTarget(std::string attachment, std::string password)
    : attachment_(std::move(attachment)),
      password_(std::move(password)),
      api_(&FirebirdApi::forNames(defaultClientLibraryNames())) {}

LimitTarget::~LimitTarget() {
    // Statements belong to the attachment, so they are freed first. The rollback and the detach
    // run only for handles still open, and their status is not checked, since a destructor must
    // not throw.
    freeStatements();
    ISC_STATUS_ARRAY status;
    if (transaction_) FIREBIRD(*api_, isc_rollback_transaction, status, &transaction_);
    if (database_) FIREBIRD(*api_, isc_detach_database, status, &database_);
}

void LimitTarget::attach(bool readSets) {
    // The DPB is a version byte followed by tag, length and value clumps. Each value's length is
    // held in one byte, so a value must stay within 255 bytes.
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
        // The scope object lives only around the attach call. The status is checked after the
        // block closes, so the scope ends before check can throw.
        carrelo::Utf8FileNameScope utf8Names;
        FIREBIRD(*api_, isc_attach_database, status, 0, attachment_.c_str(), &database_,
                 static_cast<short>(dpb.size()), dpb.data());
    }
    api_->check(status, "attaching to the target database");
    readServer();
    // No undo log: a single transaction of every row would otherwise keep
    // one entry per record for a rollback it never needs.
    static char tpb[] = {isc_tpb_version3, isc_tpb_write,  isc_tpb_read_committed, isc_tpb_rec_version,
                         isc_tpb_nowait,   isc_tpb_no_auto_undo};
    // read_committed with rec_version reads the latest committed version of a record, and nowait
    // makes a lock conflict fail at once instead of waiting.
    FIREBIRD(*api_, isc_start_transaction, status, &transaction_, 1, &database_,
             static_cast<unsigned short>(sizeof tpb), tpb);
    api_->check(status, "starting the transaction");
    // The query runs inside the transaction, so it must come after the transaction starts.
    if (readSets) readCharacterSets();
}

// The server's version, as the target adapter reads it: the blocks' limits
// depend on it (a 2.5 server's messages take 64 KB).
void LimitTarget::readServer() {
    const ISC_SCHAR items[] = {isc_info_firebird_version, isc_info_ods_version, isc_info_ods_minor_version,
                               isc_info_end};
    // The buffer is zeroed and passed whole to serverFromInfo, so bytes the server leaves
    // unwritten read as zeros.
    ISC_SCHAR buffer[512] = {};
    ISC_STATUS_ARRAY status{};
    FIREBIRD(*api_, isc_database_info, status, &database_, static_cast<short>(sizeof items), items,
             static_cast<short>(sizeof buffer), buffer);
    api_->check(status, "reading the server's version");
    server_ = serverFromInfo(std::string_view(buffer, sizeof buffer));
}

isc_stmt_handle& LimitTarget::newStatement() {
    // emplace_back on a deque leaves earlier elements in place, so handles already returned, and
    // Insert::statement pointers, stay valid.
    isc_stmt_handle& statement = statements_.emplace_back(0);
    ISC_STATUS_ARRAY status;
    FIREBIRD(*api_, isc_dsql_allocate_statement, status, &database_, &statement);
    api_->check(status, "allocating a statement");
    return statement;
}

Insert& LimitTarget::prepare(const TablePlan& plan, const testkit::Table& source) {
    inserts_.emplace_back();
    Insert& ins = inserts_.back();
    ins.plan = plan;
    ins.statement = &newStatement();
    // The single output variable receives the RETURNING key. It is set up only when the plan keeps
    // a key.
    ins.output.resize(1);
    ISC_STATUS_ARRAY status;
    const std::string sql = insertText(plan);
    FIREBIRD(*api_, isc_dsql_prepare, status, &transaction_, ins.statement, 0, sql.c_str(), SQL_DIALECT_V6,
             ins.output.get());
    api_->check(status, "preparing the INSERT into " + plan.targetTable);
    // The count is taken only after check, so a refused prepare is not counted.
    ++prepared_;
    const int count = static_cast<int>(plan.parameters.size());
    ins.input.resize(static_cast<short>(count));
    XSQLDA* input = ins.input.get();
    FIREBIRD(*api_, isc_dsql_describe_bind, status, ins.statement, SQL_DIALECT_V6, input);
    api_->check(status, "describing the parameters of " + plan.targetTable);
    // A count that differs means the plan's parameters do not line up with the INSERT's markers,
    // so binding would go to the wrong columns.
    if (input->sqld != count) throw std::runtime_error("unexpected parameter count for " + plan.targetTable);
    for (int i = 0; i < count; ++i) {
        const XSQLVAR& v = input->sqlvar[i];
        // The server's types are kept, with the nullable bit cleared, before the variables are
        // overwritten below. BlockWriter declares its block parameters from them.
        ins.described.push_back({v.sqltype & ~1, v.sqlscale, v.sqllen, v.sqlsubtype});
    }

    ins.parameters.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Parameter& p = ins.parameters[static_cast<std::size_t>(i)];
        p.plan = plan.parameters[static_cast<std::size_t>(i)];
        if (!p.plan.column.empty()) p.sourceColumn = columnIndex(source, p.plan.column);
        // sourceColumn must be set first: chooseSendType reads the column's type and, for a blob,
        // its longest text.
        chooseSendType(p, input->sqlvar[i], source);
        XSQLVAR& var = input->sqlvar[i];
        // The |1 marks the parameter nullable, so the indicator is honoured. The server converts
        // from this send type to the column's own type.
        var.sqltype = static_cast<short>(p.sendType | 1);
        var.sqlscale = p.scale;
        var.sqllen = p.length;
        // A VARYING buffer has two extra bytes for its length prefix: a length of 40 gives a
        // 42-byte buffer.
        p.buffer.assign(static_cast<std::size_t>(p.length) + (p.sendType == SQL_VARYING ? 2 : 0), 0);
        // These point into the Parameter. ins.parameters is not resized after this loop, so the
        // pointers stay valid for the Insert's life.
        var.sqldata = p.buffer.data();
        var.sqlind = &p.indicator;
    }
    if (plan.kept != KeptKey::None) {
        XSQLVAR& out = ins.output.get()->sqlvar[0];
        // The key is fetched as a scale-0 BIGINT straight into ins.returned, whatever the key
        // column's type.
        out.sqltype = SQL_INT64 | 1;
        out.sqlscale = 0;
        out.sqllen = sizeof(ISC_INT64);
        out.sqldata = reinterpret_cast<char*>(&ins.returned);
        out.sqlind = &ins.returnedIndicator;
    }
    return ins;
}

void LimitTarget::commitRetaining() {
    ISC_STATUS_ARRAY status;
    FIREBIRD(*api_, isc_commit_retaining, status, &transaction_);
    api_->check(status, "committing a row");
}

void LimitTarget::commit() {
    // The adapter's entry points have no plain commit: what the transaction
    // wrote is committed retaining, and the context kept for it let go.
    ISC_STATUS_ARRAY status;
    FIREBIRD(*api_, isc_commit_retaining, status, &transaction_);
    api_->check(status, "committing");
    FIREBIRD(*api_, isc_rollback_transaction, status, &transaction_);
    api_->check(status, "ending the transaction");
}

void LimitTarget::detach() {
    freeStatements();
    ISC_STATUS_ARRAY status;
    FIREBIRD(*api_, isc_detach_database, status, &database_);
    api_->check(status, "detaching");
}

void LimitTarget::freeStatements() noexcept {
    ISC_STATUS_ARRAY status;
    for (isc_stmt_handle& statement : statements_) {
        // DSQL_drop releases the handle. Zeroing every entry lets the destructor call this again
        // after detach without freeing a handle twice.
        if (statement) FIREBIRD(*api_, isc_dsql_free_statement, status, &statement, DSQL_drop);
        statement = 0;
    }
}

// The character sets, for the declarations of the blocks' parameters.
void LimitTarget::readCharacterSets() {
    isc_stmt_handle& statement = newStatement();
    // There are four output variables, one per selected column.
    Sqlda out(4);
    ISC_STATUS_ARRAY status;
    const char* sql =
        "select c.RDB$CHARACTER_SET_ID, trim(c.RDB$CHARACTER_SET_NAME), c.RDB$BYTES_PER_CHARACTER, "
        "iif(c.RDB$CHARACTER_SET_NAME = d.RDB$CHARACTER_SET_NAME, 1, 0) "
        "from RDB$CHARACTER_SETS c cross join RDB$DATABASE d";
    FIREBIRD(*api_, isc_dsql_prepare, status, &transaction_, &statement, 0, sql, SQL_DIALECT_V6, out.get());
    api_->check(status, "reading the character sets");
    ISC_LONG id = 0, bytes = 0, isDefault = 0;
    // The name buffer holds VARYING data: a 2-byte length followed by up to 256 bytes.
    char name[2 + 256] = {};
    short nulls[4] = {};
    auto set = [&](int i, short type, short length, void* data) {
        XSQLVAR& var = out.get()->sqlvar[i];
        // The |1 makes the fetch report NULLs into nulls[i].
        var.sqltype = static_cast<short>(type | 1);
        var.sqlscale = 0;
        var.sqllen = length;
        var.sqldata = static_cast<char*>(data);
        var.sqlind = &nulls[i];
    };
    set(0, SQL_LONG, sizeof id, &id);
    set(1, SQL_VARYING, 256, name);
    set(2, SQL_LONG, sizeof bytes, &bytes);
    set(3, SQL_LONG, sizeof isDefault, &isDefault);
    // The query has no parameters, so no input area is passed.
    FIREBIRD(*api_, isc_dsql_execute, status, &transaction_, &statement, SQL_DIALECT_V6, nullptr);
    api_->check(status, "reading the character sets");
    // A fetch returns 0 for each row. Any other value, end of data or error, ends the loop.
    while (FIREBIRD(*api_, isc_dsql_fetch, status, &statement, SQL_DIALECT_V6, out.get()) == 0) {
        unsigned short length = 0;
        // The length prefix is copied out with memcpy. A name "UTF8" gives length 4, and the text
        // is read from byte 2.
        std::memcpy(&length, name, sizeof length);
        characterSets_.byId[id] = {std::string(name + 2, length), static_cast<int>(bytes)};
        // Only the row whose name equals the database's default set, with a non-NULL flag, becomes
        // the default.
        if (isDefault && nulls[3] >= 0) characterSets_.defaultId = id;
    }
    // The handle is zeroed after the drop, so freeStatements skips it later.
    FIREBIRD(*api_, isc_dsql_free_statement, status, &statement, DSQL_drop);
    statement = 0;
}

}  // namespace carrelo::bench
