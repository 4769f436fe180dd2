/*
 * Manages the life of connection and statement handles and the state they share: the open
 * database, the application's character set, and a text ordering. connect builds the character set
 * from the process locale, converts the connection string's password, and opens the database file
 * named by DBQ. A statement registers itself with its connection on construction and unregisters
 * on destruction, so the connection can delete any statements still open when it disconnects or is
 * destroyed. prepare turns SQL into a plan, and execute runs that plan into a result that
 * closeCursor later discards.
 */
#include "accessdriver/odbc_handles.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <locale.h>

#include "accessdriver/connection_string.h"
#include "accessdriver/driver_error.h"
#include "accessdriver/sql_parser.h"

namespace carrelo::accessdriver {

std::string applicationCodeSet() {
    std::string codeSet;
    // Passing null only queries the current LC_CTYPE locale and leaves it unchanged.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    if (current && std::strcmp(current, "C") != 0 && std::strcmp(current, "POSIX") != 0) {
        codeSet = nl_langinfo(CODESET);
    } else {
        // The program never chose a locale (a C locale): take the user's, as
        // Windows takes the user's ANSI code page whatever the C runtime says.
        locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
        if (user) {
            codeSet = nl_langinfo_l(CODESET, user);
            freelocale(user);
        }
    }
    // The plain C locale would turn every accent into "?": UTF-8 loses nothing.
    if (codeSet.empty() || codeSet == "ANSI_X3.4-1968" || codeSet == "ASCII" || codeSet == "US-ASCII") {
        codeSet = "UTF-8";
    }
    return codeSet;
}

Connection::~Connection() {
    // The set is copied first because each Statement destructor erases itself from `statements`,
    // which would invalidate an iterator over the set.
    for (Statement* statement : std::set<Statement*>(statements)) delete statement;
}

void Connection::connect(const std::string& connectionString) {
    if (database) throw error::connectionOpen();
    // The character set is built before anything else so the password and the path can be
    // converted from the application's code page to UTF-8.
    auto characterSet = std::make_unique<CharacterSet>(applicationCodeSet());
    ConnectionAttributes attributes = ConnectionAttributes::parse(connectionString);
    // A missing DBQ key becomes an empty path, so openFile sees an empty name instead of the
    // lookup failing here.
    std::string path = attributes.get("DBQ").value_or("");
    std::optional<std::string> password = attributes.get("PWD");
    if (password) password = characterSet->toUtf8(*password);
    charset = std::move(characterSet);
    database = JetDatabase::openFile(path, password, charset->toUtf8(path));
    textOrder = std::make_unique<TextOrder>();
    databasePath = path;
}

void Connection::disconnect() {
    // The same copy-then-delete as the destructor; clear() afterwards leaves the set empty for a
    // later connect.
    for (Statement* statement : std::set<Statement*>(statements)) delete statement;
    statements.clear();
    textOrder.reset();
    database.reset();
    databasePath.clear();
}

JetDatabase& Connection::db() {
    if (!database) throw error::connectionNotOpen();
    return *database;
}

Statement::Statement(Connection& c) : Handle(HandleKind::Statement), connection(c) { connection.statements.insert(this); }

Statement::~Statement() { connection.statements.erase(this); }

void Statement::prepare(const std::string& sqlUtf8) {
    if (result) throw error::resultStillOpen();
    // The old plan is dropped before parsing, so a failed prepare leaves no plan and a later
    // SQLExecute reports a function-sequence error.
    plan.reset();
    SelectStatement statement = parseSelect(sqlUtf8);
    plan = planSelect(connection.db(), statement);
}

void Statement::execute() {
    if (!plan) throw error::functionSequence("no statement was prepared");
    if (result) throw error::resultStillOpen();
    result = runPlan(connection.db(), *plan, *connection.textOrder);
    // A positive maxRows trims the ordered row list: with maxRows 10 and 25 matching rows, only
    // the first 10 remain, and SQLRowCount reports 10.
    if (maxRows > 0 && result->order.size() > maxRows) result->order.resize(static_cast<std::size_t>(maxRows));
    position = -1;
    getDataColumn = 0;
}

void Statement::closeCursor() {
    result.reset();
    position = -1;
    getDataColumn = 0;
    getDataCache.clear();
    // shrink_to_fit releases the memory of a large piece-wise value instead of keeping its
    // capacity for the rest of the statement's life.
    getDataCache.shrink_to_fit();
}

}  // namespace carrelo::accessdriver
