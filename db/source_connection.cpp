#include "db/source_connection.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

#include "common/sql_name.h"
#include "db/odbc_api.h"
#include "platform/code_page.h"

#include "db/odbc_headers.h"

namespace carrelo {

namespace {

// Braces a value (or a name) that the connection-string syntax would
// otherwise split or misread. ";" and "}" are braced too, "}" doubled, so a
// path holding them stays one attribute and cannot add attributes of its own.
std::string attributeText(std::string_view text) {
    if (text.find_first_of("!()*,=[]{}@;") == std::string_view::npos) return std::string(text);
    std::string braced = "{";
    for (char c : text) {
        braced += c;
        if (c == '}') braced += '}';
    }
    braced += '}';
    return braced;
}

void replaceAll(std::string& text, const std::string& what, std::string_view with) {
    if (what.empty()) return;
    for (auto at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

}  // namespace

std::string buildConnectionString(const std::string& driverName,
                                  const std::vector<std::string>& parameterLines) {
    std::string text = "DRIVER={";
    for (char c : driverName) {
        text += c;
        if (c == '}') text += '}';
    }
    text += "};";
    for (const auto& line : parameterLines) {
        // A line without "=" is a name with an empty value.
        const auto equals = line.find('=');
        const std::string_view name = std::string_view(line).substr(0, equals);
        const std::string_view value = equals == std::string::npos
                                           ? std::string_view()
                                           : std::string_view(line).substr(equals + 1);
        text += attributeText(name);
        text += '=';
        text += attributeText(value);
        text += ';';
    }
    return text;
}

struct SourceConnection::State {
    std::vector<std::string> libraryNames;
    OdbcApi* api = nullptr;
    SQLHDBC connection = SQL_NULL_HDBC;
    bool connected = false;
    std::uint64_t session = 0;
};

SourceConnection::SourceConnection(std::vector<std::string> driverManagerNames)
    : state_(std::make_unique<State>()) {
    state_->libraryNames =
        driverManagerNames.empty() ? OdbcApi::defaultNames() : std::move(driverManagerNames);
}

SourceConnection::~SourceConnection() {
    disconnect();
    if (state_->connection != SQL_NULL_HDBC) {
        state_->api->freeHandle(SQL_HANDLE_DBC, state_->connection);
    }
}

void SourceConnection::connect() {
    if (state_->connected) return;
    if (!state_->api) state_->api = &OdbcApi::shared(state_->libraryNames);
    OdbcApi& odbc = *state_->api;

    // One connection handle for the life of the connection object; a failed
    // connect keeps it for the next attempt.
    if (state_->connection == SQL_NULL_HDBC) {
        SQLHDBC connection = SQL_NULL_HDBC;
        if (!OdbcApi::succeeded(
                odbc.allocHandle(SQL_HANDLE_DBC, odbc.environment(), &connection))) {
            std::string state;
            const std::string details =
                odbc.diagnostics(SQL_HANDLE_ENV, odbc.environment(), &state);
            throw OdbcError("Could not allocate an ODBC connection: " + details, state);
        }
        state_->connection = connection;
    }

    // The program holds the path as UTF-8; the narrow entry point takes it in
    // the system's code page, as the driver reads it.
    std::string utf8 = buildConnectionString(driverName, params);
    std::string text = utf8ToCodePage(utf8, systemCodePage());
    std::fill(utf8.begin(), utf8.end(), '\0');
    if (text.size() > 32767)
        throw std::runtime_error("The path of the Access database is too long");
    const SQLRETURN rc = odbc.driverConnect(
        state_->connection, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
        static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    std::fill(text.begin(), text.end(), '\0');  // the password does not linger in freed memory
    if (!OdbcApi::succeeded(rc)) {
        std::string state;
        std::string details = odbc.diagnostics(SQL_HANDLE_DBC, state_->connection, &state);
        // A driver may echo what it was given: no password leaves through its messages.
        for (const auto& line : params) {
            const auto equals = line.find('=');
            if (equals == std::string::npos) continue;
            const std::string_view name = std::string_view(line).substr(0, equals);
            if (!sameSqlName(name, "pwd") && !sameSqlName(name, "password")) continue;
            const std::string value = line.substr(equals + 1);
            replaceAll(details, attributeText(value), "****");
            replaceAll(details, value, "****");
        }
        throw OdbcError("Could not connect to the Access database: " + details, state);
    }
    state_->connected = true;
    ++state_->session;
}

void SourceConnection::disconnect() noexcept {
    if (!state_->connected) return;
    state_->api->disconnect(state_->connection);
    state_->connected = false;
}

bool SourceConnection::connected() const {
    return state_->connected;
}

std::uint64_t SourceConnection::session() const {
    return state_->session;
}

void* SourceConnection::handle() const {
    if (!state_->connected) throw std::runtime_error("The Access database is not connected");
    return state_->connection;
}

OdbcApi& SourceConnection::api() const {
    if (!state_->api) throw std::runtime_error("The Access database is not connected");
    return *state_->api;
}

}  // namespace carrelo
