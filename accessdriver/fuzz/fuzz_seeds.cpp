// Writes the seed databases of the fuzz target into a folder: small files
// with every column type, long memos, NULLs and a password, and a copy of
// any file given after the folder.
#include <filesystem>
#include <iostream>

#include "testkit/mdb_writer.h"

using namespace carrelo::testkit;

// Takes the output folder and any files to copy into it. Returns 2 when no folder is given, 1 when
// writing or copying throws, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: carrelo_fuzz_seeds <folder> [file...]\n";
        return 2;
    }
    std::filesystem::path folder = argv[1];
    // Whatever the folder already held is deleted, so only the seeds written below remain.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Table every{"tipos", everyColumnType(), {}};
    every.rows.push_back({true, std::int64_t{7}, std::int64_t{-3}, std::int64_t{100000}, 1.5, -0.25,
                          Currency{12345}, DateTime{1850, 1, 2, 3, 4, 5}, std::string("Ação"),
                          std::string(5000, 'm')});
    // A row of ten default-constructed values.
    every.rows.push_back(Row(10, Value{}));
    every.rows.push_back({false, std::int64_t{255}, std::int64_t{32767}, std::int64_t{-1}, -1e30, 1e300,
                          Currency{-1}, DateTime{9999, 12, 31, 23, 59, 59}, std::string("abc"), std::string("curto")});
    Table names{"marcas", {{"codigo", ColumnType::LongInteger, 0}, {"nome", ColumnType::Text, 30}}, {}};
    // Names that differ only in letter case or accent, so ordering by text has near-equal names to
    // settle.
    for (const char* n : {"Philco", "LG", "lg", "Élgin", "Elgin"}) {
        names.rows.push_back({std::int64_t(names.rows.size()), std::string(n)});
    }
    try {
        MdbOptions locked;
        locked.password = "KDX4630";
        locked.creationDate = DateTime{2011, 3, 14, 9, 26, 53};
        writeMdb(folder / "every-type.mdb", {every}, locked);
        // This seed is written without a password.
        writeMdb(folder / "names.mdb", {names}, MdbOptions{std::nullopt, DateTime{2011, 3, 14}});
        for (int i = 2; i < argc; ++i) {
            // copy_file throws when a file of that name is already in the folder, for example a
            // second file with the same name from another folder, and the run then ends with
            // status 1.
            std::filesystem::copy_file(argv[i], folder / std::filesystem::path(argv[i]).filename());
        }
    } catch (const std::exception& e) {
        std::cerr << "carrelo_fuzz_seeds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
