#pragma once
// Rows of one table sent many at a time: each batch goes to the target as one
// EXECUTE BLOCK (db/execute_block.h) that runs, for every row, the row's own
// lookup and INSERT with the row's own parameter values, each INSERT in a
// guard of its own, and says which rows it did not write. The block is
// prepared once per number of rows and kept; every value is a parameter.
// A block runs on a thread of its own while the caller sets up the next
// rows; meanwhile the attachment is that thread's alone, and any other use of
// it throws std::logic_error (a cached statement that gives way to another is
// freed once the block is back).
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/field.h"

namespace carrelo {

class TargetConnection;
class TargetStatement;

// What the rows of a table run, as texts with ":NAME" parameters.
struct BatchStatements {
    // The row's lookup as it runs on its own (empty: none); its first row
    // goes INTO `lookupInto` (locals).
    std::string lookup;
    std::string lookupInto;
    // Local variables of a row: "NAME <type>" (NULL on every row).
    std::vector<std::string> locals;
    // PSQL run between the lookup and the INSERT; it may set OUTCOME to
    // kRowLeftOut to leave the row out (no EXIT: inline, that would leave
    // the whole block).
    std::string prelude;
    // PSQL run after a row's INSERT went in; it may mark the row, written all
    // the same, by setting OUTCOME to minus its mark (marks() reads them back).
    std::string afterWrite;
    // The INSERT of each kind of row, as it runs on its own.
    std::vector<std::string> inserts;
    // The rows after the first one that fails are not run.
    bool stopsAtFailure = false;
    // A lookup found ahead of the rows, many sets of its values in one round
    // trip (addLookup, findLookups): its SELECT, as it runs on its own (empty:
    // none). The rows' INSERTs then take what it found as their own values.
    std::string lookupAhead;
};

// What the lookup found ahead for one set of values: its first row, or none
// (every column NULL). Each column as a query reads it, its text apart.
struct LookupAnswer {
    bool found = false;
    std::vector<Field> columns;      // in the SELECT's order; `text` empty
    std::vector<std::string> texts;  // the text of each column
};

// The block ran but its answer cannot be read: what it wrote is not known,
// so its rows must not be sent again.
struct BlockAnswerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The server does not prepare a block of these rows, not even of one row
// (what() gives its message): nothing was sent, and the rows must go one by
// one.
struct BlockRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TargetBatch {
  public:
    // What became of a row of the batch.
    enum class Outcome { Written, LeftOut, Failed, NotRun };

    // Up to `wantedRows` rows per block, fewer when the block's text would be
    // too long for the server.
    TargetBatch(TargetConnection& connection, BatchStatements statements, int wantedRows,
                std::string name = "ZQry_Firebird");
    ~TargetBatch();
    TargetBatch(const TargetBatch&) = delete;
    TargetBatch& operator=(const TargetBatch&) = delete;

    // Rows per block: describes the statements and prepares the block on
    // first use, with fewer rows when the server's limits want it so. Throws
    // BlockRefused when not even a block of one row prepares.
    int capacity();
    std::size_t size() const;

    // Takes the row's values as they are set on `insert` (the INSERT of kind
    // `kind`) and on `lookup`. False when a value cannot travel in a block
    // (a text too long for a parameter), or, on a server whose messages are
    // of limited size, when the row's texts take more than its share of the
    // block's message: the row must go on its own.
    bool add(int kind, const TargetStatement& insert, const TargetStatement* lookup);

    // Sends the rows added, in one block, and empties the batch at once, so
    // that the next rows can be set up while the server runs it; at most one
    // block is out at a time.
    //
    // finish() waits for the block's answer. It throws (FirebirdError) when
    // the block as a whole was refused, for instance for a value that its
    // parameter cannot take, and also when a value could not be bound: then
    // nothing of it was written. It throws BlockRefused when a block of this
    // size could not be prepared (nothing was sent), and BlockAnswerError
    // when the block ran but its answer cannot be read.
    void start();
    bool started() const;
    std::vector<Outcome> finish();
    // The lookup ahead (BatchStatements::lookupAhead). addLookup takes the
    // values of its parameters as they are set on `lookup` as one more set
    // and gives its index; -1 when they cannot travel in a block (as add()
    // says of a row): that row must go on its own. findLookups runs the
    // lookup for every set taken since it last ran, in as few blocks as fit,
    // while no block is out, and answers them in that order; it throws as
    // finish() does (nothing was found then).
    int addLookup(const TargetStatement& lookup);
    std::vector<LookupAnswer> findLookups();

    // The marks that afterWrite gave the rows of the block finish() read, in
    // its order (0: none).
    const std::vector<int>& marks() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace carrelo
