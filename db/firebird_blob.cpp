/*
 * Reads and writes whole blobs within the attachment's current transaction, moving at most
 * kSegment bytes per call to the client library. Both functions reach the library through
 * library(), so they throw when another thread has borrowed the attachment. The blob is opened or
 * created into an OpenBlob, whose destructor closes it when an exception leaves early. On success
 * it is closed explicitly, so a failed close is reported rather than lost.
 */
#include "db/firebird_blob.h"

#include <algorithm>
#include <vector>

#include "db/firebird_attachment.h"

namespace carrelo {

namespace {

// The largest segment the client library moves at once.
constexpr std::size_t kSegment = 32768;

// An open blob, closed when it goes; the error that made it go is the one reported.
class OpenBlob {
  public:
    explicit OpenBlob(FirebirdApi& api) : api_(api) {}
    // Only reached with a live handle when close() was not; its status is discarded so that the
    // error already in flight stays the one thrown.
    ~OpenBlob() {
        if (handle != 0) {
            ISC_STATUS_ARRAY ignored{};
            FIREBIRD(api_, isc_close_blob, ignored, &handle);
        }
    }
    OpenBlob(const OpenBlob&) = delete;
    OpenBlob& operator=(const OpenBlob&) = delete;

    // Closes it now, reporting a failure.
    void close(const std::string& context) {
        ISC_STATUS_ARRAY status{};
        FIREBIRD(api_, isc_close_blob, status, &handle);
        // Zeroed before the check so that, if the check throws, the destructor does not close the
        // same handle a second time.
        handle = 0;
        api_.check(status, context);
    }

    isc_blob_handle handle = 0;

  private:
    FirebirdApi& api_;
};

}  // namespace

std::string readBlob(FirebirdAttachment& attachment, ISC_QUAD id, const std::string& context) {
    FirebirdApi& api = attachment.library();
    ISC_STATUS_ARRAY status{};
    OpenBlob blob(api);
    FIREBIRD(api, isc_open_blob2, status, &attachment.db, &attachment.tr, &blob.handle, &id, 0,
             nullptr);
    api.check(status, context);
    std::string text;
    std::vector<ISC_SCHAR> buffer(kSegment);
    for (;;) {
        unsigned short got = 0;
        // isc_segment means only part of a segment fit the buffer; that part is kept and the loop
        // fetches the rest, so a 40000-byte segment arrives as 32768 bytes and then 7232.
        ISC_STATUS rc = FIREBIRD(api, isc_get_segment, status, &blob.handle, &got,
                                 static_cast<unsigned short>(buffer.size()), buffer.data());
        if (rc == isc_segstr_eof) break;
        if (rc != 0 && rc != isc_segment) api.raise(status, context);
        text.append(buffer.data(), got);
    }
    blob.close(context);
    return text;
}

ISC_QUAD writeBlob(FirebirdAttachment& attachment, std::string_view bytes,
                   const std::string& context) {
    FirebirdApi& api = attachment.library();
    ISC_STATUS_ARRAY status{};
    OpenBlob blob(api);
    ISC_QUAD id{};
    FIREBIRD(api, isc_create_blob2, status, &attachment.db, &attachment.tr, &blob.handle, &id, 0,
             nullptr);
    api.check(status, context);
    for (std::size_t at = 0; at < bytes.size(); at += kSegment) {
        // Example: 70000 bytes go as segments of 32768, 32768 and 4464. The cast never truncates,
        // since kSegment is below 65536. Empty input writes no segment and still yields the id of
        // an empty blob.
        auto length = static_cast<unsigned short>(std::min(kSegment, bytes.size() - at));
        FIREBIRD(api, isc_put_segment, status, &blob.handle, length, bytes.data() + at);
        api.check(status, context);
    }
    blob.close(context);
    return id;
}

}  // namespace carrelo
