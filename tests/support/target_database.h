#pragma once
// Test helpers for a real target database (Firebird), shared by every test
// folder that needs one. Link `carrelo_test_support`.
//
// A fresh database per test, in its own folder under /tmp: a copy of one that
// the creation tool made with the embedded engine once per build directory,
// schema and character set (kept in $CARRELO_BINARY_DIR/test-templates).
// The guard's destructor removes the folder with the file:
//
//   carrelo::test::TemporaryTargetDatabase db;           // UTF8, embedded
//   carrelo::TargetConnection connection;                // declared after the guard,
//   connection.parameters = db.embedded();               // so it is gone first
//   connection.connect();
//
// Through the local server (127.0.0.1:3050, which scripts/firebird-server
// starts; scripts/test runs it before the tests):
//
//   ASSERT_TRUE(carrelo::test::localServerAnswers());    // fails with a clear message when down
//   carrelo::test::TemporaryTargetDatabase db({.forServer = true});
//   connection.parameters = db.throughServer();          // "localhost", SYSDBA, the settings'
//   password
//
// A test that needs the server must fail, not skip, when it is down.
// The embedded engine needs the Firebird lock folder (/tmp/firebird), which
// root can use; the tests run as root in CI.
#include <gtest/gtest.h>

#include <string>

#include "db/target_connection.h"

namespace carrelo::test {

class TemporaryTargetDatabase {
  public:
    struct Options {
        std::string characterSet = "UTF8";  // or "NONE"
        // Hand the folder and the file to the firebird user, so that the
        // server (which runs as that user) can open and write them.
        bool forServer = false;
        // The file's name in the test's folder; it may begin with folders of its
        // own (made for the test, handed on like the file).
        std::string fileName = "target.fdb";
    };

    // Creates the database; throws (failing the test) when it cannot.
    TemporaryTargetDatabase();
    explicit TemporaryTargetDatabase(Options options);
    ~TemporaryTargetDatabase();
    TemporaryTargetDatabase(const TemporaryTargetDatabase&) = delete;
    TemporaryTargetDatabase& operator=(const TemporaryTargetDatabase&) = delete;

    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }

    // Attachment through the embedded engine: no host.
    TargetParameters embedded() const;
    // Attachment through the local server: host "localhost", port 0, SYSDBA
    // and the default target password of the test settings.
    TargetParameters throughServer() const;

  private:
    std::string folder_;
    std::string path_;
};

// The default target password from the settings file (CARRELO_SETTINGS in
// the test environment); "plumtrees" as shipped.
std::string targetPassword();

// A new, empty folder under /tmp that the firebird user can reach (mode
// 0755), or own when `forServer`. The caller removes it.
std::string makeTemporaryFolder(bool forServer = false);

// Gives a file or folder to the firebird user (needed before the server may
// open a file that the embedded engine created as root).
void handToFirebirdUser(const std::string& path);

// Whether something accepts TCP connections on 127.0.0.1:port within a second.
bool serverAnswers(int port = 3050);

// For ASSERT_TRUE: success when the local server answers on 127.0.0.1:3050,
// else a failure that says how to start it.
::testing::AssertionResult localServerAnswers();

}  // namespace carrelo::test
