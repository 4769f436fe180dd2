// The ODBC entry points. Each checks its handle, clears the handle's
// diagnostics, does its work through the handle classes, and turns any
// exception into a diagnostic record: nothing may unwind into the caller.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "accessdriver/driver_error.h"
#include "accessdriver/odbc_entry_support.h"
#include "accessdriver/odbc_handles.h"

using namespace carrelo::accessdriver;

namespace {

// Returns the statement so a caller can chain a member call after the check, as SQLCloseCursor
// does.
Statement& withResult(Statement& s) {
    if (!s.result) throw error::cursorState("there is no open result");
    return s;
}

const ResultColumn& columnAt(Statement& s, SQLUSMALLINT number) {
    if (!s.plan) throw error::notPrepared();
    // Before execution the plan's columns answer describe calls; once a result is open its columns
    // are used instead.
    const auto& columns = s.result ? s.result->columns : s.plan->columns;
    // Column numbers are 1-based: number 3 selects columns[2], while 0 or a number above the
    // column count raises 07009.
    if (number < 1 || number > columns.size()) {
        throw error::descriptorIndex(number);
    }
    return columns[number - 1];
}

SQLRETURN fillBoundColumns(Statement& s) {
    SQLRETURN rc = SQL_SUCCESS;
    std::int64_t offset = 0;
    // SQL_ATTR_ROW_BIND_OFFSET_PTR: the same byte offset shifts every bound target and every
    // indicator address.
    if (s.bindOffset) std::memcpy(&offset, s.bindOffset, sizeof(SQLLEN));
    for (auto& [column, binding] : s.bindings) {
        // A binding for a column number beyond this result's columns is skipped silently rather
        // than raising an error.
        if (column > s.result->columns.size()) continue;
        char* target = binding.target ? static_cast<char*>(binding.target) + offset : nullptr;
        char* indicator = binding.lengthOrIndicator ? static_cast<char*>(binding.lengthOrIndicator) + offset : nullptr;
        // Any column that was truncated or otherwise warned turns the whole row's return code into
        // SQL_SUCCESS_WITH_INFO; an exception from putCell stops the loop.
        if (putCell(s, column, binding.cType, target, binding.bufferLength, indicator, false) ==
            SQL_SUCCESS_WITH_INFO) {
            rc = SQL_SUCCESS_WITH_INFO;
        }
    }
    return rc;
}

// Moves the cursor to `position` (may be before the first or past the last
// row) and fills the bound columns when it lands on a row.
SQLRETURN moveTo(Statement& s, std::int64_t position) {
    std::int64_t rows = static_cast<std::int64_t>(s.result->order.size());
    // Moving the cursor resets the SQLGetData state, so the next SQLGetData on any column starts
    // that value from its beginning.
    s.getDataColumn = 0;
    s.getDataCache.clear();
    auto setFetched = [&](SQLULEN count, SQLUSMALLINT status) {
        if (s.rowsFetched) std::memcpy(s.rowsFetched, &count, sizeof count);
        // The row status array is written only when a row was actually reached; SQL_NO_DATA leaves
        // it untouched.
        if (s.rowStatus && count) std::memcpy(s.rowStatus, &status, sizeof status);
    };
    if (position < 0) {
        // Every position before the first row collapses to -1, so a following SQLFetch moves to
        // row 0.
        s.position = -1;
        setFetched(0, SQL_ROW_NOROW);
        return SQL_NO_DATA;
    }
    if (position >= rows) {
        // Every position past the end collapses to the row count, so a following SQL_FETCH_PRIOR
        // lands on the last row.
        s.position = rows;
        setFetched(0, SQL_ROW_NOROW);
        return SQL_NO_DATA;
    }
    s.position = position;
    SQLRETURN rc;
    try {
        rc = fillBoundColumns(s);
    } catch (...) {
        // The row status shows the error before the exception reaches guarded, which turns it into
        // a diagnostic record.
        setFetched(1, SQL_ROW_ERROR);
        throw;
    }
    setFetched(1, rc == SQL_SUCCESS ? SQL_ROW_SUCCESS : SQL_ROW_SUCCESS_WITH_INFO);
    return rc;
}

}  // namespace

