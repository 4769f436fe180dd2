#include "db/target_connection.h"

#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "db/firebird_attachment.h"
#include "db/firebird_columns.h"
#include "db/firebird_statement.h"
#include "platform/code_page.h"
#include "platform/defaults.h"
#include "platform/utf8_file_names.h"

namespace carrelo {

namespace {

// Appends one DPB item with a one-byte length; `what` names it in the error
// (never the value: it may be the password).
void appendItem(std::vector<std::uint8_t>& block, std::uint8_t item, const std::string& value,
                const char* what) {
    if (value.size() > 255) {
        throw std::runtime_error(std::string("The ") + what +
                                 " for the target database is longer than 255 bytes");
    }
    block.push_back(item);
    block.push_back(static_cast<std::uint8_t>(value.size()));
    block.insert(block.end(), value.begin(), value.end());
}

// A DPB item holding a 32-bit number, little-endian whatever the machine.
void appendNumber(std::vector<std::uint8_t>& block, std::uint8_t item, std::uint32_t value) {
    block.push_back(item);
    block.push_back(4);
    for (int shift = 0; shift < 32; shift += 8) block.push_back(static_cast<std::uint8_t>(value >> shift));
}

void requireCharacterSetName(const std::string& name) {
    bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
    if (!plain) throw std::runtime_error("Invalid character set name \"" + name + "\"");
}

// The database's default character set, blanks trimmed; empty when it has none.
std::string defaultCharacterSet(FirebirdAttachment& attachment) {
    const std::string context = "ZConexao_Firebird";
    PreparedStatement query(attachment, "select RDB$CHARACTER_SET_NAME from RDB$DATABASE", 0,
                            context);
    bool hasRow = query.execute(true, context);
    const XSQLDA& columns = query.columns();
    std::string name(
        decodeColumn(columns.sqlvar[0], hasRow, query.blobText(0), context, "RDB$CHARACTER_SET_NAME")
            .text);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// The server's version and the database's ODS. A server that does not
// answer leaves them unknown: nothing depends on them but the form of the
// blocks, which then takes the one every server prepares.
TargetServer readServer(FirebirdAttachment& attachment) {
    const ISC_SCHAR items[] = {isc_info_firebird_version, isc_info_ods_version, isc_info_ods_minor_version,
                               isc_info_end};
    ISC_SCHAR buffer[512] = {};
    ISC_STATUS_ARRAY status{};
    FIREBIRD(attachment.library(), isc_database_info, status, &attachment.db, static_cast<short>(sizeof items),
             items, static_cast<short>(sizeof buffer), buffer);
    if (status[0] == 1 && status[1] != 0) return {};
    return serverFromInfo(std::string_view(buffer, sizeof buffer));
}

}  // namespace

std::vector<std::string> defaultClientLibraryNames() {
    return firebirdClientLibraryNames();
}

std::string attachmentString(const TargetParameters& p) {
    if (p.host.empty()) return p.database;
    // Port 0 means the default port, which is not written.
    if (p.port == 0 || p.port == 3050) return p.host + ":" + p.database;
    return p.host + "/" + std::to_string(p.port) + ":" + p.database;
}

std::vector<std::uint8_t> databaseParameterBlock(const std::string& user,
                                                 const std::string& password,
                                                 const std::string& characterSet) {
    std::vector<std::uint8_t> block{isc_dpb_version1};
    appendItem(block, isc_dpb_user_name, user, "user name");
    appendItem(block, isc_dpb_password, password, "password");
    appendItem(block, isc_dpb_lc_ctype, characterSet, "character set name");
    // The file name is UTF-8, as the program holds every text. Without this
    // item the client library takes it for the attachment's character set or
    // the system's and refuses a name with accents ("Usuários", "João").
    block.push_back(isc_dpb_utf8_filename);
    block.push_back(0);
    return block;
}

std::vector<std::uint8_t> transactionParameterBlock(const std::vector<std::string>& reservedTables) {
    // Write access is the server's default and is not named.
    std::vector<std::uint8_t> block{isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    for (const std::string& table : reservedTables) {
        appendItem(block, isc_tpb_lock_write, table, "reserved table name");
        block.push_back(isc_tpb_protected);
    }
    return block;
}

struct TargetConnection::State {
    std::vector<std::string> libraryNames;
    FirebirdAttachment attachment;
    std::string characterSet = "UTF8";
};

TargetConnection::TargetConnection(std::vector<std::string> libraryNames)
    : state_(std::make_unique<State>()) {
    state_->libraryNames = std::move(libraryNames);
}

TargetConnection::~TargetConnection() {
    disconnect();
}

bool TargetConnection::connected() const {
    return state_->attachment.connected();
}

const std::string& TargetConnection::characterSet() const {
    return state_->characterSet;
}

std::string TargetConnection::textFromSource(std::string_view text, std::string_view codePage) const {
    if (state_->characterSet == "NONE") return std::string(text);
    return codePageToUtf8(text, codePage);
}

std::uint64_t TargetConnection::statementsPrepared() const {
    return state_->attachment.prepared;
}

const TargetServer& TargetConnection::server() const {
    return state_->attachment.server;
}

FirebirdAttachment& TargetConnection::attachment() const {
    return state_->attachment;
}

namespace {

// An attachment under way on a thread of its own. Whoever stops waiting for
// it marks it abandoned; the thread then detaches what it got.
struct PendingAttach {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false, abandoned = false;
    isc_db_handle db = 0;
    std::exception_ptr error;
};

// Attachments given up on whose call has not returned yet.
std::atomic<int> abandonedAttempts{0};

}  // namespace

bool abandonedAttachmentsRunning() { return abandonedAttempts > 0; }

namespace {

FirebirdError noAnswer(const std::string& where, int timeout) {
    return FirebirdError("Could not attach to the database " + where + ": the server did not answer within " +
                             std::to_string(timeout) + (timeout == 1 ? " second" : " seconds"),
                         0, {isc_network_error});
}

}  // namespace

void TargetConnection::attach(const std::string& characterSet, const std::function<bool()>& stopRequested) {
    auto where = attachmentString(parameters);
    auto dpb = databaseParameterBlock(parameters.user, parameters.password, characterSet);
    const int timeout = parameters.host.empty() ? 0 : parameters.connectTimeoutSeconds;
    if (timeout > 0) appendNumber(dpb, isc_dpb_connect_timeout, static_cast<std::uint32_t>(timeout));
    FirebirdAttachment& a = state_->attachment;
    FirebirdApi* api = &a.library();
    auto pending = std::make_shared<PendingAttach>();
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    // A server that never answers holds the call; the run waits on it here,
    // where a stop request and the timeout are heard.
    std::thread([pending, api, where, dpb = std::move(dpb)]() mutable {
        ISC_STATUS_ARRAY status{};
        isc_db_handle db = 0;
        {
            Utf8FileNameScope utf8Names;
            FIREBIRD(*api, isc_attach_database, status, 0, where.c_str(), &db, static_cast<short>(dpb.size()),
                     reinterpret_cast<const ISC_SCHAR*>(dpb.data()));
        }
        std::fill(dpb.begin(), dpb.end(), 0);  // it held the password
        std::exception_ptr error;
        // A warning (a Firebird 2.5 server, for one, uses only the first eight
        // characters of a password) is no failure: only an error is.
        if (status[0] == 1 && status[1] != 0) {
            db = 0;
            try {
                api->raise(status, "Could not attach to the database " + where);
            } catch (...) {
                error = std::current_exception();
            }
        }
        std::lock_guard lock(pending->mutex);
        if (pending->abandoned) {
            if (db != 0) {
                ISC_STATUS_ARRAY ignored{};
                FIREBIRD(*api, isc_detach_database, ignored, &db);
            }
            --abandonedAttempts;
        }
        pending->db = db;
        pending->error = error;
        pending->done = true;
        pending->finished.notify_all();
    }).detach();

    // The library's own timeout first; this one for a library that ignores it.
    const auto deadline = started + std::chrono::seconds(timeout + 5);
    std::unique_lock lock(pending->mutex);
    while (!pending->finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return pending->done; })) {
        lock.unlock();
        const bool stop = stopRequested && stopRequested();
        lock.lock();
        if (pending->done) break;
        if (stop) {
            pending->abandoned = true;
            ++abandonedAttempts;
            throw ConnectStopped();
        }
        if (timeout > 0 && Clock::now() >= deadline) {
            pending->abandoned = true;
            ++abandonedAttempts;
            throw noAnswer(where, timeout);
        }
    }
    if (pending->error) {
        // When its own timeout runs out, the client library says the server
        // "rejected" the connection, which sends the operator looking for a
        // refusal that never happened: a rejection that came only after the
        // whole wait is the silence it is.
        try {
            std::rethrow_exception(pending->error);
        } catch (const FirebirdError& e) {
            if (timeout > 0 && e.hasCode(isc_connect_reject) &&
                Clock::now() - started >= std::chrono::seconds(timeout) - std::chrono::milliseconds(500)) {
                throw noAnswer(where, timeout);
            }
            throw;
        }
    }
    a.db = pending->db;
    state_->characterSet = characterSet;
    a.retired.clear();
    ++a.serial;
    a.server = readServer(a);
    a.server.clientLibrary = a.library().libraryName();
}

void TargetConnection::startTransaction(const std::vector<std::string>& reservedTables) {
    auto tpb = transactionParameterBlock(reservedTables);
    FirebirdAttachment& a = state_->attachment;
    FirebirdApi& api = a.library();
    ISC_STATUS_ARRAY status{};
    FIREBIRD(api, isc_start_transaction, status, &a.tr, 1, &a.db,
             static_cast<int>(tpb.size()), tpb.data());
    if (status[0] == 1 && status[1] != 0) {
        a.tr = 0;
        api.raise(status, "Could not start the transaction");
    }
}

void TargetConnection::connect(const std::function<bool()>& stopRequested) {
    if (connected()) return;
    state_->attachment.api = &FirebirdApi::forNames(state_->libraryNames);
    attach("UTF8", stopRequested);
    try {
        startTransaction();
        // A database whose default character set is NONE is attached again
        // with NONE, and keeps it.
        std::string defaultSet = defaultCharacterSet(state_->attachment);
        if (defaultSet.empty() || defaultSet == "NONE") {
            disconnect();
            attach("NONE", stopRequested);
            startTransaction();
        }
    } catch (...) {
        disconnect();
        throw;
    }
    state_->attachment.prepared = 0;
}

void TargetConnection::disconnect() noexcept {
    FirebirdAttachment& a = state_->attachment;
    if (!a.api) return;
    FirebirdApi* api = nullptr;
    try {
        api = &a.library();
    } catch (...) {
        // A block still runs on it: whoever sent it waits for it first, so
        // this does not happen; if it did, the attachment is let go as is.
        return;
    }
    ISC_STATUS_ARRAY status{};
    if (a.tr != 0) {
        FIREBIRD(*api, isc_rollback_transaction, status, &a.tr);
        a.tr = 0;
    }
    if (a.db != 0) {
        FIREBIRD(*api, isc_detach_database, status, &a.db);
        a.db = 0;
    }
    a.retired.clear();
    a.server = {};
    ++a.serial;
}

void TargetConnection::forget() noexcept {
    FirebirdAttachment& a = state_->attachment;
    a.tr = 0;
    a.db = 0;
    // Their handles went with the attachment.
    a.retired.clear();
    a.server = {};
    ++a.serial;
}

void TargetConnection::commit() {
    if (!connected()) throw std::runtime_error("The target database is not connected");
    FirebirdAttachment& a = state_->attachment;
    FirebirdApi& api = a.library();
    ISC_STATUS_ARRAY status{};
    FIREBIRD(api, isc_commit_retaining, status, &a.tr);
    api.check(status, "Could not commit");
}

void TargetConnection::rollBack() {
    if (!connected()) throw std::runtime_error("The target database is not connected");
    FirebirdAttachment& a = state_->attachment;
    FirebirdApi& api = a.library();
    ISC_STATUS_ARRAY status{};
    FIREBIRD(api, isc_rollback_retaining, status, &a.tr);
    api.check(status, "Could not roll back");
}

void TargetConnection::reserve(const std::vector<std::string>& tables) {
    if (!connected()) throw std::runtime_error("The target database is not connected");
    FirebirdAttachment& a = state_->attachment;
    FirebirdApi& api = a.library();
    ISC_STATUS_ARRAY status{};
    FIREBIRD(api, isc_rollback_transaction, status, &a.tr);
    api.check(status, "Could not end the transaction");
    a.tr = 0;
    try {
        startTransaction(tables);
    } catch (...) {
        if (!tables.empty()) startTransaction();
        throw;
    }
}

void createDatabaseFile(const TargetParameters& target, const std::string& characterSet,
                        int pageSize, const std::vector<std::string>& libraryNames) {
    requireCharacterSetName(characterSet);
    auto& api = FirebirdApi::forNames(libraryNames);
    auto where = attachmentString(target);
    // Made through the parameter block rather than a CREATE DATABASE
    // statement, so that the file name goes as UTF-8 like every attachment's.
    auto dpb = databaseParameterBlock(target.user, target.password, "UTF8");
    appendNumber(dpb, isc_dpb_page_size, static_cast<std::uint32_t>(pageSize));
    appendNumber(dpb, isc_dpb_sql_dialect, SQL_DIALECT_V6);
    appendItem(dpb, isc_dpb_set_db_charset, characterSet, "character set name");
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    {
        Utf8FileNameScope utf8Names;
        FIREBIRD(api, isc_create_database, status, 0, where.c_str(), &db, static_cast<short>(dpb.size()),
                 reinterpret_cast<const ISC_SCHAR*>(dpb.data()), 0);
    }
    std::fill(dpb.begin(), dpb.end(), 0);  // it held the password
    api.check(status, "Could not create the database " + where);
    FIREBIRD(api, isc_detach_database, status, &db);
    api.check(status, "Could not detach from the new database " + where);
}

}  // namespace carrelo
