#include "platform/utf8_file_names.h"

namespace carrelo {

// The client converts a UTF-8 name to the ANSI code page and back: the
// thread's locale plays no part, and a name outside that code page cannot be
// opened on Windows at all.
Utf8FileNameScope::Utf8FileNameScope() = default;
Utf8FileNameScope::~Utf8FileNameScope() = default;

}  // namespace carrelo