namespace {

// Not SQLFreeHandle itself: inside a driver loaded by a driver manager, a
// call to an exported SQL name could reach the manager's function instead.
SQLRETURN freeHandle(SQLSMALLINT type, SQLHANDLE handle) {
    // SQL_HANDLE_DESC falls to the default case, since descriptors cannot be allocated.
    switch (type) {
        case SQL_HANDLE_ENV: {
            if (!handleOf(type, handle)) return SQL_INVALID_HANDLE;
            // Holding the environment lock keeps any guarded call on an environment from running
            // while this one is deleted.
            std::lock_guard<std::mutex> lock(environmentLock());
            delete static_cast<Environment*>(static_cast<Handle*>(handle));
            return SQL_SUCCESS;
        }
        case SQL_HANDLE_DBC: {
            Handle* base = handleOf(type, handle);
            if (!base) return SQL_INVALID_HANDLE;
            auto* c = static_cast<Connection*>(base);
            // A connected handle is refused with SQL_ERROR and left allocated; its diagnostics are
            // cleared first so the only record is this failure.
            if (c->connected()) {
                c->clearDiagnostics();
                recordFailure(*c, error::kFreedWhileConnected);
                return SQL_ERROR;
            }
            delete c;
            return SQL_SUCCESS;
        }
        case SQL_HANDLE_STMT: {
            Handle* base = handleOf(type, handle);
            if (!base) return SQL_INVALID_HANDLE;
            auto* s = static_cast<Statement*>(base);
            // Holding the connection's lock serialises the delete, and the destructor's removal
            // from the connection's statement set, with other calls on that connection.
            std::lock_guard<std::recursive_mutex> lock(s->connection.lock);
            delete s;
            return SQL_SUCCESS;
        }
        default:
            return SQL_INVALID_HANDLE;
    }
}

}  // namespace

extern "C" {

// ---- Handles -------------------------------------------------------------

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
    // A null output pointer leaves nowhere to report a handle, and no handle to hold a diagnostic,
    // so only the return code tells the caller.
    if (!output) return SQL_ERROR;
    *output = SQL_NULL_HANDLE;
    try {
        // The output is set to null first, so every failure path below leaves SQL_NULL_HANDLE in
        // it.
        switch (type) {
            case SQL_HANDLE_ENV: {
                std::lock_guard<std::mutex> lock(environmentLock());
                *output = new Environment();
                return SQL_SUCCESS;
            }
            case SQL_HANDLE_DBC:
                return guarded<Environment>(SQL_HANDLE_ENV, input, [&](Environment& env) -> SQLRETURN {
                    *output = new Connection(env);
                    return SQL_SUCCESS;
                });
            case SQL_HANDLE_STMT:
                // A statement needs an open connection; otherwise 08003 is recorded on the
                // connection handle.
                return guarded<Connection>(SQL_HANDLE_DBC, input, [&](Connection& c) -> SQLRETURN {
                    if (!c.connected()) throw error::connectionNotOpen();
                    *output = new Statement(c);
                    return SQL_SUCCESS;
                });
            case SQL_HANDLE_DESC:
                // Descriptor allocation is always rejected, with the diagnostic recorded on the
                // connection.
                return guarded<Connection>(SQL_HANDLE_DBC, input, [&](Connection&) -> SQLRETURN {
                    throw error::notImplemented("descriptors");
                });
            default:
                return SQL_ERROR;
        }
    } catch (...) {
        return SQL_ERROR;
    }
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle) { return freeHandle(type, handle); }

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT handle, SQLUSMALLINT option) {
    // SQL_DROP bypasses guarded, because guarded writes lastReturn into the handle after its body
    // returns and that handle would already be deleted.
    if (option == SQL_DROP) return freeHandle(SQL_HANDLE_STMT, handle);
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        switch (option) {
            case SQL_CLOSE: s.closeCursor(); return SQL_SUCCESS;
            // Forgets every SQLBindCol binding; a fetch after this writes nothing into application
            // buffers.
            case SQL_UNBIND: s.bindings.clear(); return SQL_SUCCESS;
            // Accepted as a no-op, since SQLNumParams always reports zero parameters.
            case SQL_RESET_PARAMS: return SQL_SUCCESS;
            default: throw error::attribute();
        }
    });
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT handle) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        // Unlike SQLFreeStmt with SQL_CLOSE, closing when no cursor is open is an error (24000),
        // not a no-op.
        withResult(s).closeCursor();
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT handle) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement&) -> SQLRETURN { return SQL_SUCCESS; });
}

