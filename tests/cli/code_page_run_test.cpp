// The programs under a Latin-1 locale (pt_BR, ISO-8859-1), the Linux face of
// a Windows user whose Access driver hands texts over in the ANSI code page:
// the texts reach the target whole, in the attachment's character set, file
// names with accents name the user's files, and what the programs print is in
// the terminal's character set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>

#include "platform/code_page.h"
#include "testkit/workshop.h"
#include "tests/support/environment_skip.h"
#include "tests/transfer/engine_fixture.h"

namespace carrelo::test {
namespace {

constexpr const char* kLatin1 = "LC_ALL=pt_BR";
constexpr const char* kUtf8 = "LC_ALL=pt_BR.UTF-8";

struct ProcessResult {
    int exitCode;
    std::string out, err;
};

// Runs `program` with its arguments (already quoted for the shell) under the
// environment assignments given.
ProcessResult runProgram(const std::filesystem::path& folder, const std::string& environment,
                         const std::string& program, const std::string& arguments) {
    const auto outFile = folder / "stdout.txt";
    const auto errFile = folder / "stderr.txt";
    const std::string command = environment + " '" + program + "' " + arguments + " >'" + outFile.string() +
                                "' 2>'" + errFile.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    auto slurp = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(outFile), slurp(errFile)};
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The status lines of a run: what it printed before its summary.
std::string statusLines(const std::string& out) { return out.substr(0, out.find("\n\ntable ")); }

bool latin1LocaleExists() {
    return std::system("locale -a 2>/dev/null | grep -qix 'pt_BR'") == 0 &&
           std::system("locale -a 2>/dev/null | grep -qix 'pt_BR.utf8'") == 0;
}

const char* const kTables[][2] = {{"CLIENTES", "CLI_ID"},       {"PRODUTOS", "PRO_ID"},
                                  {"TIPOPRODUTO", "TP_ID"},     {"MARCAS", "MA_ID"},
                                  {"ORDEMSERVICO", "OS_ID"},    {"PECASMANUAL", "PEM_ID"},
                                  {"PECASESTOQUE", "PEE_ID"}};

class Latin1Locale : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!latin1LocaleExists())
            CARRELO_SKIP_WITHOUT(OnTheMachine)
                << "the pt_BR and pt_BR.UTF-8 locales are missing (scripts/setup)";
    }
};

// The small workshop is full of accented names, streets and descriptions:
// under Latin-1 every one of them arrives as under UTF-8, and into a target
// without character set each arrives as the bytes the source driver gave.
TEST_F(Latin1Locale, ARunWritesTheSameRowsAndTextsAsUnderUtf8) {
    const auto source = folder / "oficina.mdb";
    testkit::WorkshopOptions options;
    options.size = testkit::WorkshopSize::Small;
    testkit::writeWorkshop(source, options);
    const auto utf8Target = newTarget();
    const auto latin1Target = newTarget();
    const auto noneTarget = newTarget({.characterSet = "NONE"});

    auto run = [&](const char* locale, const std::filesystem::path& target) {
        return runProgram(folder, locale, CARRELO_CLI_PROGRAM,
                          "--embedded --no-report " + quoted(source.string()) + " " + quoted(target.string()));
    };
    const ProcessResult utf8 = run(kUtf8, utf8Target);
    const ProcessResult latin1 = run(kLatin1, latin1Target);
    const ProcessResult none = run(kLatin1, noneTarget);

    // Some rows of the small workshop are refused by design (an order of a
    // missing client, a part without a code are skipped; none fails on its texts).
    EXPECT_EQ(latin1.exitCode, utf8.exitCode) << latin1.err;
    EXPECT_EQ(none.exitCode, utf8.exitCode) << none.err;
    // What they print is the same, in each terminal's character set.
    EXPECT_EQ(codePageToUtf8(statusLines(latin1.out), "ISO-8859-1"), statusLines(utf8.out));
    EXPECT_EQ(codePageToUtf8(latin1.err, "ISO-8859-1"), utf8.err);
    EXPECT_NE(latin1.out.find("Transfer\xEAncia dos registros de pe\xE7" "as aplicadas conclu\xED" "da\n"),
              std::string::npos)
        << latin1.out;

    TargetReader utf8Rows = reader(utf8Target);
    TargetReader latin1Rows = reader(latin1Target);
    TargetReader noneRows = reader(noneTarget);
    int accented = 0;
    for (const auto& [table, key] : kTables) {
        SCOPED_TRACE(table);
        const Rows expected = utf8Rows.everyRow(table, key);
        EXPECT_GT(expected.size(), 0u);
        EXPECT_EQ(latin1Rows.everyRow(table, key), expected);
        const Rows bytes = noneRows.everyRow(table, key);
        ASSERT_EQ(bytes.size(), expected.size());
        for (std::size_t r = 0; r < expected.size(); ++r) {
            for (std::size_t c = 0; c < expected[r].size(); ++c) {
                const std::string asDelivered = utf8ToCodePage(expected[r][c], "ISO-8859-1");
                accented += asDelivered != expected[r][c];
                ASSERT_EQ(bytes[r][c], asDelivered) << "row " << r + 1 << ", column " << c + 1;
            }
        }
    }
    EXPECT_GT(accented, 100);  // the comparison saw accents, not only ASCII
}

