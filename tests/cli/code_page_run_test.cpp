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
#include "tests/transfer/engine_fixture.h"
#include "tests/transfer/report_reader.h"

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
        if (!latin1LocaleExists()) GTEST_SKIP() << "the pt_BR and pt_BR.UTF-8 locales are missing (scripts/setup)";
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

// Jet stores Unicode. Into a UTF8 target every character arrives, whatever
// the locale's code page lacks; into a NONE target the code page's bytes are
// stored, as before, and each row whose texts lost characters is written all
// the same and listed in the report with the source's text and the stored one.
TEST_F(Latin1Locale, TextsOutsideTheCodePageReachAUtf8TargetAndAreReportedFromANoneTarget) {
    const std::string& euro = kUnicodeName;
    const std::string& dash = kUnicodeStreet;
    const std::string& quotes = kUnicodeExtra;
    const std::string& beyond = kUnicodeDistrict;
    const std::string& brand = kUnicodeBrand;
    const auto source = folder / "textos.mdb";
    unicodeTexts().write(source);

    const std::vector<std::string> exact = {euro, dash, quotes, beyond, "Jos\xC3\xA9", brand};
    struct Case {
        const char* locale;
        const char* characterSet;
        std::vector<std::string> stored;  // the client's four texts, the second client's name, the brand
        std::vector<std::string> warnings;  // "table;position;text" of each row listed with a warning
    };
    const Case cases[] = {
        {kLatin1, "UTF8", exact, {}},
        {kUtf8, "UTF8", exact, {}},
        {kUtf8, "NONE", exact, {}},  // a UTF-8 system stores UTF-8 bytes: nothing lost
        {kLatin1, "NONE",
         {"Oficina ? 10", "Rua A ? B", "?Fundos? ?x?", "Loja ? ?", "Jos\xE9", "L\xFAmen ?"},
         {"cliente;1;nomecliente: \"" + euro + "\" na origem, gravado como \"Oficina ? 10\"; endereco: \"" + dash +
              "\" na origem, gravado como \"Rua A ? B\"; complemento: \"" + quotes +
              "\" na origem, gravado como \"?Fundos? ?x?\"; bairro: \"" + beyond +
              "\" na origem, gravado como \"Loja ? ?\"",
          "marcaproduto;1;marcaaparelho: \"" + brand + "\" na origem, gravado como \"L\xC3\xBAmen ?\"",
          "ordemservico;1;marca: \"" + brand + "\" na origem, gravado como \"L\xC3\xBAmen ?\""}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " into " + c.characterSet);
        const auto target = newTarget({.characterSet = c.characterSet});
        const auto report = folder / ("report" + std::to_string(++n) + ".html");
        const ProcessResult run =
            runProgram(folder, c.locale, CARRELO_CLI_PROGRAM,
                       "--embedded --report " + quoted(report.string()) + " " + quoted(source.string()) + " " +
                           quoted(target.string()));
        EXPECT_EQ(run.exitCode, 0) << run.err;

        TargetReader rows = reader(target);
        const Rows clients =
            rows.rows("CLIENTES", {"CLI_NOME", "CLI_END", "CLI_COMPLEMENTO", "CLI_BAIRRO"}, "CLI_COD");
        ASSERT_EQ(clients.size(), 2u);
        std::vector<std::string> stored(clients[0].begin(), clients[0].end());
        stored.push_back(clients[1][0]);
        stored.push_back(rows.value("select MA_NOME as V from MARCAS"));
        EXPECT_EQ(stored, c.stored);
        // The order found its brand by the same text, stored either way.
        EXPECT_EQ(rows.value("select OS_IDMARCA as V from ORDEMSERVICO"), rows.value("select MA_ID as V from MARCAS"));

        const auto read = readReport(report);
        if (!read) GTEST_SKIP() << "python3 is needed to read the report back";
        std::vector<std::string> warnings;
        for (const auto& record : read->rows) {
            EXPECT_EQ(record[kResult], "gravado com aviso");
            EXPECT_EQ(record[kProblem],
                      "Gravado com aviso: texto com caracteres que o banco de destino n\xC3\xA3o p\xC3\xB4" "de guardar");
            warnings.push_back(record[kTable] + ";" + record[kPosition] + ";" + record[kText]);
        }
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(read->listedOnPage, static_cast<int>(c.warnings.size()));
    }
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
