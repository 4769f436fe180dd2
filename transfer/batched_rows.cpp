// The row loop of the transfer pattern with the rows sent in batches. Each
// source row is set up by the table's own code (the same conversions as row
// by row) and kept with what it needs to be met again: its place in the
// source, the converters and the running code as they were before it. After a
// batch is sent, its rows are settled in source order; a row the block did
// not write is run again alone along the row-by-row path, so its box shows
// the target's own message (and, if it now goes in, it is written). When the
// server prepares no block for the table, the operator is told, and the
// row-by-row loop takes the table. The source holds the rows of the batches
// in hand, and no others.
#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/source_query.h"
#include "db/target_batch.h"
#include "db/target_failure.h"
#include "db/target_statement.h"
#include "transfer/batched_rows.h"
#include "transfer/lookup_memory.h"
#include "transfer/row_lookup.h"
#include "transfer/transfer_context.h"
#include "transfer/transfer_pattern.h"

namespace carrelo {

namespace {

struct PendingRow {
    BatchStep step;
    SourceQuery::Bookmark at;
    RowConverters before;  // the converters and the running code as the row found them
    TableCounts counted;  // what setting it up counted (a row skipped on this side)
    RowNote note;         // why it was skipped, for the run report
    // A row to send: its kind and its INSERT's values but the keys, until
    // its lookup is answered and the row goes into the block.
    int kind = 0;
    TargetStatement::SavedValues insert = {};
    std::optional<FoundRow> found = {};  // what its lookup found, once known
    int set = -1;                        // else the set of values it waits for
    int mark = 0;                        // what it went in without (RowLookup::markOf)
};

BatchStatements statementsOf(const TableTransfer& transfer) {
    auto join = [](Lines lines) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i) text += '\n';
            text += lines[i];
        }
        return text;
    };
    BatchStatements s;
    // The lookup is answered ahead of the rows that need it, and each row
    // goes into the block with its keys, as the row-by-row path sends it.
    if (const RowLookup* lookup = transfer.lookup) {
        std::string select;
        for (const std::string& line : lookupSelect(lookup->columns, lookup->from)) {
            if (!select.empty()) select += '\n';
            select += line;
        }
        s.lookupAhead = std::move(select);
    }
    for (Lines insert : transfer.inserts) s.inserts.push_back(join(insert));
    // The block stops at a row it does not write, so that what it wrote is
    // always the rows before that one: the rows after it go alone, after the
    // row's box, and the commit before the box keeps exactly the rows before
    // it (what a continued run starts after).
    s.stopsAtFailure = true;
    return s;
}

class Batcher {
public:
    Batcher(const TableTransfer& transfer, TransferContext& context, TableCounts& counts)
        : transfer_(transfer),
          rows_(*transfer.batched),
          context_(context),
          counts_(counts),
          batch_(context.ZConexao_Firebird, statementsOf(transfer), context.rowsPerBatch,
                 context.ZQry_Firebird.name()) {}

