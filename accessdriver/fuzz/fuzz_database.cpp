// libFuzzer target: a database file from bytes, opened, listed, read whole
// and sorted by each of its columns. A damaged file must end in a DriverError,
// never in a crash, a hang or a stray write: the driver runs inside the
// operator's program.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "accessdriver/driver_error.h"
#include "accessdriver/jet_database.h"
#include "accessdriver/result_set.h"
#include "accessdriver/sql_parser.h"

using namespace carrelo::accessdriver;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TextOrder* textOrder = new TextOrder();
    try {
        auto database = JetDatabase::openBytes(std::vector<std::uint8_t>(data, data + size), std::string("KDX4630"));
        std::size_t rowsRead = 0;
        for (const std::string& table : database->tableNames()) {
            std::vector<JetColumn> columns = database->columns(table);
            SelectStatement all;
            all.allColumns = true;
            all.table.name = table;
            Plan plan = planSelect(*database, all);
            ResultSet result = runPlan(*database, plan, *textOrder);
            for (std::size_t row = 0; row < result.order.size(); ++row) result.load(static_cast<std::int64_t>(row));
            rowsRead += result.order.size();
            // Sort by every column too, while the tables stay small.
            for (std::size_t c = 0; c < columns.size() && rowsRead < 5000; ++c) {
                SelectStatement ordered = all;
                ordered.orderBy.push_back(OrderTerm{NameRef{{}, columns[c].name}, c % 2 == 1});
                runPlan(*database, planSelect(*database, ordered), *textOrder);
            }
        }
    } catch (const DriverError&) {
        // A clear refusal is the expected end for most inputs.
    }
    return 0;
}
