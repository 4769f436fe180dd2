// What a table's lookups found, kept part by part: against a real target,
// every answer given from memory must be the one the target gives to the
// whole SELECT, and only a part never asked with these values asks it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "db/target_connection.h"
#include "db/target_statement.h"
#include "tests/support/target_database.h"
#include "transfer/lookup_memory.h"
#include "transfer/row_lookup.h"

namespace carrelo {
namespace {

// A client by its code beside a brand by its name, as the orders' lookup
// joins them.
constexpr FoundColumn kColumns[] = {{"M", "MA_ID", "MARCAS"}, {"M", "MA_NOME", "MARCAS"},
                                    {"C", "CLI_ID", "CLIENTES"}, {"C", "CLI_COD", "CLIENTES"}};
constexpr std::string_view kFrom[] = {"from CLIENTES C", "left join MARCAS M on M.MA_NOME = :MARCA",
                                      "where C.CLI_COD = :CLI_COD"};
constexpr std::string_view kClient[] = {"CLI_COD"};
constexpr std::string_view kBrand[] = {"MARCA"};
constexpr LookupPart kParts[] = {{"C", kClient}, {"M", kBrand}};
const RowLookup kLookup{.columns = kColumns,
                        .from = kFrom,
                        .parts = kParts,
                        .numberColumn = {},
                        .setUp = nullptr,
                        .keyLocals = {},
                        .found = nullptr,
                        .leaveOutInBlock = {},
                        .takeKeys = nullptr,
                        .takeKeysInBlock = {}};

std::string shown(const FoundRow& row) {
    std::string text = row.empty() ? "none:" : "row:";
    for (const FoundColumn& c : kColumns) text += " " + row.field(c.column).asText();
    return text;
}

TEST(LookupMemory, AnswersFromMemoryWhatTheTargetAnswersAndAsksOnlyWhatItNeverSaw) {
    test::TemporaryTargetDatabase db;
    TargetConnection connection;
    connection.parameters = db.target();
    connection.connect();
    const RegionalSettings settings = RegionalSettings::brazilian();
    TargetCommand insert(connection, settings);
    for (const char* sql : {"insert into CLIENTES (CLI_COD, CLI_NOME) values (10, 'Ana')",
                            "insert into CLIENTES (CLI_COD, CLI_NOME) values (20, 'Bia')",
                            "insert into MARCAS (MA_CODMARCA, MA_NOME, MA_USOOS) values (1, 'LG', 1)"}) {
        insert.clearSql();
        insert.addLine(sql);
        insert.execute();
    }
    connection.commit();

    TargetQuery query(connection, settings);
    LookupMemory memory;
    struct Step {
        double client;
        const char* brand;
        bool remembered;  // answered without asking
    };
    const Step steps[] = {
        {10, "LG", false},
        {10, "LG", true},
        {20, "LG", false},    // the brand is known, the client is not
        {20, "Sony", false},  // the client is known, the brand is not
        {10, "Sony", true},   // both known, from different rows
        // Equal for the target, another text as sent: asked, answered alike.
        {10, "LG  ", false},
        {30, "LG", false},    // no such client: no row at all
        {30, "Sony", true},   // whatever the brand
        {30, "Philips", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.client) + " '" + step.brand + "'");
        query.clearSql();
        for (const std::string& line : lookupSelect(kColumns, kFrom)) query.addLine(line);
        query.setFloat("CLI_COD", step.client);
        query.setText("MARCA", step.brand);
        const std::optional<FoundRow> recalled = memory.recall(kLookup, query);
        query.open();
        const FoundRow asked = FoundRow::of(query, kColumns);
        EXPECT_EQ(recalled.has_value(), step.remembered);
        if (recalled) EXPECT_EQ(shown(*recalled), shown(asked));
        else memory.learn(kLookup, query, asked);
    }
    EXPECT_EQ(memory.size(), 6u) << "clients 10, 20 and 30; brands 'LG', 'Sony' and 'LG  '";
    EXPECT_THROW(memory.recall(kLookup, query)->field("OS_ID"), std::runtime_error);
    memory.forget();
    EXPECT_FALSE(memory.recall(kLookup, query));
}

// A part that reaches its bound forgets its answers and starts again: the
// next row of a forgotten client or brand asks again, and answers stay right.
TEST(LookupMemory, APartThatReachesItsBoundForgetsItsAnswersAndAsksAgain) {
    test::TemporaryTargetDatabase db;
    TargetConnection connection;
    connection.parameters = db.target();
    connection.connect();
    const RegionalSettings settings = RegionalSettings::brazilian();
    TargetCommand insert(connection, settings);
    insert.addLine("insert into CLIENTES (CLI_COD, CLI_NOME) values (10, 'Ana')");
    insert.execute();
    connection.commit();

    TargetQuery query(connection, settings);
    LookupMemory memory(2);
    auto ask = [&](double client) {
        query.clearSql();
        for (const std::string& line : lookupSelect(kColumns, kFrom)) query.addLine(line);
        query.setFloat("CLI_COD", client);
        query.setText("MARCA", "LG");
        std::optional<FoundRow> recalled = memory.recall(kLookup, query);
        if (recalled) return "kept " + shown(*recalled);
        query.open();
        const FoundRow asked = FoundRow::of(query, kColumns);
        memory.learn(kLookup, query, asked);
        return "asked " + shown(asked);
    };
    EXPECT_EQ(ask(10), "asked row:   1 10");
    EXPECT_EQ(ask(20), "asked none:    ");  // the client part: 10 and 20, its bound
    EXPECT_EQ(ask(10), "kept row:   1 10");
    EXPECT_EQ(ask(30), "asked none:    ");  // 10 and 20 forgotten, 30 kept
    EXPECT_EQ(ask(10), "asked row:   1 10");
    EXPECT_LE(memory.size(), 3u);
}

}  // namespace
}  // namespace carrelo
