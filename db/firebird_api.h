#pragma once
// The Firebird client library's entry points, loaded at run time and resolved
// all at once, and the error it reports. The adapter's .cpp files include
// ibase.h themselves and call through FIREBIRD(api, name, arguments...), which
// gives the entry point the exact type that ibase.h declares. No ibase.h here.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared_library.h"

namespace carrelo {

// An error reported by the client library: its own message after the context
// it arose in (never a password), with the codes of its status vector so that
// callers can tell a refused row from a database that cannot go on.
class FirebirdError : public std::runtime_error {
  public:
    FirebirdError(const std::string& message, long sqlCode, std::vector<long> codes)
        : std::runtime_error(message), sqlCode_(sqlCode), codes_(std::move(codes)) {}

    long sqlCode() const { return sqlCode_; }
    // The primary gds code (the first of the vector), 0 when there is none.
    long gdsCode() const { return codes_.empty() ? 0 : codes_.front(); }
    // Every ISC code of the error, in the vector's order (warnings left out).
    const std::vector<long>& codes() const { return codes_; }
    bool hasCode(long code) const;

  private:
    long sqlCode_;
    std::vector<long> codes_;
};

// The ISC codes of the error part of a status vector (ISC_STATUS*), in order.
std::vector<long> statusCodes(const std::intptr_t* status);

// Every entry point the adapter calls; a client library missing one is refused.
#define CARRELO_FIREBIRD_ENTRY_POINTS(X) \
    X(isc_attach_database)               \
    X(isc_create_database)               \
    X(isc_detach_database)               \
    X(isc_database_info)                 \
    X(isc_start_transaction)             \
    X(isc_commit_retaining)              \
    X(isc_rollback_transaction)          \
    X(isc_rollback_retaining)            \
    X(isc_dsql_allocate_statement)       \
    X(isc_dsql_prepare)                  \
    X(isc_dsql_describe)                 \
    X(isc_dsql_describe_bind)            \
    X(isc_dsql_sql_info)                 \
    X(isc_dsql_execute)                  \
    X(isc_dsql_execute2)                 \
    X(isc_dsql_execute_immediate)        \
    X(isc_dsql_fetch)                    \
    X(isc_dsql_free_statement)           \
    X(isc_open_blob2)                    \
    X(isc_create_blob2)                  \
    X(isc_get_segment)                   \
    X(isc_put_segment)                   \
    X(isc_close_blob)                    \
    X(isc_sqlcode)                       \
    X(fb_interpret)

enum class FirebirdEntry {
#define CARRELO_FIREBIRD_ENUM(name) name,
    CARRELO_FIREBIRD_ENTRY_POINTS(CARRELO_FIREBIRD_ENUM)
#undef CARRELO_FIREBIRD_ENUM
        count
};

class FirebirdApi {
  public:
    // The library loaded from the first name that loads, with every entry
    // point resolved. Loaded once per process and list of names and never
    // unloaded (the client library keeps threads and exit handlers of its
    // own). Throws std::runtime_error listing every name tried, or naming the
    // entry point that is missing.
    static FirebirdApi& forNames(const std::vector<std::string>& names);

    const std::string& libraryName() const { return library_.name(); }
    void* entry(FirebirdEntry e) const { return entries_[static_cast<std::size_t>(e)]; }

    // The library's own text for a status vector (ISC_STATUS*), one line per
    // message, and its SQLCODE.
    std::string interpret(const std::intptr_t* status) const;
    long sqlCode(const std::intptr_t* status) const;

    // Throws FirebirdError "context: library message" when the status vector
    // reports an error.
    void check(const std::intptr_t* status, std::string_view context) const;
    [[noreturn]] void raise(const std::intptr_t* status, std::string_view context) const;

  private:
    explicit FirebirdApi(SharedLibrary library);
    SharedLibrary library_;
    void* entries_[static_cast<std::size_t>(FirebirdEntry::count)] = {};
};

}  // namespace carrelo

// Calls the entry point `name` of `api`, typed as ibase.h declares it.
#define FIREBIRD(api, name, ...) \
    (reinterpret_cast<decltype(&::name)>((api).entry(::carrelo::FirebirdEntry::name)))(__VA_ARGS__)
