/*
 * Sorts errors of the target database by the Firebird status codes that a FirebirdError carries.
 * Two fixed code lists separate a lost connection from a failure of the whole database. Anything
 * else counts against the current row, and so does an exception that is not a FirebirdError. The
 * three predicates each pick out one situation from the same codes: a reservation held elsewhere,
 * a file another engine has open, and a server that was never reached.
 */
#include "db/target_failure.h"

#include <ibase.h>

#include <algorithm>

#include "db/target_connection.h"

namespace carrelo {

namespace {

constexpr long kConnectionCodes[] = {
    isc_network_error, isc_net_read_err,     isc_net_write_err, isc_net_connect_err, isc_conn_lost,
    isc_lost_db_connection, isc_att_shutdown, isc_shutdown,     isc_shutinprog,      isc_bad_db_handle,
    isc_unavailable,   isc_net_server_shutdown,
};

constexpr long kDatabaseCodes[] = {
    isc_read_only_database, isc_read_only_trans, isc_io_error,      isc_io_read_err,  isc_io_write_err,
    isc_io_create_err,      isc_io_open_err,     isc_io_32bit_exceeded_err, isc_db_corrupt, isc_bug_check,
    isc_virmemexh,          isc_lock_conflict,   isc_deadlock,      isc_lock_timeout, isc_relation_lock,
    isc_cancelled,          isc_bad_trans_handle,
};

// True when any code of the error appears in the wanted list; an empty code list gives false.
bool anyOf(std::span<const long> codes, std::span<const long> wanted) {
    return std::any_of(codes.begin(), codes.end(),
                       [&](long c) { return std::find(wanted.begin(), wanted.end(), c) != wanted.end(); });
}

}  // namespace

TargetFailure targetFailureOf(std::span<const long> codes) {
    // Connection is checked before Database, so an error that carries codes from both lists, say
    // isc_conn_lost and isc_io_error, counts as a lost connection. An error with no codes at all
    // falls through to Row.
    if (anyOf(codes, kConnectionCodes)) return TargetFailure::Connection;
    if (anyOf(codes, kDatabaseCodes)) return TargetFailure::Database;
    return TargetFailure::Row;
}

TargetFailure targetFailureOf(const std::exception& error) {
    const auto* firebird = dynamic_cast<const FirebirdError*>(&error);
    return firebird ? targetFailureOf(firebird->codes()) : TargetFailure::Row;
}

bool reservedElsewhere(const std::exception& error) {
    const auto* firebird = dynamic_cast<const FirebirdError*>(&error);
    // isc_lock_conflict is also in the database list, so targetFailureOf alone would call a
    // refused reservation a database failure; this picks out that case.
    return firebird && firebird->hasCode(isc_lock_conflict);
}

bool openedByAnotherEngine(const std::exception& error) {
    // isc_already_opened (Firebird 3 and later), by its number: the 2.5
    // headers do not name it.
    constexpr long kAlreadyOpened = 335545107L;
    const auto* firebird = dynamic_cast<const FirebirdError*>(&error);
    return firebird && firebird->hasCode(kAlreadyOpened);
}

bool serverUnreachable(const std::exception& error) {
    const auto* firebird = dynamic_cast<const FirebirdError*>(&error);
    if (!firebird) return false;
    // A listener that never speaks the protocol ends, when the client's
    // timeout runs out, as a rejected connection.
    constexpr long kUnreachable[] = {isc_network_error, isc_net_connect_err, isc_net_connect_listen_err,
                                     isc_net_lookup_err, isc_connect_reject};
    // isc_network_error and isc_net_connect_err also count as Connection for targetFailureOf; the
    // lookup, listen and reject codes are this check's own.
    return anyOf(firebird->codes(), kUnreachable);
}

}  // namespace carrelo
