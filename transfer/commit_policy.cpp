/*
 * Tracks rows since the last commit in two counters: pendingRows_ for every row handed in, and
 * pendingWritten_ for inserted rows per summary entry. commitNow runs the beforeCommit_ hook,
 * commits, and only then moves the per-entry counts into each entry's written. rollBack and
 * abandon move them into notCommitted instead, and a rehearsal moves them into written because it
 * never commits. rowsDone and release commit only when no hold is open, the run is not a single
 * transaction, and at least every_ rows are pending.
 */
#include "transfer/commit_policy.h"

#include <numeric>

#include "db/target_connection.h"

namespace carrelo {

CommitPolicy::CommitPolicy(TargetConnection& connection, int every, bool singleTransaction,
                           std::vector<TableSummary>& summary)
    : connection_(&connection), every_(every < 1 ? 1 : every), single_(singleTransaction), summary_(&summary) {}

CommitPolicy CommitPolicy::rehearsal(TargetConnection& connection, std::vector<TableSummary>& summary) {
    CommitPolicy policy(connection, 1, true, summary);
    policy.rehearsal_ = true;
    return policy;
}

void CommitPolicy::rowsDone(int written, int failed) {
    if (summary_->empty()) return;
    const std::size_t entry = summary_->size() - 1;
    // The summary gains an entry per table, so the vector grows to reach the last one: with three
    // entries, entry is 2 and the size becomes 3, the new slot starting at 0.
    if (pendingWritten_.size() <= entry) pendingWritten_.resize(entry + 1, 0);
    pendingWritten_[entry] += written;
    pendingRows_ += written + failed;
    if (written > 0) rowWritten_ = true;
    // Failed rows count toward the threshold too: with every_ at 200, the 200th row handed in
    // commits, whatever mix of written and failed.
    if (!single_ && holds_ == 0 && pendingRows_ >= every_) commitNow();
}

void CommitPolicy::flush() {
    // Without a mayFlush_ test the flush always commits; commitNow itself still skips when nothing
    // is pending.
    if (!single_ && (!mayFlush_ || mayFlush_())) commitNow();
}

void CommitPolicy::release() {
    letGo();
    // letGo runs first, so only the outermost release finds holds_ at 0 and may commit.
    if (!single_ && holds_ == 0 && pendingRows_ >= every_) commitNow();
}

void CommitPolicy::finish() {
    if (rehearsal_) {
        rollBack();
        return;
    }
    commitNow();
}

void CommitPolicy::commitNow() {
    // The one call that commits: a rehearsal never reaches it.
    if (rehearsal_ || pendingRows_ == 0) return;
    // A failed commit leaves everything pending: the rows are not counted.
    if (beforeCommit_) beforeCommit_();
    connection_->commit();
    // The loop stops at the shorter of the two vectors, so a summary cleared since the rows were
    // counted takes none of them.
    for (std::size_t i = 0; i < pendingWritten_.size() && i < summary_->size(); ++i) {
        (*summary_)[i].written += pendingWritten_[i];
    }
    pendingWritten_.assign(pendingWritten_.size(), 0);
    pendingRows_ = 0;
}

void CommitPolicy::rollBack() noexcept {
    // A rehearsal rolls back whatever its counts say: nothing of it may stay.
    if (pendingRows_ == 0 && !rehearsal_) return;
    try {
        // A disconnected target is not asked to roll back; abandon still moves the counts.
        if (connection_->connected()) connection_->rollBack();
    } catch (...) {
        // The connection is gone: the server undoes the transaction itself.
    }
    abandon();
}

void CommitPolicy::countRehearsed() noexcept {
    for (std::size_t i = 0; i < pendingWritten_.size() && i < summary_->size(); ++i) {
        (*summary_)[i].written += pendingWritten_[i];
    }
    pendingWritten_.assign(pendingWritten_.size(), 0);
    pendingRows_ = 0;
}

void CommitPolicy::abandon() noexcept {
    // For a rehearsal, abandon counts the rows as written rather than not committed.
    if (rehearsal_) {
        countRehearsed();
        return;
    }
    for (std::size_t i = 0; i < pendingWritten_.size() && i < summary_->size(); ++i) {
        (*summary_)[i].notCommitted += pendingWritten_[i];
    }
    pendingWritten_.assign(pendingWritten_.size(), 0);
    pendingRows_ = 0;
}

int CommitPolicy::pendingWritten() const {
    // Sums the per-entry counts across every table since the last commit.
    return std::accumulate(pendingWritten_.begin(), pendingWritten_.end(), 0);
}

}  // namespace carrelo
