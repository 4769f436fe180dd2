#pragma once
// What the limit program writes: for each target table, the INSERT's columns
// and where each value comes from in the generated source rows. Kept free of
// the client library so that the plan can be read (and checked) on its own.
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/mdb_writer.h"

namespace carrelo::bench {

// Where one parameter's value comes from.
enum class ValueFrom {
    Column,          // the source column as it is (NULL stays NULL)
    NonEmptyColumn,  // the source column, NULL when it is NULL or an empty text
    Flag,            // 1 when the column is true (or the text "True"), else 0
    Constant,        // the integer `constant`
    Counter,         // 1, 2, 3, ... in the order of the rows
    Today,           // the date of the run
    Null,            // never set
    ClientKey,       // CLI_ID of the client whose code is in `column`
    TypeKey,         // TP_ID of the device type whose description is in `column`
    BrandKey,        // MA_ID of the brand whose name is in `column`
    OrderKey,        // OS_ID of the order whose number is in `column`
    ProductKey,      // PRO_ID of the product whose description is in `column`
    ProductText,     // PRO_DESCRICAO of that product (empty when none)
};

struct ParameterPlan {
    std::string targetColumn;
    ValueFrom from = ValueFrom::Column;
    std::string column;  // source column, when the value comes from one
    std::int64_t constant = 0;
};

// The key that the database gives a row, kept for the later tables.
enum class KeptKey { None, Client, Type, Brand, Order, Product };

struct TablePlan {
    std::string targetTable;
    std::vector<ParameterPlan> parameters;
    std::string keyColumn;          // read back with RETURNING when kept
    KeptKey kept = KeptKey::None;
    std::string keptBy;             // the source column that the key is found by later
};

struct SourcePlan {
    std::string sourceTable;
    std::string orderBy;            // the source SELECT's order
    std::vector<TablePlan> targets; // one, or two for the applied parts
};

// The six source tables in the order of the transfers.
const std::vector<SourcePlan>& migrationPlan();

// The INSERT text with "?" markers, and the RETURNING clause when a key is kept.
std::string insertText(const TablePlan& table);

}  // namespace carrelo::bench
