/*
 * Builds the text of a row's key lookup for both paths (the SELECT, the block's INTO list, locals
 * and prelude of PSQL) and runs the lookup row by row. runLookup sets the row's parameters first,
 * then asks the lookup memory and opens ZQryBusca only when nothing was recalled, keeping what it
 * found. leaveOut and markedWhenWritten then turn what was found into the row's count and result.
 */
#include "transfer/row_lookup.h"

#include <exception>

#include "db/source_query.h"
#include "db/target_statement.h"
#include "transfer/conversions.h"
#include "transfer/lookup_memory.h"
#include "transfer/transfer_context.h"

namespace carrelo {

std::vector<std::string> lookupSelect(std::span<const FoundColumn> columns, Lines from) {
    std::string first = "select ";
    // Columns join in their order on the first line: alias C column CLI_ID and alias O column
    // OS_ID give "select C.CLI_ID, O.OS_ID"; each line of `from` follows unchanged.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) first += ", ";
        first += std::string(columns[i].alias) + '.' + std::string(columns[i].column);
    }
    std::vector<std::string> lines{std::move(first)};
    for (std::string_view line : from) lines.emplace_back(line);
    return lines;
}

std::string lookupInto(const RowLookup& lookup) {
    std::string into;
    // Names follow the columns' order so they pair with the SELECT list: CLI_ID, OS_ID give
    // ":FOUND_CLI_ID, :FOUND_OS_ID"; no columns give an empty text.
    for (const FoundColumn& c : lookup.columns) {
        if (!into.empty()) into += ", ";
        into += ":FOUND_" + std::string(c.column);
    }
    return into;
}

std::vector<std::string> blockLocals(const RowLookup& lookup) {
    std::vector<std::string> locals(lookup.keyLocals.begin(), lookup.keyLocals.end());
    for (const FoundColumn& c : lookup.columns)
        locals.push_back("FOUND_" + std::string(c.column) + " TYPE OF COLUMN " + std::string(c.table) + '.' +
                         std::string(c.column));
    return locals;
}

void setUpLookup(const RowLookup& lookup, TransferContext& context) {
    // A text that is no number throws from lookupNumberOrThrow before setUp runs; runLookup
    // returns that error's message.
    const std::string number = context.Sql_Access.field(lookup.numberColumn).asText();
    lookup.setUp(context, lookupNumberOrThrow(number, context.regional));
}

std::optional<std::string> runLookup(const RowLookup& lookup, TransferContext& context, FoundRow& found) {
    try {
        setUpLookup(lookup, context);
    } catch (const std::exception& e) {
        return e.what();
    }
    // recall gets ZQryBusca only after setUpLookup has put the row's parameters on it, so the
    // setup must come first even when nothing is opened.
    if (std::optional<FoundRow> known = context.lookups.recall(lookup, context.ZQryBusca)) {
        found = std::move(*known);
        return std::nullopt;
    }
    context.ZQryBusca.open();
    found = FoundRow::of(context.ZQryBusca, lookup.columns);
    context.lookups.learn(lookup, context.ZQryBusca, found);
    return std::nullopt;
}

RowProblem leaveOut(const RowLookup& lookup, TableCounts& counts) {
    // leftOutCount points to a member of TableCounts; null counts nothing.
    if (lookup.leftOutCount) ++(counts.*lookup.leftOutCount);
    return lookup.leftOutAs;
}

RowResult markedWhenWritten(const RowLookup& lookup, const FoundRow& found, int kind, TableCounts& counts,
                            RowResult result) {
    if (result.outcome() != RowOutcome::Written || !lookup.markOf) return result;
    const int mark = lookup.markOf(found, kind);
    // A mark of 0 means nothing was missing, so the written result stays as it was.
    if (mark == 0) return result;
    return RowResult::writtenWithWarning(lookup.warning(mark, counts));
}

std::string blockPrelude(const RowLookup& lookup) {
    std::string prelude(lookup.leaveOutInBlock);
    // The newline only separates the two PSQL parts; with no leave-out check the prelude is just
    // the key-taking text.
    if (!prelude.empty()) prelude += '\n';
    prelude += lookup.takeKeysInBlock;
    return prelude;
}

}  // namespace carrelo
