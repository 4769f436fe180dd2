#pragma once
// One Jet 4 table: the layout of its columns, the encoding of its rows, its
// usage maps and its table definition (TDEF) pages.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testkit/jet_page.h"
#include "testkit/mdb_writer.h"

namespace carrelo::testkit::jet {

// Column type codes as they appear in a table definition.
enum JetType : std::uint8_t {
    kBool = 0x01,
    kByte = 0x02,
    kInt = 0x03,
    kLong = 0x04,
    kMoney = 0x05,
    kFloat = 0x06,
    kDouble = 0x07,
    kDateTime = 0x08,
    kBinary = 0x09,
    kText = 0x0A,
    kOle = 0x0B,
    kMemo = 0x0C,
};

struct ColumnDef {
    std::string name;
    JetType type = kText;
    int textLength = 0;  // characters, for kText
};

struct ColumnLayout {
    ColumnDef def;
    bool fixed = false;
    std::uint16_t number = 0;
    std::uint16_t varIndex = 0;     // place among the variable columns (fixed: how many precede it)
    std::uint16_t fixedOffset = 0;  // place in the fixed area, for fixed columns
    std::uint16_t storedLength = 0;
    int longValueIndex = -1;  // memo and OLE columns: their own long-value pages
};

struct TableLayout {
    std::string name;
    bool system = false;
    std::vector<ColumnLayout> columns;
    std::uint16_t fixedSize = 0;
    std::uint16_t varCount = 0;
    int longValueCount = 0;
};

// Validates names and lengths; throws std::runtime_error naming the fault.
TableLayout makeLayout(const std::string& name, const std::vector<ColumnDef>& columns, bool system);
ColumnDef columnDef(const Column& column);

// A sequence of row pages of one owner (a table's data, a column's long
// values, the usage maps); each page is written as soon as it is full.
class PageStream {
  public:
    PageStream(PageFile& file, std::uint32_t owner) : file_(&file), owner_(owner) {}
    // Stores one row and returns where it is (page << 8 | row).
    std::uint32_t add(const std::uint8_t* data, std::size_t size);
    // Stores a value of any length as a chain of rows, each beginning with the
    // address of the next (0 at the end); returns the first row's address.
    std::uint32_t addChain(const std::uint8_t* data, std::size_t size);
    void finish();
    const std::vector<std::uint32_t>& pages() const { return pages_; }

  private:
    PageFile* file_;
    std::uint32_t owner_;
    std::optional<RowPage> current_;
    std::vector<std::uint32_t> pages_;
};

// Encodes rows of one table, storing long memos in the columns' long-value pages.
class RowEncoder {
  public:
    RowEncoder(const TableLayout& layout, std::vector<PageStream>& longValues);
    // The row's bytes, valid until the next call. `rowNumber` (from 1) is for messages.
    const std::vector<std::uint8_t>& encode(const Row& row, std::int64_t rowNumber);

  private:
    void encodeFixed(const ColumnLayout& column, const Value& value, std::uint8_t* at);
    void encodeVariable(const ColumnLayout& column, const Value& value);
    [[noreturn]] void fail(const ColumnLayout& column, const std::string& what) const;

    const TableLayout& layout_;
    std::vector<PageStream>& longValues_;
    std::int64_t rowNumber_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> text_;
    std::vector<std::uint16_t> offsets_;
    std::u16string units_;
};

// A usage map row listing `pages`: inline (type 0) when they fit in its 512-page
// window, otherwise a list of bitmap pages (type 1), which are written here.
std::vector<std::uint8_t> usageMap(PageFile& file, const std::vector<std::uint32_t>& pages);

struct MapAddresses {
    std::uint32_t used = 0;
    std::uint32_t free = 0;
};

// Writes the table definition at `firstPage` (and continuation pages if needed).
void writeTableDefinition(PageFile& file, std::uint32_t firstPage, const TableLayout& layout,
                          std::uint32_t rowCount, MapAddresses tableMaps,
                          const std::vector<MapAddresses>& longValueMaps);

}  // namespace carrelo::testkit::jet
