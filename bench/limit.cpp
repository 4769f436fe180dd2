// carrelo-bench-limit: the fastest plain way to put the workshop's rows into
// the target tables, the yardstick of the benchmark. It generates the same
// rows as carrelo-workshop (same size, scale and seed) in memory before the
// clock starts (limit_source), then, through the client library's C API
// alone (limit_target, over the target adapter's loading of the library),
// writes them inside one transaction and commits once, in one of four ways
// (limit_writers):
//   block  (default) EXECUTE BLOCK statements carrying --batch rows each as
//          parameters, one prepared block per table and number of rows; the
//          keys the database gives come back as the block's outputs;
//   row    one prepared INSERT per table, executed for every row, the keys
//          read back with RETURNING;
//   commit the same with a commit retaining after every row (what a run
//          that commits every row cannot go below);
//   autonomous  blocks as `block`, each row's INSERT in an autonomous
//          transaction of its own: every row committed on its own, in order,
//          with one round trip per block.
// No row is looked up in the database: the keys are kept in memory.
//
// carrelo-bench-limit [--embedded | --host HOST] [--size tiny|small|workshop]
//                     [--scale N] [--seed N] [--method block|row|commit|autonomous]
//                     [--batch N] TARGET.fdb
// Prints one JSON line: seconds, rows and seconds per source table, failures,
// and the rows per block of each table.
// The password is CARRELO_TARGET_PASSWORD or the default target password setting.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/limit_report.h"
#include "bench/limit_rows.h"
#include "bench/limit_source.h"
#include "bench/limit_target.h"
#include "bench/limit_values.h"
#include "bench/limit_writers.h"
#include "platform/settings.h"
#include "testkit/workshop.h"

namespace carrelo::bench {
namespace {

using testkit::Value;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string host;  // empty: embedded
    testkit::WorkshopOptions workshop;
    std::string target;
    Method method = Method::Block;
    int batch = 100;
};

Options parseArguments(int argc, char** argv) {
    Options o;
    o.workshop.size = testkit::WorkshopSize::Workshop;
    o.host = "localhost";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--embedded") o.host.clear();
        else if (a == "--host") o.host = next();
        else if (a == "--size") {
            const std::string s = next();
            if (s == "tiny") o.workshop.size = testkit::WorkshopSize::Tiny;
            else if (s == "small") o.workshop.size = testkit::WorkshopSize::Small;
            else if (s == "workshop") o.workshop.size = testkit::WorkshopSize::Workshop;
            else throw std::runtime_error("unknown size " + s);
        } else if (a == "--scale") o.workshop.scale = std::stod(next());
        else if (a == "--seed") o.workshop.seed = std::stoull(next());
        else if (a == "--method") {
            const std::string m = next();
            if (m == "block") o.method = Method::Block;
            else if (m == "row") o.method = Method::Row;
            else if (m == "commit") o.method = Method::Commit;
            else if (m == "autonomous") o.method = Method::Autonomous;
            else throw std::runtime_error("unknown method " + m);
        } else if (a == "--batch") o.batch = std::stoi(next());
        else if (!a.empty() && a[0] == '-') throw std::runtime_error("unknown option " + a);
        else o.target = a;
    }
    if (o.target.empty())
        throw std::runtime_error(
            "usage: carrelo-bench-limit [--embedded | --host HOST] [--size tiny|small|workshop] [--scale N] "
            "[--seed N] [--method block|row|commit|autonomous] [--batch N] TARGET.fdb");
    return o;
}

bool blocksUsed(Method m) { return m == Method::Block || m == Method::Autonomous; }

const char* methodName(Method m) {
    switch (m) {
    case Method::Block: return "block";
    case Method::Autonomous: return "autonomous";
    case Method::Row: return "row";
    case Method::Commit: return "commit";
    }
    return "";
}

double secondsSince(Clock::time_point start, Clock::time_point end = Clock::now()) {
    return std::chrono::duration<double>(end - start).count();
}

