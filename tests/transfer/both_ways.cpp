/*
 * Runs one source into a fresh target with a chosen commit setting and gathers what the run left:
 * recorder output, summary, report page and the target's rows made comparable. comparableTables
 * reads each chain table's primary key and columns from the Firebird system tables, then replaces
 * keys and cross-table links with row ranks. expectSame checks a batched run against a row-by-row
 * run field by field and table by table.
 */
#include "tests/transfer/both_ways.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "transfer/table_transfer.h"

namespace carrelo::test {

namespace {

// The columns that hold a key the target gave a row of another table.
const std::map<std::string, std::string> kLinks = {
    {"OS_IDCLI", "CLIENTES"},     {"OS_IDTIPO", "TIPOPRODUTO"}, {"OS_IDMARCA", "MARCAS"},
    {"PEM_IDOS", "ORDEMSERVICO"}, {"PEE_IDOS", "ORDEMSERVICO"}, {"PEE_IDPROD", "PRODUTOS"}};

}  // namespace

std::map<std::string, Rows> comparableTables(TargetReader& db) {
    std::map<std::string, Rows> tables;
    std::map<std::string, std::vector<std::string>> names;
    // Every table the chain writes, with the key the target gives its rows.
    std::map<std::string, std::string> keys;
    // Looks up each table's primary-key column so rows can be fetched in key order and the key can
    // be ranked later.
    for (const std::string& table : chainTargetTables()) {
        keys[table] = db.value(
            "select trim(s.RDB$FIELD_NAME) as V from RDB$RELATION_CONSTRAINTS c join RDB$INDEX_SEGMENTS s on "
            "s.RDB$INDEX_NAME = c.RDB$INDEX_NAME where c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and "
            "c.RDB$RELATION_NAME = '" +
            table + "'");
    }
    for (const auto& [table, key] : keys) {
        // Each item in the list has the form NAME:TYPE, in column order. The type code lets blob
        // columns be told apart from the others.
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
            // Field type 261 is a Firebird blob. Its content is compared by length and hash, not
            // by value.
            const bool blob = item.substr(item.find(':') + 1) == "261";
            names[table].push_back(name);
            columns.push_back(blob ? "char_length(" + name + ") || ':' || hash(" + name + ")" : name);
            at = comma + 1;
        }
        tables[table] = db.rows(table, columns, key);
    }
    // Ranks are built for every table before any row is rewritten, because a link column in one
    // table points at rows of another. For example, keys 1, 2, 4 rank #1, #2, #3, so an OS_IDCLI
    // of 4 becomes #3.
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
                // A column that is neither the key nor in kLinks keeps its value.
                if (target.empty()) continue;
                auto found = rankOf[target].find(row[c]);
                // A value with no matching row in the linked table, such as an empty link, is left
                // as it is.
                if (found != rankOf[target].end()) row[c] = "#" + found->second;
            }
        }
    }
    return tables;
}

RunResult BothWays::runWith(const std::filesystem::path& source, int commitEvery,
                           const std::function<void(const std::filesystem::path&)>& prepareTarget,
                           TemporaryTargetDatabase::Options targetOptions) {
    const auto target = newTarget(targetOptions);
    if (prepareTarget) prepareTarget(target);
    RecorderPort recorder;
    MigrationOptions options;
    // A setting of 0 still commits every row. singleTransaction then makes the whole run one
    // transaction.
    options.commitEvery = std::max(commitEvery, 1);
    options.singleTransaction = commitEvery == 0;
    options.batchesWhenEmbedded = true;
    options.today = [] { return kToday; };
    // runs_ gives each run its own report page, so the second run in a test does not overwrite the
    // first run's page.
    const auto page = folder / ("report-" + std::to_string(++runs_) + ".html");
    options.reportPath = page.string();
    RunResult r;
    {
        Migration m(recorder, Settings{}, RegionalSettings::brazilian(), options);
        r.complete = m.start(inputs(source, target));
        r.summary = m.summary();
    }
    r.status = recorder.status;
    r.boxes = recorder.boxes;
    r.errors = recorder.generalErrors;
    r.oneByOne = recorder.oneByOne;
    std::ifstream in(page, std::ios::binary);
    r.reportPage.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    TargetReader db = reader(target);
    r.tables = comparableTables(db);
    r.target = target;
    return r;
}

std::filesystem::path BothWays::write(const SourceFixture& source, const std::string& name) {
    const auto path = folder / name;
    source.write(path);
    return path;
}

void BothWays::expectSame(const RunResult& batched, const RunResult& rowByRow) {
    EXPECT_EQ(batched.complete, rowByRow.complete);
    EXPECT_EQ(batched.errors, rowByRow.errors);
    EXPECT_EQ(batched.status, rowByRow.status);
    EXPECT_EQ(batched.boxes, rowByRow.boxes);
    // The sizes are asserted first so that the loop can index both summaries.
    ASSERT_EQ(batched.summary.size(), rowByRow.summary.size());
    for (std::size_t i = 0; i < batched.summary.size(); ++i) {
        const TableSummary &b = batched.summary[i], &r = rowByRow.summary[i];
        SCOPED_TRACE(r.table);
        EXPECT_EQ(b.read, r.read);
        EXPECT_EQ(b.written, r.written);
        EXPECT_EQ(b.failed, r.failed);
        EXPECT_EQ(b.skipped, r.skipped);
    }
    // Tables come from the row-by-row run. If the batched run lacks one of them, at() throws.
    for (const auto& [table, rows] : rowByRow.tables) {
        SCOPED_TRACE(table);
        EXPECT_EQ(batched.tables.at(table), rows);
    }
}

}  // namespace carrelo::test