    TransferEnd run() {
        // Whatever ends the loop, the source holds no rows for it any more.
        struct Release {
            SourceQuery& source;
            ~Release() { source.releaseHold(); }
        } release{context_.Sql_Access};
        // A commit comes only once a batch is settled whole: the rows settled
        // so far are then done, and the converters stand where the first row
        // read since found them. Afterwards the row-by-row point again, or
        // none when the loop left in the middle of a batch.
        auto rowByRow = std::move(context_.pointInTable);
        context_.pointInTable = [this]() -> std::optional<TablePoint> {
            // While a batch is settled, only a row that goes alone commits
            // (before its box): the rows settled before it are then the ones
            // in the target, as the block stops at a row it does not write.
            if (settling_) {
                if (context_.rowPhase == RowPhase::Started && nothingWrittenAhead_) return context_.beforeRow;
                return std::nullopt;
            }
            return TablePoint{counts_.read, counts_, pending_.empty() ? context_.converters : pending_.front().before};
        };
        struct Restore {
            Batcher& batcher;
            std::function<std::optional<TablePoint>()> rowByRow;
            ~Restore() {
                auto& point = batcher.context_.pointInTable;
                if (batcher.settling_) {
                    point = [] { return std::optional<TablePoint>(); };
                } else if (!batcher.pending_.empty()) {
                    // Left with rows read ahead: the converters went past them.
                    std::optional<TablePoint> last = point();
                    point = [last] { return last; };
                } else {
                    point = std::move(rowByRow);
                }
            }
        } restore{*this, std::move(rowByRow)};
        try {
            capacity_ = static_cast<std::size_t>(batch_.capacity());
        } catch (const BlockRefused& refused) {
            tellOneByOne(refused);
            return TransferEnd::Done;  // the source still stands on its first row
        }
        try {
            return loop();
        } catch (...) {
            // What a block still out wrote is settled, and so counted, before
            // the run hears of the error.
            try {
                settleOut();
            } catch (...) {
            }
            throw;
        }
    }

private:
    // While the server runs one batch, the next one is read and set up.
    TransferEnd loop() {
        SourceQuery& source = context_.Sql_Access;
        const std::size_t capacity = capacity_;
        source.holdFrom(source.bookmark());
        while (!source.eof()) {
            if (stopAsked()) return stop();
            PendingRow row{BatchStep::Send, source.bookmark(), context_.converters, {}, {}};
            row.counted.read = 1;
            try {
                const BatchRow prepared = rows_.prepare(context_, row.counted);
                row.step = prepared.step;
                row.note.problem = prepared.skipped;
                row.kind = prepared.kind;
                if (row.step == BatchStep::Send) row.step = inHand(row);
            } catch (const std::exception&) {
                // The row-by-row path meets the same error inside its guard.
                row.step = BatchStep::Alone;
            }
            // A row that goes alone keeps its place: it is run when its batch
            // is settled, from the state it found (a new batch for it alone
            // would cost a block of every size). Where a failed row ends the
            // chain, nothing after it may be sent first.
            const bool endsBatch = row.step == BatchStep::Alone && rows_.stopsAtFailure;
            pending_.push_back(std::move(row));
            if (transfer_.restartsCounter) ++context_.converters.ContadorCodigo;
            source.next();
            if (endsBatch || toSend_ >= capacity || pending_.size() >= 4 * capacity) {
                if (auto end = dispatch(endsBatch)) return *end;
            }
        }
        if (auto end = sendPending()) return *end;
        return stopAsked() ? stop() : TransferEnd::Done;
    }

    // A row set up to be sent: its lookup answered from what the table's
    // earlier rows found, or its values kept to be looked up with the rest
    // of the batch; its INSERT's values kept until then.
    BatchStep inHand(PendingRow& row) {
        if (const RowLookup* lookup = transfer_.lookup) {
            LookupMemory::Keys keys = LookupMemory::keysOf(*lookup, context_.ZQryBusca);
            if (std::optional<FoundRow> known = context_.lookups.recall(*lookup, keys)) {
                row.found = std::move(known);
            } else {
                // Each value carries its kind and length: joined, they stay apart.
                std::string joined;
                for (const std::string& key : keys) joined += key;
                const auto [at, fresh] = setOf_.try_emplace(std::move(joined), -1);
                if (fresh) {
                    at->second = batch_.addLookup(context_.ZQryBusca);
                    if (at->second < 0) {
                        setOf_.erase(at);
                        return BatchStep::Alone;
                    }
                    setKeys_.push_back(std::move(keys));
                }
                row.set = at->second;
            }
        }
        row.insert = context_.ZQry_Firebird.saveValues();
        ++toSend_;
        return BatchStep::Send;
    }

