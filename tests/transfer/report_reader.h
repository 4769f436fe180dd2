#pragma once
// A run report read back through tests/transfer/read_report.py: the page
// parsed by a strict XML parser, the CSV by Python's csv module.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace carrelo::test {

struct ReadReport {
    int listedOnPage = 0;   // rows in the page's row tables
    std::string end;        // how the page says the run ended
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // the CSV's records after the header
    std::string pageBytes, csvBytes;
};

// Empty when python3 is not there (the caller skips); a file that does not
// parse fails the test.
std::optional<ReadReport> readReport(const std::filesystem::path& html);

// Column of the CSV by its header.
enum ReportColumn { kTable, kPosition, kKey, kResult, kProblem, kCaption, kText, kValues };

}  // namespace carrelo::test
