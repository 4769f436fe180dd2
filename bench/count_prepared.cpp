// carrelo-bench-prepared: runs the migration engine once, as the headless
// runner does, and prints how many statements it prepared on the target and
// its per-table summary. The runner does not print this count; the benchmark
// needs it to show that no statement is prepared once per row.
//
// carrelo-bench-prepared [--embedded | --host HOST] [--commit-every N] [--no-progress] [--check]
//                        SOURCE.mdb TARGET.fdb
// --no-progress runs without the progress record that lets a run be
// continued, to measure what it costs (the "seconds" of the JSON line: the
// whole run's wall time); --check rehearses the run as carrelo-cli --check
// does (one transaction, rolled back), to measure what a check costs.
// The passwords come from CARRELO_TARGET_PASSWORD and the settings file.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "platform/user_locale.h"
#include "transfer/migration.h"
#include "transfer/operator_port.h"

namespace {

// Keeps quiet, and answers every row-error box at once (as OK would).
class QuietPort final : public carrelo::OperatorPort {
public:
    void AdicionaStatus(const std::string&) override {}
    void progressChanged(int, int) override {}
    void showRowError(const std::string& text, const std::string&) override {
        if (++rowErrors <= 3) std::cerr << text << "\n";
    }
    void processPendingMessages() override {}
    void showGeneralError(const std::string& message) override {
        std::cerr << message << "\n";
        generalError = true;
    }
    // A benchmark whose rows went one by one measures something else: said.
    void rowsGoOneByOne(const std::string& table, const std::string& reason) override {
        std::cerr << table << ": rows one by one (" << reason << ")\n";
    }
    int rowErrors = 0;
    bool generalError = false;
};

int run(int argc, char** argv) {
    carrelo::RunInputs inputs;
    carrelo::MigrationOptions options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--embedded") inputs.host.clear();
        else if (a == "--host" && i + 1 < argc) inputs.host = argv[++i];
        else if (a == "--commit-every" && i + 1 < argc) options.commitEvery = std::stoi(argv[++i]);
        else if (a == "--no-progress") options.keepProgress = false;
        else if (a == "--check") options.check = true;
        else if (!a.empty() && a[0] == '-') throw std::runtime_error("unknown option " + a);
        else positional.push_back(a);
    }
    if (positional.size() != 2)
        throw std::runtime_error(
            "usage: carrelo-bench-prepared [--embedded | --host HOST] [--commit-every N] [--no-progress] [--check] "
            "SOURCE.mdb TARGET.fdb");
    inputs.accessPath = positional[0];
    inputs.firebirdPath = positional[1];
    if (const char* password = std::getenv("CARRELO_TARGET_PASSWORD")) inputs.password = password;

    QuietPort port;
    carrelo::Migration migration(port, carrelo::Settings::load(), carrelo::userRegionalSettings(),
                                 options);
    const auto started = std::chrono::steady_clock::now();
    const bool complete = migration.start(inputs);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::ostringstream json;
    json.precision(6);
    json << "{\"complete\": " << (complete ? "true" : "false")
         << ", \"seconds\": " << seconds << ", \"statements_prepared\": " << migration.statementsPrepared() << ", \"row_errors\": " << port.rowErrors
         << ", \"tables\": {";
    bool first = true;
    for (const auto& t : migration.summary()) {
        json << (first ? "" : ", ") << "\"" << t.table << "\": {\"read\": " << t.read << ", \"written\": " << t.written
             << ", \"failed\": " << t.failed << ", \"skipped\": " << t.skipped << ", \"seconds\": " << t.seconds
             << "}";
        first = false;
    }
    json << "}}";
    migration.disconnect();
    std::cout << json.str() << std::endl;
    return complete ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "carrelo-bench-prepared: " << e.what() << "\n";
        return 1;
    }
}
