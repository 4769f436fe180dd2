#pragma once
// Databases the driver tests read: written by the testkit's .mdb writer into
// a temporary folder that the fixture removes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testkit/mdb_writer.h"
#include "tests/support/access_sample.h"
#include "tests/support/temp_folder.h"

namespace carrelo::accessdriver::test {

using carrelo::test::findAccessSample;
using carrelo::test::TempFolder;

// Writes `tables` to `folder/name` with the database password `password`.
std::filesystem::path writeDatabase(const TempFolder& folder, const std::string& name,
                                    const std::vector<testkit::Table>& tables,
                                    std::optional<std::string> password = std::string("KDX4630"));

// The six source tables of the migration, with the columns the transfers
// select and a few rows that make ordering mistakes show.
std::vector<testkit::Table> transferTables();

// The transfers' SELECTs, each as its lines joined by line breaks.
struct TransferSelect {
    std::string table;
    std::string sql;
    std::size_t columns;
};
const std::vector<TransferSelect>& transferSelects();

}  // namespace carrelo::accessdriver::test
