#pragma once
// Private to the target adapter: only its .cpp files include this header. The
// attachment's handles, typed as ibase.h declares them, shared by the
// connection that owns them and the statements that run on them.
#include <ibase.h>

#include <cstdint>
#include <stdexcept>

#include "db/firebird_api.h"

namespace carrelo {

struct FirebirdAttachment {
    FirebirdApi* api = nullptr;  // set by the first connect, then kept
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Changes with every attach and every detach: a statement handle made
    // under another serial died with its attachment and is not freed again.
    std::uint64_t serial = 0;
    // Statements prepared since the attachment was made (for the benchmark).
    std::uint64_t prepared = 0;

    bool connected() const { return db != 0 && tr != 0; }
    FirebirdApi& library() const {
        if (!api) throw std::runtime_error("The target database is not connected");
        return *api;
    }
};

}  // namespace carrelo