// ---- Connections ---------------------------------------------------------

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC handle, SQLHWND, SQLCHAR* in, SQLSMALLINT inLength, SQLCHAR* out,
                                   SQLSMALLINT outCapacity, SQLSMALLINT* outLength, SQLUSMALLINT completion) {
    return guarded<Connection>(SQL_HANDLE_DBC, handle, [&](Connection& c) -> SQLRETURN {
        if (completion != SQL_DRIVER_NOPROMPT && completion != SQL_DRIVER_COMPLETE &&
            completion != SQL_DRIVER_COMPLETE_REQUIRED && completion != SQL_DRIVER_PROMPT) {
            throw error::driverCompletion();
        }
        // This driver never shows a window: every mode behaves as "no prompt".
        std::string text = inputText(in, inLength);
        // connect throws when the handle is already connected, so a second connect on the same
        // handle fails without touching the open database.
        c.connect(text);
        // The completed connection string handed back is exactly the input text; truncating it
        // gives SQL_SUCCESS_WITH_INFO.
        return putText(c, text, out, outCapacity, outLength);
    });
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC handle) {
    return guarded<Connection>(SQL_HANDLE_DBC, handle, [&](Connection& c) -> SQLRETURN {
        if (!c.connected()) throw error::connectionNotOpen();
        c.disconnect();
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT) {
    // The driver only reads: there is never anything to commit or roll back.
    if (type == SQL_HANDLE_ENV) {
        return guarded<Environment>(type, handle, [&](Environment&) -> SQLRETURN { return SQL_SUCCESS; });
    }
    // Every handle type other than ENV is checked as a connection, so a statement handle passed
    // here gets SQL_INVALID_HANDLE.
    return guarded<Connection>(SQL_HANDLE_DBC, handle, [&](Connection&) -> SQLRETURN { return SQL_SUCCESS; });
}

SQLRETURN SQL_API SQLNativeSql(SQLHDBC handle, SQLCHAR* in, SQLINTEGER inLength, SQLCHAR* out,
                               SQLINTEGER outCapacity, SQLINTEGER* outLength) {
    return guarded<Connection>(SQL_HANDLE_DBC, handle, [&](Connection& c) -> SQLRETURN {
        // The SQL is returned unchanged, with only truncation reported.
        return putText(c, inputText(in, inLength), out, outCapacity, outLength);
    });
}

// ---- Statements ----------------------------------------------------------

SQLRETURN SQL_API SQLPrepare(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER length) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        // The application's text is converted from its code page to UTF-8 before parsing; prepare
        // fails while a result is still open.
        s.prepare(widened(s, inputText(text, length)));
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT handle) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        s.execute();
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT handle, SQLCHAR* text, SQLINTEGER length) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        // If prepare throws, execute is not reached and the earlier plan is already gone.
        s.prepare(widened(s, inputText(text, length)));
        s.execute();
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT handle, SQLSMALLINT* count) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement&) -> SQLRETURN {
        // No parameter markers are supported, so the count is always zero.
        if (count) *count = 0;
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT handle, SQLSMALLINT* count) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        // The plan's column count is known after SQLPrepare, before any execution.
        if (!s.plan) throw error::notPrepared();
        if (count) *count = static_cast<SQLSMALLINT>(s.plan->columns.size());
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT handle, SQLUSMALLINT number, SQLCHAR* name, SQLSMALLINT capacity,
                                 SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize,
                                 SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        const ResultColumn& column = columnAt(s, number);
        ColumnDescription d = describeColumn(column, s.connection.environment.odbcVersion);
        if (dataType) *dataType = d.sqlType;
        // At most 1073741823 (Memo, OLE Object): it fits a 32-bit SQLULEN.
        if (columnSize) *columnSize = static_cast<SQLULEN>(d.size);
        if (decimalDigits) *decimalDigits = d.digits;
        if (nullable) *nullable = d.nullable;
        // The label is converted to the application's code page; a name cut short by capacity
        // returns SQL_SUCCESS_WITH_INFO with 01004.
        return putText(s, narrowed(s, column.label), name, capacity, nameLength);
    });
}

