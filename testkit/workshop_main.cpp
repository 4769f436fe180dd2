// carrelo-workshop: writes the old product's Access database filled with
// generated workshop data, for tests, benchmarks and demonstrations.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/settings.h"
#include "testkit/workshop.h"

namespace {

// Printed to stdout on --help and to stderr after each usage error. It names workshop as the
// default size, and main sets that size itself because WorkshopOptions starts at Small.
constexpr const char* kUsage =
    "Usage: carrelo-workshop [--size tiny|small|workshop] [--scale F] [--seed N]\n"
    "                        [--money-as-text] [--no-password] OUT.mdb\n"
    "\n"
    "Writes the old product's six tables (cliente, produto, porcentecnico, marcaproduto,\n"
    "ordemservico, pecasaplicadas) into OUT.mdb, a new Access 2000 file, and their row\n"
    "counts into OUT.mdb.manifest.json.\n"
    "\n"
    "  --size           tiny: the fixed hand-checkable set; small: about 1,000 rows;\n"
    "                   workshop (default): 10,000 clients, 50,000 orders, 150,000 parts\n"
    "  --scale F        multiply every table's rows by F (small and workshop)\n"
    "  --seed N         the seed of the generated data (default 1)\n"
    "  --money-as-text  money and quantity columns as typed text (\"R$ 1.234,56\")\n"
    "  --no-password    no database password (default: the source database password setting)\n";

// Marks mistakes on the command line, which exit with status 2 and the usage text, apart from
// failures while writing, which the second try block catches as std::exception and reports with
// status 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Matches the three names exactly and case-sensitively, so "Tiny" or "medium" throw a UsageError
// that quotes the text given.
carrelo::testkit::WorkshopSize parseSize(std::string_view text) {
    using carrelo::testkit::WorkshopSize;
    if (text == "tiny") return WorkshopSize::Tiny;
    if (text == "small") return WorkshopSize::Small;
    if (text == "workshop") return WorkshopSize::Workshop;
    throw UsageError("unknown size '" + std::string(text) + "'");
}

// The whole text must parse as a Number. "--seed 12x" stops at 'x', which leaves end short of the
// text's end, so it is rejected instead of being read as 12. A leading '+' or space fails in
// std::from_chars, and "-1" fails for the unsigned seed.
template <class Number>
Number parseNumber(std::string_view text, const char* option) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        throw UsageError(std::string(option) + " needs a number, not '" + std::string(text) + "'");
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace carrelo::testkit;
    WorkshopOptions options;
    // Without this line the tool would write the Small set, because that is the WorkshopOptions
    // default.
    options.size = WorkshopSize::Workshop;
    std::string out;
    bool withPassword = true;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            // Returns the argument after the option and moves i past it, so the loop never reads
            // that value again as an option or as the output path. An option given last throws
            // instead of reading past argv.
            auto value = [&]() -> std::string_view {
                if (i + 1 >= argc) throw UsageError(std::string(arg) + " needs a value");
                return argv[++i];
            };
            // Help ends the run at once with status 0. Arguments before it have already been
            // checked, and arguments after it are ignored.
            if (arg == "-h" || arg == "--help") {
                std::cout << kUsage;
                return 0;
            } else if (arg == "--size") {
                options.size = parseSize(value());
            } else if (arg == "--scale") {
                options.scale = parseNumber<double>(value(), "--scale");
            } else if (arg == "--seed") {
                options.seed = parseNumber<std::uint64_t>(value(), "--seed");
            } else if (arg == "--money-as-text") {
                options.moneyAsText = true;
            } else if (arg == "--no-password") {
                withPassword = false;
            } else if (arg.starts_with("-")) {
                throw UsageError("unknown option " + std::string(arg));
            } else if (out.empty()) {
                out = arg;
            } else {
                throw UsageError("only one output file, please");
            }
        }
        if (out.empty()) throw UsageError("the output file is missing");
    } catch (const UsageError& e) {
        std::cerr << "carrelo-workshop: " << e.what() << "\n\n" << kUsage;
        return 2;
    }

    try {
        // The file carries the password the program will open it with: the
        // source database password setting. Never taken from the command line.
        if (withPassword) {
            // This replaces the default password of WorkshopOptions with the one from the
            // settings.
            options.password = carrelo::Settings::load().sourceDatabasePassword;
        } else {
            options.password.reset();
        }
        // The timing covers only generating and writing, not loading the settings.
        const auto start = std::chrono::steady_clock::now();
        const auto counts = writeWorkshop(out, options);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        std::int64_t total = 0;
        // at() throws std::out_of_range if writeWorkshop returned no count for one of these names.
        // The catch below turns that into exit status 1.
        for (const char* table : {"cliente", "produto", "porcentecnico", "marcaproduto",
                                  "ordemservico", "pecasaplicadas"}) {
            std::cout << table << ": " << counts.at(table) << " rows\n";
            total += counts.at(table);
        }
        // Formats with two decimals, so 3.456 seconds prints as "3.46".
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", elapsed.count());
        std::cout << "Wrote " << total << " rows to " << out << " in " << seconds << " s\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "carrelo-workshop: " << e.what() << "\n";
        return 1;
    }
}
