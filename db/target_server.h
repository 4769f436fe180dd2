#pragma once
// What the target database runs on: the version of the server (or of the
// embedded engine) and the on-disk structure (ODS) of the database, read
// once right after attaching. No ibase.h here.
#include <string>
#include <string_view>

namespace carrelo {

struct TargetServer {
    // As the server gives it, "LI-V2.5.9.27156 Firebird 2.5"; empty when it
    // did not say.
    std::string version;
    int major = 0, minor = 0;        // 2 and 5 for the version above; 0 when unknown
    int odsMajor = 0, odsMinor = 0;  // 11 and 2 for a database a Firebird 2.5 server made
    // The client library file the attachment went through, as the system
    // names it ("C:\Program Files\Firebird\Firebird_2_5\bin\fbclient.dll").
    std::string clientLibrary;

    bool known() const { return major > 0; }
    // "LI-V2.5.9.27156 Firebird 2.5, ODS 11.2"
    std::string describe() const;
};

// The answer of isc_database_info to isc_info_firebird_version,
// isc_info_ods_version and isc_info_ods_minor_version. Through a server the
// version item lists the server's engine first, then the links on the way;
// the engine's is the one kept. What the buffer lacks stays unknown.
TargetServer serverFromInfo(std::string_view buffer);

}  // namespace carrelo
