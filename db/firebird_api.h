#pragma once
// The Firebird client library's entry points, loaded at run time and resolved
// all at once. Private to the target adapter: the .cpp files that use it
// include ibase.h themselves and call through FIREBIRD(api, name, arguments...),
// which gives the entry point the exact type that ibase.h declares. No ibase.h here.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared_library.h"

namespace carrelo {

// Every entry point the adapter calls; a client library missing one is refused.
#define CARRELO_FIREBIRD_ENTRY_POINTS(X) \
    X(isc_attach_database)               \
    X(isc_create_database)               \
    X(isc_detach_database)               \
    X(isc_start_transaction)             \
    X(isc_commit_retaining)              \
    X(isc_rollback_transaction)          \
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
    // message, and the codes an exception keeps.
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
