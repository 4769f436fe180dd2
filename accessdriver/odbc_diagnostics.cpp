// SQLGetDiagRec and SQLGetDiagField: the records that the last call on a
// handle left. Messages carry the driver's prefix, as ODBC components do.
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <string_view>

#include "accessdriver/odbc_entry_support.h"

using namespace carrelo::accessdriver;

namespace {

// Put in front of every message text, both from SQLGetDiagRec and from the SQL_DIAG_MESSAGE_TEXT
// field.
constexpr std::string_view kPrefix = "[Carrelo][ODBC Access Driver]";

// Only environment, connection and statement handles are accepted; any other type, a descriptor
// for one, makes both entry points return SQL_INVALID_HANDLE.
Handle* diagnosticHandle(SQLSMALLINT type, SQLHANDLE raw) {
    if (type != SQL_HANDLE_ENV && type != SQL_HANDLE_DBC && type != SQL_HANDLE_STMT) return nullptr;
    return handleOf(type, raw);
}

// States that ODBC defines beyond ISO 9075, for SQL_DIAG_SUBCLASS_ORIGIN.
bool odbcOwnState(const std::string& s) {
    // Compared by linear search against the whole five-character state; any state not listed is
    // reported as ISO 9075.
    static const char* const kOwn[] = {"01S00", "01S01", "01S02", "01S06", "01S07", "07S01", "08S01", "21S01",
                                       "21S02", "25S01", "25S02", "25S03", "42S01", "42S02", "42S11", "42S12",
                                       "42S21", "42S22", "HY095", "HY097", "HY098", "HY099", "HY100", "HY101",
                                       "HY105", "HY107", "HY109", "HY110", "HY111", "HYT00", "HYT01", "IM001",
                                       "IM002", "IM003", "IM004", "IM005", "IM006", "IM007", "IM008", "IM010",
                                       "IM011", "IM012"};
    for (const char* own : kOwn) {
        if (s == own) return true;
    }
    return false;
}

// Diagnostics are read under the same lock as the calls that write them.
class DiagnosticsLock {
public:
    // Connections and statements take their connection's recursive mutex, so a thread already
    // holding it does not deadlock; an environment takes the lock environmentLock returns.
    explicit DiagnosticsLock(Handle& handle) {
        if (handle.kind() == HandleKind::Connection) {
            connection_ = std::unique_lock<std::recursive_mutex>(static_cast<Connection&>(handle).lock);
        } else if (handle.kind() == HandleKind::Statement) {
            connection_ = std::unique_lock<std::recursive_mutex>(static_cast<Statement&>(handle).connection.lock);
        } else {
            environment_ = std::unique_lock<std::mutex>(environmentLock());
        }
    }

private:
    // Only one of the two locks is ever held; the other stays empty, and the held one is released
    // when the object leaves scope.
    std::unique_lock<std::recursive_mutex> connection_;
    std::unique_lock<std::mutex> environment_;
};

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE raw, SQLSMALLINT number, SQLCHAR* sqlState,
                                SQLINTEGER* native, SQLCHAR* message, SQLSMALLINT capacity, SQLSMALLINT* length) {
    Handle* handle = diagnosticHandle(type, raw);
    if (!handle) return SQL_INVALID_HANDLE;
    DiagnosticsLock lock(*handle);
    // Record numbers start at 1; a number past the last record is SQL_NO_DATA, not an error.
    if (number < 1 || capacity < 0) return SQL_ERROR;
    if (static_cast<std::size_t>(number) > handle->diagnostics.size()) return SQL_NO_DATA;
    try {
        const DiagRecord& record = handle->diagnostics[static_cast<std::size_t>(number) - 1];
        // Copies five state characters plus the terminator, the six bytes ODBC's SQLSTATE buffer
        // holds.
        if (sqlState) std::memcpy(sqlState, record.sqlState.c_str(), 6);
        if (native) *native = record.native;
        // The prefix is added before measuring, so the reported length includes it.
        std::string text = std::string(kPrefix) + narrowed(*handle, record.message);
        std::int64_t full = 0;
        bool truncated = writeText(text, message, capacity, full);
        // The reported length is capped at the largest SQLSMALLINT, while writeText decides
        // whether the text was truncated.
        if (length) *length = static_cast<SQLSMALLINT>(std::min<std::int64_t>(full, 32767));
        return truncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    } catch (...) {
        return SQL_ERROR;
    }
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE raw, SQLSMALLINT number, SQLSMALLINT field,
                                  SQLPOINTER value, SQLSMALLINT capacity, SQLSMALLINT* length) {
    Handle* handle = diagnosticHandle(type, raw);
    if (!handle) return SQL_INVALID_HANDLE;
    DiagnosticsLock lock(*handle);
    try {
        auto text = [&](std::string_view t) -> SQLRETURN {
            std::int64_t full = 0;
            bool truncated = writeText(t, value, capacity, full);
            if (length) *length = static_cast<SQLSMALLINT>(std::min<std::int64_t>(full, 32767));
            return truncated ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
        };
        // Fixed-size fields are copied whole into a non-null value pointer; capacity is not
        // consulted for them.
        auto put = [&](auto v) -> SQLRETURN {
            if (value) std::memcpy(value, &v, sizeof v);
            return SQL_SUCCESS;
        };
        // Header fields.
        switch (field) {
            // Header fields answer without looking at the record number.
            case SQL_DIAG_NUMBER: return put(static_cast<SQLINTEGER>(handle->diagnostics.size()));
            case SQL_DIAG_RETURNCODE: return put(static_cast<SQLRETURN>(handle->lastReturn));
            case SQL_DIAG_CURSOR_ROW_COUNT:
            case SQL_DIAG_ROW_COUNT: {
                if (handle->kind() != HandleKind::Statement) return SQL_ERROR;
                auto& s = static_cast<Statement&>(*handle);
                // Both row-count fields report the size of the result's order, or 0 when the
                // statement has no result.
                return put(static_cast<SQLLEN>(s.result ? s.result->order.size() : 0));
            }
            case SQL_DIAG_DYNAMIC_FUNCTION:
                if (handle->kind() != HandleKind::Statement) return SQL_ERROR;
                // A statement with a plan is reported as a SELECT cursor; without one the text is
                // empty and the code is unknown statement.
                return text(static_cast<Statement&>(*handle).plan ? "SELECT CURSOR" : "");
            case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
                if (handle->kind() != HandleKind::Statement) return SQL_ERROR;
                return put(static_cast<SQLINTEGER>(static_cast<Statement&>(*handle).plan ? SQL_DIAG_SELECT_CURSOR
                                                                                           : SQL_DIAG_UNKNOWN_STATEMENT));
            default:
                break;
        }
        // Record fields.
        if (number < 1) return SQL_ERROR;
        if (static_cast<std::size_t>(number) > handle->diagnostics.size()) return SQL_NO_DATA;
        const DiagRecord& record = handle->diagnostics[static_cast<std::size_t>(number) - 1];
        switch (field) {
            case SQL_DIAG_SQLSTATE: return text(record.sqlState);
            case SQL_DIAG_NATIVE: return put(static_cast<SQLINTEGER>(record.native));
            case SQL_DIAG_MESSAGE_TEXT: return text(std::string(kPrefix) + narrowed(*handle, record.message));
            case SQL_DIAG_CLASS_ORIGIN:
                // States of class IM are ODBC's own class; every other class is ISO 9075.
                return text(record.sqlState.rfind("IM", 0) == 0 ? "ODBC 3.0" : "ISO 9075");
            case SQL_DIAG_SUBCLASS_ORIGIN: return text(odbcOwnState(record.sqlState) ? "ODBC 3.0" : "ISO 9075");
            case SQL_DIAG_CONNECTION_NAME:
            case SQL_DIAG_SERVER_NAME:
                return text("");
            // Column and row numbers are never tracked, so these always report unknown.
            case SQL_DIAG_COLUMN_NUMBER: return put(static_cast<SQLINTEGER>(SQL_COLUMN_NUMBER_UNKNOWN));
            case SQL_DIAG_ROW_NUMBER: return put(static_cast<SQLLEN>(SQL_ROW_NUMBER_UNKNOWN));
            // Any field not handled above is an error.
            default: return SQL_ERROR;
        }
    } catch (...) {
        return SQL_ERROR;
    }
}

}  // extern "C"
