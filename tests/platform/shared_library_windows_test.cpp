// Client libraries on Windows: the adapters' names tried in order, the first
// that loads kept, and an error that lists them all when none does.
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <string>

#include "db/odbc_api.h"
#include "db/target_connection.h"

using namespace carrelo;

TEST(ClientLibrariesWindows, NoFirebirdClientIsAnErrorListingEveryNameInOrder) {
    // No Firebird client for Windows is installed where these tests run.
    TargetConnection connection;
    connection.parameters.database = "C:\\TAROVE\\Dados\\BancoTarove.fdb";
    connection.parameters.password = "not-shown";
    try {
        connection.connect();
        FAIL() << "a Firebird client library loaded";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Could not load the Firebird client library; tried: "
                               "fbclientd25.dll, fbclientd.dll, fbclient25.dll, fbclient.dll"),
                  std::string::npos)
            << message;
        EXPECT_EQ(message.find("not-shown"), std::string::npos) << message;
    }
}

TEST(ClientLibrariesWindows, TheFirstNameThatLoadsIsKeptAndItsEntryPointsResolve) {
    EXPECT_EQ(OdbcApi::defaultNames(), std::vector<std::string>{"odbc32.dll"});
    SharedLibrary library =
        SharedLibrary::loadFirst({"no-such-library.dll", "odbc32.dll", "kernel32.dll"}, "ODBC driver manager");
    EXPECT_EQ(library.name(), "odbc32.dll");
    EXPECT_NE(library.symbol("SQLDriverConnect"), nullptr);
    EXPECT_EQ(library.findSymbol("NoSuchEntryPoint"), nullptr);
    EXPECT_THROW(library.symbol("NoSuchEntryPoint"), std::runtime_error);
}
