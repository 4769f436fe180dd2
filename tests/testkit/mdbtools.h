#pragma once
// Runs the mdbtools command-line programs, the independent reader of the files
// that testkit writes, and parses what they print.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace carrelo::testkit::test {

using carrelo::test::TempFolder;

struct CommandResult {
    int status = 0;  // the exit code
    std::string out;
    std::string err;
};

// Runs a shell command line with its output captured.
CommandResult run(const std::string& command);

// Runs an mdbtools program on `file` with `arguments` (already quoted where
// needed); throws with the program's error output when it fails.
std::string mdbtool(const std::string& program, const std::filesystem::path& file,
                    const std::string& arguments = "");

// A cell of mdb-export's CSV; NULL (and, for mdbtools, the empty text) is nullopt.
using Cell = std::optional<std::string>;
using Record = std::vector<Cell>;

struct Export {
    std::vector<std::string> header;
    std::vector<Record> rows;
    // The index of a column by name; throws when there is none.
    std::size_t column(const std::string& name) const;
};

// mdb-export of one table, dates as "YYYY-MM-DD hh:mm:ss".
Export exportTable(const std::filesystem::path& file, const std::string& table);

// Parses mdb-export's CSV: quoted fields may hold commas, doubled quotes and
// line breaks; the unquoted word NULL is a NULL cell.
std::vector<Record> parseCsv(const std::string& text);

std::string quote(const std::filesystem::path& path);

// A file of this test folder's data directory.
std::filesystem::path testData(const std::string& name);

std::string readFile(const std::filesystem::path& path);

}  // namespace carrelo::testkit::test
