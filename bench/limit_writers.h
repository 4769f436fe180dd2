#pragma once
// The limit's four ways of writing the rows bound to an INSERT:
//   row        the prepared INSERT executed for every row, the key read back
//              with RETURNING (RowWriter);
//   commit     the same with a commit retaining after every row;
//   block      EXECUTE BLOCK statements carrying many rows as parameters, one
//              prepared block per table and number of rows, the keys the
//              blocks' outputs (BlockWriter);
//   autonomous blocks whose every INSERT runs in an autonomous transaction.
#include <ibase.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "bench/limit_target.h"
#include "bench/limit_values.h"

namespace carrelo::bench {

enum class Method { Block, Row, Commit, Autonomous };

// Counts a row of `ins` that failed and says why, for the first few.
void failRow(Insert& ins, const std::string& message);

class RowWriter {
public:
    RowWriter(LimitTarget& target, Keys& keys, bool commitEveryRow)
        : target_(target), keys_(keys), commitEveryRow_(commitEveryRow) {}

    // Runs `ins` with the row bound to it; keeps the key under `keptText`.
    void write(Insert& ins, const std::string& keptText);

private:
    LimitTarget& target_;
    Keys& keys_;
    bool commitEveryRow_;
};

// A row waiting for its block.
struct Pending {
    const testkit::Row* row;
    std::int64_t counter;
    std::string keptText;
};

class BlockWriter {
public:
    // A block the server refuses is sent again row by row through `alone`.
    BlockWriter(LimitTarget& target, Keys& keys, ISC_DATE today, bool autonomous, RowWriter& alone)
        : target_(target), keys_(keys), today_(today), autonomous_(autonomous), alone_(alone) {}

    // The rows of one table that fit in one block: within the server's limit
    // of the statement's text and of 255 tables (contexts) a request names;
    // on a Firebird 2.5 server, within a message of 64 KB, the one the rows
    // are sent in as well as the block's own (prepared here: a tenth fewer
    // rows until the server takes it).
    int rowsPerBlock(Insert& ins, int wanted);
    // Sends the pending rows of `ins` in one block and empties `pending`.
    void write(Insert& ins, std::vector<Pending>& pending);
    std::uint64_t blocksRefused() const { return blocksRefused_; }

private:
    // One rows slot of a block: copies of the row's parameter buffers.
    struct Slot {
        std::vector<std::vector<char>> buffers;
        std::vector<short> indicators;
    };
    // An EXECUTE BLOCK with `rows` copies of one table's INSERT.
    struct Block {
        Insert* insert = nullptr;
        int rows = 0;
        isc_stmt_handle* statement = nullptr;  // owned by the target
        Sqlda input, output;
        std::vector<Slot> slots;
        std::vector<ISC_INT64> keys;
        std::vector<short> keyIndicators;
    };

    std::string blockText(const Insert& ins, int rows) const;
    Block& block(Insert& ins, int rows);

    LimitTarget& target_;
    Keys& keys_;
    ISC_DATE today_;
    bool autonomous_;
    RowWriter& alone_;
    std::deque<Block> blocks_;  // a deque: the descriptors point into its elements
    std::uint64_t blocksRefused_ = 0;
};

}  // namespace carrelo::bench
