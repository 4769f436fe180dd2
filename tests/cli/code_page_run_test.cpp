// The programs under a Latin-1 locale (pt_BR, ISO-8859-1), the Linux face of
// a Windows user whose Access driver hands texts over in the ANSI code page:
// the texts reach the target whole, in the attachment's character set, file
// names with accents name the user's files, and what the programs print is in
// the terminal's character set. And the runner under the C locale of a
// headless run, whose separators are no Brazilian user's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>

#include "common/regional_format.h"
#include "platform/code_page.h"
#include "testkit/workshop.h"
#include "tests/support/environment_skip.h"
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

// A check under each locale, into each character set, lists what the real
// run that follows lists: the texts a NONE target cannot carry under
// Latin-1 included, found by the check without writing them.
TEST_F(Latin1Locale, ACheckListsTheRowsTheRealRunThatFollowsLists) {
    const auto source = folder / "textos.mdb";
    unicodeTexts().write(source);
    int n = 0;
    for (const char* locale : {kLatin1, kUtf8}) {
        for (const char* characterSet : {"UTF8", "NONE"}) {
            SCOPED_TRACE(std::string(locale) + " into " + characterSet);
            const auto target = newTarget({.characterSet = characterSet});
            auto run = [&](const std::string& option, std::filesystem::path& report) {
                report = folder / ("report" + std::to_string(++n) + ".html");
                return runProgram(folder, locale, CARRELO_CLI_PROGRAM,
                                  "--embedded " + option + "--report " + quoted(report.string()) + " " +
                                      quoted(source.string()) + " " + quoted(target.string()));
            };
            std::filesystem::path checkReport, realReport;
            const ProcessResult check = run("--check ", checkReport);
            EXPECT_EQ(reader(target).count("CLIENTES"), 0);
            const ProcessResult real = run("", realReport);
            EXPECT_EQ(check.exitCode, real.exitCode) << check.err;
            EXPECT_EQ(check.err, real.err);
            EXPECT_EQ(statusLines(check.out), statusLines(real.out));
            const auto checked = readReport(checkReport);
            const auto written = readReport(realReport);
            if (!checked || !written) GTEST_SKIP() << "python3 is needed to read the reports back";
            EXPECT_EQ(checked->rows, written->rows);
            EXPECT_EQ(checked->listedOnPage, written->listedOnPage);
            if (std::string(locale) == kLatin1 && std::string(characterSet) == "NONE") {
                EXPECT_EQ(checked->listedOnPage, 3);
            }
        }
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

// The amounts of one target table, and the key that finds a row's twin in
// the other run's target.
struct AmountColumns {
    const char* table;
    std::vector<std::string> columns;  // key columns first
    std::set<std::size_t> typedAmounts;  // columns written as the source's text
};

const AmountColumns kAmounts[] = {
    {"PRODUTOS",
     {"PRO_DESCRICAO", "PRO_VALCUSTO", "PRO_VALVENDA", "PRO_VALMINIMO", "PRO_VALDESCONTO", "PRO_QTDLOTE",
      "PRO_QTDMAX", "PRO_QTDEST", "PRO_QTDMIN"},
     {}},
    {"ORDEMSERVICO", {"OS_CODORDEM", "OS_VALESTOQUE", "OS_VALMAOOBRA", "OS_VALTOTAL"}, {1, 2, 3}},
    {"PECASMANUAL",
     {"(select OS_CODORDEM from ORDEMSERVICO where OS_ID = PEM_IDOS)", "PEM_DESCRICAO", "PEM_QTD", "PEM_VALCUSTO",
      "PEM_VALDESC", "PEM_VALVENDA", "PEM_VALTOTAL"},
     {}},
    {"PECASESTOQUE",
     {"(select OS_CODORDEM from ORDEMSERVICO where OS_ID = PEE_IDOS)", "PEE_DESCRICAO", "PEE_QTD", "PEE_VALCUSTO",
      "PEE_VALDESC", "PEE_VALVENDA", "PEE_VALTOTAL", "PEE_VALMINIMO"},
     {}},
};

// The rows of a table with its typed amounts as numbers, read under the
// regional settings of the run that wrote them ("0,00" and "0.00" are one
// amount), so that only amounts are compared, never their spelling.
std::multiset<std::vector<std::string>> amountRows(TargetReader& db, const AmountColumns& a,
                                                   const RegionalSettings& settings) {
    std::multiset<std::vector<std::string>> rows;
    for (std::vector<std::string> row : db.rows(a.table, a.columns, a.columns.front())) {
        for (std::size_t column : a.typedAmounts) {
            long double value = 0;
            EXPECT_TRUE(parseNumber(row[column], settings, value)) << a.table << ": \"" << row[column] << "\"";
            row[column] = std::to_string(roundHalfEven(value * 10000.0L));
        }
        rows.insert(row);
    }
    return rows;
}

class CLocaleRun : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (std::system("locale -a 2>/dev/null | grep -qix 'pt_BR.utf8'") != 0) {
            GTEST_SKIP() << "the pt_BR.UTF-8 locale is missing (scripts/setup)";
        }
    }
};

