#pragma once
// The driver's environment, connection and statement handles. The ODBC entry
// points (odbc_entry.cpp) check a handle, clear its diagnostics, call one of
// these members and turn a DriverError into a diagnostic record.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "accessdriver/driver_error.h"
#include "accessdriver/jet_database.h"
#include "accessdriver/result_set.h"
#include "accessdriver/text_codec.h"

namespace carrelo::accessdriver {

struct DiagRecord {
    std::string sqlState;
    std::string message;  // UTF-8
    std::int32_t native = 0;
};

enum class HandleKind : std::uint32_t {
    Environment = 0x43454e56,  // tags that a stray pointer is unlikely to carry
    Connection = 0x4344424e,
    Statement = 0x43535448,
};

class Handle {
public:
    explicit Handle(HandleKind kind) : kind_(kind) {}
    virtual ~Handle() { kind_ = HandleKind{0}; }
    HandleKind kind() const { return kind_; }

    std::vector<DiagRecord> diagnostics;
    std::int16_t lastReturn = 0;  // of the last call, for SQL_DIAG_RETURNCODE
    void clearDiagnostics() { diagnostics.clear(); }
    void addDiagnostic(std::string sqlState, std::string message) {
        diagnostics.push_back(DiagRecord{std::move(sqlState), std::move(message), 0});
    }
    void addDiagnostic(const DriverError& warning) { addDiagnostic(warning.sqlState(), warning.what()); }
    // The narrow character set the diagnostics are written in.
    virtual const CharacterSet* narrow() const { return nullptr; }

private:
    HandleKind kind_;
};

class Connection;
class Statement;

class Environment : public Handle {
public:
    Environment() : Handle(HandleKind::Environment) {}
    std::int32_t odbcVersion = 3;  // SQL_OV_ODBC3
};

class Connection : public Handle {
public:
    explicit Connection(Environment& owner) : Handle(HandleKind::Connection), environment(owner) {}
    ~Connection() override;

    // Opens the database named by the connection string (UTF-8 after
    // conversion from the application's code page) and returns the string to
    // hand back as the completed one.
    void connect(const std::string& connectionString);
    void disconnect();
    bool connected() const { return database != nullptr; }
    JetDatabase& db();

    const CharacterSet* narrow() const override { return charset.get(); }
    const CharacterSet& text() const { return *charset; }

    Environment& environment;
    std::unique_ptr<JetDatabase> database;
    std::unique_ptr<CharacterSet> charset;  // the application's code page
    std::unique_ptr<TextOrder> textOrder;
    std::string databasePath;
    std::set<Statement*> statements;
    std::recursive_mutex lock;  // one call at a time on a connection and its statements

    // Attributes the application may set; the driver reads only.
    std::uint32_t autocommit = 1, accessMode = 0, loginTimeout = 0, connectionTimeout = 0, txnIsolation = 0;
};

// An application buffer bound with SQLBindCol.
struct Binding {
    std::int16_t cType = 0;
    void* target = nullptr;
    std::int64_t bufferLength = 0;
    void* lengthOrIndicator = nullptr;  // SQLLEN*
};

class Statement : public Handle {
public:
    explicit Statement(Connection& connection);
    ~Statement() override;

    const CharacterSet* narrow() const override { return connection.narrow(); }

    void prepare(const std::string& sqlUtf8);
    void execute();
    void closeCursor();
    bool hasResult() const { return result.has_value(); }

    Connection& connection;
    std::optional<Plan> plan;
    std::optional<ResultSet> result;
    std::int64_t position = -1;  // index into result->order; -1 before the first row
    std::map<std::uint16_t, Binding> bindings;

    // What SQLGetData has already handed out of the current row's column.
    std::uint16_t getDataColumn = 0;
    std::size_t getDataOffset = 0;
    bool getDataDone = false;
    std::string getDataCache;  // the converted value being handed out in pieces

    // Statement attributes.
    std::uint64_t cursorType = 0;  // SQL_CURSOR_FORWARD_ONLY
    std::uint64_t maxRows = 0;
    std::uint64_t queryTimeout = 0;
    std::uint64_t rowBindType = 0;
    void* rowsFetched = nullptr;       // SQLULEN*
    void* rowStatus = nullptr;         // SQLUSMALLINT*
    void* bindOffset = nullptr;        // SQLLEN*
};

}  // namespace carrelo::accessdriver

namespace carrelo::accessdriver {

// How a result column is described to the application (SQLDescribeCol,
// SQLColAttribute). Codes are ODBC's.
struct ColumnDescription {
    std::int16_t sqlType = 0;
    std::uint64_t size = 0;
    std::int16_t digits = 0;
    std::string typeName;
    std::int64_t displaySize = 0;
    std::int64_t octetLength = 0;
    bool isUnsigned = false;
    std::int32_t radix = 0;
    bool fixedPrecisionScale = false;
    std::int16_t searchable = 0;
    std::int16_t nullable = 0;
    bool autoUnique = false;
};

ColumnDescription describeColumn(const ResultColumn& column, std::int32_t odbcVersion);

// Puts the current row's value of result column `column` (1-based) into an
// application buffer as the C type `cType`; returns an SQLRETURN value and
// adds any warning to the statement. With `inPieces` (SQLGetData) a long value
// is handed out over several calls. `indicator` is an SQLLEN*.
std::int16_t putCell(Statement& statement, std::uint16_t column, std::int16_t cType, void* target,
                     std::int64_t bufferLength, void* indicator, bool inPieces);

// The narrow code page of the application: the process's LC_CTYPE when the
// program has set one, else the user's locale from the environment; UTF-8
// when both are the plain C locale.
std::string applicationCodeSet();

}  // namespace carrelo::accessdriver
