#pragma once
// Private to the target adapter: only its .cpp files include this header. The
// attachment's handles, typed as ibase.h declares them, shared by the
// connection that owns them and the statements that run on them.
#include <ibase.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "db/firebird_api.h"
#include "db/target_server.h"

namespace carrelo {

struct FirebirdAttachment {
    FirebirdApi* api = nullptr;  // set by the first connect, then kept; reached through library()
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Changes with every attach and every detach: a statement handle made
    // under another serial died with its attachment and is not freed again.
    std::uint64_t serial = 0;
    // Statements prepared since the attachment was made (for the benchmark).
    std::uint64_t prepared = 0;
    // What the attachment runs on, read once after attaching.
    TargetServer server;

    // While a block of rows runs on a thread of its own (BorrowedAttachment),
    // that thread alone may call the client library on the attachment.
    std::atomic<bool> busy{false};
    // Statements dropped while it was busy (a cached statement that gave way
    // to another): freed by the next call once it is not.
    std::vector<isc_stmt_handle> retired;

    bool connected() const { return db != 0 && tr != 0; }

    // The one way to the client library for anything done on this
    // attachment. Throws std::logic_error when another thread has it (a block
    // is out): nothing may run beside a block on its attachment.
    FirebirdApi& library();

    // Frees a statement handle now, or, while the attachment is busy, once it
    // is not. Never throws.
    void dropStatement(isc_stmt_handle& handle) noexcept;
};

// For the life of this object, on the thread that makes it, the attachment
// belongs to that thread: the block running there may use it, and any other
// use throws. Marked busy before the thread starts (lend()), given back when
// this object goes.
class BorrowedAttachment {
  public:
    // Called by the lender before the borrowing thread starts.
    static void lend(FirebirdAttachment& attachment) noexcept;
    // The lender's way back when the borrowing thread could not start.
    static void giveBack(FirebirdAttachment& attachment) noexcept;

    explicit BorrowedAttachment(FirebirdAttachment& attachment) noexcept;
    ~BorrowedAttachment();
    BorrowedAttachment(const BorrowedAttachment&) = delete;
    BorrowedAttachment& operator=(const BorrowedAttachment&) = delete;

  private:
    FirebirdAttachment& attachment_;
};

}  // namespace carrelo