// A workshop whose amounts an operator typed as texts ("R$ 78,71"), migrated
// headless under the C locale: the runner says first which separators it
// reads them with, and writes no amount that differs from the run under
// pt_BR; what it cannot read it refuses, each row with its line in the report.
// It used to write every such amount a hundred times larger, as written rows.
TEST_F(CLocaleRun, WritesNoAmountThatDiffersFromTheBrazilianRun) {
    const auto source = folder / "oficina.mdb";
    testkit::WorkshopOptions options;
    options.size = testkit::WorkshopSize::Small;
    options.seed = 5;
    options.moneyAsText = true;
    testkit::writeWorkshop(source, options);
    const auto brazilianTarget = newTarget();
    const auto cTarget = newTarget();
    const auto cReport = folder / "c.html";

    const ProcessResult brazilian =
        runProgram(folder, kUtf8, CARRELO_CLI_PROGRAM,
                   "--embedded --no-report " + quoted(source.string()) + " " + quoted(brazilianTarget.string()));
    const ProcessResult c = runProgram(folder, "LC_ALL=C", CARRELO_CLI_PROGRAM,
                                       "--embedded --report " + quoted(cReport.string()) + " " +
                                           quoted(source.string()) + " " + quoted(cTarget.string()));
    ASSERT_NE(brazilian.exitCode, 1) << brazilian.err;
    EXPECT_EQ(brazilian.err.find("C/POSIX"), std::string::npos) << brazilian.err;
    EXPECT_TRUE(c.err.starts_with("carrelo-cli: no regional settings are in force (the C/POSIX locale): the decimal "
                                  "separator is \".\" and the thousands separator \",\""))
        << c.err;

    TargetReader brazilianRows = reader(brazilianTarget);
    TargetReader cRows = reader(cTarget);
    for (const AmountColumns& a : kAmounts) {
        SCOPED_TRACE(a.table);
        std::multiset<std::vector<std::string>> expected =
            amountRows(brazilianRows, a, RegionalSettings::brazilian());
        std::vector<std::vector<std::string>> differing;
        for (const auto& row : amountRows(cRows, a, RegionalSettings::decimalPoint())) {
            const auto twin = expected.find(row);
            if (twin == expected.end()) {
                differing.push_back(row);
            } else {
                expected.erase(twin);
            }
        }
        EXPECT_EQ(differing.size(), 0u) << "written under C with amounts the pt_BR run did not write, the first: "
                                        << (differing.empty() ? "" : testing::PrintToString(differing.front()));
    }

    // The refused amounts are rows of the report, each with its box.
    const auto report = readReport(cReport);
    if (!report) GTEST_SKIP() << "python3 is needed to read the report back";
    int refusedAmounts = 0;
    for (const auto& row : report->rows) {
        if (row.at(kResult) == "falha" && row.at(kText).find("is an invalid float") != std::string::npos) {
            ++refusedAmounts;
        }
    }
    EXPECT_GT(refusedAmounts, 0) << c.err;
}

}  // namespace
}  // namespace carrelo::test
