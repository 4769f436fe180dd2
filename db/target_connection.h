#pragma once
// The target connection (ZConexao_Firebird): one attachment to the Firebird
// database through the client library (loaded at run time) and the one
// transaction that every statement runs in. No ibase.h here.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/firebird_api.h"  // FirebirdError, which connect() and commit() throw
#include "db/target_server.h"

namespace carrelo {

// The attachment's handles; its definition is private to the adapter.
struct FirebirdAttachment;

// Client library names in the order they are tried: the embedded flavour first.
std::vector<std::string> defaultClientLibraryNames();

struct TargetParameters {
    std::string host = "localhost";  // empty: attach without a host (embedded engine)
    int port = 0;                    // 0: the default port, not written
    std::string database;
    std::string user = "SYSDBA";
    std::string password;
    // How long an attachment through a server may wait for it to answer;
    // 0: as long as the client library waits.
    int connectTimeoutSeconds = 30;
};

// Whether a connection attempt that was given up is still inside the client
// library: a program that ends then ends at once, without the library's own
// cleanup, which would wait for the server's answer first.
bool abandonedAttachmentsRunning();

// The operator stopped a connection attempt before the server answered.
class ConnectStopped : public std::runtime_error {
public:
    ConnectStopped() : std::runtime_error("The connection attempt was stopped") {}
};

// "localhost:" + path; "host/port:" + path for another port; the bare path without a host.
std::string attachmentString(const TargetParameters& p);
// DPB version 1: user name, password, character set, and the mark that the
// file name is UTF-8; nothing else.
std::vector<std::uint8_t> databaseParameterBlock(const std::string& user,
                                                 const std::string& password,
                                                 const std::string& characterSet);
// TPB version 3: read committed, record versions, no wait; each reserved
// table for protected write (others may read it, none may write it).
std::vector<std::uint8_t> transactionParameterBlock(const std::vector<std::string>& reservedTables = {});

// Creates the database file that `target` names (through the client library,
// dialect 3) with the given default character set and page size, then
// detaches. The library refuses a file that already exists.
void createDatabaseFile(const TargetParameters& target, const std::string& characterSet,
                        int pageSize,
                        const std::vector<std::string>& libraryNames = defaultClientLibraryNames());

class TargetConnection {
public:
    explicit TargetConnection(std::vector<std::string> libraryNames = defaultClientLibraryNames());
    ~TargetConnection();
    TargetConnection(const TargetConnection&) = delete;
    TargetConnection& operator=(const TargetConnection&) = delete;

    TargetParameters parameters;

    // Attaches (UTF8, then NONE when the database's default character set is
    // NONE) and starts the transaction. Does nothing when already connected.
    // While the attachment is under way, `stopRequested` is asked a few
    // times a second: true gives up the attempt (ConnectStopped), which the
    // client library may finish on its own later, unheard.
    void connect(const std::function<bool()>& stopRequested = {});
    // Rolls back what is uncommitted, then detaches. Never throws.
    void disconnect() noexcept;
    // For a connection that is gone: lets go of the attachment without
    // asking the server anything more (a request on it may never be
    // answered); the server undoes what was not committed. Its statements'
    // handles are void.
    void forget() noexcept;
    bool connected() const;
    // Commit retaining: the work so far becomes permanent, the transaction goes on.
    void commit();
    // Rollback retaining: the work since the last commit is undone, the
    // transaction (and what it reserved) goes on.
    void rollBack();
    // Ends the transaction, undoing what it did not commit, and starts one that
    // reserves these tables for protected write until it ends; none: a plain
    // transaction. A reservation that another connection holds is refused at
    // once (no wait): the plain transaction is started again and the error
    // thrown.
    void reserve(const std::vector<std::string>& tables);
    // "UTF8" or "NONE": the character set of the attachment.
    const std::string& characterSet() const;
    // The server's version and the database's ODS, read when it attached
    // (unknown when not connected).
    const TargetServer& server() const;
    // A text of the source, in the code page its driver delivers it
    // (`codePage`), as this attachment takes it: converted into UTF-8 for a
    // UTF8 attachment, its bytes unchanged for NONE (which stores bytes as
    // they come, so they stay the source's own).
    std::string textFromSource(std::string_view text, std::string_view codePage) const;
    // Statements prepared on this attachment since it was made (for the benchmark).
    std::uint64_t statementsPrepared() const;

    // The handles the adapter's statements run on; opaque outside the adapter.
    FirebirdAttachment& attachment() const;

private:
    void attach(const std::string& characterSet, const std::function<bool()>& stopRequested);
    void startTransaction(const std::vector<std::string>& reservedTables = {});

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace carrelo
