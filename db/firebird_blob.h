#pragma once
// Private to the target adapter: blob contents read and written whole, in
// segments, within the attachment's transaction.
#include <ibase.h>

#include <string>
#include <string_view>

namespace carrelo {

struct FirebirdAttachment;

// The whole contents of the blob `id`. Throws FirebirdError under `context`.
std::string readBlob(FirebirdAttachment& attachment, ISC_QUAD id, const std::string& context);

// A new blob holding `bytes`; its id is what a blob parameter takes.
ISC_QUAD writeBlob(FirebirdAttachment& attachment, std::string_view bytes,
                   const std::string& context);

}  // namespace carrelo
