#pragma once
// The rows of a source result that the source query holds in memory: from the
// oldest one still wanted to the last one fetched, each as its cells and its
// texts. Private to the source adapter.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "common/regional_settings.h"
#include "db/field.h"

namespace carrelo {

struct SourceColumn {
    std::string name;
    ColumnKind kind = ColumnKind::Text;
    short sqlType = 0;  // as the driver described it
};

// One value of a row in 16 bytes; a text lies in its row's text buffer.
struct SourceCell {
    struct Timestamp {
        std::int16_t year;
        std::uint8_t month, day, hour, minute, second;
    };
    union {
        std::int64_t integer;  // Integer, YesNo (0/1), Currency (ten-thousandths)
        double floating;
        std::uint64_t textOffset;
        Timestamp timestamp;
    };
    std::uint32_t textLength;
    bool null;
};
static_assert(sizeof(SourceCell) == 16);

// Rows are numbered from 0 in the result's order. A row is added by
// beginRow(), filling its cells and keepRow(); dropBefore() lets the oldest go,
// and their storage serves the rows fetched later, so that a walk through a
// table of any size holds only the rows still wanted.
class SourceRows {
public:
    // Empty, for rows of `columns` cells, numbered from 0 again.
    void reset(std::size_t columns);

    std::size_t first() const { return first_; }  // the oldest row held
    std::size_t end() const { return first_ + rows_.size(); }  // rows fetched so far
    bool holds(std::size_t row) const { return row >= first_ && row < end(); }

    // The row being fetched (number end()): its cells start NULL.
    void beginRow();
    SourceCell& cell(std::size_t column) { return building_.cells[column]; }
    void setText(std::size_t column, std::string_view text);
    // The column's text as the source holds it (UTF-8), when the text set
    // for it lost characters on its way into the code page it is held in.
    void setLostText(std::size_t column, std::string_view source);
    // A column of the row being fetched, for a message about it.
    Field fieldBeingFetched(std::size_t column, const SourceColumn& kind, const RegionalSettings& settings) const {
        return fieldOf(kind, building_.cells[column], building_.texts, settings);
    }
    void keepRow();

    void dropBefore(std::size_t row);

    // A held row's column as a field (its text stays valid while the row is held).
    Field field(std::size_t row, std::size_t column, const SourceColumn& kind,
                const RegionalSettings& settings) const;
    // The texts of a held row that lost characters, each with its column and
    // its source text in UTF-8; empty for almost every row.
    struct LostText {
        std::size_t column = 0;
        std::string source;
    };
    const std::vector<LostText>& lostTexts(std::size_t row) const { return rows_.at(row - first_).lost; }
    // A cell of a row that was not fetched: NULL of its column's kind.
    static Field nullField(const SourceColumn& column, const RegionalSettings& settings);

private:
    struct Row {
        std::vector<SourceCell> cells;
        std::string texts;
        std::vector<LostText> lost;
    };
    static Field fieldOf(const SourceColumn& column, const SourceCell& cell, const std::string& texts,
                         const RegionalSettings& settings);

    std::size_t columns_ = 0;
    std::size_t first_ = 0;
    std::deque<Row> rows_;
    Row building_;
    std::vector<Row> spare_;  // dropped rows, whose buffers the next rows reuse
};

}  // namespace carrelo
