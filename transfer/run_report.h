#pragma once
// The run report: every source row that a run did not write (failed or
// skipped), or wrote with a warning (a part without its order or product, a
// text the target could not carry whole), where it came from and why, as an HTML page that the workshop
// owner reads and a CSV that a spreadsheet opens. Written as the run goes
// (each row's CSV line as the row is met, the page rewritten at each table's
// end), so that a run that ends early still leaves a report, which then says
// how it ended. Both files and the folder made for them are their owner's
// only: they hold the clients' names, CPF numbers, phones and addresses.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/regional_settings.h"
#include "transfer/migration.h"

namespace carrelo {

// Why a source row was not written, or was written with a warning.
enum class RowProblem {
    Refused,            // the target refused the row (its box)
    NotConverted,       // a value of the row could not be converted (its box)
    LookupFailed,       // the lookup of the row's keys could not run (its box)
    WithoutClientCode,  // a service order without a client code: skipped
    ClientNotFound,     // a service order whose client is not in the target: skipped
    PartWithoutCode,    // an applied part coded "S/COd": never copied
    // Written, and listed all the same: an applied part whose service order
    // (PEM_IDOS / PEE_IDOS 0) or product (PEE_IDPROD 0) is not in the target.
    WrittenWithoutOrder,
    WrittenWithoutProduct,
    WrittenWithoutOrderNorProduct,
    EndedTheRun,        // an error that no guard catches ended the run at this row
    TextNotCarried,     // written, but a text lost characters the target's character set cannot carry
};

// The operator's words for a problem.
std::string_view problemText(RowProblem problem);
// A row written all the same, that the report lists for what it went in
// without or other than the source holds it.
bool isWarning(RowProblem problem);

struct ReportedRow {
    std::string table;  // the source table
    int position = 0;   // in the source order, from 1
    std::string key;    // what identifies the row to the owner: "OS 1234, peça 0000"
    RowProblem problem = RowProblem::Refused;
    bool skipped = false;         // skipped by the rules, not failed (a warning's row was written)
    std::string caption, text;    // of the box; for EndedTheRun, text is the error
    std::vector<std::pair<std::string, std::string>> values;  // every column as read
};

// A row the page lists: its table and problem, which place it on the page,
// and where its <tr> was put aside when the row was met.
struct ListedRow {
    std::string table;
    RowProblem problem = RowProblem::Refused;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
};

// How a run ended; InProgress is what the page says until the run has ended.
enum class RunEnd { InProgress, Complete, CompleteWithFailures, Stopped, EndedByFailedOrder, EndedByError };

struct LocalTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
LocalTime localTimeNow();
// "17/12/2026 07:16:40"
std::string formatLocalTime(const LocalTime& t);

// What the page says about the run besides its rows. Never a password or a
// connection string.
struct RunFacts {
    std::string sourcePath, targetPath;
    std::string host;  // empty: the embedded engine
    // What the target runs on, once it attached ("LI-V2.5.9.27156 Firebird
    // 2.5, ODS 11.2").
    std::string server;
    // The Firebird client library file that was loaded.
    std::string clientLibrary;
    RegionalSettings regional;
    std::string version;
    LocalTime started;
    // A check: the whole run rehearsed, nothing of it kept; the page says so
    // and counts the rows a real run would write.
    bool check = false;
};

struct ReportFiles {
    std::filesystem::path html, csv;
    // The folder is the program's own (documents/Carrelo): made private even
    // when it is there already. A folder the operator chose is left as it is.
    bool ownFolder = false;
};

// A report file or folder that could not be written: `path` names it, the
// message says why.
class ReportWriteError : public std::runtime_error {
public:
    ReportWriteError(std::filesystem::path path, const std::string& reason)
        : std::runtime_error(reason), path_(std::move(path)) {}
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// "2026-12-17_07-16-40_TAROVE": the start and the source file's name, cut
// down to what any file system takes.
std::string reportFileStem(const LocalTime& started, std::string_view sourcePath);

// The files of a run's report: `chosen` (an .html page; the .csv beside it)
// or, when empty, a new pair in <documents>/Carrelo named by reportFileStem.
ReportFiles reportFiles(const std::string& chosen, const LocalTime& started, std::string_view sourcePath);

// What identifies a row of a table to the workshop owner: up to two columns,
// each with the word the owner knows it by ("OS 12, peça 0000").
struct ReportKey {
    std::string_view label1, column1;
    std::string_view label2 = {}, column2 = {};
};

// What the operator reads when the server prepared no block for a table's
// rows, which then went one by one.
std::string oneByOneText(std::string_view sourceTable, std::string_view reason);

// The key of the current row; `valueOf` reads a column's text.
std::string rowKey(const ReportKey& key, const std::function<std::string(std::string_view)>& valueOf);

// Source table -> what the page calls it and its target table(s), as its
// table transfer says; empty texts for a table no transfer reads.
struct ReportTable {
    std::string target, title;
};
ReportTable reportTable(std::string_view sourceTable);

class RunReport {
public:
    // Creates the folder and both files, the page saying that the run is under
    // way. Throws ReportWriteError when they cannot be written.
    RunReport(ReportFiles files, RunFacts facts);
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;
    ~RunReport();

    // A row not written: its CSV line goes to disk at once.
    void row(ReportedRow row);
    // What the target runs on, once it attached.
    void serverKnown(std::string server, std::string clientLibrary) {
        facts_.server = std::move(server);
        facts_.clientLibrary = std::move(clientLibrary);
    }
    // A remark about the run as a whole, in the operator's words (on the
    // page from its next rewrite).
    void note(std::string text) { notes_.push_back(std::move(text)); }
    // A table has ended: the page is rewritten.
    void tableEnded(const std::vector<TableSummary>& summary);
    // The run has ended (`detail`: the error that ended it, if any). When
    // `rolledBack`, it was one transaction undone whole: nothing was kept, and
    // the rows each table had written are told as undone.
    void finish(const std::vector<TableSummary>& summary, RunEnd end, const std::string& detail,
                bool rolledBack = false);

    const ReportFiles& files() const { return files_; }
    // Empty while every write went through; else why one failed (nothing
    // more is written after that), and the file it failed on.
    const std::string& problem() const { return problem_; }
    const std::filesystem::path& problemPath() const { return problemPath_; }

private:
    void writeCsv(const std::string& lines);
    void writePage(const std::vector<TableSummary>& summary);
    // Closes and removes the file of the page's rows; the page has them all.
    void dropAside() noexcept;
    void fail(const std::filesystem::path& path, std::string reason);

    ReportFiles files_;
    RunFacts facts_;
    std::vector<std::string> notes_;
    // The page's rows are put aside on disk as they are met, each as its
    // page will show it, so that memory does not grow with them: the rows a
    // large source refuses would otherwise be held until the run ends.
    std::filesystem::path asidePath_;
    std::ofstream aside_;
    std::uint64_t asideSize_ = 0;
    std::vector<ListedRow> listed_;
    std::ofstream csv_;
    RunEnd end_ = RunEnd::InProgress;
    bool rolledBack_ = false;
    std::string endDetail_;
    LocalTime ended_;
    std::string problem_;
    std::filesystem::path problemPath_;
};

}  // namespace carrelo
