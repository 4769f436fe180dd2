#pragma once
// The run report's HTML page: one self-contained file, no scripts, the
// operator's words in Portuguese, every outside text escaped.
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/run_report.h"

namespace carrelo {

struct ReportPage {
    const RunFacts& facts;
    const std::vector<TableSummary>& summary;
    std::span<const ListedRow> rows;  // in the order the run met them
    const std::vector<std::string>& notes;  // remarks about the run as a whole
    // Copies a listed row's <tr> onto the page.
    std::function<void(std::ostream&, const ListedRow&)> writeRow;
    RunEnd end;
    // One transaction, undone whole: nothing of the run was kept.
    bool rolledBack = false;
    std::string endDetail;
    LocalTime ended;  // meaningless while InProgress
    std::string csvName;
};

// The page, written to `out` as it is made: however many rows it lists, only
// one of them is in memory at a time.
void writeReportPage(std::ostream& out, const ReportPage& page);

// A row not written, as the page lists it: one <tr>, every text escaped.
std::string renderReportRow(const ReportedRow& row);

// The operator's words for how a run ended.
std::string_view runEndText(RunEnd end);
// How a run that was one transaction, undone whole, ended.
std::string_view rolledBackText(RunEnd end);
// How a check ended: nothing of it was kept, whatever ended it.
std::string_view checkEndText(RunEnd end);

// Text for an element or an attribute value: & < > " ' as references.
std::string escapeHtml(std::string_view text);

}  // namespace carrelo
