#pragma once
// The run report's HTML page: one self-contained file, no scripts, the
// operator's words in Portuguese, every outside text escaped.
#include <string>
#include <string_view>
#include <vector>

#include "transfer/run_report.h"

namespace carrelo {

struct ReportPage {
    const RunFacts& facts;
    const std::vector<TableSummary>& summary;
    const std::vector<ReportedRow>& rows;  // in the order the run met them
    const std::vector<std::string>& notes;  // remarks about the run as a whole
    RunEnd end;
    // One transaction, undone whole: nothing of the run was kept.
    bool rolledBack = false;
    std::string endDetail;
    LocalTime ended;  // meaningless while InProgress
    std::string csvName;
};

std::string renderReportPage(const ReportPage& page);

// The operator's words for how a run ended.
std::string_view runEndText(RunEnd end);
// How a run that was one transaction, undone whole, ended.
std::string_view rolledBackText(RunEnd end);

// Text for an element or an attribute value: & < > " ' as references.
std::string escapeHtml(std::string_view text);

}  // namespace carrelo
