// A check: the whole run rehearsed in one transaction that is never
// committed. It keeps nothing (no row, no key drawn from a generator, not even
// for a moment that another attachment could see), whatever ends it, and it
// lists and counts what the real run that follows lists and counts.
#include <gtest/gtest.h>

#include <algorithm>

#include "testkit/workshop.h"
#include "tests/transfer/engine_fixture.h"
#include "tests/transfer/report_reader.h"
#include "transfer/table_transfer.h"

namespace carrelo::test {
namespace {

struct Outcome {
    bool complete = false;
    std::vector<std::string> status, errors;
    std::vector<RowBox> boxes;
    std::vector<TableSummary> summary;
    bool realRunRefused = false;
    std::filesystem::path page;
};

class CheckRun : public EngineTest {
protected:
    // commitEvery: 1 row by row, more in batches, 0 the whole run one transaction.
    Outcome runInto(const std::filesystem::path& source, const std::filesystem::path& target, bool check,
                    int commitEvery = 1, RecorderPort recorder = {}) {
        MigrationOptions options;
        options.check = check;
        options.commitEvery = std::max(commitEvery, 1);
        options.singleTransaction = commitEvery == 0;
        options.today = [] { return kToday; };
        Outcome o;
        o.page = folder / ("report-" + std::to_string(++runs_) + ".html");
        options.reportPath = o.page.string();
        {
            Migration m(recorder, Settings{}, RegionalSettings::brazilian(), options);
            o.complete = m.start(inputs(source, target));
            o.summary = m.summary();
            o.realRunRefused = m.realRunRefused();
        }
        o.status = recorder.status;
        o.errors = recorder.generalErrors;
        o.boxes = recorder.boxes;
        return o;
    }

    std::filesystem::path workshop(testkit::WorkshopSize size) {
        const auto path = folder / (size == testkit::WorkshopSize::Tiny ? "tiny.mdb" : "small.mdb");
        if (!std::filesystem::exists(path)) {
            testkit::WorkshopOptions options;
            options.size = size;
            testkit::writeWorkshop(path, options);
        }
        return path;
    }

    static std::string generatorValues(TargetReader db) {
        std::string values;
        for (const std::string& table : chainTargetTables()) {
            values += table + "=" + db.value("select gen_id(GEN_" + table + "_ID, 0) as V from RDB$DATABASE") + " ";
        }
        return values;
    }

    static std::string rowCounts(TargetReader db) {
        std::string counts;
        for (const std::string& table : chainTargetTables()) counts += table + ":" + std::to_string(db.count(table)) + " ";
        return counts;
    }

    static void expectSameCounts(const std::vector<TableSummary>& check, const std::vector<TableSummary>& real) {
        ASSERT_EQ(check.size(), real.size());
        for (std::size_t i = 0; i < real.size(); ++i) {
            SCOPED_TRACE(real[i].table);
            EXPECT_EQ(check[i].table, real[i].table);
            EXPECT_EQ(check[i].read, real[i].read);
            EXPECT_EQ(check[i].written, real[i].written);
            EXPECT_EQ(check[i].failed, real[i].failed);
            EXPECT_EQ(check[i].skipped, real[i].skipped);
            EXPECT_EQ(check[i].withoutOrder, real[i].withoutOrder);
            EXPECT_EQ(check[i].withoutProduct, real[i].withoutProduct);
            EXPECT_EQ(check[i].notCommitted, 0);
        }
    }

