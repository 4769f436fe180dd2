#pragma once
// The progress of a run, kept in the target so that a run that did not finish
// can be continued exactly: a table of ours, made (and committed) before the
// first row, rewritten inside every commit that makes rows permanent, so that
// what it says and the rows it covers are kept or lost together, and dropped
// when the run has ended, leaving the target's schema as the creation tool
// made it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "transfer/migration.h"
#include "transfer/run_report.h"
#include "transfer/table_counts.h"

namespace carrelo {

class TargetCommand;
class TargetConnection;
struct RegionalSettings;
struct RowConverters;

// The tables the progress is kept in: where the run stands, and the rows
// its report lists (so that a continued run's report lists those of the
// part before the stop too).
inline constexpr const char* kProgressTable = "CARRELO_PROGRESS";
inline constexpr const char* kListedTable = "CARRELO_PROGRESS_ROWS";

// What identifies the source file: its size and a hash of its whole content,
// so that the same path with other contents is another source.
std::string sourceFingerprint(const std::string& path);

// Where a run stands at a commit: the tables it reached (the last one in
// hand, its counts up to `position`, the source rows of it that are done),
// and what the converters and the running code held then.
struct RunPoint {
    std::vector<TableSummary> tables;
    int position = 0;
};

// A point read back, with the converters' state as text to be put back.
struct SavedPoint {
    RunPoint point;
    std::string converters;
};

// The point as text in two parts: the tables done, which change only when a
// table ends, and the table in hand with the converters, which every commit
// rewrites.
struct ProgressParts {
    std::string tablesDone;
    std::string inHand;
};
ProgressParts progressParts(const RunPoint& point, const RowConverters& converters);
// The point as one line of text, and back (nullopt: not a text this program wrote).
std::string progressText(const ProgressParts& parts);
std::string progressText(const RunPoint& point, const RowConverters& converters);
std::optional<SavedPoint> readProgressText(const std::string& text);
// Puts the converters' state of a saved point back.
void restoreConverters(const std::string& saved, RowConverters& converters);

// The progress record of an unfinished run, as found in a target.
struct UnfinishedRun {
    std::string fingerprint;
    bool singleTransaction = false;
    std::string state;  // empty: no row of it was committed
};

class ProgressRecord {
public:
    ProgressRecord(TargetConnection& target, const RegionalSettings& settings);
    ~ProgressRecord();
    ProgressRecord(const ProgressRecord&) = delete;
    ProgressRecord& operator=(const ProgressRecord&) = delete;

    // Whether the target holds our table, and what it says.
    bool exists();
    std::optional<UnfinishedRun> read();
    // Whether either table is named in the catalogue, and whether every one
    // that is can be read: a program killed while one was being made or
    // dropped can leave it named and unreadable, and then it holds nothing.
    bool anyThere();
    bool readable();
    // Makes the table when it is not there and puts a new run in it,
    // committed on its own before any row. Leaves a plain transaction.
    void begin(const std::string& fingerprint, bool singleTransaction);
    // Rewrites the point inside the transaction in hand (the commit's).
    void write(const RunPoint& point, const RowConverters& converters);
    // A row the report lists, kept inside the transaction in hand.
    void list(const ReportedRow& row);
    // The rows kept, in the order they were listed.
    std::vector<ReportedRow> listed();
    // The run has ended: the table goes. Commits.
    void drop();

private:
    bool tableThere(const char* table);
    // Whether the table gives its columns (false: half-made).
    bool usable(const char* table, const char* columns);

    TargetConnection& target_;
    const RegionalSettings& settings_;
    std::unique_ptr<TargetCommand> update_;
    std::unique_ptr<TargetCommand> updateAll_;
    ProgressParts sent_;
    std::unique_ptr<TargetCommand> insertListed_;
    int lastListed_ = 0;
};

// A listed row as one line of text, and back.
std::string listedRowText(const ReportedRow& row);
std::optional<ReportedRow> readListedRow(const std::string& text);

}  // namespace carrelo
