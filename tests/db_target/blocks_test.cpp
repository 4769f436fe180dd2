// What the target adapter hands to the client library before any database is
// involved: the attachment string, the parameter blocks and the positional
// form of a statement with named parameters.
#include <gtest/gtest.h>

#include <ibase.h>

#include "db/sql_parameters.h"
#include "db/target_connection.h"
#include "db/target_server.h"

namespace carrelo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends b to a copy of a, so the expected blocks below can be written as a chain of items joined
// left to right.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds one block item: the code, a one-byte length, then the bytes of value, e.g. item(28,
// "SYSDBA") gives {28, 6, 'S', 'Y', 'S', 'D', 'B', 'A'}. The length is cast to one byte, so the
// cases keep every value under 256 bytes.
Bytes item(std::uint8_t code, const std::string& value) {
    Bytes b{code, static_cast<std::uint8_t>(value.size())};
    for (char c : value) b.push_back(static_cast<std::uint8_t>(c));
    return b;
}

// An empty host gives the bare path. Port 0 and port 3050 both leave the port out
// ("localhost:/x.fdb"), while any other port shown is written as host/port before the colon
// ("server/3051:/x.fdb"). Backslashes and spaces in the path pass unchanged.
TEST(AttachmentString, HostPortAndPath) {
    struct Case {
        std::string host;
        int port;
        std::string database;
        std::string expected;
    };
    const Case cases[] = {
        {"localhost", 0, "C:\\TAROVE\\Dados\\BancoTarove.fdb",
         "localhost:C:\\TAROVE\\Dados\\BancoTarove.fdb"},
        {"localhost", 0, "/var/lib/carrelo/alvo.fdb", "localhost:/var/lib/carrelo/alvo.fdb"},
        {"localhost", 3050, "/x.fdb", "localhost:/x.fdb"},
        {"server", 3051, "/x.fdb", "server/3051:/x.fdb"},
        {"", 0, "/tmp/embedded.fdb", "/tmp/embedded.fdb"},
        {"localhost", 0, "/caminho com espaço/a.fdb", "localhost:/caminho com espaço/a.fdb"},
    };
    for (const auto& c : cases) {
        TargetParameters p;
        p.host = c.host;
        p.port = c.port;
        p.database = c.database;
        // The streamed host, port and path name the failing case, since the loop alone would not
        // say which one it was.
        EXPECT_EQ(attachmentString(p), c.expected) << c.host << " " << c.port << " " << c.database;
    }
}