    // The lookups the rows in hand wait for, found in one round trip and
    // kept; a row whose lookup the block could not answer goes alone, where
    // the row-by-row path meets what stopped it.
    void answerLookups() {
        if (setKeys_.empty()) return;
        const RowLookup& lookup = *transfer_.lookup;
        std::vector<std::optional<FoundRow>> answers(setKeys_.size());
        try {
            std::vector<LookupAnswer> found = batch_.findLookups();
            for (std::size_t i = 0; i < found.size() && i < answers.size(); ++i) {
                answers[i] = FoundRow::of(std::move(found[i]), context_.ZQryBusca, lookup.columns, context_.regional);
                context_.lookups.learn(lookup, setKeys_[i], *answers[i]);
            }
        } catch (const std::exception& error) {
            setKeys_.clear();
            setOf_.clear();
            if (targetFailureOf(error) != TargetFailure::Row) throw;
        }
        // Each row keeps its own answer: the memory may forget it at its bound.
        for (PendingRow& row : pending_) {
            if (row.set < 0) continue;
            if (const auto& answer = answers[static_cast<std::size_t>(row.set)]) row.found = *answer;
            else row.step = BatchStep::Alone;
            row.set = -1;
        }
        setKeys_.clear();
        setOf_.clear();
    }

    // The row with the keys its lookup found, decided as the row-by-row path
    // decides it: left out, or into the block (alone when it cannot go in).
    BatchStep intoBlock(PendingRow& row) {
        TargetCommand& insert = context_.ZQry_Firebird;
        try {
            insert.clearSql();
            for (std::string_view line : transfer_.inserts[static_cast<std::size_t>(row.kind)]) insert.addLine(line);
            insert.restoreValues(std::move(row.insert));
            if (const RowLookup* lookup = transfer_.lookup) {
                const FoundRow& found = *row.found;
                if (lookup->found && !lookup->found(found)) {
                    row.note.problem = leaveOut(*lookup, row.counted);
                    return BatchStep::Skipped;
                }
                lookup->takeKeys(found, insert, row.kind);
                if (lookup->markOf) row.mark = lookup->markOf(found, row.kind);
            }
        } catch (const std::exception&) {
            // The row-by-row path meets the same error inside its guard.
            return BatchStep::Alone;
        }
        return batch_.add(row.kind, insert, nullptr) ? BatchStep::Send : BatchStep::Alone;
    }

