/*
 * Loads a Firebird client library once per list of names and resolves each entry point into a
 * table indexed by FirebirdEntry. It also turns status vectors into FirebirdError exceptions that
 * carry the library's text, SQLCODE and ISC codes. forNames caches instances in a process-wide map
 * behind a mutex. check tests a vector, and raise builds the exception through interpret and
 * sqlCode, which both call the library through FIREBIRD.
 */
#include "db/firebird_api.h"

#include <ibase.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

#include "platform/library_folders.h"

namespace carrelo {

// Headers pass status vectors as std::intptr_t* without including ibase.h; this fails the build if
// ISC_STATUS is any other type.
static_assert(std::is_same_v<ISC_STATUS, std::intptr_t>,
              "status vectors are passed around as std::intptr_t*");

namespace {

// The same macro list that defines FirebirdEntry, expanded to strings, so kEntryNames[i] is the
// name of entry i.
const char* const kEntryNames[] = {
#define CARRELO_FIREBIRD_NAME(name) #name,
    CARRELO_FIREBIRD_ENTRY_POINTS(CARRELO_FIREBIRD_NAME)
#undef CARRELO_FIREBIRD_NAME
};
static_assert(std::size(kEntryNames) == static_cast<std::size_t>(FirebirdEntry::count));

std::string joined(const std::vector<std::string>& names) {
    std::string key;
    // Each name is followed by a newline: {"a","b"} gives "a\nb\n", so the same names in another
    // order make another key and another instance.
    for (const auto& name : names) key += name + '\n';
    return key;
}

}  // namespace

bool FirebirdError::hasCode(long code) const {
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

std::vector<long> statusCodes(const std::intptr_t* status) {
    std::vector<long> codes;
    // Clusters of a kind and its arguments up to isc_arg_end; the warnings,
    // which follow the error, are not part of it.
    for (const ISC_STATUS* at = status; *at != isc_arg_end && *at != isc_arg_warning;) {
        switch (*at) {
            case isc_arg_gds:
                // A gds cluster whose code is 0 is skipped, not recorded.
                if (at[1] != 0) codes.push_back(static_cast<long>(at[1]));
                at += 2;
                break;
            case isc_arg_cstring:  // a length, then the text
                // isc_arg_cstring occupies three slots (kind, length, text pointer); every other
                // kind takes two.
                at += 3;
                break;
            default:  // one argument: a text, a number, an SQLSTATE or an operating-system code
                at += 2;
                break;
        }
    }
    return codes;
}

FirebirdApi::FirebirdApi(SharedLibrary library) : library_(std::move(library)) {
    for (std::size_t i = 0; i < std::size(kEntryNames); ++i) {
        entries_[i] = library_.findSymbol(kEntryNames[i]);
        // Construction stops at the first entry point missing and names it.
        if (!entries_[i]) {
            throw std::runtime_error("The Firebird client library " + library_.name() +
                                     " lacks the entry point " + kEntryNames[i]);
        }
    }
}

FirebirdApi& FirebirdApi::forNames(const std::vector<std::string>& names) {
    // Leaked on purpose: unloading the client library at exit races with its
    // own threads and exit handlers.
    static std::mutex mutex;
    static auto* loaded = new std::map<std::string, std::unique_ptr<FirebirdApi>>();
    // The lock is held while loading, so concurrent callers with the same names wait and then
    // share one instance.
    std::lock_guard<std::mutex> lock(mutex);
    auto key = joined(names);
    auto found = loaded->find(key);
    // References stay valid because entries are never erased and each instance sits behind its own
    // unique_ptr.
    if (found != loaded->end()) return *found->second;
    auto library = SharedLibrary::loadFirst(names, "Firebird client library", firebirdClientFolders());
    // Built with new because the constructor is private to forNames.
    std::unique_ptr<FirebirdApi> api(new FirebirdApi(std::move(library)));
    return *loaded->emplace(key, std::move(api)).first->second;
}

std::string FirebirdApi::interpret(const std::intptr_t* status) const {
    std::string message;
    const ISC_STATUS* cursor = status;
    char line[1024];
    // fb_interpret advances the cursor one message per call and returns a positive length while
    // messages remain; the messages are joined by newlines.
    while (FIREBIRD(*this, fb_interpret, line, sizeof line, &cursor) > 0) {
        if (!message.empty()) message += '\n';
        message += line;
    }
    if (message.empty()) message = "unknown Firebird error";
    return message;
}

long FirebirdApi::sqlCode(const std::intptr_t* status) const {
    return FIREBIRD(*this, isc_sqlcode, status);
}

void FirebirdApi::check(const std::intptr_t* status, std::string_view context) const {
    // A vector whose first cluster is isc_arg_gds with a nonzero code is an error; a zero code
    // (success, or warnings only) does not throw.
    if (status[0] == 1 && status[1] != 0) raise(status, context);
}

void FirebirdApi::raise(const std::intptr_t* status, std::string_view context) const {
    std::string message(context);
    // An empty context adds no ": " before the library's text.
    if (!message.empty()) message += ": ";
    message += interpret(status);
    throw FirebirdError(message, sqlCode(status), statusCodes(status));
}

}  // namespace carrelo
