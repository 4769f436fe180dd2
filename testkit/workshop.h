#pragma once
// The old product's database with generated, realistic workshop data.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testkit/mdb_writer.h"

namespace carrelo::testkit {

enum class WorkshopSize { Tiny, Small, Workshop };

struct WorkshopOptions {
    WorkshopSize size = WorkshopSize::Small;
    double scale = 1.0;        // multiplies every table's row count
    std::uint64_t seed = 1;
    bool moneyAsText = false;  // money and quantity columns as operator-typed Text
    std::optional<std::string> password = std::string("KDX4630");
};

// The six tables: cliente, produto, porcentecnico, marcaproduto, ordemservico, pecasaplicadas.
std::vector<Table> generateWorkshop(const WorkshopOptions& options);

// Writes the .mdb and, beside it, "<file>.manifest.json" with the row count
// of each table. Returns the row counts by table name.
std::map<std::string, std::int64_t> writeWorkshop(const std::filesystem::path& path,
                                                  const WorkshopOptions& options);

}  // namespace carrelo::testkit
