#pragma once
// Reads what a run left in a target database, through a second attachment of
// its own, as texts that Firebird itself formats (dates as 2010-12-25, numbers
// as the column's type prints them), with "<NULL>" for NULL.
#include <string>
#include <vector>

#include "db/target_connection.h"

namespace carrelo::test {

using Rows = std::vector<std::vector<std::string>>;

// Every column of PRODUTOS and of ORDEMSERVICO, in the order the tests expect
// them, numbers cast so that Firebird prints them the same way every time.
extern const std::vector<std::string> kProductColumns;
extern const std::vector<std::string> kOrderColumns;

class TargetReader {
  public:
    explicit TargetReader(const TargetParameters& target);
    ~TargetReader();

    // Every row of `table` ordered by `orderBy`, each column an SQL expression.
    Rows rows(const std::string& table, const std::vector<std::string>& columns,
              const std::string& orderBy);
    // Every column of every row of `table` as the adapter reads it (texts
    // and text blobs whole, in the attachment's character set).
    Rows everyRow(const std::string& table, const std::string& orderBy);
    // One value (the first row's first column) of a query.
    std::string value(const std::string& sql);
    int count(const std::string& table);
    // Runs a statement and commits it (test set-up: constraints that refuse rows).
    void execute(const std::string& sql);

  private:
    TargetConnection connection_;
};

}  // namespace carrelo::test
