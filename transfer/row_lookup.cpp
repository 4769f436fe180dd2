#include "transfer/row_lookup.h"

#include <exception>

#include "db/source_query.h"
#include "db/target_statement.h"
#include "transfer/conversions.h"
#include "transfer/transfer_context.h"

namespace carrelo {

void setUpLookup(const RowLookup& lookup, TransferContext& context) {
    const std::string number = context.Sql_Access.field(lookup.numberColumn).asText();
    lookup.setUp(context, lookupNumberOrThrow(number, context.regional));
}

std::optional<std::string> runLookup(const RowLookup& lookup, TransferContext& context) {
    try {
        setUpLookup(lookup, context);
    } catch (const std::exception& e) {
        return e.what();
    }
    context.ZQryBusca.open();
    return std::nullopt;
}

RowProblem leaveOut(const RowLookup& lookup, TableCounts& counts) {
    if (lookup.leftOutCount) ++(counts.*lookup.leftOutCount);
    return lookup.leftOutAs;
}

RowResult markedWhenWritten(const RowLookup& lookup, const TargetQuery& found, int kind, TableCounts& counts,
                            RowResult result) {
    if (result.outcome() != RowOutcome::Written || !lookup.markOf) return result;
    const int mark = lookup.markOf(found, kind);
    if (mark == 0) return result;
    return RowResult::writtenWithWarning(lookup.warning(mark, counts));
}

std::string blockPrelude(const RowLookup& lookup) {
    std::string prelude(lookup.leaveOutInBlock);
    if (!prelude.empty()) prelude += '\n';
    prelude += lookup.takeKeysInBlock;
    return prelude;
}

}  // namespace carrelo
