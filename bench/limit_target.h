#pragma once
// The limit's target: one attachment and one transaction without an undo log,
// the statements prepared on them, and the INSERTs of the plan, through the
// target adapter's own loading of the client library (FirebirdApi: the entry
// points and the check of a status vector) and its descriptor areas (Sqlda).
#include <ibase.h>

#include <cstdint>
#include <deque>
#include <string>

#include "bench/limit_rows.h"
#include "bench/limit_values.h"
#include "db/execute_block.h"
#include "db/firebird_api.h"
#include "db/target_server.h"
#include "testkit/mdb_writer.h"

namespace carrelo::bench {

class LimitTarget {
public:
    // `attachment`: "host:path", or the path alone for the embedded engine.
    LimitTarget(std::string attachment, std::string password);
    // Frees every statement, rolls back what was not committed and detaches.
    ~LimitTarget();
    LimitTarget(const LimitTarget&) = delete;
    LimitTarget& operator=(const LimitTarget&) = delete;

    // Attaches, reads what the server is and starts the transaction; reads
    // the character sets when the blocks need them for their declarations.
    void attach(bool readCharacterSets);
    // Prepares the INSERT of `plan` and sets up its parameters to take the
    // rows of `source`.
    Insert& prepare(const TablePlan& plan, const testkit::Table& source);
    // A statement handle of the attachment, freed with it.
    isc_stmt_handle& newStatement();
    // Counts one statement prepared (the benchmark shows the count).
    void prepared() { ++prepared_; }
    void commit();
    void commitRetaining();
    void detach();

    FirebirdApi& api() const { return *api_; }
    isc_db_handle& database() { return database_; }
    isc_tr_handle& transaction() { return transaction_; }
    const CharacterSets& characterSets() const { return characterSets_; }
    const TargetServer& server() const { return server_; }
    std::uint64_t statementsPrepared() const { return prepared_; }

private:
    void readCharacterSets();
    void readServer();
    void freeStatements() noexcept;

    std::string attachment_, password_;
    FirebirdApi* api_;
    isc_db_handle database_ = 0;
    isc_tr_handle transaction_ = 0;
    std::deque<isc_stmt_handle> statements_;
    std::deque<Insert> inserts_;  // a deque: the descriptors point into its elements
    CharacterSets characterSets_;
    TargetServer server_;
    std::uint64_t prepared_ = 0;
};

}  // namespace carrelo::bench