    // Settles the batch that is out, then sends the rows in hand; waits for
    // them too when `wait`. Where a failed row ends the chain, the rows after
    // one that goes alone stay in hand. A value when the chain ended there.
    std::optional<TransferEnd> dispatch(bool wait) {
        if (auto end = settleOut()) return end;
        answerLookups();
        std::size_t going = 0;
        while (going < pending_.size()) {
            PendingRow& row = pending_[going++];
            if (row.step == BatchStep::Send) row.step = intoBlock(row);
            if (row.step == BatchStep::Alone && rows_.stopsAtFailure) break;
        }
        batch_.start();
        out_.assign(std::make_move_iterator(pending_.begin()),
                    std::make_move_iterator(pending_.begin() + static_cast<std::ptrdiff_t>(going)));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(going));
        toSend_ = static_cast<std::size_t>(
            std::count_if(pending_.begin(), pending_.end(), [](const PendingRow& r) { return r.step == BatchStep::Send; }));
        return wait || !pending_.empty() ? settleOut() : std::nullopt;
    }

    // The source keeps the rows from the oldest one that a batch in hand may
    // still meet again: the first of the batch that is out, else of the rows
    // read since, else the one it stands on.
    void holdNeeded() {
        SourceQuery& source = context_.Sql_Access;
        if (!source.active()) return;
        const std::vector<PendingRow>& oldest = out_.empty() ? pending_ : out_;
        source.holdFrom(oldest.empty() ? source.bookmark() : oldest.front().at);
    }

    // Everything read is sent and settled.
    std::optional<TransferEnd> sendPending() {
        if (auto end = settleOut()) return end;
        while (!pending_.empty())
            if (auto end = dispatch(true)) return end;
        return std::nullopt;
    }

    // Waits for the batch that is out and settles every one of its rows in
    // source order. A value when the chain ended there.
    std::optional<TransferEnd> settleOut() {
        std::vector<PendingRow> rows;
        rows.swap(out_);
        if (rows.empty()) return std::nullopt;
        // Its rows are met again below; the ones before them are done with.
        context_.Sql_Access.holdFrom(rows.front().at);
        std::vector<TargetBatch::Outcome> outcomes;
        bool refused = false;
        if (batch_.started()) {
            try {
                outcomes = batch_.finish();
            } catch (const BlockAnswerError&) {
                throw;
            } catch (const BlockRefused& error) {
                // A block of this size did not prepare: nothing was sent.
                tellOneByOne(error);
                refused = true;
            } catch (const std::exception& error) {
                // A database or a connection that fails as a whole ends the
                // run; no row of the block would fare better alone.
                if (targetFailureOf(error) != TargetFailure::Row) throw;
                // The block as a whole was refused and wrote nothing: its rows
                // go one by one, each to its own outcome.
                refused = true;
            }
        }
        return settle(rows, outcomes, refused);
    }

    std::optional<TransferEnd> settle(std::vector<PendingRow>& rows, const std::vector<TargetBatch::Outcome>& outcomes,
                                      bool refused) {
        // No commit while the batch is settled but before a box; once it
        // is, the one due.
        CommitPolicy& commits = context_.commits;
        settling_ = true;
        commits.hold();
        struct Held {
            CommitPolicy& commits;
            bool released = false;
            ~Held() {
                if (!released) commits.letGo();
            }
        } held{commits};
        std::optional<TransferEnd> end = settleRows(rows, outcomes, refused);
        held.released = true;
        commits.release();
        return end;
    }

    std::optional<TransferEnd> settleRows(std::vector<PendingRow>& rows,
                                          const std::vector<TargetBatch::Outcome>& outcomes, bool refused) {
        // Rows the block wrote count towards the next commit before any box:
        // from then on they are among the rows written or, if no commit
        // follows, not committed; and so among the rows read, whatever ends
        // the run while their batch is settled.
        std::size_t accounted = 0;
        try {
            return settleFrom(rows, outcomes, refused, accounted);
        } catch (...) {
            std::size_t sent = 0;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].step != BatchStep::Send || refused || sent >= outcomes.size()) continue;
                const bool written = outcomes[sent++] == TargetBatch::Outcome::Written;
                if (written && i >= accounted) {
                    counts_ += rows[i].counted;
                    ++counts_.written;
                }
            }
            throw;
        }
    }

    // Settles the rows in source order; `accounted` follows the rows counted.
    std::optional<TransferEnd> settleFrom(std::vector<PendingRow>& rows,
                                          const std::vector<TargetBatch::Outcome>& outcomes, bool refused,
                                          std::size_t& accounted) {
        int settledByBlock = 0;
        for (auto outcome : outcomes)
            if (outcome == TargetBatch::Outcome::Written) ++settledByBlock;
        if (settledByBlock) context_.commits.rowsDone(settledByBlock, 0);

        // The rows read since are set up already: the source and the state
        // go back to where they were once these rows are settled.
        const SourceQuery::Bookmark here = context_.Sql_Access.bookmark();
        const RowConverters now = context_.converters;
        std::optional<TransferEnd> end;
        std::size_t sent = 0;
        std::size_t done = 0;
        // One past the last row the block wrote, counted among the rows sent.
        std::size_t lastWritten = 0;
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            if (outcomes[i] == TargetBatch::Outcome::Written) lastWritten = i + 1;
        for (; done < rows.size() && !end; ++done) {
            // This row is counted below, by whichever path it takes.
            accounted = done + 1;
            PendingRow& row = rows[done];
            if (row.step == BatchStep::Send && !refused) {
                const std::size_t index = sent++;
                const auto outcome = outcomes[index];
                if (outcome == TargetBatch::Outcome::Written) {
                    counts_ += row.counted;
                    ++counts_.written;
                    // Written without something its lookup did not find: listed.
                    if (row.mark != 0 && transfer_.lookup && transfer_.lookup->warning) {
                        reportListed(row, RowNote{transfer_.lookup->warning(row.mark, counts_), {}, {}}, false);
                    }
                    if (context_.report || context_.keepListed) {
                        context_.Sql_Access.moveTo(row.at);
                        keepTextsNotCarried(context_, transfer_, counts_.read);
                        reportTextsNotCarried(context_, transfer_, counts_.read);
                    }
                    continue;
                }
                // Rows are left out on this side only: the answer cannot be right.
                if (outcome == TargetBatch::Outcome::LeftOut)
                    throw BlockAnswerError(context_.ZQry_Firebird.name() + ": the block left out a row it was sent to write");
            } else if (row.step == BatchStep::Skipped) {
                counts_ += row.counted;
                ++counts_.skipped;
                reportListed(row, row.note, true);
                continue;
            }
            // Alone, refused with its block, failed in it, or not run after a
            // failed row: the row-by-row path, from where the row stood.
            nothingWrittenAhead_ = refused || sent >= lastWritten;
            context_.Sql_Access.moveTo(row.at);
            context_.converters = row.before;
            end = alone();
        }
        if (!end) {
            context_.Sql_Access.moveTo(here);
            context_.converters = now;
            holdNeeded();
        }
        // Every row of the batch is settled.
        settling_ = false;
        // The bar moves once for the batch; the row that ended the chain does
        // not move it.
        const std::size_t ended = end ? done - 1 : done;
        followRowsRead(context_, counts_);
        context_.progress.advanceBy(static_cast<int>(ended));
        for (std::size_t i = 0; i < ended; ++i) context_.port.rowDone();
        return end;
    }

    // The current row along the row-by-row path. A value when it ended the chain.
    std::optional<TransferEnd> alone() {
        if (transferRow(transfer_, context_, counts_) == RowOutcome::EndChain) return TransferEnd::ChainEnded;
        return std::nullopt;
    }

    // A row left out, or written with a warning, in the run report as the
    // row-by-row path puts it.
    void reportListed(const PendingRow& row, const RowNote& note, bool skipped) {
        if (!context_.report && !context_.keepListed) return;
        context_.Sql_Access.moveTo(row.at);
        keepRow(context_, transfer_, counts_.read, note, skipped);
        reportRow(context_, transfer_, counts_.read, note, skipped);
    }

    bool stopAsked() const { return context_.stopRequested && context_.stopRequested(); }

    // Once per table: the operator, and the report, hear that its rows go one by one.
    void tellOneByOne(const std::exception& refused) {
        if (told_) return;
        told_ = true;
        // The server's message on one line.
        std::string reason;
        for (char c : std::string_view(refused.what())) reason += c == '\n' ? std::string("; ") : std::string(1, c);
        const std::string table(transfer_.sourceTable);
        context_.port.rowsGoOneByOne(table, reason);
        if (context_.report) context_.report->note(oneByOneText(table, reason));
    }

    // The batch in hand (the one out and the rows read meanwhile) is sent,
    // settled and committed before the run stops.
    TransferEnd stop() {
        if (auto end = sendPending()) return *end;
        context_.commits.flush();
        return TransferEnd::Stopped;
    }

    const TableTransfer& transfer_;
    const BatchedRows& rows_;
    TransferContext& context_;
    TableCounts& counts_;
    TargetBatch batch_;
    std::size_t capacity_ = 1;
    bool told_ = false;
    bool settling_ = false;
    bool nothingWrittenAhead_ = true;
    std::vector<PendingRow> pending_;  // read and set up, not sent yet
    std::size_t toSend_ = 0;           // of them, those to send
    // The sets of lookup values the rows in hand wait for: by their values
    // joined, and each part's values (the answers are kept under them).
    std::unordered_map<std::string, int> setOf_;
    std::vector<LookupMemory::Keys> setKeys_;
    std::vector<PendingRow> out_;      // in the batch that is out
};

}  // namespace

TransferEnd runRowsInBatches(const TableTransfer& transfer, TransferContext& context, TableCounts& counts) {
    return Batcher(transfer, context, counts).run();
}

}  // namespace carrelo