// Folders and files named under Latin-1 (as that user's shell names them):
// the creation tool makes the target there, the runner reads the source and
// writes its report there, and the paths they print are the user's own.
TEST_F(Latin1Locale, AccentedPathsNameTheUsersFiles) {
    const std::string place = folder.string() + "/S\xE3o Jo\xE3o (c\xF3pia)";
    ASSERT_EQ(std::system(("mkdir -p " + quoted(place)).c_str()), 0);
    const std::string source = place + "/oficina velha.mdb";
    testkit::WorkshopOptions options;
    options.size = testkit::WorkshopSize::Tiny;
    testkit::writeWorkshop(folder / "tiny.mdb", options);
    ASSERT_EQ(std::system(("cp '" + (folder / "tiny.mdb").string() + "' " + quoted(source)).c_str()), 0);
    const std::string target = place + "/cria\xE7\xE3o.fdb";
    const std::string report = place + "/relat\xF3rio.html";

    const ProcessResult created = runProgram(folder, kLatin1, CARRELO_CREATEDB_PROGRAM, "--embedded " + quoted(target));
    ASSERT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(created.out, "Created " + target + " (UTF8)\n");
    EXPECT_TRUE(std::filesystem::exists(target));

    const ProcessResult again = runProgram(folder, kLatin1, CARRELO_CREATEDB_PROGRAM, "--embedded " + quoted(target));
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("The file " + target + " already exists"), std::string::npos) << again.err;

    // A message that names a path names it as the user wrote it: here the
    // Access driver's, through the driver manager, in the locale's character set.
    const std::string missing = place + "/n\xE3o existe.mdb";
    const ProcessResult refused = runProgram(folder, kLatin1, CARRELO_CLI_PROGRAM,
                                             "--embedded --no-report " + quoted(missing) + " " + quoted(target));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("'" + missing + "'"), std::string::npos) << refused.err;

    const ProcessResult run = runProgram(folder, kLatin1, CARRELO_CLI_PROGRAM,
                                         "--embedded --report " + quoted(report) + " " + quoted(source) + " " +
                                             quoted(target));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\nReport: " + report + "\n"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(report));
    EXPECT_TRUE(std::filesystem::exists(place + "/relat\xF3rio.csv"));
    // Read back under an ASCII name: this test runs under UTF-8, where the
    // client would take the accented name for another file.
    std::filesystem::copy_file(target, folder / "written.fdb");
    std::filesystem::remove(target);
    EXPECT_EQ(reader(folder / "written.fdb").count("ORDEMSERVICO"), 4);

}

}  // namespace
}  // namespace carrelo::test
