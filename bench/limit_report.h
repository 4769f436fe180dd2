#pragma once
// What carrelo-bench-limit prints: one JSON line for bench/run.
#include <cstdint>
#include <string>
#include <vector>

namespace carrelo::bench {

struct LimitReport {
    std::string method;  // block, row, commit or autonomous
    int batch = 1;       // rows per block asked for (1 without blocks)
    std::uint64_t blocksRefused = 0;
    double seconds = 0;
    std::int64_t rows = 0;  // source rows of the plan's tables
    std::int64_t failed = 0;
    std::uint64_t prepared = 0;
    double attachSeconds = 0, commitSeconds = 0, detachSeconds = 0;
    struct Table {
        std::string name;
        std::int64_t rows = 0;
        double seconds = 0;
        int perBlock = 1;
    };
    std::vector<Table> tables;
};

std::string jsonLine(const LimitReport& report);

}  // namespace carrelo::bench
