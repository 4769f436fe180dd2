#include "db/firebird_attachment.h"

namespace carrelo {

namespace {

// The attachment that the current thread has borrowed, if any.
thread_local const FirebirdAttachment* borrowedHere = nullptr;

}  // namespace

FirebirdApi& FirebirdAttachment::library() {
    if (!api) throw std::runtime_error("The target database is not connected");
    if (busy.load(std::memory_order_acquire)) {
        if (borrowedHere != this) {
            throw std::logic_error(
                "The target database connection was used while a block of rows was running on it");
        }
        return *api;
    }
    // Back from a block: what gave way meanwhile is freed now.
    while (!retired.empty()) {
        isc_stmt_handle handle = retired.back();
        retired.pop_back();
        ISC_STATUS_ARRAY status{};
        FIREBIRD(*api, isc_dsql_free_statement, status, &handle, DSQL_drop);
    }
    return *api;
}

void FirebirdAttachment::dropStatement(isc_stmt_handle& handle) noexcept {
    if (handle == 0 || !api) return;
    if (busy.load(std::memory_order_acquire) && borrowedHere != this) {
        try {
            retired.push_back(handle);
        } catch (...) {
            // Without room to keep it, the handle goes with the attachment.
        }
    } else {
        ISC_STATUS_ARRAY status{};
        FIREBIRD(*api, isc_dsql_free_statement, status, &handle, DSQL_drop);
    }
    handle = 0;
}

void BorrowedAttachment::lend(FirebirdAttachment& attachment) noexcept {
    attachment.busy.store(true, std::memory_order_release);
}

void BorrowedAttachment::giveBack(FirebirdAttachment& attachment) noexcept {
    attachment.busy.store(false, std::memory_order_release);
}

BorrowedAttachment::BorrowedAttachment(FirebirdAttachment& attachment) noexcept : attachment_(attachment) {
    borrowedHere = &attachment;
}

BorrowedAttachment::~BorrowedAttachment() {
    borrowedHere = nullptr;
    giveBack(attachment_);
}

}  // namespace carrelo
