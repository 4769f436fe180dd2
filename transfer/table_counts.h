#pragma once
// What became of a table's rows, counted: while the table runs, added over a
// batch's rows, kept in the run's summary and added up for the total. One type
// so that a count added here travels everywhere counts go.

namespace carrelo {

struct TableCounts {
    // written: rows inserted (in the summary: rows whose commit succeeded).
    int read = 0, written = 0, failed = 0, skipped = 0;
    // Service orders: skipped without a client code, or with one no client has.
    int withoutClientCode = 0, clientNotFound = 0;
    // Applied parts written without their service order, or (stock parts)
    // without their product: each is listed in the report too.
    int withoutOrder = 0, withoutProduct = 0;
    // Rows inserted after the last successful commit of a run that ended
    // early (a lost connection, a single transaction rolled back).
    int notCommitted = 0;

    TableCounts& operator+=(const TableCounts& b) {
        // A count added above and not here would be lost on the way: the
        // size check makes that fail to compile.
        static_assert(sizeof(TableCounts) == 9 * sizeof(int), "add the new count here too");
        read += b.read;
        written += b.written;
        failed += b.failed;
        skipped += b.skipped;
        withoutClientCode += b.withoutClientCode;
        clientNotFound += b.clientNotFound;
        withoutOrder += b.withoutOrder;
        withoutProduct += b.withoutProduct;
        notCommitted += b.notCommitted;
        return *this;
    }
};

}  // namespace carrelo
