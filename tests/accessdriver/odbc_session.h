#pragma once
// A small client of the real driver manager (unixODBC), for the driver tests:
// one environment, one connection, statements run to the end.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace carrelo::accessdriver::test {

// A failed ODBC call: the SQLSTATE and text of its first diagnostic record.
struct OdbcFailure : std::runtime_error {
    OdbcFailure(std::string state, std::string text)
        : std::runtime_error(state + " " + text), sqlState(std::move(state)), message(std::move(text)) {}
    std::string sqlState;
    std::string message;
    std::string allMessages;  // every record, for checks that nothing leaks
};

// A statement or connection text as the ODBC calls take it (SQLCHAR*, which
// they do not write through).
inline unsigned char* odbcText(const char* text) {
    return const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(text));
}
inline unsigned char* odbcText(const std::string& text) { return odbcText(text.c_str()); }

using Cell = std::optional<std::string>;  // NULL is empty
using Rows = std::vector<std::vector<Cell>>;

struct ColumnInfo {
    std::string name;
    short sqlType = 0;
    unsigned long size = 0;
    short digits = 0;
    short nullable = 0;
};

class OdbcSession {
public:
    OdbcSession();
    ~OdbcSession();
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    // Connects with SQLDriverConnect (no prompt); throws OdbcFailure.
    void connect(const std::string& connectionString);
    // The usual connection string of the program for `file` and `password`.
    static std::string connectionString(const std::string& file, const std::string& password = "KDX4630");

    // Runs a statement and reads every row with SQLGetData as SQL_C_CHAR,
    // long values in pieces of `pieceSize` bytes. Throws OdbcFailure.
    Rows query(const std::string& sql, std::size_t pieceSize = 4096);
    std::vector<ColumnInfo> describe(const std::string& sql);

    void* connection() const { return dbc_; }
    void* environment() const { return env_; }
    // A fresh statement on the connection; the caller frees it with SQLFreeHandle.
    void* newStatement();
    // Throws OdbcFailure with the diagnostics of `handle` when `rc` failed.
    static void check(short rc, short handleType, void* handle, const char* what);

private:
    void* env_ = nullptr;
    void* dbc_ = nullptr;
    bool connected_ = false;
};

// The diagnostics of a handle as "[STATE] text" lines.
std::string diagnostics(short handleType, void* handle);

}  // namespace carrelo::accessdriver::test
