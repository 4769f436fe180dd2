// Environment, connection and statement attributes. The driver reads only and
// has no cursor library of its own, so most settings are accepted and kept,
// a few are narrowed to what it does (with 01S02), and unknown ones refused.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <cstring>

#include "accessdriver/odbc_entry_support.h"

using namespace carrelo::accessdriver;

namespace {

// ODBC passes integer attribute values in the pointer argument itself, so the value is the
// pointer's bits read as an unsigned integer.
std::uint64_t integerValue(SQLPOINTER value) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value)); }

template <class T>
SQLRETURN putNumber(SQLPOINTER target, T value, SQLINTEGER* length = nullptr) {
    if (target) std::memcpy(target, &value, sizeof value);
    if (length) *length = sizeof value;
    return SQL_SUCCESS;
}

// Records the optionChanged diagnostic on the handle and returns SQL_SUCCESS_WITH_INFO, so the
// call succeeds while telling the application that its value was not taken as given.
SQLRETURN changed(Handle& handle, const char* what) {
    handle.addDiagnostic(error::optionChanged(what));
    return SQL_SUCCESS_WITH_INFO;
}

// Marked noreturn so that a switch case ending in it needs no return statement of its own.
[[noreturn]] void unknownAttribute(SQLINTEGER attribute) {
    throw error::attribute(attribute);
}

}  // namespace

extern "C" {

// Only the ODBC version is checked and stored. The pooling attributes are accepted and forgotten,
// so SQLGetEnvAttr reports fixed values for them whatever was set.
SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER) {
    return guarded<Environment>(SQL_HANDLE_ENV, handle, [&](Environment& env) -> SQLRETURN {
        switch (attribute) {
            case SQL_ATTR_ODBC_VERSION: {
                // The value is narrowed to 32 bits before the comparison, so only its low half is
                // examined.
                auto version = static_cast<std::int32_t>(integerValue(value));
                if (version != SQL_OV_ODBC2 && version != SQL_OV_ODBC3 && version != SQL_OV_ODBC3_80) {
                    throw error::attributeValue("the ODBC version");
                }
                env.odbcVersion = version;
                return SQL_SUCCESS;
            }
            case SQL_ATTR_OUTPUT_NTS:
                // Output strings are null-terminated; asking for anything else is refused as not
                // implemented.
                if (integerValue(value) != SQL_TRUE) throw error::notImplemented();
                return SQL_SUCCESS;
            case SQL_ATTR_CONNECTION_POOLING:
            case SQL_ATTR_CP_MATCH:
                return SQL_SUCCESS;
            default:
                unknownAttribute(attribute);
        }
    });
}

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER,
                                SQLINTEGER* length) {
    return guarded<Environment>(SQL_HANDLE_ENV, handle, [&](Environment& env) -> SQLRETURN {
        switch (attribute) {
            case SQL_ATTR_ODBC_VERSION: return putNumber<SQLINTEGER>(value, env.odbcVersion, length);
            case SQL_ATTR_OUTPUT_NTS: return putNumber<SQLINTEGER>(value, SQL_TRUE, length);
            case SQL_ATTR_CONNECTION_POOLING: return putNumber<SQLUINTEGER>(value, SQL_CP_OFF, length);
            case SQL_ATTR_CP_MATCH: return putNumber<SQLUINTEGER>(value, SQL_CP_STRICT_MATCH, length);
            default: unknownAttribute(attribute);
        }
    });
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER) {
    return guarded<Connection>(SQL_HANDLE_DBC, handle, [&](Connection& c) -> SQLRETURN {
        // Every value is cut to 32 bits. The five stored values are kept without range checks and
        // handed back unchanged by SQLGetConnectAttr.
        auto v = static_cast<std::uint32_t>(integerValue(value));
        switch (attribute) {
            case SQL_ATTR_AUTOCOMMIT: c.autocommit = v; return SQL_SUCCESS;
            case SQL_ATTR_ACCESS_MODE: c.accessMode = v; return SQL_SUCCESS;
            case SQL_ATTR_LOGIN_TIMEOUT: c.loginTimeout = v; return SQL_SUCCESS;
            case SQL_ATTR_CONNECTION_TIMEOUT: c.connectionTimeout = v; return SQL_SUCCESS;
            case SQL_ATTR_TXN_ISOLATION: c.txnIsolation = v; return SQL_SUCCESS;
            case SQL_ATTR_QUIET_MODE:
            case SQL_ATTR_PACKET_SIZE:
            case SQL_ATTR_METADATA_ID:
                return SQL_SUCCESS;
            case SQL_ATTR_ASYNC_ENABLE:
                // Any value other than off draws the optionChanged warning and is not stored,
                // because the getter reports off whatever was set.
                if (v != SQL_ASYNC_ENABLE_OFF) return changed(c, "asynchronous execution is off");
                return SQL_SUCCESS;
            default:
                unknownAttribute(attribute);
        }
    });
}

SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER capacity,
                                    SQLINTEGER* length) {
    return guarded<Connection>(SQL_HANDLE_DBC, handle, [&](Connection& c) -> SQLRETURN {
        switch (attribute) {
            case SQL_ATTR_AUTOCOMMIT: return putNumber<SQLUINTEGER>(value, c.autocommit, length);
            case SQL_ATTR_ACCESS_MODE: return putNumber<SQLUINTEGER>(value, c.accessMode, length);
            case SQL_ATTR_LOGIN_TIMEOUT: return putNumber<SQLUINTEGER>(value, c.loginTimeout, length);
            case SQL_ATTR_CONNECTION_TIMEOUT: return putNumber<SQLUINTEGER>(value, c.connectionTimeout, length);
            case SQL_ATTR_TXN_ISOLATION: return putNumber<SQLUINTEGER>(value, c.txnIsolation, length);
            case SQL_ATTR_ASYNC_ENABLE: return putNumber<SQLULEN>(value, SQL_ASYNC_ENABLE_OFF, length);
            case SQL_ATTR_AUTO_IPD: return putNumber<SQLUINTEGER>(value, SQL_FALSE, length);
            case SQL_ATTR_METADATA_ID: return putNumber<SQLUINTEGER>(value, SQL_FALSE, length);
            case SQL_ATTR_CONNECTION_DEAD:
                // A connection is reported dead exactly when connected() is false.
                return putNumber<SQLUINTEGER>(value, c.connected() ? SQL_CD_FALSE : SQL_CD_TRUE, length);
            case SQL_ATTR_CURRENT_CATALOG:
                // Text goes through putText, which is given the buffer capacity, unlike the
                // numeric cases, which write a fixed size.
                return putText(c, c.databasePath, value, capacity, length);
            default:
                unknownAttribute(attribute);
        }
    });
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        // Kept at full width, unlike in the connection setter, because several statement
        // attributes are SQLULEN values or pointers.
        std::uint64_t v = integerValue(value);
        switch (attribute) {
            case SQL_ATTR_CURSOR_TYPE:
                // The whole result is in memory, so a static cursor costs nothing.
                if (v == SQL_CURSOR_FORWARD_ONLY || v == SQL_CURSOR_STATIC) {
                    s.cursorType = v;
                    return SQL_SUCCESS;
                }
                // Any other type, such as keyset-driven or dynamic, is stored as static and
                // answered with the optionChanged warning.
                s.cursorType = SQL_CURSOR_STATIC;
                return changed(s, "the cursor is static");
            case SQL_ATTR_CURSOR_SCROLLABLE:
                // Scrollability has no field of its own; it is folded into cursorType. Setting
                // SQL_SCROLLABLE therefore also changes SQL_ATTR_CURSOR_TYPE to static, and any
                // other value makes it forward-only.
                s.cursorType = v == SQL_SCROLLABLE ? SQL_CURSOR_STATIC : SQL_CURSOR_FORWARD_ONLY;
                return SQL_SUCCESS;
            case SQL_ATTR_CONCURRENCY:
                if (v != SQL_CONCUR_READ_ONLY) return changed(s, "the cursor is read-only");
                return SQL_SUCCESS;
            case SQL_ATTR_ROW_ARRAY_SIZE:
            case SQL_ROWSET_SIZE:
                // A rowset wider than one row draws the warning and is not stored; the getter
                // answers 1.
                if (v != 1) return changed(s, "one row is fetched at a time");
                return SQL_SUCCESS;
            // These pointers, the bind type, the row limit and the timeout are stored as given and
            // returned unchanged by SQLGetStmtAttr.
            case SQL_ATTR_ROWS_FETCHED_PTR: s.rowsFetched = value; return SQL_SUCCESS;
            case SQL_ATTR_ROW_STATUS_PTR: s.rowStatus = value; return SQL_SUCCESS;
            case SQL_ATTR_ROW_BIND_OFFSET_PTR: s.bindOffset = value; return SQL_SUCCESS;
            case SQL_ATTR_ROW_BIND_TYPE: s.rowBindType = v; return SQL_SUCCESS;
            case SQL_ATTR_MAX_ROWS: s.maxRows = v; return SQL_SUCCESS;
            case SQL_ATTR_QUERY_TIMEOUT: s.queryTimeout = v; return SQL_SUCCESS;
            // These are accepted and dropped. Of them, SQLGetStmtAttr answers only the five it
            // lists, each with a fixed value.
            case SQL_ATTR_MAX_LENGTH:
            case SQL_ATTR_NOSCAN:
            case SQL_ATTR_RETRIEVE_DATA:
            case SQL_ATTR_METADATA_ID:
            case SQL_ATTR_CURSOR_SENSITIVITY:
            case SQL_ATTR_PARAMSET_SIZE:
            case SQL_ATTR_PARAM_BIND_TYPE:
            case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
            case SQL_ATTR_PARAM_OPERATION_PTR:
            case SQL_ATTR_PARAM_STATUS_PTR:
            case SQL_ATTR_PARAMS_PROCESSED_PTR:
            case SQL_ATTR_ROW_OPERATION_PTR:
            case SQL_ATTR_SIMULATE_CURSOR:
                return SQL_SUCCESS;
            // Any bookmark setting other than off draws the warning and is not stored.
            case SQL_ATTR_USE_BOOKMARKS:
                if (v != SQL_UB_OFF) return changed(s, "bookmarks are off");
                return SQL_SUCCESS;
            case SQL_ATTR_ASYNC_ENABLE:
                if (v != SQL_ASYNC_ENABLE_OFF) return changed(s, "asynchronous execution is off");
                return SQL_SUCCESS;
            default:
                unknownAttribute(attribute);
        }
    });
}

SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER,
                                 SQLINTEGER* length) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        switch (attribute) {
            // Each was set from an SQLULEN (SQLSetStmtAttr): it fits one.
            case SQL_ATTR_CURSOR_TYPE: return putNumber<SQLULEN>(value, static_cast<SQLULEN>(s.cursorType), length);
            case SQL_ATTR_CURSOR_SCROLLABLE:
                // Derived from cursorType, the same field that SQL_ATTR_CURSOR_SCROLLABLE sets, so
                // reading either attribute reflects the last setting of both.
                return putNumber<SQLULEN>(value, s.cursorType == SQL_CURSOR_FORWARD_ONLY ? SQL_NONSCROLLABLE
                                                                                       : SQL_SCROLLABLE,
                                          length);
            case SQL_ATTR_CURSOR_SENSITIVITY: return putNumber<SQLULEN>(value, SQL_INSENSITIVE, length);
            case SQL_ATTR_CONCURRENCY: return putNumber<SQLULEN>(value, SQL_CONCUR_READ_ONLY, length);
            case SQL_ATTR_ROW_ARRAY_SIZE:
            case SQL_ROWSET_SIZE:
                return putNumber<SQLULEN>(value, 1, length);
            case SQL_ATTR_ROWS_FETCHED_PTR: return putNumber<SQLPOINTER>(value, s.rowsFetched, length);
            case SQL_ATTR_ROW_STATUS_PTR: return putNumber<SQLPOINTER>(value, s.rowStatus, length);
            case SQL_ATTR_ROW_BIND_OFFSET_PTR: return putNumber<SQLPOINTER>(value, s.bindOffset, length);
            case SQL_ATTR_ROW_BIND_TYPE: return putNumber<SQLULEN>(value, static_cast<SQLULEN>(s.rowBindType), length);
            case SQL_ATTR_MAX_ROWS: return putNumber<SQLULEN>(value, static_cast<SQLULEN>(s.maxRows), length);
            case SQL_ATTR_QUERY_TIMEOUT: return putNumber<SQLULEN>(value, static_cast<SQLULEN>(s.queryTimeout), length);
            case SQL_ATTR_MAX_LENGTH: return putNumber<SQLULEN>(value, 0, length);
            case SQL_ATTR_NOSCAN: return putNumber<SQLULEN>(value, SQL_NOSCAN_OFF, length);
            case SQL_ATTR_RETRIEVE_DATA: return putNumber<SQLULEN>(value, SQL_RD_ON, length);
            case SQL_ATTR_USE_BOOKMARKS: return putNumber<SQLULEN>(value, SQL_UB_OFF, length);
            case SQL_ATTR_ASYNC_ENABLE: return putNumber<SQLULEN>(value, SQL_ASYNC_ENABLE_OFF, length);
            case SQL_ATTR_METADATA_ID: return putNumber<SQLULEN>(value, SQL_FALSE, length);
            case SQL_ATTR_ROW_NUMBER: {
                // position counts from 0 and SQL_ATTR_ROW_NUMBER from 1, so position 2 reports 3.
                // With no result, or before the first row or past the last, 0 is reported.
                bool onRow = s.result && s.position >= 0 &&
                             s.position < static_cast<std::int64_t>(s.result->order.size());
                return putNumber<SQLULEN>(value, onRow ? static_cast<SQLULEN>(s.position + 1) : 0, length);
            }
            default:
                unknownAttribute(attribute);
        }
    });
}

}  // extern "C"
