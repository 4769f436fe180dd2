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

// Tiny: a fixed, hand-checkable set, described row by row at the top of
// testkit/workshop.cpp (seed and scale do not change it; scale must be 1).
// Small: about 1,000 rows in all. Workshop: 10,000 clients, 20,000 products,
// 50 device types, 200 brands, 50,000 service orders, 150,000 applied parts.
// From Small up, the first rows of each table hold every case the migration
// must handle, and the rest holds them in everyday proportions.
enum class WorkshopSize { Tiny, Small, Workshop };

struct WorkshopOptions {
    WorkshopSize size = WorkshopSize::Small;
    double scale = 1.0;  // multiplies every table's row count (above 0, at most 1000)
    std::uint64_t seed = 1;
    // The money columns of ordemservico and pecasaplicadas and the quantities of
    // produto and pecasaplicadas as Text typed by an operator ("R$ 1.234,56",
    // "12,5") instead of Currency, Long Integer and Double.
    bool moneyAsText = false;
    std::optional<std::string> password = std::string("KDX4630");
};

// The six tables: cliente, produto, porcentecnico, marcaproduto, ordemservico, pecasaplicadas.
std::vector<Table> generateWorkshop(const WorkshopOptions& options);

// Writes the .mdb and, beside it, "<file>.manifest.json" with the row count
// of each table ("tables") and what the migration's status lines will count
// ("facts": orders without a client code, orders whose client code no client
// has, parts with codpeca "0000" and "S/COd"). Returns the row counts by table
// name. Files are reproducible: the same options give the same bytes.
std::map<std::string, std::int64_t> writeWorkshop(const std::filesystem::path& path,
                                                  const WorkshopOptions& options);

}  // namespace carrelo::testkit
