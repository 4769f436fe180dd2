// The `small` workshop: every source row is written, failed or skipped, the
// target holds exactly the rows written, and nothing fails or is skipped
// without the operator being told.
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <regex>

#include "testkit/workshop.h"
#include "tests/transfer/engine_fixture.h"

namespace carrelo::test {
namespace {

// The number in the first status line that starts with `prefix` and ends with `suffix`.
int numberIn(const std::vector<std::string>& status, const std::string& prefix, const std::string& suffix) {
    for (const std::string& line : status) {
        if (line.starts_with(prefix) && line.ends_with(suffix)) {
            return std::stoi(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
        }
    }
    ADD_FAILURE() << "no line " << prefix << "..." << suffix;
    return -1;
}

class Accounting : public EngineTest {};

TEST_F(Accounting, EveryRowOfTheSmallWorkshopIsAccountedFor) {
    const auto source = folder / "small.mdb";
    testkit::WorkshopOptions options;
    options.size = testkit::WorkshopSize::Small;
    const std::map<std::string, std::int64_t> generated = testkit::writeWorkshop(source, options);
    const auto target = newTarget();
    const bool complete = migration().start(inputs(source, target));
    ASSERT_TRUE(port.generalErrors.empty()) << port.generalErrors[0];

    const auto& summary = migration().summary();
    ASSERT_EQ(summary.size(), complete ? 6u : summary.size());
    int failed = 0;
    for (const TableSummary& t : summary) {
        SCOPED_TRACE(t.table);
        EXPECT_EQ(t.read, t.written + t.failed + t.skipped);
        failed += t.failed;
        if (complete) {
            EXPECT_EQ(t.read, generated.at(t.table));
        }
    }
    // One box per failed row.
    EXPECT_EQ(static_cast<int>(port.boxes.size()), failed);
    ASSERT_TRUE(complete) << "the chain ended at a failed service order: " << port.boxes.back().text;

    std::map<std::string, TableSummary> by;
    for (const TableSummary& t : summary) by[t.table] = t;
    TargetReader db = reader(target);
    EXPECT_EQ(db.count("CLIENTES"), by["cliente"].written);
    EXPECT_EQ(db.count("PRODUTOS"), by["produto"].written);
    EXPECT_EQ(db.count("TIPOPRODUTO"), by["porcentecnico"].written);
    EXPECT_EQ(db.count("MARCAS"), by["marcaproduto"].written);
    EXPECT_EQ(db.count("ORDEMSERVICO"), by["ordemservico"].written);
    EXPECT_EQ(db.count("PECASMANUAL") + db.count("PECASESTOQUE"), by["pecasaplicadas"].written);

    // The status lines tell the same story.
    EXPECT_EQ(numberIn(port.status, "Foram transferidos ", " registros de clientes"), by["cliente"].written);
    EXPECT_EQ(numberIn(port.status, "Foram transferidos ", " registros de produtos."), by["produto"].written);
    EXPECT_EQ(numberIn(port.status, "Foram transferidos ", " registros de ordem serviço."),
              by["ordemservico"].written);
    EXPECT_EQ(numberIn(port.status, "Foram transferidos ", " de peças aplicadas."), by["pecasaplicadas"].written);
    // Every skipped order is in one of the two "not transferred" lines.
    const int withoutCode = numberIn(port.status, "Não foram transferidos ", " por falta do código do cliente.");
    const int notFound = numberIn(port.status, "Não foram transferidos ", " por cliente não encontrado.");
    EXPECT_EQ(withoutCode + notFound, by["ordemservico"].skipped);
    EXPECT_GT(withoutCode, 0);
    EXPECT_GT(notFound, 0);
    // Parts are skipped only for the code "S/COd".
    EXPECT_GT(by["pecasaplicadas"].skipped, 0);
}

// A table whose count is not its rows (the file changed between the count and
// the reading, or keeps a count that was never brought up to date): every row
// read is transferred, the bar's range grows with rows beyond the count, and
// a line at the table's end says that the count was not the table's.
TEST_F(Accounting, EveryRowReadIsTransferredWhenTheCountWasWrong) {
    struct Case {
        std::uint32_t counted;
        int read;
    };
    for (const Case c : {Case{3, 5}, Case{8, 5}}) {
        SCOPED_TRACE(std::to_string(c.counted) + " counted, " + std::to_string(c.read) + " read");
        SourceFixture s = clientsOnly(1);
        for (int i = 1; i <= c.read; ++i)
            s.row("marcaproduto", {{"codmarca", number(i)}, {"marcaaparelho", text("Marca " + std::to_string(i))}});
        s.storedRowCount("marcaproduto", c.counted);
        port.clear();
        migration_.reset();
        const auto target = newTarget();
        ASSERT_TRUE(run(s, target, "counted-" + std::to_string(c.counted) + ".mdb"))
            << (port.generalErrors.empty() ? "" : port.generalErrors[0]);

        EXPECT_EQ(numberIn(port.status, "Foram encontrados ", " marca produto"), static_cast<int>(c.counted));
        EXPECT_EQ(numberIn(port.status, "Foram transferidos ", " registros marca de produto"), c.read);
        const std::string warning = "Atenção: foram lidos " + std::to_string(c.read) +
                                    " registros de marcaproduto, e não os " + std::to_string(c.counted) + " contados.";
        const auto at = std::find(port.status.begin(), port.status.end(), warning);
        ASSERT_NE(at, port.status.end());
        EXPECT_EQ(*(at + 1), "Foram transferidos " + std::to_string(c.read) + " registros marca de produto");
        EXPECT_EQ(reader(target).count("MARCAS"), c.read);
        EXPECT_EQ(migration().summary()[3].read, c.read);
        EXPECT_EQ(migration().summary()[3].written, c.read);
        // The bar ends full when more rows came than counted, short of it when fewer.
        const int maximum = std::max<int>(static_cast<int>(c.counted), c.read);
        const auto full = std::find(port.progress.begin(), port.progress.end(), std::pair{maximum, c.read});
        EXPECT_NE(full, port.progress.end());
    }
}

}  // namespace
}  // namespace carrelo::test
