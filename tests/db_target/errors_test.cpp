// What a FirebirdError keeps of the client library's status vector: the codes
// that tell a refused row from a database that cannot go on.
#include <gtest/gtest.h>
#include <ibase.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "db/firebird_api.h"
#include "db/target_connection.h"
#include "db/target_statement.h"
#include "tests/support/target_database.h"

namespace carrelo {
namespace {

// A string argument travels in the status vector as its address stored in one ISC_STATUS word.
ISC_STATUS address(const char* text) {
    return reinterpret_cast<ISC_STATUS>(text);
}

// statusCodes keeps only the codes that follow isc_arg_gds and skips each argument by its kind:
// isc_arg_cstring takes two words, its length and its address, and the others take one. In the
// second case the value of isc_arg_number is itself isc_arg_gds, which must be skipped, not read
// as a new code. A code of 0 gives no codes, and a warning's code is not kept.
TEST(FirebirdStatusCodes, TheErrorCodesInOrderWithoutArgumentsOrWarnings) {
    const char* name = "INTEG_1";
    const char* state = "23000";
    struct Case {
        const char* what;
        std::vector<ISC_STATUS> vector;
        std::vector<long> codes;
    };
    const Case cases[] = {
        {"no error", {isc_arg_gds, 0, isc_arg_end}, {}},
        {"arguments of one and two words",
         {isc_arg_gds, isc_unique_key_violation, isc_arg_string, address(name), isc_arg_cstring, 1,
          address(name), isc_arg_number, isc_arg_gds, isc_arg_gds, isc_no_dup, isc_arg_sql_state,
          address(state), isc_arg_end},
         {isc_unique_key_violation, isc_no_dup}},
        {"an operating-system code, then a warning",
         {isc_arg_gds, isc_io_error, isc_arg_string, address(name), isc_arg_unix, 28, isc_arg_gds,
          isc_io_write_err, isc_arg_warning, isc_read_only_database, isc_arg_end},
         {isc_io_error, isc_io_write_err}},
    };
    for (const auto& c : cases) EXPECT_EQ(statusCodes(c.vector.data()), c.codes) << c.what;
    // gdsCode is the first code kept, while hasCode looks through all of them.
    FirebirdError error("x", -803, {isc_unique_key_violation, isc_no_dup});
    EXPECT_EQ(error.gdsCode(), isc_unique_key_violation);
    EXPECT_TRUE(error.hasCode(isc_no_dup));
    EXPECT_FALSE(error.hasCode(isc_read_only_database));
}

// Inserts one brand; the error it raises, if any.
std::optional<FirebirdError> insertBrand(TargetConnection& connection) {
    const RegionalSettings settings = RegionalSettings::brazilian();
    TargetCommand insert(connection, settings);
    insert.addLine("Insert into MARCAS (MA_NOME) Values (:MA_NOME)");
    insert.setText("MA_NOME", "Philco");
    try {
        insert.execute();
        connection.commit();
    } catch (const FirebirdError& error) {
        return error;
    }
    return std::nullopt;
}

TEST(FirebirdErrorCodes, ADatabaseThatCannotGoOnIsToldApartFromARefusedRow) {
    ASSERT_TRUE(test::localServerAnswers());
    struct Case {
        const char* what;
        std::vector<char> before;  // done to the database before the run connects
        std::vector<char> during;  // and after
        std::vector<long> expected;  // one of them at least
    };
    // before is applied to the database before the run connects, and during after it connects but
    // before the insert. A case passes when the error carries any one of its expected codes.
    const Case cases[] = {
        {"read-only", {isc_dpb_set_db_readonly, 1, 1}, {}, {isc_read_only_database}},
        // The server may drop the connection before the next request reaches
        // the attachment it shut down.
        {"shut down under the run",
         {},
         {isc_dpb_shutdown, 1, isc_dpb_shut_force | isc_dpb_shut_single, isc_dpb_shutdown_delay, 2, 0,
          0},
         {isc_att_shutdown, isc_shutdown, isc_network_error, isc_net_read_err, isc_net_write_err}},
    };
    for (const auto& c : cases) {
        test::TemporaryTargetDatabase db({.forServer = true});
        if (!c.before.empty()) test::administer(db.throughServer(), c.before);
        TargetConnection connection;
        connection.parameters = db.throughServer();
        connection.connect();
        if (!c.during.empty()) test::administer(db.throughServer(), c.during);
        auto error = insertBrand(connection);
        ASSERT_TRUE(error) << c.what;
        std::string codes;
        for (long code : error->codes()) codes += std::to_string(code) + " ";
        EXPECT_TRUE(std::any_of(c.expected.begin(), c.expected.end(),
                                [&](long code) { return error->hasCode(code); }))
            << c.what << ": " << error->what() << " [" << codes << "]";
        // Neither case may carry the code of a refused row.
        EXPECT_FALSE(error->hasCode(isc_unique_key_violation)) << c.what;
    }
}

}  // namespace
}  // namespace carrelo
