#pragma once
// An Access (.mdb) file opened for reading: its tables, their columns and
// their rows. The only part of the driver that talks to libmdb.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accessdriver/column_data.h"
#include "accessdriver/jet_header.h"

namespace carrelo::accessdriver {

struct JetColumn {
    std::string name;  // UTF-8
    JetType type = JetType::Text;
    int size = 0;  // Text: characters; Binary: bytes
    int precision = 0, scale = 0;
    bool autoNumber = false;
};

// Where a row is stored: its data page and its number on that page.
struct RowPlace {
    std::uint32_t page = 0;
    std::uint16_t row = 0;
};

// The rows of one table read where they are stored: one walk over the table
// finds them (and the columns that order them), then each is read when it is
// wanted, so that a result of any size holds only what orders it.
class StoredRows {
public:
    ~StoredRows();
    StoredRows(const StoredRows&) = delete;
    StoredRows& operator=(const StoredRows&) = delete;

    std::size_t size() const;
    // The row `number` (from 0, in storage order): one value in each column of
    // `out`, for the columns the walk was asked to read. Throws DriverError
    // when the file is damaged or the row has gone.
    void read(std::size_t number, std::vector<ColumnData>& out);

private:
    friend class JetDatabase;
    StoredRows();
    struct State;
    std::unique_ptr<State> state_;
};

class JetDatabase {
public:
    // Opens a file. `password` (UTF-8) must match the database password when
    // the file has one (else SQLSTATE 28000); it is never repeated in a message.
    // Messages name the file by `displayName` (UTF-8), the path when empty.
    static std::unique_ptr<JetDatabase> openFile(const std::string& path,
                                                 const std::optional<std::string>& password,
                                                 const std::string& displayName = {});
    // Opens a database held in memory (used by the fuzz target).
    static std::unique_ptr<JetDatabase> openBytes(std::vector<std::uint8_t> contents,
                                                  const std::optional<std::string>& password);
    ~JetDatabase();
    JetDatabase(const JetDatabase&) = delete;
    JetDatabase& operator=(const JetDatabase&) = delete;

    const JetHeader& header() const { return header_; }
    // The user tables, in catalog order.
    std::vector<std::string> tableNames() const;
    // The stored name of a table, found without regard to case; empty when absent.
    std::optional<std::string> findTable(std::string_view name) const;
    std::vector<JetColumn> columns(const std::string& table);
    // The row count that the table's definition keeps, as Jet answers a
    // COUNT(*) of the whole table without reading its rows. A file closed
    // without it being brought up to date holds another number than its rows.
    std::uint32_t storedRowCount(const std::string& table);
    // Every row of `table`, in storage order, for the columns at `columnIndexes`
    // (positions in columns()). Throws DriverError when the file is damaged.
    std::vector<ColumnData> read(const std::string& table, const std::vector<std::size_t>& columnIndexes);
    // The rows of `table` in place, to be read one at a time with the columns
    // at `readIndexes`; `keys` receives, in storage order, every row's values
    // of the columns at `keyIndexes`. The database must outlive the result.
    std::unique_ptr<StoredRows> rowsInPlace(const std::string& table, const std::vector<std::size_t>& readIndexes,
                                            const std::vector<std::size_t>& keyIndexes,
                                            std::vector<ColumnData>& keys);

private:
    friend class StoredRows;
    struct State;
    explicit JetDatabase(std::unique_ptr<State> state);
    static std::unique_ptr<JetDatabase> finishOpening(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
    JetHeader header_;
};

}  // namespace carrelo::accessdriver
