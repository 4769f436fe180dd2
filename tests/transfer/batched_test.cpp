// Rows sent in batches (a run that commits every N rows) against the same
// data sent row by row: the same target rows, status lines, boxes and counts,
// with refused rows anywhere in a batch, a failed service order in the middle
// of one, and a stop between batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "testkit/workshop.h"
#include "tests/transfer/engine_fixture.h"
#include "transfer/table_transfer.h"

namespace carrelo::test {
namespace {

// What a run left: the operator's view and every row of every target table.
struct RunResult {
    bool complete = false;
    std::vector<std::string> status;
    std::vector<RowBox> boxes;
    std::vector<std::string> errors;
    std::vector<TableSummary> summary;
    std::map<std::string, Rows> tables;
};

// The columns that hold a key the target gave a row of another table.
const std::map<std::string, std::string> kLinks = {
    {"OS_IDCLI", "CLIENTES"},     {"OS_IDTIPO", "TIPOPRODUTO"}, {"OS_IDMARCA", "MARCAS"},
    {"PEM_IDOS", "ORDEMSERVICO"}, {"PEE_IDOS", "ORDEMSERVICO"}, {"PEE_IDPROD", "PRODUTOS"}};

// Every row of every target table, in the order of their keys, with each key
// and each link given as the rank of the row it names: a row that failed in a
// batch and then went in alone uses up one more key, which leaves a gap in
// the keys but changes no row. Text blobs by length and hash.
std::map<std::string, Rows> comparableTables(TargetReader& db) {
    std::map<std::string, Rows> tables;
    std::map<std::string, std::vector<std::string>> names;
    // Every table the chain writes, with the key the target gives its rows.
    std::map<std::string, std::string> keys;
    for (const std::string& table : chainTargetTables()) {
        keys[table] = db.value(
            "select trim(s.RDB$FIELD_NAME) as V from RDB$RELATION_CONSTRAINTS c join RDB$INDEX_SEGMENTS s on "
            "s.RDB$INDEX_NAME = c.RDB$INDEX_NAME where c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and "
            "c.RDB$RELATION_NAME = '" +
            table + "'");
    }
    for (const auto& [table, key] : keys) {
        const std::string list = db.value(
            "select list(trim(f.RDB$FIELD_NAME) || ':' || t.RDB$FIELD_TYPE, ',') as V from (select "
            "RDB$FIELD_NAME, RDB$FIELD_SOURCE from RDB$RELATION_FIELDS where RDB$RELATION_NAME = '" +
            table +
            "' order by RDB$FIELD_POSITION) f join RDB$FIELDS t on t.RDB$FIELD_NAME = f.RDB$FIELD_SOURCE");
        std::vector<std::string> columns;
        for (std::size_t at = 0; at < list.size();) {
            const auto comma = std::min(list.find(',', at), list.size());
            const std::string item = list.substr(at, comma - at);
            const std::string name = item.substr(0, item.find(':'));
            const bool blob = item.substr(item.find(':') + 1) == "261";
            names[table].push_back(name);
            columns.push_back(blob ? "char_length(" + name + ") || ':' || hash(" + name + ")" : name);
            at = comma + 1;
        }
        tables[table] = db.rows(table, columns, key);
    }
    std::map<std::string, std::map<std::string, std::string>> rankOf;
    for (auto& [table, rows] : tables) {
        const auto& n = names[table];
        const auto key = static_cast<std::size_t>(std::find(n.begin(), n.end(), keys.at(table)) - n.begin());
        for (std::size_t i = 0; i < rows.size(); ++i) rankOf[table][rows[i][key]] = std::to_string(i + 1);
    }
    for (auto& [table, rows] : tables) {
        const auto& n = names[table];
        for (auto& row : rows) {
            for (std::size_t c = 0; c < n.size(); ++c) {
                const std::string target = n[c] == keys.at(table) ? table
                                           : kLinks.count(n[c])    ? kLinks.at(n[c])
                                                                   : std::string();
                if (target.empty()) continue;
                auto found = rankOf[target].find(row[c]);
                if (found != rankOf[target].end()) row[c] = "#" + found->second;
            }
        }
    }
    return tables;
}

class BatchedRows : public EngineTest {
protected:
    // A run of `source` into a new target, committing every `commitEvery` rows.
    RunResult runWith(const std::filesystem::path& source, int commitEvery,
                      const std::function<void(const std::filesystem::path&)>& prepareTarget = {},
                      TemporaryTargetDatabase::Options targetOptions = {}) {
        const auto target = newTarget(targetOptions);
        if (prepareTarget) prepareTarget(target);
        RecorderPort recorder;
        MigrationOptions options;
        options.commitEvery = commitEvery;
        options.today = [] { return kToday; };
        RunResult r;
        {
            Migration m(recorder, Settings{}, RegionalSettings::brazilian(), options);
            r.complete = m.start(inputs(source, target));
            r.summary = m.summary();
        }
        r.status = recorder.status;
        r.boxes = recorder.boxes;
        r.errors = recorder.generalErrors;
        TargetReader db = reader(target);
        r.tables = comparableTables(db);
        return r;
    }