SQLRETURN SQL_API SQLColAttribute(SQLHSTMT handle, SQLUSMALLINT number, SQLUSMALLINT field, SQLPOINTER text,
                                  SQLSMALLINT capacity, SQLSMALLINT* textLength, SQLLEN* numeric) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        // The count is answered before columnAt runs, so the column number is ignored for these
        // two fields.
        if (field == SQL_DESC_COUNT || field == SQL_COLUMN_COUNT) {
            if (!s.plan) throw error::notPrepared();
            if (numeric) *numeric = static_cast<SQLLEN>(s.plan->columns.size());
            return SQL_SUCCESS;
        }
        const ResultColumn& column = columnAt(s, number);
        ColumnDescription d = describeColumn(column, s.connection.environment.odbcVersion);
        auto number_ = [&](SQLLEN value) -> SQLRETURN {
            if (numeric) *numeric = value;
            return SQL_SUCCESS;
        };
        auto string_ = [&](std::string_view utf8) { return putText(s, narrowed(s, utf8), text, capacity, textLength); };
        switch (field) {
            case SQL_DESC_NAME:
            case SQL_DESC_LABEL:
            case SQL_COLUMN_NAME:
                return string_(column.label);
            case SQL_DESC_BASE_COLUMN_NAME: return string_(column.column.name);
            case SQL_DESC_TABLE_NAME:
            case SQL_DESC_BASE_TABLE_NAME: return string_(column.table);
            case SQL_DESC_TYPE_NAME: return string_(d.typeName);
            case SQL_DESC_LOCAL_TYPE_NAME: return string_(d.typeName);
            case SQL_DESC_CATALOG_NAME:
            case SQL_DESC_SCHEMA_NAME:
            case SQL_DESC_LITERAL_PREFIX:
            case SQL_DESC_LITERAL_SUFFIX:
                return string_("");
            case SQL_DESC_CONCISE_TYPE: return number_(d.sqlType);
            case SQL_DESC_TYPE:
                // SQL_DESC_TYPE gives the verbose type: both timestamp concise codes become
                // SQL_DATETIME, with the subcode in SQL_DESC_DATETIME_INTERVAL_CODE.
                return number_(d.sqlType == SQL_TYPE_TIMESTAMP || d.sqlType == SQL_TIMESTAMP ? SQL_DATETIME : d.sqlType);
            case SQL_DESC_DATETIME_INTERVAL_CODE:
                return number_(d.sqlType == SQL_TYPE_TIMESTAMP || d.sqlType == SQL_TIMESTAMP ? SQL_CODE_TIMESTAMP : 0);
            case SQL_DESC_LENGTH:
            case SQL_COLUMN_LENGTH:
                // For numeric and floating types the byte length is reported; for the other types,
                // the column size.
                return number_(d.sqlType == SQL_NUMERIC || d.sqlType == SQL_DOUBLE || d.sqlType == SQL_REAL
                                   ? static_cast<SQLLEN>(d.octetLength)
                                   : static_cast<SQLLEN>(d.size));
            // Lengths and sizes are at most 1073741823: they fit a 32-bit SQLLEN.
            case SQL_DESC_OCTET_LENGTH: return number_(static_cast<SQLLEN>(d.octetLength));
            case SQL_DESC_PRECISION:
            case SQL_COLUMN_PRECISION:
                return number_(static_cast<SQLLEN>(d.size));
            case SQL_DESC_SCALE:
            case SQL_COLUMN_SCALE:
                return number_(d.digits);
            case SQL_DESC_DISPLAY_SIZE: return number_(static_cast<SQLLEN>(d.displaySize));
            case SQL_DESC_NULLABLE:
            case SQL_COLUMN_NULLABLE:
                return number_(d.nullable);
            case SQL_DESC_UNSIGNED: return number_(d.isUnsigned ? SQL_TRUE : SQL_FALSE);
            case SQL_DESC_NUM_PREC_RADIX: return number_(d.radix);
            case SQL_DESC_FIXED_PREC_SCALE: return number_(d.fixedPrecisionScale ? SQL_TRUE : SQL_FALSE);
            case SQL_DESC_AUTO_UNIQUE_VALUE: return number_(d.autoUnique ? SQL_TRUE : SQL_FALSE);
            case SQL_DESC_CASE_SENSITIVE: return number_(SQL_FALSE);
            case SQL_DESC_SEARCHABLE: return number_(d.searchable);
            // Every column reports itself as read-only.
            case SQL_DESC_UPDATABLE: return number_(SQL_ATTR_READONLY);
            case SQL_DESC_UNNAMED: return number_(SQL_NAMED);
            default: throw error::descriptorField(field);
        }
    });
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT cType, SQLPOINTER target,
                             SQLLEN capacity, SQLLEN* indicator) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        // Column 0 would be a bookmark column, which this driver does not offer.
        if (number == 0) throw error::bookmarkIndex();
        if (capacity < 0) throw error::bufferLength();
        // Passing neither a buffer nor an indicator removes the binding; otherwise the new binding
        // replaces any earlier one for the column.
        if (!target && !indicator) {
            s.bindings.erase(number);
        } else {
            s.bindings[number] = Binding{cType, target, capacity, indicator};
        }
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT handle) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        withResult(s);
        // The next position is capped at the row count: once past the end, repeated fetches stay
        // there and keep returning SQL_NO_DATA.
        return moveTo(s, std::min<std::int64_t>(s.position + 1, static_cast<std::int64_t>(s.result->order.size())));
    });
}

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT handle, SQLSMALLINT orientation, SQLLEN offset) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        withResult(s);
        const std::int64_t rows = static_cast<std::int64_t>(s.result->order.size());
        // SQL_FETCH_NEXT is allowed on every cursor type; every other orientation needs a
        // scrollable cursor.
        if (orientation == SQL_FETCH_NEXT) return moveTo(s, std::min<std::int64_t>(s.position + 1, rows));
        if (s.cursorType == SQL_CURSOR_FORWARD_ONLY) {
            throw error::fetchType("the cursor is forward-only");
        }
        switch (orientation) {
            // From before the first row (-1) this stays at -1; from past the end (position equal
            // to rows) it lands on the last row.
            case SQL_FETCH_PRIOR: return moveTo(s, std::max<std::int64_t>(s.position, 0) - 1);
            case SQL_FETCH_FIRST: return moveTo(s, 0);
            case SQL_FETCH_LAST: return moveTo(s, rows - 1);
            // Absolute 1 is index 0 and -1 is the last row; absolute 0 gives -1, positioning
            // before the first row with SQL_NO_DATA.
            case SQL_FETCH_ABSOLUTE: return moveTo(s, offset >= 0 ? offset - 1 : rows + offset);
            // A relative move from before the first row starts at -1, so offset 1 lands on row 0.
            case SQL_FETCH_RELATIVE: return moveTo(s, s.position + offset);
            default: throw error::fetchType();
        }
    });
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT cType, SQLPOINTER target,
                             SQLLEN capacity, SQLLEN* indicator) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        withResult(s);
        if (s.position < 0 || s.position >= static_cast<std::int64_t>(s.result->order.size())) {
            throw error::cursorState("the cursor is not on a row");
        }
        if (number == 0) throw error::bookmarkIndex();
        // Called only for its range check; the column itself is read again inside putCell.
        columnAt(s, number);
        if (capacity < 0) throw error::bufferLength();
        // With inPieces set, a long value is handed out over successive calls on the same column.
        return putCell(s, number, cType, target, capacity, indicator, true);
    });
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT handle, SQLLEN* count) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        // Counts the rows remaining after any maxRows trim; -1 when no result is open.
        if (count) *count = s.result ? static_cast<SQLLEN>(s.result->order.size()) : -1;
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT handle) {
    return guarded<Statement>(SQL_HANDLE_STMT, handle, [&](Statement& s) -> SQLRETURN {
        // Only one result set exists per execution, so the cursor is closed and SQL_NO_DATA
        // reports that no further result follows.
        s.closeCursor();  // one statement, one result
        return SQL_NO_DATA;
    });
}

}  // extern "C"