TEST(ParameterBlocks, DatabaseBlockHoldsUserPasswordCharacterSetAndTheUtf8FileNameMark) {
    // Version 1; user name (28), password (29), lc_ctype (48), each with a
    // one-byte length, then utf8_filename (77) with no value, and nothing else.
    struct Case {
        std::string user, password, characterSet;
        Bytes expected;
    };
    // An empty password is still written, as {29, 0}, an item of length zero. A password of spaces
    // is kept as given, not trimmed.
    const Case cases[] = {
        {"SYSDBA", "plumtrees", "UTF8",
         Bytes{1} + item(28, "SYSDBA") + item(29, "plumtrees") + item(48, "UTF8") + Bytes{77, 0}},
        {"SYSDBA", "plumtrees", "NONE",
         Bytes{1} + item(28, "SYSDBA") + item(29, "plumtrees") + item(48, "NONE") + Bytes{77, 0}},
        {"SYSDBA", "", "UTF8", Bytes{1} + item(28, "SYSDBA") + Bytes{29, 0} + item(48, "UTF8") + Bytes{77, 0}},
        {"SYSDBA", "  ", "UTF8", Bytes{1} + item(28, "SYSDBA") + item(29, "  ") + item(48, "UTF8") + Bytes{77, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(databaseParameterBlock(c.user, c.password, c.characterSet), c.expected)
            << c.characterSet;
    }
}

TEST(ParameterBlocks, OverlongPasswordIsRefusedWithoutShowingIt) {
    // 256 bytes is one more than a one-byte length can count. The builder must throw, and its
    // message must name the password without holding any run of its characters.
    std::string password(256, 'k');
    try {
        databaseParameterBlock("SYSDBA", password, "UTF8");
        FAIL() << "an overlong password was accepted";
    } catch (const std::runtime_error& error) {
        std::string message = error.what();
        EXPECT_NE(message.find("password"), std::string::npos) << message;
        EXPECT_EQ(message.find("kkkk"), std::string::npos) << message;
    }
}

TEST(ParameterBlocks, TransactionBlockIsReadCommittedRecordVersionNoWait) {
    // Version 3, read_committed (15), rec_version (17), nowait (7).
    EXPECT_EQ(transactionParameterBlock(), (Bytes{3, 15, 17, 7}));
}

// toPositional replaces each named parameter with ?. names holds the distinct names upper-cased in
// order of first use, and slots gives, for each ?, the index of its name in names. For example,
// ":Cod or :COD" gives names {"COD"} and slots {0, 0}. Names may hold digits, underscores and $,
// and a colon followed by a digit starts no name.
TEST(NamedParameters, BecomePositionalWithTheirNameMap) {
    struct Case {
        std::string sql;
        std::string positional;
        std::vector<std::string> names;
        std::vector<std::size_t> slots;
    };
    const Case cases[] = {
        {"Values (:CLI_COD, :CLI_NOME, :CLI_DTCAD,",
         "Values (?, ?, ?,",
         {"CLI_COD", "CLI_NOME", "CLI_DTCAD"},
         {0, 1, 2}},
        {"values(:PRO_CODPROD,:PRO_CODEAN13)",
         "values(?,?)",
         {"PRO_CODPROD", "PRO_CODEAN13"},
         {0, 1}},
        // One name used twice, in different cases, is one parameter.
        {"where A = :Cod or B = :COD", "where A = ? or B = ?", {"COD"}, {0, 0}},
        {"where A = :x\nand B = :y", "where A = ?\nand B = ?", {"X", "Y"}, {0, 1}},
        // Colons in literals, quoted names and comments stay as they are.
        {"select ':NAO', 'it''s :x' from T where A = :A",
         "select ':NAO', 'it''s :x' from T where A = ?",
         {"A"},
         {0}},
        {"select \"A:B\" from T", "select \"A:B\" from T", {}, {}},
        {"select 1 -- :C\nfrom T where A = :A /* :D */",
         "select 1 -- :C\nfrom T where A = ? /* :D */",
         {"A"},
         {0}},
        // A colon not followed by a name is no parameter.
        {"select '12:30', 1 :2 from T", "select '12:30', 1 :2 from T", {}, {}},
        {"insert into T (A) values (:A_1$)", "insert into T (A) values (?)", {"A_1$"}, {0}},
    };
    for (const auto& c : cases) {
        auto result = toPositional(c.sql);
        EXPECT_EQ(result.text, c.positional) << c.sql;
        EXPECT_EQ(result.names, c.names) << c.sql;
        EXPECT_EQ(result.slots, c.slots) << c.sql;
    }
}

// A lookup that finds nothing returns names.size(), so a prefix such as "OS_ID" of "OS_IDCLI" does
// not count as a match.
TEST(NamedParameters, NamesAreFoundWithoutRegardToCase) {
    auto result = toPositional("values (:OS_IDCLI, :os_obs)");
    EXPECT_EQ(findName(result.names, "os_idcli"), 0u);
    EXPECT_EQ(findName(result.names, "OS_OBS"), 1u);
    EXPECT_EQ(findName(result.names, "OS_ID"), result.names.size());
}

// What isc_database_info answers about the server and the database.
TEST(ServerInfo, TheEnginesVersionAndTheOdsOfTheDatabase) {
    // Builds the value of the version item: a count byte, then each string preceded by its
    // one-byte length.
    auto text = [](std::initializer_list<std::string> items) {
        std::string v(1, static_cast<char>(items.size()));
        for (const auto& item : items) v += static_cast<char>(item.size()) + item;
        return v;
    };
    // Builds an info item: the code, a two-byte length with the low byte first, then the value.
    auto item = [](int code, const std::string& value) {
        std::string b(1, static_cast<char>(code));
        b += static_cast<char>(value.size() & 0xFF);
        b += static_cast<char>(value.size() >> 8);
        return b + value;
    };
    // The ODS numbers come as four-byte integers here and as two-byte ones in the Windows case.
    // The parser must therefore read the width each item states rather than a fixed one.
    const std::string ods11 = item(isc_info_ods_version, std::string("\x0b\x00\x00\x00", 4)) +
                              item(isc_info_ods_minor_version, std::string("\x02\x00\x00\x00", 4));
    struct Case {
        const char* what;
        std::string buffer;
        std::string version;
        int major, minor, odsMajor, odsMinor;
    };
    // When several version strings come, only the first is kept, and its "2.5" gives major 2 and
    // minor 5. A missing version still lets the ODS be read. A text with no number keeps the text,
    // with zeros for the numbers. A buffer cut after 12 bytes, inside the version item, gives
    // nothing at all, and so does isc_info_truncated.
    const Case cases[] = {
        {"a 2.5 server, through the 3.0 client: the engine first, then the links",
         item(isc_info_firebird_version,
              text({"LI-V2.5.9.27156 Firebird 2.5", "LI-V2.5.9.27156 Firebird 2.5/tcp (vm)/P12",
                    "LI-V3.0.11.33637 Firebird 3.0/tcp (vm)/P12"})) +
             ods11 + std::string(1, isc_info_end),
         "LI-V2.5.9.27156 Firebird 2.5", 2, 5, 11, 2},
        {"the embedded 3.0 engine on Windows",
         item(isc_info_firebird_version, text({"WI-V3.0.11.33703 Firebird 3.0"})) +
             item(isc_info_ods_version, std::string("\x0c\x00", 2)) +
             item(isc_info_ods_minor_version, std::string("\x00\x00", 2)) + std::string(1, isc_info_end),
         "WI-V3.0.11.33703 Firebird 3.0", 3, 0, 12, 0},
        {"no version: unknown, the ODS still read", ods11 + std::string(1, isc_info_end), "", 0, 0, 11, 2},
        {"a version of no known form", item(isc_info_firebird_version, text({"Firebird"})), "Firebird", 0, 0, 0, 0},
        {"cut short", item(isc_info_firebird_version, text({"LI-V2.5.9.27156 Firebird 2.5"})).substr(0, 12), "", 0,
         0, 0, 0},
        {"truncated", std::string(1, isc_info_truncated), "", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TargetServer server = serverFromInfo(c.buffer);
        EXPECT_EQ(server.version, c.version) << c.what;
        EXPECT_EQ(server.major, c.major) << c.what;
        EXPECT_EQ(server.minor, c.minor) << c.what;
        EXPECT_EQ(server.odsMajor, c.odsMajor) << c.what;
        EXPECT_EQ(server.odsMinor, c.odsMinor) << c.what;
    }
    // describe joins the version text and ", ODS major.minor".
    EXPECT_EQ(serverFromInfo(cases[0].buffer).describe(), "LI-V2.5.9.27156 Firebird 2.5, ODS 11.2");
}

}  // namespace
}  // namespace carrelo