    std::filesystem::path write(const SourceFixture& source, const std::string& name) {
        const auto path = folder / name;
        source.write(path);
        return path;
    }

    // The batched run shows and writes what the row-by-row run does.
    static void expectSame(const RunResult& batched, const RunResult& rowByRow) {
        EXPECT_EQ(batched.complete, rowByRow.complete);
        EXPECT_EQ(batched.errors, rowByRow.errors);
        EXPECT_EQ(batched.status, rowByRow.status);
        EXPECT_EQ(batched.boxes, rowByRow.boxes);
        ASSERT_EQ(batched.summary.size(), rowByRow.summary.size());
        for (std::size_t i = 0; i < batched.summary.size(); ++i) {
            const TableSummary &b = batched.summary[i], &r = rowByRow.summary[i];
            SCOPED_TRACE(r.table);
            EXPECT_EQ(b.read, r.read);
            EXPECT_EQ(b.written, r.written);
            EXPECT_EQ(b.failed, r.failed);
            EXPECT_EQ(b.skipped, r.skipped);
        }
        for (const auto& [table, rows] : rowByRow.tables) {
            SCOPED_TRACE(table);
            EXPECT_EQ(batched.tables.at(table), rows);
        }
    }
};

SourceFixture clients(int count, int refused) {
    SourceFixture s;
    for (int i = 1; i <= count; ++i)
        s.row("cliente", {{"codcliente", number(i)}, {"nomecliente", text(i == refused ? "Recusado" : "Cliente")}});
    return s;
}

void refuseClientsNamedRecusado(TargetReader db) {
    db.execute("alter table CLIENTES add constraint CK_RECUSADO check (CLI_NOME <> 'Recusado')");
}

TEST_F(BatchedRows, TheSmallWorkshopGoesInAsRowByRow) {
    const auto source = folder / "small.mdb";
    testkit::WorkshopOptions options;
    options.size = testkit::WorkshopSize::Small;
    testkit::writeWorkshop(source, options);
    const RunResult rowByRow = runWith(source, 1);
    ASSERT_TRUE(rowByRow.complete);
    ASSERT_FALSE(rowByRow.boxes.empty()) << "the set has refused rows";
    // Batches of a few rows (many boundaries) and of as many as fit.
    for (int every : {7, 1000}) {
        SCOPED_TRACE(every);
        expectSame(runWith(source, every), rowByRow);
    }
}

TEST_F(BatchedRows, TheTinyWorkshopGoesInAsRowByRowIntoATargetWithoutCharacterSet) {
    const auto source = folder / "tiny.mdb";
    testkit::WorkshopOptions options;
    options.size = testkit::WorkshopSize::Tiny;
    testkit::writeWorkshop(source, options);
    const TemporaryTargetDatabase::Options none{.characterSet = "NONE"};
    expectSame(runWith(source, 5, {}, none), runWith(source, 1, {}, none));
}

TEST_F(BatchedRows, ARefusedRowAnywhereInItsBatchFailsAloneWithTheTargetsMessage) {
    // Batches of three rows: the refused row first, in the middle or last in
    // the first batch, or last of all.
    for (int refused : {1, 2, 3, 7}) {
        SCOPED_TRACE(refused);
        const auto source = write(clients(7, refused), "clients" + std::to_string(refused) + ".mdb");
        auto refuse = [&](const std::filesystem::path& t) { refuseClientsNamedRecusado(reader(t)); };
        const RunResult batched = runWith(source, 3, refuse);
        expectSame(batched, runWith(source, 1, refuse));
        ASSERT_EQ(batched.boxes.size(), 1u);
        EXPECT_NE(batched.boxes[0].text.find("CK_RECUSADO"), std::string::npos) << batched.boxes[0].text;
        EXPECT_TRUE(batched.boxes[0].text.ends_with("CODCLI:" + std::to_string(refused) + "\" ;"));
    }
}

TEST_F(BatchedRows, AFailedServiceOrderInTheMiddleOfABatchEndsTheChainThere) {
    SourceFixture source;
    source.row("cliente", {{"codcliente", number(1)}, {"nomecliente", text("Ana")}});
    for (int os = 1; os <= 6; ++os) {
        source.row("ordemservico", {{"codcliente", number(os == 2 ? 99 : 1)},  // the second: no such client
                                    {"codos", number(os)},
                                    {"modelo", text(os == 4 ? "Recusado" : "TV")}});
        source.row("pecasaplicadas", {{"codos", number(os)}, {"codpeca", text("0000")}, {"descricao", text("Solda")}});
    }
    const auto path = write(source, "orders.mdb");
    auto refuse = [&](const std::filesystem::path& t) {
        reader(t).execute("alter table ORDEMSERVICO add constraint CK_MODELO check (OS_MODELO <> 'Recusado')");
    };
    const RunResult batched = runWith(path, 5, refuse);
    expectSame(batched, runWith(path, 1, refuse));
    EXPECT_FALSE(batched.complete);
    ASSERT_EQ(batched.boxes.size(), 1u);
    EXPECT_TRUE(batched.boxes[0].text.ends_with("os:4\" ;")) << batched.boxes[0].text;
    // Orders 1 and 3 (the second has no client); nothing after the failed one.
    EXPECT_EQ(batched.tables.at("ORDEMSERVICO").size(), 2u);
    EXPECT_TRUE(batched.tables.at("PECASMANUAL").empty());
}

TEST_F(BatchedRows, BlocksArePreparedOncePerNumberOfRowsWhateverTheRows) {
    // Batches of three and a last one of one row, for 7 rows as for 70.
    std::vector<std::uint64_t> prepared;
    for (int count : {7, 70}) {
        const auto path = write(clients(count, 0), "clients" + std::to_string(count) + ".mdb");
        const auto target = newTarget();
        RecorderPort recorder;
        MigrationOptions options;
        options.commitEvery = 3;
        Migration m(recorder, Settings{}, RegionalSettings::brazilian(), options);
        ASSERT_TRUE(m.start(inputs(path, target)));
        prepared.push_back(m.statementsPrepared());
    }
    EXPECT_EQ(prepared[0], prepared[1]);
}

TEST_F(BatchedRows, AStopIsHeardBetweenBatchesWithEverythingBeforeCommitted) {
    SourceFixture source = clients(10, 0);
    const auto path = write(source, "clients.mdb");
    const auto target = newTarget();
    port.stopAfterRows = 1;
    MigrationOptions options;
    options.commitEvery = 3;
    migration(RegionalSettings::brazilian(), options);
    EXPECT_FALSE(migration().start(inputs(path, target)));
    EXPECT_TRUE(port.generalErrors.empty());
    EXPECT_TRUE(port.boxes.empty());
    // The stop is heard once the first batch is back; by then the second was
    // read and set up while the first ran. Both whole, and nothing after them.
    EXPECT_EQ(reader(target).count("CLIENTES"), 6);
    EXPECT_EQ(migration().summary().front().written, 6);
}

}  // namespace
}  // namespace carrelo::test
