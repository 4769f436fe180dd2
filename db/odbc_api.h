#pragma once
// The ODBC driver manager's entry points, loaded at run time, and the one
// ODBC 3 environment of the program. The types below have the sizes of the
// ODBC ones on each platform (checked against sql.h where they are defined),
// so that nothing outside the adapter's .cpp files needs sql.h.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/shared_library.h"

namespace carrelo {

namespace odbc {
using Handle = void*;
using Return = std::int16_t;      // SQLRETURN
using SmallInt = std::int16_t;    // SQLSMALLINT
using USmallInt = std::uint16_t;  // SQLUSMALLINT
using Char = unsigned char;       // SQLCHAR
// SQLINTEGER: 32 bits, a long where long has 32 bits (Windows, 32-bit systems).
using Integer = std::conditional_t<sizeof(long) == 4, long, int>;
// SQLLEN: as wide as a pointer, a long where long is (long long on 64-bit Windows).
using Len = std::conditional_t<sizeof(long) == sizeof(void*), long, long long>;
using ULen = std::make_unsigned_t<Len>;  // SQLULEN
}  // namespace odbc

// An error reported by the driver manager or the driver, with the SQLSTATE of
// its first diagnostic record (empty when there was none).
class OdbcError : public std::runtime_error {
public:
    OdbcError(const std::string& message, std::string sqlState)
        : std::runtime_error(message), sqlState_(std::move(sqlState)) {}
    const std::string& sqlState() const { return sqlState_; }

private:
    std::string sqlState_;
};

class OdbcApi {
public:
    // The driver manager loaded from the first of `names` that loads, with its
    // ODBC 3 environment; loaded once per list of names and kept for the whole
    // program. Throws naming every library tried.
    static OdbcApi& shared(const std::vector<std::string>& names);
    // odbc32.dll on Windows; libodbc.so.2, then libodbc.so elsewhere.
    static std::vector<std::string> defaultNames();

    OdbcApi(const OdbcApi&) = delete;
    OdbcApi& operator=(const OdbcApi&) = delete;

    odbc::Handle environment() const { return environment_; }
    const std::string& libraryName() const { return library_.name(); }

    // The diagnostic records of a handle as "[SQLSTATE] text" joined by "; ";
    // the SQLSTATE of the first record goes to `firstState`.
    std::string diagnostics(odbc::SmallInt handleType, odbc::Handle handle,
                            std::string* firstState = nullptr) const;
    // True for SQL_SUCCESS and SQL_SUCCESS_WITH_INFO.
    static bool succeeded(odbc::Return rc) { return rc == 0 || rc == 1; }

    odbc::Return(CARRELO_LIBRARY_CALL* allocHandle)(odbc::SmallInt, odbc::Handle,
                                                 odbc::Handle*) = nullptr;
    odbc::Return(CARRELO_LIBRARY_CALL* freeHandle)(odbc::SmallInt, odbc::Handle) = nullptr;
    odbc::Return(CARRELO_LIBRARY_CALL* setEnvAttr)(odbc::Handle, odbc::Integer, void*,
                                                odbc::Integer) = nullptr;
    odbc::Return(CARRELO_LIBRARY_CALL* driverConnect)(odbc::Handle, void*, odbc::Char*, odbc::SmallInt,
                                                   odbc::Char*, odbc::SmallInt, odbc::SmallInt*,
                                                   odbc::USmallInt) = nullptr;
    odbc::Return(CARRELO_LIBRARY_CALL* disconnect)(odbc::Handle) = nullptr;
    odbc::Return(CARRELO_LIBRARY_CALL* execDirect)(odbc::Handle, odbc::Char*, odbc::Integer) = nullptr;
    odbc::Return(CARRELO_LIBRARY_CALL* numResultCols)(odbc::Handle, odbc::SmallInt*) = nullptr;
    odbc::Return(CARRELO_LIBRARY_CALL* describeCol)(odbc::Handle, odbc::USmallInt, odbc::Char*,
                                                 odbc::SmallInt, odbc::SmallInt*, odbc::SmallInt*,
                                                 odbc::ULen*, odbc::SmallInt*,
                                                 odbc::SmallInt*) = nullptr;
    odbc::Return(CARRELO_LIBRARY_CALL* fetch)(odbc::Handle) = nullptr;
    odbc::Return(CARRELO_LIBRARY_CALL* getData)(odbc::Handle, odbc::USmallInt, odbc::SmallInt, void*,
                                             odbc::Len, odbc::Len*) = nullptr;
    odbc::Return(CARRELO_LIBRARY_CALL* getDiagRec)(odbc::SmallInt, odbc::Handle, odbc::SmallInt,
                                                odbc::Char*, odbc::Integer*, odbc::Char*,
                                                odbc::SmallInt, odbc::SmallInt*) = nullptr;

private:
    explicit OdbcApi(SharedLibrary library);
    ~OdbcApi() = default;  // never destroyed: the environment lives as long as the program

    SharedLibrary library_;
    odbc::Handle environment_ = nullptr;
};

}  // namespace carrelo
