/*
 * Implements the helpers shared by the ODBC entry points: checking a raw handle's type tag,
 * recording failures without throwing, copying text into application buffers, and converting text
 * between the application's code page and UTF-8. The header's constants are checked here against
 * sql.h, since the header does not include it. An entry point finds its handle through handleOf,
 * reads input strings with inputText and widened, and writes output through putText. putText calls
 * writeText and then withInfoIfTruncated, so a cut-short string returns SQL_SUCCESS_WITH_INFO with
 * a diagnostic.
 */
#include "accessdriver/odbc_entry_support.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>

// Compile-time checks that the header's copies of ODBC values agree with sql.h, so a mismatch
// fails the build instead of returning wrong codes.
static_assert(carrelo::accessdriver::kSqlError == SQL_ERROR);
static_assert(carrelo::accessdriver::kSqlInvalidHandle == SQL_INVALID_HANDLE);
static_assert(carrelo::accessdriver::kHandleEnv == SQL_HANDLE_ENV);
static_assert(carrelo::accessdriver::kHandleDbc == SQL_HANDLE_DBC);
static_assert(carrelo::accessdriver::kHandleStmt == SQL_HANDLE_STMT);
static_assert(carrelo::accessdriver::kNts == SQL_NTS);

namespace carrelo::accessdriver {

std::mutex& environmentLock() {
    // A function-local static is created on first use, so the lock exists before any handle is
    // allocated, whatever order globals are initialised in.
    static std::mutex lock;
    return lock;
}

Handle* handleOf(std::int16_t type, void* raw) {
    if (!raw) return nullptr;
    auto* handle = static_cast<Handle*>(raw);
    // A type code other than ENV, DBC or STMT maps to the zero tag, so only a handle carrying that
    // tag can match it.
    HandleKind wanted = type == SQL_HANDLE_ENV   ? HandleKind::Environment
                        : type == SQL_HANDLE_DBC ? HandleKind::Connection
                        : type == SQL_HANDLE_STMT ? HandleKind::Statement
                                                  : HandleKind{0};
    // A handle whose stored tag is not the one the requested type expects yields null, which
    // callers turn into SQL_INVALID_HANDLE.
    return handle->kind() == wanted ? handle : nullptr;
}

void recordFailure(Handle& handle, const char* sqlState, const char* message) noexcept {
    // The function is noexcept, so a failure while storing the record must be absorbed here rather
    // than escape into the calling application.
    try {
        handle.addDiagnostic(sqlState, message);
    } catch (...) {
        // Out of memory while reporting: the return code alone must do.
    }
}

bool writeText(std::string_view text, void* buffer, std::int64_t capacity, std::int64_t& length) {
    // The full length is reported even when nothing is written, so a caller can pass a null buffer
    // to learn how large a buffer it needs.
    length = static_cast<std::int64_t>(text.size());
    if (!buffer) return false;
    // With no room at all, not even for the NUL, nothing is written and truncation is reported.
    if (capacity <= 0) return true;
    // One byte is kept for the NUL: "abcdef" with capacity 4 copies "abc", sets length to 6 and
    // returns true.
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), n);
    static_cast<char*>(buffer)[n] = '\0';
    return n < text.size();
}

std::string narrowed(const Handle& handle, std::string_view utf8) {
    const CharacterSet* charset = handle.narrow();
    // Without a character set, as on an environment or a connection that is not open, the text
    // passes through unchanged.
    return charset ? charset->fromUtf8(utf8) : std::string(utf8);
}

std::string widened(const Handle& handle, std::string_view narrow) {
    const CharacterSet* charset = handle.narrow();
    return charset ? charset->toUtf8(narrow) : std::string(narrow);
}

std::string inputText(const unsigned char* text, std::int32_t length) {
    if (!text) throw error::nullPointer();
    // SQL_NTS means the text runs to its terminating NUL; any other negative length is rejected
    // just below.
    if (length == SQL_NTS) return std::string(reinterpret_cast<const char*>(text));
    if (length < 0) throw error::bufferLength();
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

std::int16_t withInfoIfTruncated(Handle& handle, bool truncated) {
    if (!truncated) return SQL_SUCCESS;
    handle.addDiagnostic(error::stringTruncated());
    return SQL_SUCCESS_WITH_INFO;
}

}  // namespace carrelo::accessdriver
