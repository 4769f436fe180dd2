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
    // Every row of `table`, in storage order, for the columns at `columnIndexes`
    // (positions in columns()). Throws DriverError when the file is damaged.
    std::vector<ColumnData> read(const std::string& table, const std::vector<std::size_t>& columnIndexes);

private:
    struct State;
    explicit JetDatabase(std::unique_ptr<State> state);
    static std::unique_ptr<JetDatabase> finishOpening(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
    JetHeader header_;
};

}  // namespace carrelo::accessdriver
