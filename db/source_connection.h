#pragma once
// The source connection (ODBC_Access): one ODBC connection to the old Access
// file through the driver manager. No sql.h here: the ODBC types stay in the .cpp.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace carrelo {

class OdbcApi;  // the driver manager's entry points, loaded at run time

// "DRIVER={...};DBQ=...;pwd=...;" built from the driver name and the
// parameter lines ("name=value"). Values (and names) are braced when they hold
// one of !()*,=[]{}@ or ";", with "}" doubled inside braces.
std::string buildConnectionString(const std::string& driverName,
                                  const std::vector<std::string>& parameterLines);

class SourceConnection {
public:
    // Driver-manager library names to try; default: odbc32.dll on Windows,
    // libodbc.so.2 then libodbc.so elsewhere.
    explicit SourceConnection(std::vector<std::string> driverManagerNames = {});
    ~SourceConnection();
    SourceConnection(const SourceConnection&) = delete;
    SourceConnection& operator=(const SourceConnection&) = delete;

    std::string driverName = "Microsoft Access Driver (*.mdb)";
    std::vector<std::string> params;  // "DBQ=<path>", "pwd=<password>"

    // Connects without prompting. Does nothing when already connected. Throws
    // std::runtime_error naming the failure with the driver's diagnostics;
    // never the connection string nor the password.
    void connect();
    void disconnect() noexcept;
    bool connected() const;
    // Grows with every successful connect: a statement made in an earlier
    // session was freed by the driver manager when that session ended.
    std::uint64_t session() const;

private:
    // The query, and only the query, runs its statements on the raw ODBC
    // connection handle (an SQLHDBC) through the driver manager's API.
    friend class SourceQuery;
    void* handle() const;
    OdbcApi& api() const;

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace carrelo