int run(int argc, char** argv) {
    const Options options = parseArguments(argc, argv);
    const char* env = std::getenv("CARRELO_TARGET_PASSWORD");
    const std::string password = env ? env : Settings::load().defaultTargetPassword;

    // The rows, in memory and in the source's order, before the clock starts.
    const auto& plan = migrationPlan();
    const std::vector<testkit::Table> tables = sourceRows(options.workshop, plan);
    LimitReport report;
    report.method = methodName(options.method);
    report.batch = blocksUsed(options.method) ? options.batch : 1;
    for (const auto& source : plan) report.rows += static_cast<std::int64_t>(tableNamed(tables, source.sourceTable).rows.size());

    const std::string attachment = options.host.empty() ? options.target : options.host + ":" + options.target;
    LimitTarget target(attachment, password);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const ISC_DATE today = iscDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    Keys keys;
    RowWriter rows(target, keys, options.method == Method::Commit);
    BlockWriter blocks(target, keys, today, options.method == Method::Autonomous, rows);
    const bool inBlocks = blocksUsed(options.method);

    const auto start = Clock::now();
    target.attach(inBlocks);
    report.attachSeconds = secondsSince(start);
    for (const auto& source : plan) {
        const auto tableStart = Clock::now();
        const auto& table = tableNamed(tables, source.sourceTable);
        std::vector<Insert*> inserts;
        for (const auto& plannedTarget : source.targets) inserts.push_back(&target.prepare(plannedTarget, table));

        const bool parts = source.sourceTable == "pecasaplicadas";
        const bool orders = source.sourceTable == "ordemservico";
        const int codpeca = parts ? columnIndex(table, "codpeca") : -1;
        const int codcliente = orders ? columnIndex(table, "codcliente") : -1;
        const int keptBy = source.targets[0].keptBy.empty() ? -1 : columnIndex(table, source.targets[0].keptBy);
        std::int64_t counter = 0;
        std::vector<int> perBlock;
        for (auto* ins : inserts) perBlock.push_back(inBlocks ? blocks.rowsPerBlock(*ins, options.batch) : 1);
        std::vector<std::vector<Pending>> pending(inserts.size());
        for (const auto& row : table.rows) {
            ++counter;
            std::size_t which = 0;
            if (parts) {
                const Value& code = row[static_cast<std::size_t>(codpeca)];
                const auto* text = std::get_if<std::string>(&code);
                if (text && *text == "S/COd") continue;
                if (!(text && *text == "0000")) which = 1;
            }
            Insert* ins = inserts[which];
            if (orders && (isBlank(row[static_cast<std::size_t>(codcliente)]) ||
                           !clientKnown(keys, row[static_cast<std::size_t>(codcliente)])))
                continue;
            if (!bindRow(*ins, row, counter, keys, today)) {
                failRow(*ins, "a value its column cannot take");
                continue;
            }
            std::string kept = keptBy >= 0 ? keyText(row[static_cast<std::size_t>(keptBy)]) : std::string();
            if (!inBlocks) {
                rows.write(*ins, kept);
                continue;
            }
            pending[which].push_back({&row, counter, std::move(kept)});
            if (static_cast<int>(pending[which].size()) == perBlock[which]) blocks.write(*ins, pending[which]);
        }
        for (std::size_t i = 0; i < inserts.size(); ++i) blocks.write(*inserts[i], pending[i]);
        for (auto* ins : inserts) report.failed += ins->failed;
        report.tables.push_back({source.sourceTable, static_cast<std::int64_t>(table.rows.size()), secondsSince(tableStart),
                                 *std::max_element(perBlock.begin(), perBlock.end())});
    }
    const auto committing = Clock::now();
    target.commit();
    const auto detaching = Clock::now();
    target.detach();
    const auto end = Clock::now();
    report.seconds = secondsSince(start, end);
    report.commitSeconds = secondsSince(committing, detaching);
    report.detachSeconds = secondsSince(detaching, end);
    report.blocksRefused = blocks.blocksRefused();
    report.prepared = target.statementsPrepared();
    std::cout << jsonLine(report) << std::endl;
    return 0;
}

}  // namespace
}  // namespace carrelo::bench

int main(int argc, char** argv) {
    try {
        return carrelo::bench::run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "carrelo-bench-limit: " << e.what() << "\n";
        return 1;
    }
}
