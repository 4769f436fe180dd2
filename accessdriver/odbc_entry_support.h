#pragma once
// What the ODBC entry-point files share: finding a handle, the guard that
// turns exceptions into diagnostics, and copying texts into application buffers.
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "accessdriver/driver_error.h"
#include "accessdriver/odbc_handles.h"

namespace carrelo::accessdriver {

// ODBC's values, checked against sql.h where the entry points are defined.
inline constexpr std::int16_t kSqlError = -1;
inline constexpr std::int16_t kSqlInvalidHandle = -2;
inline constexpr std::int16_t kHandleEnv = 1, kHandleDbc = 2, kHandleStmt = 3;
inline constexpr std::int32_t kNts = -3;

std::mutex& environmentLock();
Handle* handleOf(std::int16_t type, void* raw);
void recordFailure(Handle& handle, const char* sqlState, const char* message) noexcept;
inline void recordFailure(Handle& handle, error::Fixed failure) noexcept {
    recordFailure(handle, failure.sqlState, failure.message);
}
// Copies `text` and a terminating NUL into `buffer` of `capacity` bytes; sets
// `length` to the full length. Returns true when the text did not fit.
bool writeText(std::string_view text, void* buffer, std::int64_t capacity, std::int64_t& length);
// Texts between the application's code page and the driver's UTF-8.
std::string narrowed(const Handle& handle, std::string_view utf8);
std::string widened(const Handle& handle, std::string_view narrow);
// An input string given with a length or as NUL-terminated (kNts).
std::string inputText(const unsigned char* text, std::int32_t length);
// Adds 01004 and returns SQL_SUCCESS_WITH_INFO when `truncated`.
std::int16_t withInfoIfTruncated(Handle& handle, bool truncated);

template <class LengthT>
std::int16_t putText(Handle& handle, std::string_view narrow, void* buffer, std::int64_t capacity, LengthT* length) {
    std::int64_t full = 0;
    bool truncated = writeText(narrow, buffer, capacity, full);
    if (length) *length = static_cast<LengthT>(full);
    return withInfoIfTruncated(handle, truncated);
}

// Runs `body` on the handle of type `type` at `raw`, one call at a time per
// connection, with the handle's diagnostics cleared first; any exception
// becomes a diagnostic record and SQL_ERROR.
template <class H, class Body>
std::int16_t guarded(std::int16_t type, void* raw, Body&& body) {
    Handle* base = handleOf(type, raw);
    if (!base) return kSqlInvalidHandle;
    H& handle = static_cast<H&>(*base);
    std::unique_lock<std::recursive_mutex> connectionLock;
    std::unique_lock<std::mutex> envLock;
    if constexpr (std::is_same_v<H, Connection>) {
        connectionLock = std::unique_lock<std::recursive_mutex>(handle.lock);
    } else if constexpr (std::is_same_v<H, Statement>) {
        connectionLock = std::unique_lock<std::recursive_mutex>(handle.connection.lock);
    } else {
        envLock = std::unique_lock<std::mutex>(environmentLock());
    }
    handle.clearDiagnostics();
    std::int16_t rc;
    try {
        rc = body(handle);
    } catch (const DriverError& e) {
        recordFailure(handle, e.sqlState().c_str(), e.what());
        rc = kSqlError;
    } catch (const std::bad_alloc&) {
        recordFailure(handle, error::kMemory);
        rc = kSqlError;
    } catch (const std::exception& e) {
        recordFailure(handle, state::kGeneral, e.what());
        rc = kSqlError;
    } catch (...) {
        recordFailure(handle, error::kUnexpected);
        rc = kSqlError;
    }
    handle.lastReturn = rc;
    return rc;
}

}  // namespace carrelo::accessdriver
