/*
 * Prepares Firebird DSQL statements on a FirebirdAttachment, binds the program's parameter values
 * into the input XSQLDA, runs them and holds one result row in buffers the statement owns.
 * Construction allocates a handle and calls describe(), which prepares the text, sizes both
 * descriptor areas, checks the placeholder count and lays out the row. bind() is then called for
 * every placeholder, before execute() or executeSingleton(). Blob columns of the row are read
 * whole into rowBlobs_, so they stay readable after the cursor closes. StatementCache keeps parsed
 * texts, most recently used first, and re-prepares an entry whose statement belongs to an earlier
 * attachment.
 */
#include "db/firebird_statement.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "db/firebird_attachment.h"
#include "db/firebird_blob.h"

namespace carrelo {

namespace {

// Enough for the texts one statement alternates between (the two INSERTs of
// the applied parts) without re-preparing every row; the lookup has a
// statement, and so a cache, of its own.
constexpr std::size_t kCachedStatements = 8;
// SQL dialect 3, passed alike to prepare, describe, execute and fetch.
constexpr unsigned short kDialect = SQL_DIALECT_V6;
// The character set id that stands for "the attachment's character set".
constexpr ISC_SHORT kAttachmentCharacterSet = 127;

int baseType(const XSQLVAR& var) {
    return var.sqltype & ~1;
}

bool isText(int type) {
    return type == SQL_TEXT || type == SQL_VARYING;
}

// The info buffer holds the item code, a two-byte little-endian length, then a little-endian value
// of that length, read here from its last byte back. Example: length 4 with value bytes 1, 0, 0, 0
// gives 1. Without the item the result is 0, which execute() handles as a statement that is not a
// query. The loop bound keeps reads inside the 16-byte buffer.
int statementType(FirebirdApi& api, isc_stmt_handle& handle, const std::string& context) {
    const ISC_SCHAR items[] = {isc_info_sql_stmt_type};
    ISC_SCHAR buffer[16] = {};
    ISC_STATUS_ARRAY status{};
    FIREBIRD(api, isc_dsql_sql_info, status, &handle, sizeof items, items, sizeof buffer, buffer);
    api.check(status, context);
    if (buffer[0] != isc_info_sql_stmt_type) return 0;
    auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
    int length = bytes[1] | (bytes[2] << 8);
    int type = 0;
    for (int i = length - 1; i >= 0 && 3 + i < static_cast<int>(sizeof buffer); --i) {
        type = (type << 8) | bytes[3 + i];
    }
    return type;
}

// Points `var` at `data`, typed as `type` (always with a NULL indicator).
template <typename T>
void point(XSQLVAR& var, short type, T& data) {
    // The |1 sets the nullable bit, so the server reads the indicator that bind() points
    // var.sqlind at.
    var.sqltype = static_cast<ISC_SHORT>(type | 1);
    var.sqllen = sizeof(T);
    var.sqlsubtype = 0;
    var.sqldata = reinterpret_cast<ISC_SCHAR*>(&data);
}

}  // namespace

void Sqlda::resize(short capacity) {
    // A capacity below 1 becomes 1, so get() always has a header behind it. The XSQLDA_LENGTH
    // bytes are rounded up to whole max_align_t units and zeroed, which gives the XSQLVAR fields
    // their alignment.
    capacity = std::max<short>(capacity, 1);
    auto bytes = XSQLDA_LENGTH(capacity);
    storage_.assign((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t),
                    std::max_align_t{});
    get()->version = SQLDA_VERSION1;
    get()->sqln = capacity;
    get()->sqld = 0;
}

PreparedStatement::PreparedStatement(FirebirdAttachment& attachment, std::string sql,
                                     std::size_t placeholders, const std::string& context)
    : attachment_(attachment), serial_(attachment.serial), sql_(std::move(sql)) {
    FirebirdApi& api = attachment_.library();
    ISC_STATUS_ARRAY status{};
    FIREBIRD(api, isc_dsql_allocate_statement, status, &attachment_.db, &handle_);
    api.check(status, context);
    // A throwing describe() leaves a half-built object whose destructor will not run, so the
    // handle is dropped here. The prepared count rises only on success.
    try {
        describe(placeholders, context);
    } catch (...) {
        free(DSQL_drop);
        throw;
    }
    ++attachment_.prepared;
}

PreparedStatement::~PreparedStatement() {
    // A handle whose attachment has gone, or been replaced, died with that attachment and is not
    // freed again.
    if (current()) free(DSQL_drop);
}

bool PreparedStatement::current() const {
    return attachment_.connected() && attachment_.serial == serial_;
}

void PreparedStatement::free(unsigned short option) noexcept {
    if (handle_ == 0) return;
    // Drops go through the attachment: while a block runs on another thread, the handle is queued
    // in retired and freed later instead of beside the block.
    if (option == DSQL_drop) {
        attachment_.dropStatement(handle_);
        return;
    }
    // library() throws while another thread holds the attachment; in this noexcept function that
    // is swallowed.
    try {
        ISC_STATUS_ARRAY status{};
        FIREBIRD(attachment_.library(), isc_dsql_free_statement, status, &handle_, option);
    } catch (...) {
        // Only a closed cursor is lost: the next execution closes it.
    }
}

void PreparedStatement::describe(std::size_t placeholders, const std::string& context) {
    FirebirdApi& api = attachment_.library();
    ISC_STATUS_ARRAY status{};
    // Room for 16 columns is a first guess. When the prepare reports more (sqld above sqln), the
    // area is grown and described again, so a 20-column query is described twice.
    out_.resize(16);
    FIREBIRD(api, isc_dsql_prepare, status, &attachment_.tr, &handle_, 0, sql_.c_str(), kDialect,
             out_.get());
    api.check(status, context);
    if (out_.get()->sqld > out_.get()->sqln) {
        out_.resize(out_.get()->sqld);
        FIREBIRD(api, isc_dsql_describe, status, &handle_, kDialect, out_.get());
        api.check(status, context);
    }
    // Capacity stays at least 1, even for a statement without placeholders.
    in_.resize(static_cast<short>(std::max<std::size_t>(placeholders, 1)));
    FIREBIRD(api, isc_dsql_describe_bind, status, &handle_, kDialect, in_.get());
    api.check(status, context);
    if (in_.get()->sqld > in_.get()->sqln) {
        in_.resize(in_.get()->sqld);
        FIREBIRD(api, isc_dsql_describe_bind, status, &handle_, kDialect, in_.get());
        api.check(status, context);
    }
    const XSQLDA* in = in_.get();
    // A text whose named parameters do not match the server's count is refused here, before any
    // binding can index past the described parameters.
    if (static_cast<std::size_t>(in->sqld) != placeholders) {
        throw std::runtime_error(context + ": the statement takes " + std::to_string(in->sqld) +
                                 " parameters but its text names " + std::to_string(placeholders));
    }
    type_ = statementType(api, handle_, context);
    described_.assign(in->sqlvar, in->sqlvar + in->sqld);
    inNull_.assign(described_.size(), 0);
    inBlobs_.assign(described_.size(), ISC_QUAD{});
    // nullData_ must cover any parameter's data plus a two-byte VARYING prefix, at least 8 bytes,
    // rounded up to whole words: a widest sqllen of 100 gives 102 bytes, or 13 words.
    std::size_t widest = 8;
    for (const auto& d : described_) widest = std::max(widest, static_cast<std::size_t>(d.sqllen) + 2);
    nullData_.assign((widest + 7) / 8, 0);
    allocateRow();
}

// Output buffers, 8-byte aligned, and an indicator for every column.
void PreparedStatement::allocateRow() {
    XSQLDA* out = out_.get();
    std::vector<std::size_t> offsets;
    std::size_t offset = 0;
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& var = out->sqlvar[i];
        // Every slot is rounded up to 8 bytes so that each column starts aligned: an INT64 after a
        // 3-byte CHAR lands at offset 8. The extra word keeps row_ non-empty for a statement
        // without columns.
        std::size_t size =
            static_cast<std::size_t>(var.sqllen) + (baseType(var) == SQL_VARYING ? 2 : 0);
        offsets.push_back(offset);
        offset += (size + 7) / 8 * 8;
    }
    row_.assign(offset / 8 + 1, 0);
    outNull_.assign(static_cast<std::size_t>(std::max<short>(out->sqld, 1)), 0);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        XSQLVAR& var = out->sqlvar[i];
        // Forcing the nullable bit makes the server fill outNull_ for every column, which
        // decodeColumn and readRowBlobs rely on.
        var.sqltype = static_cast<ISC_SHORT>(var.sqltype | 1);  // always report NULL
        var.sqldata = reinterpret_cast<ISC_SCHAR*>(row_.data()) + offsets[i];
        var.sqlind = &outNull_[i];
    }
}

