/*
 * Loads an ODBC driver manager at run time and reaches its functions through pointers instead of
 * linking against it. The static assertions at the top compare the odbc:: aliases and every
 * function-pointer member with sql.h's declarations, so the casts in resolve stay correct on each
 * platform. shared keeps one OdbcApi per list of library names, in a map guarded by a mutex and
 * never freed. The constructor resolves every entry point first and then sets up one ODBC 3
 * environment. diagnostics turns the diagnostic records of any handle into one UTF-8 message.
 */
#include "db/odbc_api.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <type_traits>

#include "platform/code_page.h"
#include "platform/defaults.h"

#include "db/odbc_headers.h"

namespace carrelo {

// A mismatch here stops the build, instead of letting odbc_api.h hand sql.h's functions arguments
// of the wrong width.
static_assert(std::is_same_v<SQLRETURN, odbc::Return>);
static_assert(std::is_same_v<SQLSMALLINT, odbc::SmallInt>);
static_assert(std::is_same_v<SQLUSMALLINT, odbc::USmallInt>);
static_assert(std::is_same_v<SQLINTEGER, odbc::Integer>);
static_assert(std::is_same_v<SQLLEN, odbc::Len>);
static_assert(std::is_same_v<SQLULEN, odbc::ULen>);
static_assert(std::is_same_v<SQLCHAR, odbc::Char>);
static_assert(std::is_same_v<SQLHANDLE, odbc::Handle>);

// The entry points as odbc_api.h declares them are sql.h's, calling convention
// included: __stdcall on 32-bit Windows, where a mismatch would corrupt the
// stack at the first call. SQLDriverConnect's window handle is a void* there.
static_assert(std::is_same_v<decltype(OdbcApi::allocHandle), decltype(&::SQLAllocHandle)>);
static_assert(std::is_same_v<decltype(OdbcApi::freeHandle), decltype(&::SQLFreeHandle)>);
static_assert(std::is_same_v<decltype(OdbcApi::setEnvAttr), decltype(&::SQLSetEnvAttr)>);
// Spelled out in full because the pointer member takes void* where sql.h takes SQLHWND.
static_assert(std::is_same_v<odbc::Return(CARRELO_LIBRARY_CALL*)(odbc::Handle, SQLHWND, odbc::Char*,
                                                                 odbc::SmallInt, odbc::Char*, odbc::SmallInt,
                                                                 odbc::SmallInt*, odbc::USmallInt),
                             decltype(&::SQLDriverConnect)>);
static_assert(std::is_same_v<decltype(OdbcApi::disconnect), decltype(&::SQLDisconnect)>);
static_assert(std::is_same_v<decltype(OdbcApi::execDirect), decltype(&::SQLExecDirect)>);
static_assert(std::is_same_v<decltype(OdbcApi::numResultCols), decltype(&::SQLNumResultCols)>);
static_assert(std::is_same_v<decltype(OdbcApi::describeCol), decltype(&::SQLDescribeCol)>);
static_assert(std::is_same_v<decltype(OdbcApi::fetch), decltype(&::SQLFetch)>);
static_assert(std::is_same_v<decltype(OdbcApi::getData), decltype(&::SQLGetData)>);
static_assert(std::is_same_v<decltype(OdbcApi::getDiagRec), decltype(&::SQLGetDiagRec)>);

namespace {

template <typename Function>
void resolve(const SharedLibrary& library, const char* name, Function& target) {
    // The cast is only as correct as the static assertions above, which tie each pointer type to
    // its sql.h declaration.
    target = reinterpret_cast<Function>(library.symbol(name));
}

}  // namespace

std::vector<std::string> OdbcApi::defaultNames() {
    return odbcDriverManagerNames();
}

OdbcApi& OdbcApi::shared(const std::vector<std::string>& names) {
    // Kept until the program ends and never freed: handles of the driver
    // manager must not be released while static objects are torn down.
    static std::mutex mutex;
    static auto* loaded = new std::map<std::vector<std::string>, OdbcApi*>();
    const std::lock_guard lock(mutex);
    // An empty list is replaced by the defaults before the lookup, so an empty list and the
    // spelled-out default list share one instance. The conditional yields a temporary, which the
    // reference keeps alive.
    const auto& key = names.empty() ? defaultNames() : names;
    if (auto it = loaded->find(key); it != loaded->end()) return *it->second;
    // If loading or the constructor throws, nothing is stored, so the next call for the same names
    // tries again.
    auto* api = new OdbcApi(SharedLibrary::loadFirst(key, "ODBC driver manager"));
    loaded->emplace(key, api);
    return *api;
}

OdbcApi::OdbcApi(SharedLibrary library) : library_(std::move(library)) {
    resolve(library_, "SQLAllocHandle", allocHandle);
    resolve(library_, "SQLFreeHandle", freeHandle);
    resolve(library_, "SQLSetEnvAttr", setEnvAttr);
    resolve(library_, "SQLDriverConnect", driverConnect);
    resolve(library_, "SQLDisconnect", disconnect);
    resolve(library_, "SQLExecDirect", execDirect);
    resolve(library_, "SQLNumResultCols", numResultCols);
    resolve(library_, "SQLDescribeCol", describeCol);
    resolve(library_, "SQLFetch", fetch);
    resolve(library_, "SQLGetData", getData);
    resolve(library_, "SQLGetDiagRec", getDiagRec);

    // Kept in a local until the version is set, so environment_ never holds a half-prepared
    // handle.
    SQLHANDLE environment = SQL_NULL_HANDLE;
    if (!succeeded(allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment))) {
        throw OdbcError("Could not set up the ODBC environment of " + library_.name(), "");
    }
    const SQLRETURN rc =
        setEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                   reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(SQL_OV_ODBC3)), 0);
    if (!succeeded(rc)) {
        std::string state;
        const std::string details = diagnostics(SQL_HANDLE_ENV, environment, &state);
        // Freed only after its diagnostics have been read, since they belong to this handle.
        freeHandle(SQL_HANDLE_ENV, environment);
        throw OdbcError("Could not set up an ODBC 3 environment: " + details, state);
    }
    environment_ = environment;
}

