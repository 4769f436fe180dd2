#pragma once
// How the limit puts a source row's values into the parameters of a prepared
// INSERT: the type each parameter is sent as (fixed for the whole run, so
// that the message format never changes), its buffer, and the keys that
// earlier tables' rows were given, kept in memory instead of looked up.
#include <ibase.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/limit_rows.h"
#include "db/execute_block.h"
#include "db/firebird_statement.h"
#include "testkit/mdb_writer.h"

namespace carrelo::bench {

// The keys the database gave the rows of earlier tables, by the text that
// later tables find them by.
struct Keys {
    std::unordered_map<std::string, std::int64_t> client, type, brand, order;
    std::unordered_map<std::string, std::pair<std::int64_t, std::string>> product;
};

// One parameter: the client-side type it is sent as and its buffer.
struct Parameter {
    ParameterPlan plan;
    int sourceColumn = -1;
    bool numberColumn = false;  // a text sent into it must read as a number
    short sendType = 0;
    short scale = 0;
    short length = 0;
    std::vector<char> buffer;
    short indicator = -1;
};

// One prepared INSERT into a target table, with the buffers of one row.
struct Insert {
    TablePlan plan;
    std::vector<DescribedType> described;  // the parameters as the server takes them
    isc_stmt_handle* statement = nullptr;  // owned by the target
    Sqlda input, output;
    std::vector<Parameter> parameters;
    std::int64_t returned = 0;
    short returnedIndicator = 0;
    std::int64_t written = 0, failed = 0;
};

// A date as the client library sends it.
ISC_DATE iscDate(int year, int month, int day);

// Chooses how `p` is sent into a parameter the server described as
// `described`, from where its value comes (a column of `source`, a constant...).
void chooseSendType(Parameter& p, const XSQLVAR& described, const testkit::Table& source);

// Sets every parameter of `ins` from the row; false when the row cannot be
// sent as it is (a text longer than its column, or no number where the
// column takes one: the database refuses those too).
bool bindRow(Insert& ins, const testkit::Row& row, std::int64_t counter, const Keys& keys, ISC_DATE today);

// Keeps the key the database gave a row of `ins` under `keptText`.
void keep(Keys& keys, const Insert& ins, const std::string& keptText, std::int64_t key);

// Whether a client with that code was written.
bool clientKnown(const Keys& keys, const testkit::Value& code);

}  // namespace carrelo::bench
