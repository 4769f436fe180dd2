#pragma once
// The source query (Sql_Access): runs a SELECT on the source connection and,
// once moved to its last row, holds the whole result in memory.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "db/field.h"
#include "platform/regional_settings.h"

namespace carrelo {

class SourceConnection;

class SourceQuery {
public:
    SourceQuery(SourceConnection& connection, const RegionalSettings& settings,
                std::string name = "Sql_Access");
    ~SourceQuery();
    SourceQuery(const SourceQuery&) = delete;
    SourceQuery& operator=(const SourceQuery&) = delete;

    const std::string& name() const { return name_; }

    void clearSql();                     // empties the statement text (closes first)
    void addLine(std::string_view line); // joined by CR LF; closes an open result
    std::string sql() const;

    void open();    // runs the statement and fetches the first row
    void last();    // fetches every remaining row into memory
    int recordCount() const;
    void first();
    bool eof() const;
    void next();
    void close() noexcept;  // drops the rows
    bool active() const;

    // Where the query stands, to come back to a row already fetched (the
    // batched path meets a row again after sending it).
    struct Bookmark {
        std::size_t row = 0;
        bool eof = true;
    };
    Bookmark bookmark() const;
    void moveTo(const Bookmark& at);

    // The column of the current row, by name without regard to case. Throws
    // "<query name> : Field not found : \"<name>\"" when absent, and a clear
    // error on a closed query. A text it shows stays valid until the result is
    // dropped (close, open, a change of the statement).
    Field field(std::string_view columnName) const;

    // The columns of the result in the SELECT's order (the run report lists a
    // row's every value).
    int columnCount() const;
    const std::string& columnName(int index) const;
    Field field(int index) const;

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string name_;
};

}  // namespace carrelo
