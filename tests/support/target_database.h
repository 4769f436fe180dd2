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
//
// Against the Firebird 2.5 server: a test program run with
// CARRELO_TEST_TARGET=fb25 (the Fb25.* tests, label fb25, which scripts/test
// runs once scripts/firebird25-server has started that server) makes every
// database through the 2.5 server (ODS 11.2, as that server makes them), and
// "the server" is that one: throughServer(), serverHost(), localServerAnswers()
// and target() all lead to it. The server is named by CARRELO_FB25_PORT and
// CARRELO_FB25_DIR (a folder it can write); without them every test of the
// program skips, with one line saying why. The embedded engine (Firebird 3)
// cannot open those databases: a test meant for both uses target().
//
// In the Windows build, whose tests run under Wine, every test program runs
// against the 2.5 server (the Windows client holds no embedded engine). The
// server is a Linux program: the paths a test gives it (path(), folder(),
// makeTemporaryFolder()) are this machine's, and the test's own file
// operations go through onThisSide(), the same file as the Windows program
// names it (Z:\ is the folder CARRELO_WINE_ROOT names, / unless set: the
// 32-bit Wine sees only its own root, inside which the databases then live).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
    // Attachment through the local server: host "localhost", port 0 (the 2.5
    // server's port against it), SYSDBA and the default target password of
    // the test settings.
    TargetParameters throughServer() const;
    // The attachment a test meant for every target uses: the embedded engine,
    // or the 2.5 server when the suite runs against it.
    TargetParameters target() const;

  private:
    std::string folder_;
    std::string path_;
};

// The default target password from the settings file (CARRELO_SETTINGS in
// the test environment); "plumtrees" as shipped.
std::string targetPassword();

// Attaches to `target` as its administrator with `items` added to the
// database parameter block (forced writes, read-only mode, shutdown), as gfix
// does, then detaches; throws FirebirdError when the server refuses.
void administer(const TargetParameters& target, const std::vector<char>& items);

// The Firebird 2.5 server named by CARRELO_FB25_PORT and CARRELO_FB25_DIR;
// empty when either is unset.
struct Fb25Server {
    int port = 0;
    std::string folder;  // the server can write here
};
std::optional<Fb25Server> fb25Server();

// Whether this run of the tests is against the 2.5 server (CARRELO_TEST_TARGET=fb25).
bool againstFb25();

// "localhost", or "localhost/PORT" for the 2.5 server: the host as a run, the
// runner or the creation tool takes it.
std::string serverHost();

// The host of a run into target(): empty (the embedded engine), or serverHost().
std::string targetHost();

#ifndef _WIN32
// Runs gfix with `switches` on the database at `path` (target()), the
// password through its standard input. Returns gfix's exit status.
int gfix(const std::string& path, const std::string& switches);
#endif

// A new, empty folder under /tmp that the firebird user can reach (mode
// 0755), or own when `forServer`; in the 2.5 server's folder against it.
// The caller removes it (through onThisSide()).
std::string makeTemporaryFolder(bool forServer = false);

// A path as the server reads it, as this program reaches the same file:
// itself on Linux, its Z:\ name under Wine.
std::filesystem::path onThisSide(const std::string& serverPath);

// Gives a file or folder to the firebird user (needed before the server may
// open a file that the embedded engine created as root).
void handToFirebirdUser(const std::string& path);

// Whether something accepts TCP connections on 127.0.0.1:port within a second.
bool serverAnswers(int port = 3050);

// For ASSERT_TRUE: success when the local server (the 2.5 server against it)
// answers, else a failure that says how to start it.
::testing::AssertionResult localServerAnswers();

}  // namespace carrelo::test
