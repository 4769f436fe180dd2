// SQLGetInfo and SQLGetFunctions: what the driver manager and applications
// ask about the driver before they use it.
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <variant>

#include "accessdriver/odbc_entry_support.h"

using namespace carrelo::accessdriver;

namespace {

using InfoValue = std::variant<std::string, SQLUSMALLINT, SQLUINTEGER>;

// Looks up one SQLGetInfo type and stores its answer in out as text, a 16-bit value or a 32-bit
// value. The alternative chosen decides how many bytes SQLGetInfo writes, so moving a type between
// the groups below changes its width. Returns false and leaves out untouched for any type no case
// lists. Only the database name and version read the connection; every other answer is fixed.
bool infoValue(SQLUSMALLINT type, const Connection& c, InfoValue& out) {
    // Each helper stores the value and returns true, so every case is a single return and the
    // variant's alternative follows from which helper the case calls.
    auto str = [&](std::string s) { out = std::move(s); return true; };
    auto u16 = [&](SQLUSMALLINT v) { out = v; return true; };
    auto u32 = [&](SQLUINTEGER v) { out = v; return true; };
    switch (type) {
        // Texts.
        case SQL_ACCESSIBLE_PROCEDURES: return str("N");
        case SQL_ACCESSIBLE_TABLES: return str("Y");
        case SQL_CATALOG_NAME: return str("N");
        case SQL_CATALOG_NAME_SEPARATOR:
        case SQL_CATALOG_TERM:
        case SQL_COLLATION_SEQ:
        case SQL_DATA_SOURCE_NAME:
        case SQL_KEYWORDS:
        case SQL_PROCEDURE_TERM:
        case SQL_SCHEMA_TERM:
        case SQL_SPECIAL_CHARACTERS:
            // These types answer with an empty string rather than an error, so callers get success
            // with no text.
            return str("");
        case SQL_COLUMN_ALIAS: return str("N");
        case SQL_DATA_SOURCE_READ_ONLY: return str("Y");
        // databasePath is returned as the connection holds it at the time of the call.
        case SQL_DATABASE_NAME: return str(c.databasePath);
        case SQL_DBMS_NAME: return str("ACCESS");
        case SQL_DBMS_VER:
            // Only a database whose header says Jet3 reports 03.50. Any other version, and a
            // connection with no database open, reports 04.00.
            return str(c.database && c.database->header().version == JetVersion::Jet3 ? "03.50.0000" : "04.00.0000");
        case SQL_DESCRIBE_PARAMETER: return str("N");
        case SQL_DRIVER_NAME: return str("libcarrelo-access-odbc.so");
        case SQL_DRIVER_ODBC_VER: return str("03.51");
        case SQL_DRIVER_VER: return str("01.00.0000");
        case SQL_EXPRESSIONS_IN_ORDERBY: return str("N");
        case SQL_IDENTIFIER_QUOTE_CHAR: return str("`");
        case SQL_INTEGRITY: return str("N");
        case SQL_LIKE_ESCAPE_CLAUSE: return str("N");
        case SQL_MAX_ROW_SIZE_INCLUDES_LONG: return str("N");
        case SQL_MULT_RESULT_SETS: return str("N");
        case SQL_MULTIPLE_ACTIVE_TXN: return str("Y");
        case SQL_NEED_LONG_DATA_LEN: return str("N");
        case SQL_ORDER_BY_COLUMNS_IN_SELECT: return str("N");
        case SQL_OUTER_JOINS: return str("N");
        case SQL_PROCEDURES: return str("N");
        case SQL_ROW_UPDATES: return str("N");
        case SQL_SEARCH_PATTERN_ESCAPE: return str("\\");
        case SQL_SERVER_NAME: return str("ACCESS");
        case SQL_TABLE_TERM: return str("table");
        case SQL_USER_NAME: return str("admin");
        case SQL_XOPEN_CLI_YEAR: return str("1995");

        // Small integers.
        case SQL_ACTIVE_ENVIRONMENTS:
        case SQL_CATALOG_LOCATION:
        case SQL_MAX_CATALOG_NAME_LEN:
        case SQL_MAX_COLUMNS_IN_GROUP_BY:
        case SQL_MAX_COLUMNS_IN_INDEX:
        case SQL_MAX_COLUMNS_IN_ORDER_BY:
        case SQL_MAX_CONCURRENT_ACTIVITIES:
        case SQL_MAX_CURSOR_NAME_LEN:
        case SQL_MAX_DRIVER_CONNECTIONS:
        case SQL_MAX_PROCEDURE_NAME_LEN:
        case SQL_MAX_SCHEMA_NAME_LEN:
        case SQL_MAX_USER_NAME_LEN:
            // For these maximums zero is the ODBC answer for no stated limit; for
            // SQL_CATALOG_LOCATION it means catalogs are not supported.
            return u16(0);
        case SQL_CONCAT_NULL_BEHAVIOR: return u16(SQL_CB_NULL);
        case SQL_CORRELATION_NAME: return u16(SQL_CN_NONE);
        case SQL_CURSOR_COMMIT_BEHAVIOR:
        case SQL_CURSOR_ROLLBACK_BEHAVIOR:
            return u16(SQL_CB_PRESERVE);
        case SQL_FILE_USAGE: return u16(SQL_FILE_NOT_SUPPORTED);
        case SQL_GROUP_BY: return u16(SQL_GB_NOT_SUPPORTED);
        case SQL_IDENTIFIER_CASE:
        case SQL_QUOTED_IDENTIFIER_CASE:
            return u16(SQL_IC_MIXED);
        case SQL_MAX_COLUMN_NAME_LEN:
        case SQL_MAX_IDENTIFIER_LEN:
        case SQL_MAX_TABLE_NAME_LEN:
            return u16(64);
        case SQL_MAX_COLUMNS_IN_SELECT:
        case SQL_MAX_COLUMNS_IN_TABLE:
            return u16(255);
        case SQL_MAX_TABLES_IN_SELECT: return u16(1);
        case SQL_NON_NULLABLE_COLUMNS: return u16(SQL_NNC_NULL);
        case SQL_NULL_COLLATION: return u16(SQL_NC_LOW);
        case SQL_TXN_CAPABLE: return u16(SQL_TC_NONE);
        case SQL_ODBC_API_CONFORMANCE: return u16(SQL_OAC_LEVEL1);
        case SQL_ODBC_SQL_CONFORMANCE: return u16(SQL_OSC_MINIMUM);
        case SQL_ODBC_SAG_CLI_CONFORMANCE: return u16(SQL_OSCC_COMPLIANT);

        // Bit masks and counts.
        case SQL_ASYNC_MODE: return u32(SQL_AM_NONE);
        case SQL_CURSOR_SENSITIVITY: return u32(SQL_INSENSITIVE);
        case SQL_FETCH_DIRECTION:
            return u32(SQL_FD_FETCH_NEXT | SQL_FD_FETCH_FIRST | SQL_FD_FETCH_LAST | SQL_FD_FETCH_PRIOR |
                       SQL_FD_FETCH_ABSOLUTE | SQL_FD_FETCH_RELATIVE);
        case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1: return u32(SQL_CA1_NEXT);
        case SQL_STATIC_CURSOR_ATTRIBUTES1: return u32(SQL_CA1_NEXT | SQL_CA1_ABSOLUTE | SQL_CA1_RELATIVE);
        case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2:
        case SQL_STATIC_CURSOR_ATTRIBUTES2:
            return u32(SQL_CA2_READ_ONLY_CONCURRENCY);
        case SQL_GETDATA_EXTENSIONS: return u32(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND);
        case SQL_INDEX_KEYWORDS: return u32(SQL_IK_NONE);
        case SQL_ODBC_INTERFACE_CONFORMANCE: return u32(SQL_OIC_CORE);
        case SQL_PARAM_ARRAY_ROW_COUNTS: return u32(SQL_PARC_NO_BATCH);
        case SQL_PARAM_ARRAY_SELECTS: return u32(SQL_PAS_NO_SELECT);
        case SQL_SCROLL_OPTIONS: return u32(SQL_SO_FORWARD_ONLY | SQL_SO_STATIC);
        case SQL_SQL_CONFORMANCE: return u32(SQL_SC_SQL92_ENTRY);
        case SQL_MAX_ROW_SIZE: return u32(4000);
        case SQL_AGGREGATE_FUNCTIONS:
        case SQL_ALTER_DOMAIN:
        case SQL_ALTER_TABLE:
        case SQL_BATCH_ROW_COUNT:
        case SQL_BATCH_SUPPORT:
        case SQL_BOOKMARK_PERSISTENCE:
        case SQL_CATALOG_USAGE:
        case SQL_CONVERT_BIGINT:
        case SQL_CONVERT_BINARY:
        case SQL_CONVERT_BIT:
        case SQL_CONVERT_CHAR:
        case SQL_CONVERT_DATE:
        case SQL_CONVERT_DECIMAL:
        case SQL_CONVERT_DOUBLE:
        case SQL_CONVERT_FLOAT:
        case SQL_CONVERT_FUNCTIONS:
        case SQL_CONVERT_INTEGER:
        case SQL_CONVERT_LONGVARBINARY:
        case SQL_CONVERT_LONGVARCHAR:
        case SQL_CONVERT_NUMERIC:
        case SQL_CONVERT_REAL:
        case SQL_CONVERT_SMALLINT:
        case SQL_CONVERT_TIME:
        case SQL_CONVERT_TIMESTAMP:
        case SQL_CONVERT_TINYINT:
        case SQL_CONVERT_VARBINARY:
        case SQL_CONVERT_VARCHAR:
        case SQL_CONVERT_WCHAR:
        case SQL_CONVERT_WLONGVARCHAR:
        case SQL_CONVERT_WVARCHAR:
        case SQL_CONVERT_GUID:
        case SQL_CREATE_ASSERTION:
        case SQL_CREATE_CHARACTER_SET:
        case SQL_CREATE_COLLATION:
        case SQL_CREATE_DOMAIN:
        case SQL_CREATE_SCHEMA:
        case SQL_CREATE_TABLE:
        case SQL_CREATE_TRANSLATION:
        case SQL_CREATE_VIEW:
        case SQL_DATETIME_LITERALS:
        case SQL_DDL_INDEX:
        case SQL_DEFAULT_TXN_ISOLATION:
        case SQL_DROP_ASSERTION:
        case SQL_DROP_CHARACTER_SET:
        case SQL_DROP_COLLATION:
        case SQL_DROP_DOMAIN:
        case SQL_DROP_SCHEMA:
        case SQL_DROP_TABLE:
        case SQL_DROP_TRANSLATION:
        case SQL_DROP_VIEW:
        case SQL_DYNAMIC_CURSOR_ATTRIBUTES1:
        case SQL_DYNAMIC_CURSOR_ATTRIBUTES2:
        case SQL_INFO_SCHEMA_VIEWS:
        case SQL_INSERT_STATEMENT:
        case SQL_KEYSET_CURSOR_ATTRIBUTES1:
        case SQL_KEYSET_CURSOR_ATTRIBUTES2:
        case SQL_LOCK_TYPES:
        case SQL_MAX_ASYNC_CONCURRENT_STATEMENTS:
        case SQL_MAX_BINARY_LITERAL_LEN:
        case SQL_MAX_CHAR_LITERAL_LEN:
        case SQL_MAX_INDEX_SIZE:
        case SQL_MAX_STATEMENT_LEN:
        case SQL_NUMERIC_FUNCTIONS:
        case SQL_OJ_CAPABILITIES:
        case SQL_POS_OPERATIONS:
        case SQL_POSITIONED_STATEMENTS:
        case SQL_SCHEMA_USAGE:
        case SQL_SQL92_DATETIME_FUNCTIONS:
        case SQL_SQL92_FOREIGN_KEY_DELETE_RULE:
        case SQL_SQL92_FOREIGN_KEY_UPDATE_RULE:
        case SQL_SQL92_GRANT:
        case SQL_SQL92_NUMERIC_VALUE_FUNCTIONS:
        case SQL_SQL92_PREDICATES:
        case SQL_SQL92_RELATIONAL_JOIN_OPERATORS:
        case SQL_SQL92_REVOKE:
        case SQL_SQL92_ROW_VALUE_CONSTRUCTOR:
        case SQL_SQL92_STRING_FUNCTIONS:
        case SQL_SQL92_VALUE_EXPRESSIONS:
        case SQL_STANDARD_CLI_CONFORMANCE:
        case SQL_STATIC_SENSITIVITY:
        case SQL_STRING_FUNCTIONS:
        case SQL_SUBQUERIES:
        case SQL_SYSTEM_FUNCTIONS:
        case SQL_TIMEDATE_ADD_INTERVALS:
        case SQL_TIMEDATE_DIFF_INTERVALS:
        case SQL_TIMEDATE_FUNCTIONS:
        case SQL_TXN_ISOLATION_OPTION:
        case SQL_UNION:
            // All these masks and counts report zero, so no listed feature, conversion or limit is
            // claimed. A type needs its own case above before it can report anything else.
            return u32(0);
        default:
            // Unknown types reach SQLGetInfo as false, which throws error::infoType for them.
            return false;
    }
}

// The one list of entry points reported as implemented. SQLGetFunctions answers all three of its
// request forms from it, so an entry point stays unreported until it is listed here.
constexpr SQLUSMALLINT kImplemented[] = {
    SQL_API_SQLALLOCHANDLE,    SQL_API_SQLFREEHANDLE,   SQL_API_SQLFREESTMT,      SQL_API_SQLCLOSECURSOR,
    SQL_API_SQLCANCEL,         SQL_API_SQLDRIVERCONNECT, SQL_API_SQLDISCONNECT,   SQL_API_SQLENDTRAN,
    SQL_API_SQLNATIVESQL,      SQL_API_SQLPREPARE,      SQL_API_SQLEXECUTE,       SQL_API_SQLEXECDIRECT,
    SQL_API_SQLNUMPARAMS,      SQL_API_SQLNUMRESULTCOLS, SQL_API_SQLDESCRIBECOL,  SQL_API_SQLCOLATTRIBUTE,
    SQL_API_SQLBINDCOL,        SQL_API_SQLFETCH,        SQL_API_SQLFETCHSCROLL,   SQL_API_SQLGETDATA,
    SQL_API_SQLROWCOUNT,       SQL_API_SQLMORERESULTS,  SQL_API_SQLSETENVATTR,    SQL_API_SQLGETENVATTR,
    SQL_API_SQLSETCONNECTATTR, SQL_API_SQLGETCONNECTATTR, SQL_API_SQLSETSTMTATTR, SQL_API_SQLGETSTMTATTR,
    SQL_API_SQLGETDIAGREC,     SQL_API_SQLGETDIAGFIELD, SQL_API_SQLGETINFO,       SQL_API_SQLGETFUNCTIONS,
};

// A linear scan of kImplemented's 32 ids.
bool implemented(SQLUSMALLINT id) {
    for (SQLUSMALLINT f : kImplemented) {
        if (f == id) return true;
    }
    return false;
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLGetInfo(SQLHDBC handle, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT capacity,
                             SQLSMALLINT* length) {
    // The body runs inside guarded for a connection handle, and errors it throws leave the lambda
    // to guarded.
    return guarded<Connection>(SQL_HANDLE_DBC, handle, [&](Connection& c) -> SQLRETURN {
        InfoValue info;
        if (!infoValue(type, c, info)) {
            throw error::infoType(type);
        }
        // Text answers go through narrowed and putText with the caller's buffer, capacity and
        // length pointer, so truncation and length reporting follow those helpers.
        if (auto* text = std::get_if<std::string>(&info)) {
            return putText(c, narrowed(c, *text), value, capacity, length);
        }
        if (auto* small = std::get_if<SQLUSMALLINT>(&info)) {
            // memcpy writes the value without assuming value is aligned for SQLUSMALLINT. With a
            // null value pointer the 2-byte length is still reported, so a caller can ask for the
            // size alone.
            if (value) std::memcpy(value, small, sizeof *small);
            if (length) *length = sizeof *small;
            return SQL_SUCCESS;
        }
        // Here the variant can only hold SQLUINTEGER, so std::get cannot throw. The same
        // null-pointer and length rules apply, with 4 bytes.
        SQLUINTEGER number = std::get<SQLUINTEGER>(info);
        if (value) std::memcpy(value, &number, sizeof number);
        if (length) *length = sizeof number;
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLGetFunctions(SQLHDBC handle, SQLUSMALLINT id, SQLUSMALLINT* supported) {
    // The connection itself is not consulted; the answers depend only on kImplemented.
    return guarded<Connection>(SQL_HANDLE_DBC, handle, [&](Connection&) -> SQLRETURN {
        if (!supported) throw error::nullPointer();
        // Three request forms: the ODBC 3 bitmap, the ODBC 2 array of 100 flags, and a single id
        // answered SQL_TRUE or SQL_FALSE by implemented.
        if (id == SQL_API_ODBC3_ALL_FUNCTIONS) {
            // The whole bitmap is cleared first, so ids not in kImplemented read as unsupported
            // whatever the caller's buffer held.
            std::memset(supported, 0, sizeof(SQLUSMALLINT) * SQL_API_ODBC3_ALL_FUNCTIONS_SIZE);
            // Each id sets bit id mod 16 of word id / 16: id 13 sets bit 13 of word 0, and id 1001
            // sets bit 9 of word 62.
            for (SQLUSMALLINT f : kImplemented) supported[f >> 4] |= static_cast<SQLUSMALLINT>(1 << (f & 0xF));
        } else if (id == SQL_API_ALL_FUNCTIONS) {
            std::memset(supported, 0, sizeof(SQLUSMALLINT) * 100);
            for (SQLUSMALLINT f : kImplemented) {
                // Only ids below 100 fit the ODBC 2 array, so larger ids in kImplemented are left
                // out of this form.
                if (f < 100) supported[f] = SQL_TRUE;
            }
        } else {
            *supported = implemented(id) ? SQL_TRUE : SQL_FALSE;
        }
        // An unknown single id is answered SQL_FALSE with success, not an error.
        return SQL_SUCCESS;
    });
}

}  // extern "C"
