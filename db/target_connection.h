#pragma once
// The target connection (ZConexao_Firebird): one attachment to the Firebird
// database through the client library (loaded at run time) and the one
// transaction that every statement runs in. No ibase.h here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace carrelo {

class FirebirdApi;  // the client library's entry points

// Client library names in the order they are tried: the embedded flavour first.
std::vector<std::string> defaultClientLibraryNames();

struct TargetParameters {
    std::string host = "localhost";  // empty: attach without a host (embedded engine)
    int port = 0;                    // 0: the default port, not written
    std::string database;
    std::string user = "SYSDBA";
    std::string password;
};

// "localhost:" + path; "host/port:" + path for another port; the bare path without a host.
std::string attachmentString(const TargetParameters& p);
// DPB version 1: user name, password, character set; nothing else.
std::vector<std::uint8_t> databaseParameterBlock(const std::string& user,
                                                 const std::string& password,
                                                 const std::string& characterSet);
// TPB version 3: read committed, record versions, no wait.
std::vector<std::uint8_t> transactionParameterBlock();

class TargetConnection {
public:
    explicit TargetConnection(std::vector<std::string> libraryNames = defaultClientLibraryNames());
    ~TargetConnection();
    TargetConnection(const TargetConnection&) = delete;
    TargetConnection& operator=(const TargetConnection&) = delete;

    TargetParameters parameters;

    // Attaches (UTF8, then NONE when the database's default character set is
    // NONE) and starts the transaction. Does nothing when already connected.
    void connect();
    // Rolls back what is uncommitted, then detaches. Never throws.
    void disconnect() noexcept;
    bool connected() const;
    // Commit retaining: the work so far becomes permanent, the transaction goes on.
    void commit();
    // "UTF8" or "NONE": the character set of the attachment.
    const std::string& characterSet() const;
    // Statements prepared on this attachment since it was made (for the benchmark).
    std::uint64_t statementsPrepared() const;

    // For the statements.
    FirebirdApi& api() const;
    void* databaseHandle() const;     // isc_db_handle*
    void* transactionHandle() const;  // isc_tr_handle*

private:
    struct State;
    std::unique_ptr<State> state_;
    friend class TargetStatement;
};

}  // namespace carrelo
