#include "db/target_connection.h"

#include <ibase.h>

#include <algorithm>

#include "db/firebird_api.h"
#include "db/target_statement.h"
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

}  // namespace

std::vector<std::string> defaultClientLibraryNames() {
#ifdef _WIN32
    return {"fbclientd25.dll", "fbclientd.dll", "fbclient25.dll", "fbclient.dll"};
#elif defined(__APPLE__)
    return {"libfbembed.dylib", "libfbclient.dylib",
            "/Library/Frameworks/Firebird.framework/Firebird"};
#else
    return {"libfbembed.so.2.5", "libfbembed.so", "libfbclient.so.2", "libfbclient.so"};
#endif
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

std::vector<std::uint8_t> transactionParameterBlock() {
    // Write access is the server's default and is not named.
    return {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
}

struct TargetConnection::State {
    std::vector<std::string> libraryNames;
    FirebirdApi* api = nullptr;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    std::string characterSet = "UTF8";
    std::uint64_t prepared = 0;
    std::uint64_t serial = 0;
};

TargetConnection::TargetConnection(std::vector<std::string> libraryNames)
    : state_(std::make_unique<State>()) {
    state_->libraryNames = std::move(libraryNames);
}

TargetConnection::~TargetConnection() {
    disconnect();
}

bool TargetConnection::connected() const {
    return state_->db != 0 && state_->tr != 0;
}

const std::string& TargetConnection::characterSet() const {
    return state_->characterSet;
}

std::uint64_t TargetConnection::statementsPrepared() const {
    return state_->prepared;
}

void TargetConnection::countPrepared() {
    ++state_->prepared;
}

std::uint64_t TargetConnection::attachmentSerial() const {
    return state_->serial;
}

FirebirdApi& TargetConnection::api() const {
    if (!state_->api) throw std::runtime_error("The target database is not connected");
    return *state_->api;
}

void* TargetConnection::databaseHandle() const {
    return &state_->db;
}

void* TargetConnection::transactionHandle() const {
    return &state_->tr;
}

void TargetConnection::attach(const std::string& characterSet) {
    auto where = attachmentString(parameters);
    auto dpb = databaseParameterBlock(parameters.user, parameters.password, characterSet);
    ISC_STATUS_ARRAY status{};
    {
        Utf8FileNameScope utf8Names;
        FIREBIRD(*state_->api, isc_attach_database, status, 0, where.c_str(), &state_->db,
                 static_cast<short>(dpb.size()), reinterpret_cast<const ISC_SCHAR*>(dpb.data()));
    }
    if (status[0] == 1 && status[1] != 0) {
        state_->db = 0;
        state_->api->raise(status, "Could not attach to the database " + where);
    }
    state_->characterSet = characterSet;
    ++state_->serial;
}

void TargetConnection::startTransaction() {
    auto tpb = transactionParameterBlock();
    ISC_STATUS_ARRAY status{};
    FIREBIRD(*state_->api, isc_start_transaction, status, &state_->tr, 1, &state_->db,
             static_cast<int>(tpb.size()), tpb.data());
    if (status[0] == 1 && status[1] != 0) {
        state_->tr = 0;
        state_->api->raise(status, "Could not start the transaction");
    }
}

void TargetConnection::connect() {
    if (connected()) return;
    state_->api = &FirebirdApi::forNames(state_->libraryNames);
    attach("UTF8");
    try {
        startTransaction();
        // A database whose default character set is NONE is attached again
        // with NONE, and keeps it.
        std::string defaultSet;
        {
            RegionalSettings settings;
            TargetQuery query(*this, settings, "ZConexao_Firebird");
            query.addLine("select RDB$CHARACTER_SET_NAME from RDB$DATABASE");
            query.open();
            defaultSet = query.field("RDB$CHARACTER_SET_NAME").text;
        }
        defaultSet.erase(defaultSet.find_last_not_of(' ') + 1);
        if (defaultSet.empty() || defaultSet == "NONE") {
            disconnect();
            attach("NONE");
            startTransaction();
        }
    } catch (...) {
        disconnect();
        throw;
    }
    state_->prepared = 0;
}

void TargetConnection::disconnect() noexcept {
    if (!state_->api) return;
    ISC_STATUS_ARRAY status{};
    if (state_->tr != 0) {
        FIREBIRD(*state_->api, isc_rollback_transaction, status, &state_->tr);
        state_->tr = 0;
    }
    if (state_->db != 0) {
        FIREBIRD(*state_->api, isc_detach_database, status, &state_->db);
        state_->db = 0;
    }
    ++state_->serial;
}

void TargetConnection::commit() {
    if (!connected()) throw std::runtime_error("The target database is not connected");
    ISC_STATUS_ARRAY status{};
    FIREBIRD(*state_->api, isc_commit_retaining, status, &state_->tr);
    state_->api->check(status, "Could not commit");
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