    int runs_ = 0;
};

// The small workshop has rows that the target refuses and rows the rules
// skip. The check, then the real run into the same target, committing in each
// way and into both character sets: the same boxes, status lines, counts and
// report rows, and the check left the target as the creation tool made it.
TEST_F(CheckRun, ListsAndCountsWhatTheRealRunThatFollowsDoes) {
    const auto source = workshop(testkit::WorkshopSize::Small);
    struct Case {
        int commitEvery;
        const char* characterSet;
    } cases[] = {{1, "UTF8"}, {7, "UTF8"}, {0, "UTF8"}, {1, "NONE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.commitEvery) + " " + c.characterSet);
        const auto target = newTarget({.characterSet = c.characterSet});
        const std::string generatorsBefore = generatorValues(reader(target));
        // Half-way through, another attachment sees nothing of it.
        RecorderPort recorder;
        std::string seenMidway;
        recorder.onRowDone = [&](int rows) {
            if (rows == 150) seenMidway = rowCounts(reader(target));
        };
        const Outcome check = runInto(source, target, true, 1, recorder);
        ASSERT_FALSE(check.boxes.empty()) << "the workshop has refused rows";
        EXPECT_EQ(seenMidway, rowCounts(reader(target)));
        EXPECT_EQ(rowCounts(reader(target)), "CLIENTES:0 PRODUTOS:0 TIPOPRODUTO:0 MARCAS:0 ORDEMSERVICO:0 "
                                             "PECASMANUAL:0 PECASESTOQUE:0 ");
        EXPECT_EQ(generatorValues(reader(target)), generatorsBefore);

        const Outcome real = runInto(source, target, false, c.commitEvery);
        EXPECT_EQ(check.complete, real.complete);
        EXPECT_EQ(check.errors, real.errors);
        EXPECT_EQ(check.status, real.status);
        EXPECT_EQ(check.boxes, real.boxes);
        expectSameCounts(check.summary, real.summary);
        EXPECT_FALSE(check.realRunRefused);

        const auto checkReport = readReport(check.page);
        const auto realReport = readReport(real.page);
        if (!checkReport || !realReport) continue;  // no python3: the counts above still hold
        EXPECT_EQ(checkReport->rows, realReport->rows);
        EXPECT_EQ(checkReport->listedOnPage, realReport->listedOnPage);
        EXPECT_GT(checkReport->listedOnPage, 0);
        EXPECT_NE(checkReport->pageBytes.find("<h1>Verificação: nada foi gravado</h1>"), std::string::npos);
        EXPECT_EQ(realReport->pageBytes.find("Verificação"), std::string::npos);
    }
}

// However the check ends, nothing stays: a stop, an error outside every
// guard, the connection lost (the server undoes what nobody committed; only
// the generators keep what was drawn, and the error says so).
TEST_F(CheckRun, KeepsNothingHoweverItEnds) {
    const auto source = workshop(testkit::WorkshopSize::Tiny);
    struct Case {
        const char* name;
        int stopAfterRows, failAtRow, cutAtRow;
        bool complete;
    } cases[] = {{"complete", 0, 0, 0, true},
                 {"stopped", 9, 0, 0, false},
                 {"an error", 0, 12, 0, false},
                 {"the connection lost", 0, 0, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = newTarget();
        const std::string rowsBefore = rowCounts(reader(target));
        const std::string generatorsBefore = generatorValues(reader(target));
        RecorderPort recorder;
        recorder.stopAfterRows = c.stopAfterRows;
        recorder.failAtRow = c.failAtRow;
        recorder.onRowDone = [&](int rows) {
            if (rows == c.cutAtRow) {
                // Firebird 2.5 lists no attachment of its own there, and has no MON$SYSTEM_FLAG.
                reader(target).execute(
                    std::string("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection") +
                    (againstFb25() ? "" : " and MON$SYSTEM_FLAG = 0"));
            }
        };
        const Outcome check = runInto(source, target, true, 1, recorder);
        EXPECT_EQ(check.complete, c.complete);
        EXPECT_EQ(rowCounts(reader(target)), rowsBefore);
        if (c.cutAtRow == 0) {
            EXPECT_EQ(generatorValues(reader(target)), generatorsBefore);
        }
        int written = 0;
        for (const TableSummary& t : check.summary) written += t.written;
        EXPECT_GT(written, 0) << "the check wrote rows before it ended";
        if (c.failAtRow > 0 || c.cutAtRow > 0) {
            ASSERT_EQ(check.errors.size(), 1u);
            EXPECT_NE(check.errors[0].find("Nothing was written: a check is one transaction, never committed."),
                      std::string::npos)
                << check.errors[0];
            EXPECT_EQ(check.errors[0].find("The key generators keep what the check drew") != std::string::npos,
                      c.cutAtRow > 0)
                << check.errors[0];
        }
    }
}

// Into a target that holds records: the operator is asked as in a real run.
// No (the runner without --append): the check goes on all the same, says
// that the real run stops there, and counts what an appending run counts.
TEST_F(CheckRun, IntoATargetThatHoldsRecordsSaysTheRealRunWouldBeRefused) {
    const auto source = workshop(testkit::WorkshopSize::Tiny);
    const auto target = newTarget();
    ASSERT_TRUE(runInto(source, target, false).complete);
    const std::string before = rowCounts(reader(target)) + generatorValues(reader(target));

    RecorderPort no;
    no.answerYes = false;
    const Outcome check = runInto(source, target, true, 1, no);
    EXPECT_TRUE(check.complete);
    EXPECT_TRUE(check.realRunRefused);
    const std::string refused =
        "Verificação: uma transferência real seria cancelada aqui, pois o banco de dados já contém registros; a "
        "verificação continua como se a transferência fosse confirmada.";
    EXPECT_NE(std::find(check.status.begin(), check.status.end(), refused), check.status.end());
    EXPECT_EQ(rowCounts(reader(target)) + generatorValues(reader(target)), before);

    RecorderPort yes;
    const Outcome appended = runInto(source, target, false, 1, yes);
    EXPECT_FALSE(appended.realRunRefused);
    EXPECT_EQ(check.boxes, appended.boxes);
    expectSameCounts(check.summary, appended.summary);
    if (const auto page = readReport(check.page)) {
        EXPECT_NE(page->pageBytes.find(refused), std::string::npos);
    }
}

}  // namespace
}  // namespace carrelo::test