std::string OdbcApi::diagnostics(odbc::SmallInt handleType, odbc::Handle handle,
                                 std::string* firstState) const {
    std::string text;
    const std::string codePage = systemCodePage();
    // Records are numbered from 1. The loop ends at the first call that does not succeed, normally
    // SQL_NO_DATA after the last record.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        std::vector<SQLCHAR> message(512);
        SQLSMALLINT length = 0;
        SQLRETURN rc = getDiagRec(handleType, handle, record, state, &native, message.data(),
                                  static_cast<SQLSMALLINT>(message.size()), &length);
        // When the message did not fit, length reports its full size. The buffer is grown to that
        // size plus one for the NUL and the same record is read again.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.resize(static_cast<std::size_t>(length) + 1);
            rc = getDiagRec(handleType, handle, record, state, &native, message.data(),
                            static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!succeeded(rc)) break;
        const std::string sqlState(reinterpret_cast<const char*>(state));
        if (record == 1 && firstState) *firstState = sqlState;
        // Clamps a negative or oversized length to what the buffer holds. For example, a length of
        // 600 in a 512-byte buffer keeps 511 bytes.
        const auto size = std::min<std::size_t>(
            static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), message.size() - 1);
        if (!text.empty()) text += "; ";
        // The driver writes in the system's narrow code page (Microsoft's in
        // the ANSI code page, in the user's language); the program in UTF-8.
        text += "[" + sqlState + "] " +
                codePageToUtf8(std::string_view(reinterpret_cast<const char*>(message.data()), size), codePage);
        if (record >= 20) break;  // a driver that repeats itself forever stops here
    }
    return text.empty() ? "no diagnostic from the driver" : text;
}

}  // namespace carrelo
