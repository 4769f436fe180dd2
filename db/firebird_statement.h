#pragma once
// Private to the target adapter: statements prepared on the attachment, with
// their descriptor areas and the buffers of one row, and the cache of them
// that each TargetStatement keeps by statement text.
#include <ibase.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/sql_parameters.h"

namespace carrelo {

struct FirebirdAttachment;

// An XSQLDA with room for `capacity` columns or parameters.
class Sqlda {
  public:
    explicit Sqlda(short capacity = 1) { resize(capacity); }
    void resize(short capacity);
    XSQLDA* get() { return reinterpret_cast<XSQLDA*>(storage_.data()); }
    const XSQLDA* get() const { return reinterpret_cast<const XSQLDA*>(storage_.data()); }

  private:
    std::vector<std::max_align_t> storage_;
};

// The longest text a VARCHAR parameter carries. A longer one goes to a blob
// column as a blob of its own, which a block cannot carry.
constexpr std::size_t kLongestVarying = 32765;

// A parameter value as it was set, typed as it travels to the server.
struct ParameterValue {
    enum class Kind { Null, Text, Float, SmallInt, Date, Currency } kind = Kind::Null;
    std::string text;  // two bytes for the length of a VARCHAR, then the bytes
    double floating = 0;
    ISC_SHORT smallInt = 0;
    ISC_DATE date = 0;
    ISC_INT64 currency = 0;  // ten-thousandths
};

// One statement prepared on an attachment. It must not outlive the
// attachment's connection.
class PreparedStatement {
  public:
    // Allocates and prepares `sql` (with "?" placeholders, as many as
    // `placeholders`, else an error) and describes its columns and parameters;
    // counts one statement prepared. Errors are FirebirdError under `context`.
    PreparedStatement(FirebirdAttachment& attachment, std::string sql, std::size_t placeholders,
                      const std::string& context);
    // Frees the handle, unless its attachment has gone (the handle went with it).
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Whether the handle belongs to the attachment as it is now.
    bool current() const;

    // Binds placeholder `i` to `value` typed as it was set. A text longer than
    // a VARCHAR parameter goes to a blob column as a blob written now;
    // elsewhere it is an error naming the parameter `name`.
    void bind(std::size_t i, ParameterValue& value, std::string_view name,
              const std::string& context);
    // Runs the statement with the values bound. A query fetches its first row
    // when asked, reads that row's blobs and closes its cursor. Returns whether
    // a row is held (a query's first row, or what a non-query returns).
    bool execute(bool fetchFirstRow, const std::string& context);
    // Runs a statement that gives exactly one row and reads that row, in one
    // round trip: RETURNING, a procedure, or a query of one row (the server
    // refuses a second row).
    void executeSingleton(const std::string& context);

    // The parameters as the server described them.
    const std::vector<XSQLVAR>& parameters() const { return described_; }

    // The columns of the row held (valid until the next execute).
    const XSQLDA& columns() const { return *out_.get(); }
    std::string_view blobText(int column) const;

  private:
    void describe(std::size_t placeholders, const std::string& context);
    void allocateRow();
    void readRowBlobs(const std::string& context);
    void free(unsigned short option) noexcept;

    FirebirdAttachment& attachment_;
    std::uint64_t serial_;
    std::string sql_;
    isc_stmt_handle handle_ = 0;
    int type_ = 0;
    Sqlda in_, out_;
    std::vector<XSQLVAR> described_;  // the parameters as the server sees them
    std::vector<ISC_SHORT> inNull_;
    std::vector<ISC_QUAD> inBlobs_;
    std::vector<std::uint64_t> nullData_;  // zeros for the data of a NULL parameter
    std::vector<std::uint64_t> row_;       // the columns of the row held
    std::vector<ISC_SHORT> outNull_;
    std::vector<std::string> rowBlobs_;    // the text of each blob column of the row
};

// The statements of one TargetStatement by text, most recently used first:
// the transfers set the same texts again for every row, and parsing or
// preparing them anew each time was a hot spot of a whole run.
class StatementCache {
  public:
    struct Entry {
        std::string text;  // as written, with ":NAME" parameters
        PositionalSql sql;  // "?" placeholders and the names they stand for
        std::unique_ptr<PreparedStatement> prepared;  // made by the first run
    };

    // The entry of `text`, parsed now when it is not kept.
    Entry& find(std::string text);
    // The entry's statement on `attachment`, prepared now when it has none
    // (or only one of an earlier attachment).
    static PreparedStatement& prepare(Entry& entry, FirebirdAttachment& attachment,
                                      const std::string& context);

  private:
    std::list<Entry> entries_;
};

}  // namespace carrelo