void PreparedStatement::bind(std::size_t i, ParameterValue& value, std::string_view name,
                             const std::string& context) {
    XSQLVAR& var = in_.get()->sqlvar[i];
    const XSQLVAR& described = described_[i];
    // The same XSQLVAR serves every row, so the indicator and the scale are reset on each bind;
    // otherwise an earlier NULL or currency would linger.
    var.sqlind = &inNull_[i];
    inNull_[i] = 0;
    var.sqlscale = 0;
    switch (value.kind) {
        case ParameterValue::Kind::Null:
            // A NULL keeps the described type, length and scale and points at the zeroed
            // nullData_, so the server gets well-formed data behind an indicator of -1.
            var.sqltype = static_cast<ISC_SHORT>(described.sqltype | 1);
            var.sqllen = described.sqllen;
            var.sqlscale = described.sqlscale;
            var.sqlsubtype = described.sqlsubtype;
            var.sqldata = reinterpret_cast<ISC_SCHAR*>(nullData_.data());
            inNull_[i] = -1;
            break;
        case ParameterValue::Kind::Text: {
            // value.text reserves its first two bytes; the length is written into them in place,
            // so the string itself becomes the VARYING buffer without a copy. The string must
            // therefore live, unchanged, until the statement runs.
            std::size_t length = value.text.size() - 2;
            if (length <= kLongestVarying) {
                auto prefix = static_cast<ISC_USHORT>(length);
                std::memcpy(value.text.data(), &prefix, sizeof prefix);
                var.sqltype = SQL_VARYING | 1;
                var.sqllen = static_cast<ISC_SHORT>(length);
                // The bytes go as they are: in the character set the server
                // expects for a text, else in the attachment's.
                var.sqlsubtype =
                    isText(baseType(described)) ? described.sqlsubtype : kAttachmentCharacterSet;
                var.sqldata = value.text.data();
            } else if (baseType(described) == SQL_BLOB) {
                inBlobs_[i] = writeBlob(attachment_, std::string_view(value.text).substr(2), context);
                point(var, SQL_BLOB, inBlobs_[i]);
                var.sqlsubtype = described.sqlsubtype;
            } else {
                throw std::runtime_error(context + ": the text for the parameter " +
                                         std::string(name) + " is longer than " +
                                         std::to_string(kLongestVarying) + " bytes");
            }
            break;
        }
        case ParameterValue::Kind::Float:
            // point() keeps the address of the value's field, so the ParameterValue must outlive
            // the execution just as its text does.
            point(var, SQL_DOUBLE, value.floating);
            break;
        case ParameterValue::Kind::SmallInt:
            point(var, SQL_SHORT, value.smallInt);
            break;
        case ParameterValue::Kind::Date:
            point(var, SQL_TYPE_DATE, value.date);
            break;
        case ParameterValue::Kind::Currency:
            // An exact count of ten-thousandths: NUMERIC(18,4) as it travels.
            point(var, SQL_INT64, value.currency);
            // Scale -4 makes the count exact: 12.5 travels as 125000.
            var.sqlscale = -4;
            break;
    }
}

