#pragma once
// Parameter tables: how an INSERT parameter is filled from a column of the
// current source row, written as one line per parameter, in the order set.
#include <span>
#include <string_view>

#include "transfer/batched_rows.h"
#include "transfer/row_guard.h"

namespace carrelo {

class TargetCommand;
struct TransferContext;

enum class From {
    Text,              // text parameter: the text value
    GuardedText,       // text parameter: the text value; NULL when it is empty
    Number,            // float parameter: the number value
    GuardedNumber,     // float parameter: the number value; NULL when the text value is empty
    Currency,          // currency parameter: the currency value
    CurrencyOrZero,    // currency parameter: the currency value; zero when the text value is empty
    Flag,              // small-integer parameter: 1 when the text value is exactly "True"
    FloatConstant,     // float parameter: `constant`
    SmallIntConstant,  // small-integer parameter: `constant`
    Counter,           // float parameter: ContadorCodigo
    Today,             // date parameter: today's date, taken as the row is written
    Date,              // date parameter: TextoParaData of the text value, through dtcadastro
};

struct Parameter {
    std::string_view name;
    From from;
    std::string_view column = {};
    int constant = 0;
};

void setParameters(TransferContext& context, TargetCommand& command, std::span<const Parameter> parameters);

// How the rows of a table whose row is one INSERT, filled from the row alone
// by a parameter table, travel in batches.
template <const auto& insertLines, const auto& parameters>
struct PlainBatchedRows {
    static BatchRow prepare(TransferContext& context, TableCounts&) {
        setUpInsert(context, insertLines,
                    [&](TargetCommand& command) { setParameters(context, command, parameters); });
        return {};
    }
    static constexpr BatchedRows rows{
        .stopsAtFailure = false,
        .prepare = prepare,
    };
};

}  // namespace carrelo
