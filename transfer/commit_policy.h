#pragma once
// When the rows of a run become permanent, and how many did: the summary's
// "written" counts only rows whose commit succeeded, and rows written after
// the last successful commit are told apart as "not committed".
#include <cstddef>
#include <functional>
#include <vector>

#include "transfer/migration.h"

namespace carrelo {

class TargetConnection;

class CommitPolicy {
public:
    // every: commit retaining after every N rows (1: after every row).
    // singleTransaction: nothing is committed before finish(), so a run that
    // ends early can be undone whole.
    CommitPolicy(TargetConnection& connection, int every, bool singleTransaction,
                 std::vector<TableSummary>& summary);
    // A rehearsal of the run: one transaction that is never committed, by
    // any call, and is rolled back at its end however the run ends. Its rows
    // count as written when it ends: the rows a real run would write.
    static CommitPolicy rehearsal(TargetConnection& connection, std::vector<TableSummary>& summary);

    // Rows of the current table (the summary's last entry) that the transfers
    // commit: `written` of them were inserted, the others failed.
    void rowsDone(int written, int failed);
    void rowDone(bool written) { rowsDone(written ? 1 : 0, written ? 0 : 1); }
    // Commits now when anything is pending; in a single transaction, nothing.
    void flush();
    // The end of a run that keeps its rows: commits everything pending, in a
    // single transaction too. A rehearsal rolls them back instead.
    void finish();
    // The end of a run whose pending rows are not kept: rolls them back when
    // the connection still allows it; they count as not committed.
    void rollBack() noexcept;
    // The pending rows will never be committed (their commit failed, or the
    // connection is gone); they count as not committed.
    void abandon() noexcept;

    // Runs inside every commit, before it: what must become permanent with
    // the rows it commits (the run's progress record), or nothing with them.
    void beforeEachCommit(std::function<void()> hook) { beforeCommit_ = std::move(hook); }
    // Asked by flush: false when no commit may be made now (rows written
    // out of order in a batch being settled); the commit then comes later.
    void mayFlushWhen(std::function<bool()> test) { mayFlush_ = std::move(test); }
    // While held (a row, a batch being settled), rows are counted and not
    // committed, so that a commit never splits what the progress record
    // counts as one; the last release commits when one is due, and a hold
    // let go of without it (an error leaving) commits nothing. Holds nest.
    void hold() { ++holds_; }
    void release();
    void letGo() noexcept {
        if (holds_ > 0) --holds_;
    }
    // Whether the row in hand was inserted (rowsDone with a written row since markRow).
    void markRow() { rowWritten_ = false; }
    bool rowWritten() const { return rowWritten_; }

    bool singleTransaction() const { return single_; }
    bool keepsNothing() const { return rehearsal_; }
    bool pending() const { return pendingRows_ > 0; }
    // Rows (written or failed) since the last successful commit.
    int pendingRows() const { return pendingRows_; }
    // Inserted rows since the last successful commit.
    int pendingWritten() const;

private:
    void commitNow();
    // A rehearsal's end: its rows are what a real run would write.
    void countRehearsed() noexcept;

    TargetConnection* connection_;
    int every_;
    bool single_;
    bool rehearsal_ = false;
    std::vector<TableSummary>* summary_;
    int pendingRows_ = 0;
    int holds_ = 0;
    bool rowWritten_ = false;
    std::function<void()> beforeCommit_;
    std::function<bool()> mayFlush_;
    // Inserted rows since the last commit, per summary entry: a single
    // transaction spans tables.
    std::vector<int> pendingWritten_;
};

}  // namespace carrelo
