/*
 * Keeps a window of fetched rows in a deque, numbered from first_. Each row is built in building_
 * and moved into rows_ by keepRow, then let go from the front by dropBefore. dropBefore passes up
 * to eight dropped rows to spare_, whose vectors and text buffer beginRow reuses. A field is read
 * back by pairing a cell with its row's text buffer, so a text field is a view into that buffer.
 */
#include "db/source_rows.h"

#include <limits>
#include <stdexcept>

namespace carrelo {

void SourceRows::reset(std::size_t columns) {
    columns_ = columns;
    first_ = 0;
    // The memory goes back now, not at the next result.
    std::deque<Row>().swap(rows_);
    std::vector<Row>().swap(spare_);
    building_ = Row{};
}

void SourceRows::beginRow() {
    if (!spare_.empty()) {
        building_ = std::move(spare_.back());
        spare_.pop_back();
    }
    SourceCell empty{};
    empty.null = true;
    // Every cell starts NULL, so a column the fetch never sets reads back as NULL; the clears keep
    // a reused row's capacity.
    building_.cells.assign(columns_, empty);
    building_.texts.clear();
    building_.lost.clear();
}

void SourceRows::setText(std::size_t column, std::string_view text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("text too long");
    SourceCell& c = building_.cells[column];
    c.null = false;
    // An offset, not a pointer, because later appends may reallocate texts: "ab" then "xyz" gives
    // the second cell offset 2, length 3.
    c.textOffset = building_.texts.size();
    c.textLength = static_cast<std::uint32_t>(text.size());
    building_.texts.append(text);
}

void SourceRows::setLostText(std::size_t column, std::string_view source) {
    building_.lost.push_back({column, std::string(source)});
}

void SourceRows::keepRow() {
    rows_.push_back(std::move(building_));
    building_ = Row{};
}

void SourceRows::dropBefore(std::size_t row) {
    while (first_ < row && !rows_.empty()) {
        // A few kept for reuse are enough: the window moves one row at a time.
        if (spare_.size() < 8) spare_.push_back(std::move(rows_.front()));
        rows_.pop_front();
        ++first_;
    }
}

Field SourceRows::field(std::size_t row, std::size_t column, const SourceColumn& kind,
                        const RegionalSettings& settings) const {
    // A row below first_ wraps to a huge index and a row at end() or beyond is past the deque, so
    // at() throws std::out_of_range for any row not held.
    const Row& held = rows_.at(row - first_);
    return fieldOf(kind, held.cells[column], held.texts, settings);
}

Field SourceRows::nullField(const SourceColumn& column, const RegionalSettings& settings) {
    Field field;
    field.kind = column.kind;
    field.settings = &settings;
    return field;
}

Field SourceRows::fieldOf(const SourceColumn& column, const SourceCell& cell, const std::string& texts,
                          const RegionalSettings& settings) {
    Field field;
    field.kind = column.kind;
    field.settings = &settings;
    field.null = cell.null;
    // Returns before the union is read, since a NULL cell's union holds nothing set.
    if (cell.null) return field;
    switch (column.kind) {
        case ColumnKind::Text:
            field.text = std::string_view(texts).substr(static_cast<std::size_t>(cell.textOffset), cell.textLength);
            break;
        case ColumnKind::Floating:
            field.floating = cell.floating;
            break;
        case ColumnKind::DateTime:
            field.timestamp = {cell.timestamp.year,   cell.timestamp.month,  cell.timestamp.day,
                               cell.timestamp.hour,   cell.timestamp.minute, cell.timestamp.second};
            break;
        // Every other kind reads the integer member.
        default:
            field.integer = cell.integer;
            break;
    }
    return field;
}

}  // namespace carrelo
