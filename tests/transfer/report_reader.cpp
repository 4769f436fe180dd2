/*
 * Runs the Python reader script on a run report page and the CSV beside it, then rebuilds the
 * script's output into a ReadReport. The script prints records separated by '\x1e' and fields by
 * '\x1f'. The first record holds the page's listed count and its end verdict, the second holds the
 * CSV header, and each later one is a CSV row. Both files' raw bytes are kept for byte-level
 * checks.
 */
#include "tests/transfer/report_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace carrelo::test {

namespace {

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps empty fields: splitting "a,,b" on ',' gives {"a", "", "b"}, and an empty text gives one
// empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

std::optional<ReadReport> readReport(const std::filesystem::path& html) {
#ifdef _WIN32
    (void)html;
    return std::nullopt;
#else
    // No python3 gives nullopt, so the caller skips rather than fails.
    if (std::system("python3 --version >/dev/null 2>&1") != 0) return std::nullopt;
    const char* source = std::getenv("CARRELO_SOURCE_DIR");
    const std::filesystem::path script =
        std::filesystem::path(source ? source : ".") / "tests" / "transfer" / "read_report.py";
    // The CSV shares the page's stem: "run.html" gives "run.csv".
    const std::filesystem::path csv = std::filesystem::path(html).replace_extension(".csv");
    const std::string command = "python3 '" + script.string() + "' '" + html.string() + "' '" + csv.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "could not run " << command;
        // An empty report rather than nullopt, so the caller goes on to fail instead of skipping.
        return ReadReport{};
    }
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = ::pclose(pipe);
    ReadReport report;
    report.pageBytes = slurp(html);
    report.csvBytes = slurp(csv);
    // The bytes are still returned so the failing test can look at them.
    if (status != 0) {
        ADD_FAILURE() << "the report does not parse (see the lines above): " << html;
        return report;
    }
    std::vector<std::string> records = split(output, '\x1e');
    // Only fields 1 and 2 of the page record are read; std::stoi throws on a count that is not a
    // number.
    const std::vector<std::string> page = split(records.at(0), '\x1f');
    report.listedOnPage = std::stoi(page.at(1));
    report.end = page.at(2);
    if (records.size() > 1) report.header = split(records[1], '\x1f');
    for (std::size_t i = 2; i < records.size(); ++i) report.rows.push_back(split(records[i], '\x1f'));
    return report;
#endif
}

}  // namespace carrelo::test
