#pragma once
// A run row by row against the same run with its rows sent in batches: what
// each left (the operator's view, the summary, every row of every table the
// chain writes) and the check that both left the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/transfer/engine_fixture.h"

namespace carrelo::test {

// What a run left: the operator's view and every row of every target table.
struct RunResult {
    bool complete = false;
    std::vector<std::string> status;
    std::vector<RowBox> boxes;
    std::vector<std::string> errors;
    std::vector<TableSummary> summary;
    std::map<std::string, Rows> tables;
    std::filesystem::path target;  // the database it wrote (dropped with the test)
    std::vector<std::string> oneByOne;  // tables whose rows went one by one, told
    std::string reportPage;
};

// Every row of every table the chain writes, in the order of their keys, with
// each key and each link to another table given as the rank of the row it
// names: a row that failed in a batch and then went in alone uses up one more
// key, which leaves a gap in the keys but changes no row. Text blobs by length
// and hash.
std::map<std::string, Rows> comparableTables(TargetReader& db);

class BothWays : public EngineTest {
protected:
    // A run of `source` into a new target, committing every `commitEvery` rows
    // (1: row by row; more: in batches; 0: the whole run one transaction),
    // whatever the suite's own setting.
    RunResult runWith(const std::filesystem::path& source, int commitEvery,
                      const std::function<void(const std::filesystem::path&)>& prepareTarget = {},
                      TemporaryTargetDatabase::Options targetOptions = {});

    // Writes `source` into the test's folder as `name`.
    std::filesystem::path write(const SourceFixture& source, const std::string& name);

    // The batched run shows and writes what the row-by-row run does.
    static void expectSame(const RunResult& batched, const RunResult& rowByRow);

private:
    int runs_ = 0;
};

}  // namespace carrelo::test
