/*
 * Writes prepared INSERTs either one row at a time (RowWriter) or many rows per EXECUTE BLOCK
 * statement (BlockWriter). RowWriter executes an Insert's single-row statement, can commit
 * retaining after each row, and keeps any returned key. BlockWriter prepares and caches one block
 * statement per Insert and row count, binds each pending row through the Insert's own parameters,
 * and copies the buffers into the block's slots. When the server refuses a block, each of its rows
 * is written again through the single-row writer.
 */
#include "bench/limit_writers.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace carrelo::bench {

void failRow(Insert& ins, const std::string& message) {
    // Every failure is counted, but only the first three of each Insert are printed.
    if (++ins.failed <= 3) std::cerr << "limit: a row of " << ins.plan.targetTable << " failed: " << message << "\n";
}

void RowWriter::write(Insert& ins, const std::string& keptText) {
    FirebirdApi& api = target_.api();
    ISC_STATUS_ARRAY status;
    if (ins.plan.kept != KeptKey::None)
        FIREBIRD(api, isc_dsql_execute2, status, &target_.transaction(), ins.statement, SQL_DIALECT_V6,
                 ins.input.get(), ins.output.get());
    else
        FIREBIRD(api, isc_dsql_execute, status, &target_.transaction(), ins.statement, SQL_DIALECT_V6,
                 ins.input.get());
    // A status vector with 1 in its first slot and a nonzero code in its second is an error.
    const bool failed = status[0] == 1 && status[1] != 0;
    if (failed) failRow(ins, api.interpret(status));
    // The commit runs even after a failed row, before the early return.
    if (commitEveryRow_) target_.commitRetaining();
    if (failed) return;
    ++ins.written;
    // ins.returned holds a key only when execute2 filled it. keep does nothing for KeptKey::None.
    keep(keys_, ins, keptText, ins.returned);
}

int BlockWriter::rowsPerBlock(Insert& ins, int wanted) {
    // The request is clamped to 1..255 rows.
    int rows = std::clamp(wanted, 1, 255);
    while (rows > 1 && blockText(ins, rows).size() > kLongestStatementText) rows = rows * 9 / 10;
    if (const std::size_t message = blockLimitsOf(target_.server().major).message; message > 0) {
        std::size_t perRow = 0;
        // Each row is estimated at its buffer plus 2 bytes of NULL flag and 8 of alignment.
        // Buffers of 8, 8 and 42 bytes give 88 per row, so a 64 KB message allows 744 rows,
        // clamped to the count so far.
        for (const auto& p : ins.parameters) perRow += p.buffer.size() + 2 + 8;  // the NULL flag, alignment
        // A message limit of 0 leaves the count unchanged.
        rows = std::clamp(static_cast<int>(message / std::max<std::size_t>(perRow, 1)), 1, rows);
    }
    for (;;) {
        try {
            // block prepares and caches the statement for this count. A refused prepare is retried
            // with a tenth fewer rows, and only at one row is the error passed on.
            block(ins, rows);
            return rows;
        } catch (const std::runtime_error&) {
            if (rows == 1) throw;
            rows = std::max(rows * 9 / 10, 1);
        }
    }
}

// Sends the rows in one block (prepared once per number of rows); a block the
// server refuses is sent again row by row, so that only the rows at fault fail.
void BlockWriter::write(Insert& ins, std::vector<Pending>& pending) {
    if (pending.empty()) return;
    // A count different from the one rowsPerBlock chose, such as a last partial batch, is prepared
    // here on first use.
    Block& b = block(ins, static_cast<int>(pending.size()));
    const std::size_t n = ins.parameters.size();
    for (std::size_t j = 0; j < pending.size(); ++j) {
        // Rows are bound into the Insert's own parameters and then copied. Callers pass only rows
        // that bind, so a failure here is a logic error.
        if (!bindRow(ins, *pending[j].row, pending[j].counter, keys_, today_))
            throw std::logic_error("a row that cannot be bound reached a block");
        Slot& slot = b.slots[j];
        for (std::size_t i = 0; i < n; ++i) {
            // Each slot buffer was sized from the parameter's buffer, so the whole buffer, VARYING
            // prefix included, is copied.
            std::memcpy(slot.buffers[i].data(), ins.parameters[i].buffer.data(), slot.buffers[i].size());
            slot.indicators[i] = ins.parameters[i].indicator;
        }
    }
    FirebirdApi& api = target_.api();
    const bool kept = ins.plan.kept != KeptKey::None;
    ISC_STATUS_ARRAY status;
    if (kept)
        FIREBIRD(api, isc_dsql_execute2, status, &target_.transaction(), b.statement, SQL_DIALECT_V6, b.input.get(),
                 b.output.get());
    else
        FIREBIRD(api, isc_dsql_execute, status, &target_.transaction(), b.statement, SQL_DIALECT_V6, b.input.get());
    if (status[0] == 1 && status[1] != 0) {
        ++blocksRefused_;
        for (const auto& p : pending) {
            // The parameters still hold the last row's values, so each row is bound again before
            // it is written alone, which counts its own failure and keeps its key.
            bindRow(ins, *p.row, p.counter, keys_, today_);
            alone_.write(ins, p.keptText);
        }
    } else {
        ins.written += static_cast<std::int64_t>(pending.size());
        if (kept)
            for (std::size_t j = 0; j < pending.size(); ++j) keep(keys_, ins, pending[j].keptText, b.keys[j]);
    }
    // The pending list is cleared on both paths.
    pending.clear();
}

