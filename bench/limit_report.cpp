/*
 * Turns a LimitReport into the single JSON object line that carrelo-bench-limit prints, with a
 * nested object giving each table's rows, seconds and rows per block.
 */
#include "bench/limit_report.h"

#include <sstream>

namespace carrelo::bench {

namespace {

// Only double quotes and backslashes get a backslash in front, so a"b becomes a\"b; only table
// names are passed through it.
std::string jsonEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string jsonLine(const LimitReport& r) {
    std::ostringstream json;
    // Six significant digits for every double, so 12.3456789 seconds prints as 12.3457.
    json.precision(6);
    json << "{\"contender\": \"L\", \"method\": \"" << r.method << "\", \"batch\": " << r.batch
         << ", \"blocks_refused\": " << r.blocksRefused << ", \"seconds\": " << r.seconds << ", \"rows\": " << r.rows
         << ", \"failed\": " << r.failed << ", \"prepared\": " << r.prepared
         << ", \"attach_seconds\": " << r.attachSeconds << ", \"commit_seconds\": " << r.commitSeconds
         << ", \"detach_seconds\": " << r.detachSeconds << ", \"tables\": {";
    for (std::size_t i = 0; i < r.tables.size(); ++i) {
        if (i) json << ", ";
        json << "\"" << jsonEscape(r.tables[i].name) << "\": {\"rows\": " << r.tables[i].rows
             << ", \"seconds\": " << r.tables[i].seconds << ", \"rows_per_block\": " << r.tables[i].perBlock << "}";
    }
    json << "}}";
    return json.str();
}

}  // namespace carrelo::bench
