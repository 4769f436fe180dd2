#pragma once
// When the rows of a run become permanent, and how many did: the summary's
// "written" counts only rows whose commit succeeded, and rows written after
// the last successful commit are told apart as "not committed".
#include <cstddef>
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
    // Inserted rows since the last commit, per summary entry: a single
    // transaction spans tables.
    std::vector<int> pendingWritten_;
};

}  // namespace carrelo