bool PreparedStatement::execute(bool fetchFirstRow, const std::string& context) {
    FirebirdApi& api = attachment_.library();
    // A statement without parameters passes no input area at all.
    const XSQLDA* in = described_.empty() ? nullptr : in_.get();
    rowBlobs_.clear();
    ISC_STATUS_ARRAY status{};
    // A statement that is not a query runs directly when it has no columns, and returns its single
    // row through executeSingleton() when it has some.
    if (type_ != isc_info_sql_stmt_select && type_ != isc_info_sql_stmt_select_for_upd) {
        if (out_.get()->sqld == 0) {
            FIREBIRD(api, isc_dsql_execute, status, &attachment_.tr, &handle_, kDialect, in);
            api.check(status, context);
            return false;
        }
        // A statement that returns one row (RETURNING, a procedure).
        executeSingleton(context);
        return true;
    }
    FIREBIRD(api, isc_dsql_execute, status, &attachment_.tr, &handle_, kDialect, in);
    api.check(status, context);
    // The row stays in our buffers; the cursor is not needed any longer.
    struct CloseCursor {
        PreparedStatement& statement;
        ~CloseCursor() { statement.free(DSQL_close); }
    } closeCursor{*this};
    if (!fetchFirstRow) return false;
    ISC_STATUS rc = FIREBIRD(api, isc_dsql_fetch, status, &handle_, kDialect, out_.get());
    // Status 100 is the end of the cursor: the query gave no row.
    if (rc == 100) return false;
    if (rc != 0) api.raise(status, context);
    // Blobs are read before returning, while the transaction and the row's blob ids are still at
    // hand.
    readRowBlobs(context);
    return true;
}