std::string BlockWriter::blockText(const Insert& ins, int rows) const {
    const std::size_t n = ins.parameters.size();
    std::string head = "EXECUTE BLOCK (", body, columns;
    for (const auto& p : ins.plan.parameters) columns += (columns.empty() ? "" : ",") + p.targetColumn;
    const bool kept = ins.plan.kept != KeptKey::None;
    std::string returns;
    for (int j = 0; j < rows; ++j) {
        // Each INSERT then runs in its own autonomous transaction.
        if (autonomous_) body += "IN AUTONOMOUS TRANSACTION DO ";
        body += "INSERT INTO " + ins.plan.targetTable + "(" + columns + ")VALUES(";
        for (std::size_t i = 0; i < n; ++i) {
            // Parameters are numbered j × n + i: with three parameters, row 2's second is number
            // 7. Keys take the numbers after every parameter, rows × n + j.
            const std::string name = shortName(static_cast<std::size_t>(j) * n + i);
            // Each variable is declared with the type the server described for the single INSERT,
            // not the send type, so the engine converts from the send type.
            head += (j || i ? "," : "") + name + " " + declarationOf(ins.described[i], target_.characterSets()) + "=?";
            body += (i ? ",:" : ":") + name;
        }
        body += ")";
        if (kept) {
            const std::string key = shortName(static_cast<std::size_t>(rows) * n + static_cast<std::size_t>(j));
            returns += (j ? "," : "") + key + " BIGINT";
            body += "RETURNING " + ins.plan.keyColumn + " INTO :" + key;
        }
        body += ";\n";
    }
    head += ")";
    if (kept) head += "RETURNS(" + returns + ")";
    // One SUSPEND at the end returns every row's key as a single output row.
    return head + "AS BEGIN\n" + body + (kept ? "SUSPEND;\n" : "") + "END";
}

BlockWriter::Block& BlockWriter::block(Insert& ins, int rows) {
    // The cache is searched by Insert address and row count. The address stays valid because the
    // target keeps its Inserts in a deque.
    for (auto& b : blocks_)
        if (b.insert == &ins && b.rows == rows) return b;
    Block& b = blocks_.emplace_back();
    b.insert = &ins;
    b.rows = rows;
    const std::size_t n = ins.parameters.size();
    b.statement = &target_.newStatement();
    const bool kept = ins.plan.kept != KeptKey::None;
    if (kept) b.output.resize(static_cast<short>(rows));
    FirebirdApi& api = target_.api();
    ISC_STATUS_ARRAY status;
    const std::string sql = blockText(ins, rows);
    FIREBIRD(api, isc_dsql_prepare, status, &target_.transaction(), b.statement, 0, sql.c_str(), SQL_DIALECT_V6,
             kept ? b.output.get() : nullptr);
    // The entry is removed before check throws, so blocks_ keeps only sizes the server prepared.
    // The handle stays in the target's list and is freed with it.
    if (status[0] == 1 && status[1] != 0) blocks_.pop_back();  // a size the server does not take is not kept
    api.check(status, "preparing the block of " + std::to_string(rows) + " rows into " + ins.plan.targetTable);
    target_.prepared();
    // The block has one input variable for each parameter of each row.
    b.input.resize(static_cast<short>(static_cast<std::size_t>(rows) * n));
    FIREBIRD(api, isc_dsql_describe_bind, status, b.statement, SQL_DIALECT_V6, b.input.get());
    api.check(status, "describing the block's parameters");
    b.slots.resize(static_cast<std::size_t>(rows));
    const XSQLDA* model = ins.input.get();
    for (std::size_t j = 0; j < static_cast<std::size_t>(rows); ++j) {
        Slot& slot = b.slots[j];
        slot.buffers.resize(n);
        // Every slot starts with all its parameters NULL.
        slot.indicators.assign(n, -1);
        for (std::size_t i = 0; i < n; ++i) {
            const Parameter& p = ins.parameters[i];
            const XSQLVAR& one = model->sqlvar[i];
            slot.buffers[i].assign(p.buffer.size(), 0);
            XSQLVAR& var = b.input.get()->sqlvar[j * n + i];
            // The types are copied from the single-row INSERT's input area, already set by prepare
            // with the nullable bit, so each block parameter is sent exactly as the single INSERT
            // sends it.
            var.sqltype = one.sqltype;
            var.sqlscale = one.sqlscale;
            var.sqllen = one.sqllen;
            var.sqlsubtype = one.sqlsubtype;
            // Slot buffers are not resized after this, so these pointers stay valid while the
            // block is cached.
            var.sqldata = slot.buffers[i].data();
            var.sqlind = &slot.indicators[i];
        }
    }
    if (kept) {
        b.keys.assign(static_cast<std::size_t>(rows), 0);
        b.keyIndicators.assign(static_cast<std::size_t>(rows), 0);
        for (std::size_t j = 0; j < static_cast<std::size_t>(rows); ++j) {
            XSQLVAR& out = b.output.get()->sqlvar[j];
            out.sqltype = SQL_INT64 | 1;
            out.sqlscale = 0;
            out.sqllen = sizeof(ISC_INT64);
            out.sqldata = reinterpret_cast<char*>(&b.keys[j]);
            out.sqlind = &b.keyIndicators[j];
        }
    }
    return b;
}

}  // namespace carrelo::bench