void PreparedStatement::executeSingleton(const std::string& context) {
    FirebirdApi& api = attachment_.library();
    const XSQLDA* in = described_.empty() ? nullptr : in_.get();
    rowBlobs_.clear();
    ISC_STATUS_ARRAY status{};
    // execute2 fills out_ in the same round trip as the execution, without a cursor.
    FIREBIRD(api, isc_dsql_execute2, status, &attachment_.tr, &handle_, kDialect, in, out_.get());
    api.check(status, context);
    readRowBlobs(context);
}

void PreparedStatement::readRowBlobs(const std::string& context) {
    const XSQLDA* out = out_.get();
    // One entry per column: empty for non-blob and NULL columns, otherwise the blob read whole
    // from the id copied out of the row buffer.
    rowBlobs_.assign(static_cast<std::size_t>(out->sqld), std::string());
    for (int i = 0; i < out->sqld; ++i) {
        const XSQLVAR& var = out->sqlvar[i];
        if (baseType(var) == SQL_BLOB && *var.sqlind >= 0) {
            ISC_QUAD id;
            std::memcpy(&id, var.sqldata, sizeof id);
            rowBlobs_[static_cast<std::size_t>(i)] = readBlob(attachment_, id, context);
        }
    }
}

std::string_view PreparedStatement::blobText(int column) const {
    auto index = static_cast<std::size_t>(column);
    // Any index outside rowBlobs_, including a negative column that wraps to a huge value, gives
    // an empty view.
    return index < rowBlobs_.size() ? std::string_view(rowBlobs_[index]) : std::string_view();
}

StatementCache::Entry& StatementCache::find(std::string text) {
    // A linear scan, at most kCachedStatements entries long.
    auto hit = std::find_if(entries_.begin(), entries_.end(),
                            [&](const Entry& e) { return e.text == text; });
    if (hit != entries_.end()) {
        // splice moves the hit to the front without copying it, so its parsed text and prepared
        // statement stay where they are.
        entries_.splice(entries_.begin(), entries_, hit);
    } else {
        auto sql = toPositional(text);
        entries_.push_front(Entry{std::move(text), std::move(sql), nullptr});
        while (entries_.size() > kCachedStatements) entries_.pop_back();
    }
    return entries_.front();
}

PreparedStatement& StatementCache::prepare(Entry& entry, FirebirdAttachment& attachment,
                                           const std::string& context) {
    // An entry is re-prepared when it has no statement, or when its statement belongs to an
    // attachment since detached or replaced.
    if (!entry.prepared || !entry.prepared->current()) {
        // The old statement goes first, so its handle is freed, or skipped when its attachment is
        // gone, before a new one is allocated.
        entry.prepared.reset();
        entry.prepared = std::make_unique<PreparedStatement>(attachment, entry.sql.text,
                                                             entry.sql.slots.size(), context);
    }
    return *entry.prepared;
}

}  // namespace carrelo
