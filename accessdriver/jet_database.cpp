/*
 * Reads Access (Jet) databases through libmdb, checking each page before libmdb reads it so that
 * damage ends in a DriverError naming the database. JetDatabase owns a State holding the libmdb
 * handle, the user tables found in MSysObjects and, for Jet 3 files, the code page used to turn
 * text into UTF-8; StoredRows points into that State. Opening reads the header, checks the
 * password, opens libmdb and reads the catalog. Each later call finds a table by exact name,
 * reopens its definition, walks its data pages through the usage map, splits rows with crackRow
 * and decodes the wanted columns into ColumnData.
 */
#include "accessdriver/jet_database.h"

#include <mdbtools.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unordered_set>

#include <sys/stat.h>

#include "accessdriver/driver_error.h"
#include "accessdriver/text_codec.h"

namespace carrelo::accessdriver {

namespace {

// The low bits of a row-table entry give the row's offset within its page. The bits above them
// carry flags such as kMovedOrDeletedRow.
constexpr int kRowOffsetMask = 0x1FFF;
constexpr int kMovedOrDeletedRow = 0x4000;  // skipped as libmdb skips it
constexpr int kMaxRowsPerPage = 1000;       // what libmdb will look up
constexpr int kLongValueHeader = 12;
constexpr unsigned char kDataPage = 0x01;
constexpr unsigned char kTableDefinitionPage = 0x02;
constexpr unsigned char kLastPageKind = 0x05;  // a page map; 0x03 and 0x04 are index pages
constexpr int kMaxTableDefinitionPages = 4096;  // a longer chain runs in a loop

struct TableCloser {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using TablePtr = std::unique_ptr<MdbTableDef, TableCloser>;

// le32 and le16 build little-endian numbers byte by byte, so they need no alignment and do not
// depend on the host's byte order.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

template <class T>
T load(const unsigned char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);  // the file and every supported host are little-endian
    return value;
}

// MDB_COMPLEX is read as a long integer. Any type not listed here becomes Binary, and decode
// copies such values byte for byte.
JetType typeOf(int mdbType) {
    switch (mdbType) {
        case MDB_BOOL: return JetType::YesNo;
        case MDB_BYTE: return JetType::Byte;
        case MDB_INT: return JetType::Integer;
        case MDB_LONGINT: return JetType::LongInteger;
        case MDB_COMPLEX: return JetType::LongInteger;
        case MDB_MONEY: return JetType::Currency;
        case MDB_FLOAT: return JetType::Single;
        case MDB_DOUBLE: return JetType::Double;
        case MDB_DATETIME: return JetType::DateTime;
        case MDB_TEXT: return JetType::Text;
        case MDB_MEMO: return JetType::Memo;
        case MDB_OLE: return JetType::OleObject;
        case MDB_REPID: return JetType::Guid;
        case MDB_NUMERIC: return JetType::Decimal;
        default: return JetType::Binary;
    }
}

// The first three groups of the 16 stored bytes are printed byte-reversed and the last eight in
// order. The 38 characters, braces and hyphens included, plus the terminator fit in the 40-byte
// buffer.
std::string guidText(const unsigned char* p) {
    char text[40];
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", p[3], p[2], p[1],
                  p[0], p[5], p[4], p[7], p[6], p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
    return text;
}

}  // namespace

// libmdb says what went wrong on the process's standard error, where the
// operator never reads it beside our message (and the runner's output is
// littered with it). While libmdb works for the driver, what it says goes
// into a buffer of ours instead and becomes part of the driver's message.
// Standard error is one for the whole process, so one caller at a time.
class LibraryWords {
public:
    // Holds the lock for the object's whole life and points stderr at a memory stream. If
    // open_memstream fails, stderr is left alone and said() returns an empty string.
    LibraryWords() : lock_(mutex()) {
        stream_ = open_memstream(&buffer_, &size_);
        if (stream_) {
            saved_ = stderr;
            stderr = stream_;
        }
    }
    // restore closes the stream first, which finalises buffer_, and only then is the buffer freed.
    ~LibraryWords() {
        restore();
        std::free(buffer_);
    }
    LibraryWords(const LibraryWords&) = delete;
    LibraryWords& operator=(const LibraryWords&) = delete;

    // What libmdb said, its lines joined, as " (libmdb: ...)"; empty when it said nothing.
    std::string said() {
        // Restoring closes the stream so that buffer_ and size_ cover everything written. A second
        // call on the same object returns the same text again.
        restore();
        std::string text;
        for (std::size_t at = 0; buffer_ && at < size_;) {
            std::size_t end = at;
            while (end < size_ && buffer_[end] != '\n') ++end;
            std::string line(buffer_ + at, end - at);
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
            // Empty lines are dropped and trailing blanks and carriage returns are trimmed: "bad
            // page\n\nretry \r\n" becomes " (libmdb: bad page; retry)".
            if (!line.empty()) text += (text.empty() ? "" : "; ") + line;
            at = end + 1;
        }
        return text.empty() ? text : " (libmdb: " + text + ")";
    }

private:
    // One mutex is shared by every instance, so only one redirection of stderr exists at a time.
    // The mutex is not recursive, so two instances must never be alive at once on one thread; each
    // caller below ends one scope before opening the next.
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    void restore() {
        if (!stream_) return;
        stderr = saved_;
        std::fclose(stream_);  // fixes buffer_ and size_
        stream_ = nullptr;
    }

    // Declared first, so the lock is taken before the stream opens and is released only after the
    // destructor body has restored stderr.
    std::lock_guard<std::mutex> lock_;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    FILE* stream_ = nullptr;
    FILE* saved_ = nullptr;
};

struct JetDatabase::State {
    std::string displayName;
    std::vector<std::uint8_t> contents;  // the bytes of a database opened from memory
    std::uint64_t fileSize = 0;
    MdbHandle* mdb = nullptr;
    std::deque<MdbCatalogEntry> tables;  // stable addresses: table definitions point at them
    // Set only for Jet 3 files, whose text uses a Windows code page. Jet 4 text goes through
    // appendJet4TextAsUtf8 instead.
    std::optional<CharacterSet> jet3Text;

    ~State() {
        if (mdb) mdb_close(mdb);
    }

    [[noreturn]] void damaged(const std::string& what) const {
        throw DriverError(state::kGeneral, "The database '" + displayName + "' is damaged: " + what + ".");
    }

    // libmdb prints to the process's standard error when it cannot read a
    // page and then carries on as if the table ended there. Every page is
    // therefore checked here before libmdb is asked for it, and a missing
    // page becomes this driver's own diagnostic.
    std::uint64_t pageSize() const { return static_cast<std::uint64_t>(mdb->fmt->pg_size); }

    // The file's size now, not when it was opened: a file cut short while a
    // run reads it is found here, before libmdb is asked for a page that is
    // no longer there.
    std::uint64_t currentSize() const {
        // A database held in memory, a missing stream or a failed fstat all fall back to the size
        // recorded at opening.
        if (contents.size() > 0 || !mdb || !mdb->f || !mdb->f->stream) return fileSize;
        struct stat info {};
        if (::fstat(fileno(mdb->f->stream), &info) != 0) return fileSize;
        return static_cast<std::uint64_t>(info.st_size);
    }

    void requirePage(std::uint64_t page, const std::string& what) const {
        // Page 0 is refused, and page p must end within the file: with 4096-byte pages, page 3
        // needs a file of at least 16384 bytes.
        if (page == 0 || (page + 1) * pageSize() > currentSize()) {
            damaged(what + " (page " + std::to_string(page) + ") lies beyond the end of the file, which is cut short");
        }
    }

    void readPage(std::uint64_t page, const std::string& what) {
        requirePage(page, what);
        LibraryWords words;
        // A short read counts as damage just like a failed one, and the message adds whatever
        // libmdb printed.
        if (mdb_read_pg(mdb, static_cast<unsigned long>(page)) != mdb->fmt->pg_size) {
            damaged(what + " (page " + std::to_string(page) + ") cannot be read" + words.said());
        }
    }

    // The pages libmdb will read for a table definition: the chain of
    // definition pages and the pages of the two page maps.
    void checkTableDefinition(const MdbCatalogEntry& entry, const std::string& name) {
        const std::string what = "the definition of the table '" + name + "'";
        std::unordered_set<std::uint64_t> visited;
        // Follows the chain through the next-page number at byte 4 of each definition page,
        // stopping at 0. Each readPage loads that page into mdb->pg_buf before the increment reads
        // it.
        for (std::uint64_t page = entry.table_pg; page != 0; page = le32(mdb->pg_buf + 4)) {
            // A page seen twice, or a chain longer than kMaxTableDefinitionPages, is reported as a
            // loop instead of being walked forever.
            if (!visited.insert(page).second || visited.size() > kMaxTableDefinitionPages) {
                damaged(what + " runs in a loop");
            }
            readPage(page, what);
            if (mdb->pg_buf[0] != kTableDefinitionPage) {
                damaged(what + " is not where the catalog says (page " + std::to_string(page) + ")");
            }
        }
        // The chain walk left its last page in pg_buf, so the first definition page is read again
        // to reach the two page-map references.
        readPage(entry.table_pg, what);
        for (int offset : {mdb->fmt->tab_usage_map_offset, mdb->fmt->tab_free_map_offset}) {
            // The low byte of each reference is dropped to get the page number: 0x00000F03 refers
            // to page 15.
            requirePage(le32(mdb->pg_buf + offset) >> 8, "the page map of the table '" + name + "'");
        }
    }

    // Checks every page libmdb will touch for the definition, lets libmdb build it, then checks
    // the usage map and the column list before the table is used.
    TablePtr openTable(MdbCatalogEntry& entry) {
        std::string name = entry.object_name;
        checkTableDefinition(entry, name);
        TablePtr table;
        {
            LibraryWords words;
            table.reset(mdb_read_table(&entry));
            if (!table) damaged("the definition of the table '" + name + "' cannot be read" + words.said());
        }
        // An empty usage map would be dereferenced by the page walk.
        if (!table->usage_map || table->map_sz < 1) damaged("the page map of the table '" + name + "' is missing");
        // Form 0 needs no further pages checked here. Form 1 lists map pages, and each of them is
        // checked. Any other first byte is refused.
        if (table->usage_map[0] == 1) {
            // A map of map pages: each one is read by libmdb during the walk.
            for (unsigned at = 1; at + 4 <= table->map_sz; at += 4) {
                std::uint32_t mapPage = le32(table->usage_map + at);
                if (mapPage != 0) requirePage(mapPage, "the page map of the table '" + name + "'");
            }
        } else if (table->usage_map[0] != 0) {
            damaged("the page map of the table '" + name + "' has an unknown form");
        }
        LibraryWords words;
        // A column list whose length differs from num_cols is refused, because later loops index
        // the list by num_cols.
        if (!mdb_read_columns(table.get()) || table->columns->len != table->num_cols) {
            damaged("the columns of the table '" + name + "' cannot be read" + words.said());
        }
        return table;
    }

    // The next data page of the table after `page` (0: from the start), read
    // into mdb->pg_buf; 0 when there is none. A page of another table or of
    // another kind that the map lists is passed over, as libmdb does (large
    // files have been seen with such maps); a page of no known kind is damage.
    std::uint64_t nextDataPage(MdbTableDef* table, std::uint64_t page, const std::string& tableName) {
        for (;;) {
            gint32 next = 0;
            {
                LibraryWords words;
                next = mdb_map_find_next(mdb, table->usage_map, static_cast<guint32>(table->map_sz),
                                         static_cast<guint32>(page));
                // A map page that could not be read ends the walk as if the table ended there.
                if (next <= 0) {
                    const std::string said = words.said();
                    if (!said.empty()) damaged("the page map of the table '" + tableName + "' cannot be read" + said);
                }
            }
            // A result of 0 or below means no further page, unless libmdb printed something, which
            // was raised as damage above.
            if (next <= 0) return 0;
            page = static_cast<std::uint64_t>(next);
            const std::string what = "a page of the table '" + tableName + "'";
            readPage(page, what);
            const unsigned char kind = mdb->pg_buf[0];
            // Only data pages whose owner field at byte 4 names this table's definition page are
            // returned. Data pages of other tables and pages of the other known kinds are passed
            // over.
            if (kind == kDataPage && le32(mdb->pg_buf + 4) == table->entry->table_pg) return page;
            if (kind < kDataPage || kind > kLastPageKind) {
                damaged(what + " (page " + std::to_string(page) + ") holds no rows where rows should be");
            }
        }
    }

    // Splits the row at [start, start + length) of the current page into its
    // columns, as the row's own tables describe it; false when they point
    // outside the row. (libmdb's own splitter prints its complaints.)
    bool crackRow(MdbTableDef* table, std::size_t start, std::size_t length, std::vector<MdbField>& fields) const {
        const unsigned char* page = mdb->pg_buf;
        const bool jet3 = IS_JET3(mdb);
        const std::size_t countBytes = jet3 ? 1 : 2;
        if (length < countBytes + 1 || start + length > pageSize()) return false;
        const std::size_t end = start + length;  // one past the row's last byte
        // The row begins with its column count, one byte in Jet 3 and two in Jet 4, and ends with
        // the null mask of one bit per column: 10 columns take 2 mask bytes at the row's very end.
        const std::size_t columns = jet3 ? page[start] : le16(page + start);
        const std::size_t maskBytes = (columns + 7) / 8;
        // There must be room for the leading count, the mask and the variable-column count that
        // sits just before the mask.
        if (countBytes + maskBytes + countBytes > length) return false;
        const unsigned char* nullMask = page + end - maskBytes;

        std::vector<std::size_t> varOffsets;  // from the row's start, one more than there are columns
        std::size_t varColumns = 0;
        if (table->num_var_cols > 0) {
            // The variable-column count sits just before the mask, and the offset table runs
            // downward from it.
            const std::size_t countAt = end - maskBytes - countBytes;
            varColumns = jet3 ? page[countAt] : le16(page + countAt);
            if (varColumns > columns) return false;
            varOffsets.resize(varColumns + 1);
            if (jet3) {
                // One-byte offsets, and a table of the columns where another 256 is added.
                std::size_t jumps = (length - 1) / 256;
                if (countBytes + maskBytes + 1 + jumps + varColumns + 1 > length) return false;
                const std::size_t firstOffsetAt = countAt - jumps - 1;
                // The last jump may be a filler that jumps nothing.
                if ((firstOffsetAt - start - varColumns) / 256 < jumps) --jumps;
                std::size_t jumpsTaken = 0;
                for (std::size_t i = 0; i <= varColumns; ++i) {
                    while (jumpsTaken < jumps && page[countAt - 1 - jumpsTaken] == i) ++jumpsTaken;
                    varOffsets[i] = page[firstOffsetAt - i] + 256 * jumpsTaken;
                }
            } else {
                if (countBytes + maskBytes + 2 + 2 * (varColumns + 1) > length) return false;
                // Jet 4 offsets are two bytes each, read downward from just before the
                // variable-column count. Offsets i and i + 1 bound variable column i.
                for (std::size_t i = 0; i <= varColumns; ++i) varOffsets[i] = le16(page + countAt - 2 * (i + 1));
            }
        }

        const std::size_t fixedColumns = columns - varColumns;
        std::size_t fixedSeen = 0;
        for (unsigned i = 0; i < table->num_cols; ++i) {
            const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            MdbField& field = fields[i];
            field = MdbField{};
            field.colnum = static_cast<int>(i);
            field.is_fixed = column->is_fixed;
            const auto number = static_cast<std::size_t>(column->col_num);
            // A clear mask bit means NULL. A column whose number is past the row's own column
            // count is NULL as well.
            field.is_null = number >= columns || !(nullMask[number / 8] & (1 << (number % 8)));
            std::size_t from = 0, size = 0;
            // Fixed columns are placed by their offset after the count bytes. Once the row's fixed
            // columns are used up, any further fixed column is treated as NULL.
            if (column->is_fixed && fixedSeen < fixedColumns) {
                ++fixedSeen;
                from = countBytes + static_cast<std::size_t>(column->fixed_offset);
                size = static_cast<std::size_t>(column->col_size);
            } else if (!column->is_fixed && column->var_col_num < varColumns) {
                from = varOffsets[column->var_col_num];
                // Offsets must not decrease; otherwise the unsigned size below would wrap around.
                if (varOffsets[column->var_col_num + 1] < from) return false;
                size = varOffsets[column->var_col_num + 1] - from;
            } else {
                field.is_null = 1;
                continue;
            }
            // Every slice must stay inside the row, so decode never reads beyond it.
            if (from + size > length) return false;
            field.start = static_cast<int>(start + from);
            // value points into mdb->pg_buf, so every field stays valid only until another page is
            // read.
            field.value = const_cast<unsigned char*>(page) + start + from;
            field.siz = static_cast<int>(size);
        }
        return true;
    }

    // The bytes of a memo or OLE value whose 12-byte header starts at `start`;
    // `where` names the value, only when something is wrong.
    template <class Where>
    void readLongValue(int start, int size, const Where& where, std::string& out) {
        if (size < kLongValueHeader) return;  // an empty value
        const unsigned char* page = mdb->pg_buf;
        std::uint32_t header = le32(page + start);
        // The top two bits of the header choose the form, and the low 30 bits give the value's
        // length.
        std::uint32_t length = header & 0x3FFFFFFF;
        if (header & 0x80000000u) {  // kept in the row itself
            // In the inline form the value follows the 12-byte header within the field, so a
            // 40-byte field can hold at most 28 bytes.
            if (length > static_cast<std::uint32_t>(size - kLongValueHeader)) {
                damaged("the value of " + where() + " is cut short");
            }
            out.append(reinterpret_cast<const char*>(page + start + kLongValueHeader), length);
            return;
        }
        // Bytes 4 to 7 name the stored row that holds the value. Its page is pageRow >> 8, and
        // that page is checked before libmdb looks it up.
        std::int32_t pageRow = static_cast<std::int32_t>(le32(page + start + 4));
        void* buffer = nullptr;
        int offset = 0;
        std::size_t rowLength = 0;
        auto requireValuePage = [&] { requirePage(static_cast<std::uint32_t>(pageRow) >> 8, "the value of " + where()); };
        if (header & 0x40000000u) {  // one row of a long-value page
            requireValuePage();
            LibraryWords words;
            // The row found must hold at least the header's length, and only that many bytes are
            // kept.
            if (mdb_find_pg_row(mdb, pageRow, &buffer, &offset, &rowLength) != 0 || length > rowLength) {
                damaged("the value of " + where() + " cannot be found" + words.said());
            }
            out.append(static_cast<const char*>(buffer) + offset, length);
            return;
        }
        if (header & 0xC0000000u) damaged("the value of " + where() + " has an unknown form");
        // A chain of long-value rows, each beginning with the address of the next.
        std::size_t begin = out.size();
        std::unordered_set<std::int32_t> visited;
        // Each row in the chain starts with four bytes naming the next row, with 0 at the end. A
        // row visited twice is reported as a loop.
        while (pageRow != 0 && out.size() - begin < length) {
            if (!visited.insert(pageRow).second) damaged("the value of " + where() + " runs in a loop");
            requireValuePage();
            LibraryWords words;
            if (mdb_find_pg_row(mdb, pageRow, &buffer, &offset, &rowLength) != 0 || rowLength < 4) {
                damaged("a part of the value of " + where() + " cannot be found" + words.said());
            }
            const unsigned char* row = static_cast<const unsigned char*>(buffer) + offset;
            pageRow = static_cast<std::int32_t>(le32(row));
            out.append(reinterpret_cast<const char*>(row + 4), rowLength - 4);
        }
        if (out.size() - begin < length) damaged("the value of " + where() + " is cut short");
        // The last row of the chain may carry more bytes than the header's length, and the excess
        // is dropped.
        out.resize(begin + length);
    }

    void appendText(const unsigned char* bytes, std::size_t length, std::string& out) const {
        if (jet3Text) {
            jet3Text->appendAsUtf8(std::string_view(reinterpret_cast<const char*>(bytes), length), out);
        } else {
            appendJet4TextAsUtf8(std::span<const std::uint8_t>(bytes, length), out);
        }
    }

    // `rowName` names the row in a message: its table, its place in storage and its page.
    void decode(const MdbField& field, MdbColumn& column, ColumnData& out, const std::string& rowName) {
        // Appends exactly one row to out for every field, NULL included, or throws, so all the
        // columns of one read keep the same length.
        JetType type = typeOf(column.col_type);
        // Yes/No is handled before the NULL test, so it never yields NULL: a NULL field reads as
        // 0.
        if (type == JetType::YesNo) {
            out.appendInteger(field.is_null ? 0 : 1);  // a Yes/No value lives in the null mask
            return;
        }
        if (field.is_null) {
            out.appendNull();
            return;
        }
        const int pageSize = static_cast<int>(mdb->fmt->pg_size);
        auto where = [&] { return "the column '" + std::string(column.name) + "' in " + rowName; };
        // The slice is checked against the page before any byte is read. Writing it as a
        // subtraction avoids overflowing start plus siz.
        if (field.start < 0 || field.siz < 0 || field.start > pageSize || field.siz > pageSize - field.start) {
            damaged("a value of " + where() + " lies outside its page");
        }
        const unsigned char* p = mdb->pg_buf + field.start;
        auto need = [&](int bytes) {
            if (field.siz < bytes) damaged("a value of " + where() + " is cut short");
        };
        switch (type) {
            case JetType::Byte: need(1); out.appendInteger(p[0]); return;
            case JetType::Integer: need(2); out.appendInteger(load<std::int16_t>(p)); return;
            case JetType::LongInteger: need(4); out.appendInteger(load<std::int32_t>(p)); return;
            // Currency keeps its raw 64-bit count of ten-thousandths, so 12.3456 becomes 123456.
            case JetType::Currency: need(8); out.appendInteger(load<std::int64_t>(p)); return;
            case JetType::Single: need(4); out.appendReal(load<float>(p)); return;
            case JetType::Double:
            // DateTime keeps the raw stored double, just as Double does.
            case JetType::DateTime: need(8); out.appendReal(load<double>(p)); return;
            case JetType::Text:
                appendText(p, static_cast<std::size_t>(field.siz), out.bytesBuffer());
                out.endBytes();
                return;
            case JetType::Memo: {
                // The long value is gathered into raw first because appendText converts from one
                // contiguous span.
                std::string raw;
                readLongValue(field.start, field.siz, where, raw);
                appendText(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), out.bytesBuffer());
                out.endBytes();
                return;
            }
            case JetType::OleObject:
                // OLE bytes go straight into the column's buffer, and readLongValue appends them
                // after the bytes already there.
                readLongValue(field.start, field.siz, where, out.bytesBuffer());
                out.endBytes();
                return;
            case JetType::Guid:
                need(16);
                out.bytesBuffer() += guidText(p);
                out.endBytes();
                return;
            case JetType::Decimal: {
                // Numeric values need 17 bytes. libmdb formats the value from the page at
                // field.start, and a null result from it gives an empty text.
                need(17);
                char* text = mdb_numeric_to_string(mdb, field.start, column.col_scale, column.col_prec);
                out.bytesBuffer() += text ? text : "";
                g_free(text);
                out.endBytes();
                return;
            }
            default:
                // Binary and every type without a case of its own are copied as raw bytes.
                out.bytesBuffer().append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(field.siz));
                out.endBytes();
                return;
        }
    }

    // Every row of the table in storage order, the columns at `indexes`; and
    // where each row is stored, when `places` is given.
    std::vector<ColumnData> readRows(MdbTableDef* table, const std::vector<std::size_t>& indexes,
                                     const std::string& tableName, std::vector<RowPlace>* places = nullptr) {
        std::vector<ColumnData> out;
        out.reserve(indexes.size());
        // The stored row count is a hint only; a damaged one must not reserve the world.
        // An .mdb file is at most 2 GB, so the bound fits a 32-bit size too.
        const auto expected = static_cast<std::size_t>(std::min<std::uint64_t>(table->num_rows, fileSize / 8));
        for (std::size_t index : indexes) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, index));
            out.emplace_back(typeOf(column->col_type));
            out.back().reserve(expected);
        }
        // Sized to cover every column of the table, since crackRow fills one field per column.
        std::vector<MdbField> fields(std::max(1u, table->num_cols));
        std::uint64_t stored = 0;  // rows read so far, in storage order
        for (std::uint64_t page = nextDataPage(table, 0, tableName); page != 0;
             page = nextDataPage(table, page, tableName)) {
            int rows = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
            // Row-table indexes above kMaxRowsPerPage are not visited, whatever count the page
            // claims.
            for (int row = 0; row < rows && row <= kMaxRowsPerPage; ++row) {
                int start = 0;
                std::size_t length = 0;
                // Rows that libmdb cannot locate, or whose length is 0, are skipped without being
                // counted.
                if (mdb_find_row(mdb, row, &start, &length) != 0 || length == 0) continue;
                if (start & kMovedOrDeletedRow) continue;
                start &= kRowOffsetMask;
                // stored counts only the rows kept, from 1, and matches the number+1 that
                // StoredRows::read uses in its messages.
                ++stored;
                // The page came from a positive gint32 and the row is at most kMaxRowsPerPage, so
                // both fit their narrower fields.
                if (places) places->push_back({static_cast<std::uint32_t>(page), static_cast<std::uint16_t>(row)});
                const std::string rowName = "stored row " + std::to_string(stored) + " of the table '" +
                                            tableName + "' (page " + std::to_string(page) + ")";
                if (!crackRow(table, static_cast<std::size_t>(start), length, fields)) damaged(rowName + " cannot be read");
                for (std::size_t k = 0; k < indexes.size(); ++k) {
                    auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, indexes[k]));
                    decode(fields[indexes[k]], *column, out[k], rowName);
                }
            }
        }
        return out;
    }

    // Matches the catalog name byte for byte; findTable is the lookup that goes through sameName.
    MdbCatalogEntry* findEntry(const std::string& name) {
        for (MdbCatalogEntry& entry : tables) {
            if (name == entry.object_name) return &entry;
        }
        return nullptr;
    }

    // The user tables, read from MSysObjects by this driver's own row reader
    // (libmdb's catalog reader also parses property blobs, which a damaged
    // file can send into an endless loop).
    void readCatalog() {
        MdbCatalogEntry system{};
        system.mdb = mdb;
        system.object_type = MDB_TABLE;
        // MSysObjects is opened straight from page 2, since there is no catalog entry to find it
        // by.
        system.table_pg = 2;
        std::snprintf(system.object_name, sizeof system.object_name, "%s", "MSysObjects");
        TablePtr table = openTable(system);
        auto find = [&](const char* name) {
            for (unsigned i = 0; i < table->num_cols; ++i) {
                auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
                if (g_ascii_strcasecmp(column->name, name) == 0) return static_cast<std::size_t>(i);
            }
            // damaged always throws, so the lambda never returns without a column index.
            damaged("the catalog has no column " + std::string(name));
        };
        std::vector<std::size_t> wanted = {find("Id"), find("Name"), find("Type"), find("Flags")};
        std::vector<ColumnData> rows = readRows(table.get(), wanted, "MSysObjects");
        // All four columns hold one entry per stored row, so rows[0].size() gives the count of
        // catalog rows.
        for (std::size_t r = 0; r < rows[0].size(); ++r) {
            auto number = [&](int k) -> std::int64_t {
                const ColumnData& c = rows[static_cast<std::size_t>(k)];
                // A column with the wrong storage, or a NULL, reads as 0.
                return c.storage() == Storage::Integer && !c.isNull(r) ? c.integer(r) : 0;
            };
            // A row becomes a table only when the low seven bits of its type equal MDB_TABLE,
            // neither bit of 0x80000002 is set in its flags, and its name is non-NULL text.
            std::int64_t type = number(2) & 0x7F;
            std::uint32_t flags = static_cast<std::uint32_t>(number(3));
            if (type != MDB_TABLE || (flags & 0x80000002u) || rows[1].storage() != Storage::Bytes ||
                rows[1].isNull(r)) {
                continue;
            }
            MdbCatalogEntry entry{};
            entry.mdb = mdb;
            entry.object_type = MDB_TABLE;
            // The low 24 bits of Id give the page of the table's definition.
            entry.table_pg = static_cast<unsigned long>(number(0) & 0x00FFFFFF);
            entry.flags = static_cast<int>(flags);
            std::string_view name = rows[1].bytes(r);
            // Names that are empty or longer than MDB_MAX_OBJ_NAME are dropped.
            if (name.empty() || name.size() > MDB_MAX_OBJ_NAME) continue;
            std::memcpy(entry.object_name, name.data(), name.size());
            tables.push_back(entry);
        }
    }
};

JetDatabase::JetDatabase(std::unique_ptr<State> state) : state_(std::move(state)) {}
JetDatabase::~JetDatabase() = default;

namespace {

void checkPassword(const JetHeader& header, const std::optional<std::string>& password) {
    // Only a file whose header carries a password checks it; a file without one opens with any
    // password or with none.
    if (header.password && (!password || *password != *header.password)) {
        throw DriverError(state::kPassword, "Not a valid password.");
    }
}

}  // namespace

std::unique_ptr<JetDatabase> JetDatabase::openFile(const std::string& path,
                                                   const std::optional<std::string>& password,
                                                   const std::string& displayName) {
    namespace fs = std::filesystem;
    // Messages use displayName when it is given and the path otherwise.
    const std::string& name = displayName.empty() ? path : displayName;
    if (path.empty()) {
        throw DriverError(state::kGeneral, "No database file was given: the connection string needs DBQ=<file>.");
    }
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    // An error from status is reported the same way as a missing file.
    if (error || !fs::exists(status)) throw DriverError(state::kGeneral, "Could not find file '" + name + "'.");
    if (fs::is_directory(status)) {
        throw DriverError(state::kGeneral, "'" + name + "' is a folder, not an Access database file.");
    }
    if (!fs::is_regular_file(status)) {
        throw DriverError(state::kGeneral, "'" + name + "' is not an Access database file.");
    }
    auto state = std::make_unique<State>();
    state->displayName = name;
    // A failure here is reported together with the stream check below.
    state->fileSize = fs::file_size(path, error);
    std::vector<std::uint8_t> firstPage(kJetHeaderBytes);
    std::ifstream file(path, std::ios::binary);
    if (error || !file) throw DriverError(state::kGeneral, "The file '" + name + "' cannot be read.");
    file.read(reinterpret_cast<char*>(firstPage.data()), static_cast<std::streamsize>(firstPage.size()));
    // A file shorter than kJetHeaderBytes leaves firstPage shorter, and readJetHeader sees only
    // the bytes actually read.
    firstPage.resize(static_cast<std::size_t>(file.gcount()));
    file.close();

    // The header and the password are checked on these bytes before libmdb opens the file at all.
    JetHeader header = readJetHeader(firstPage, state->fileSize, name);
    checkPassword(header, password);
    state->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!state->mdb) throw DriverError(state::kGeneral, "The file '" + name + "' cannot be opened.");
    auto database = finishOpening(std::move(state));
    database->header_ = header;
    return database;
}

std::unique_ptr<JetDatabase> JetDatabase::openBytes(std::vector<std::uint8_t> contents,
                                                    const std::optional<std::string>& password) {
    auto state = std::make_unique<State>();
    state->displayName = "(memory)";
    state->fileSize = contents.size();
    JetHeader header = readJetHeader(contents, contents.size(), state->displayName);
    checkPassword(header, password);
    // The bytes move into State only after the password check, and libmdb then reads from that
    // storage. ~State closes the handle in its body, before the vector member is destroyed.
    state->contents = std::move(contents);
    state->mdb = mdb_open_buffer(state->contents.data(), state->contents.size(), MDB_NOFLAGS);
    if (!state->mdb) throw DriverError(state::kGeneral, "The database in memory cannot be opened.");
    auto database = finishOpening(std::move(state));
    database->header_ = header;
    return database;
}

std::unique_ptr<JetDatabase> JetDatabase::finishOpening(std::unique_ptr<State> state) {
    // Jet 3 text needs the file's code page, and it is set before readCatalog because the
    // catalog's names are decoded as text.
    if (IS_JET3(state->mdb)) state->jet3Text.emplace(CharacterSet::windowsCodePage(state->mdb->f->code_page));
    state->readCatalog();
    return std::unique_ptr<JetDatabase>(new JetDatabase(std::move(state)));
}

std::vector<std::string> JetDatabase::tableNames() const {
    std::vector<std::string> names;
    for (const MdbCatalogEntry& entry : state_->tables) names.emplace_back(entry.object_name);
    return names;
}

std::optional<std::string> JetDatabase::findTable(std::string_view name) const {
    for (const MdbCatalogEntry& entry : state_->tables) {
        if (sameName(entry.object_name, name)) return std::string(entry.object_name);
    }
    return std::nullopt;
}

// Each call reopens and rechecks the table definition; nothing is cached between calls.
std::vector<JetColumn> JetDatabase::columns(const std::string& tableName) {
    MdbCatalogEntry* entry = state_->findEntry(tableName);
    if (!entry) throw error::noTable(tableName);
    TablePtr table = state_->openTable(*entry);
    std::vector<JetColumn> result;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        JetColumn c;
        c.name = column->name;
        c.type = typeOf(column->col_type);
        c.autoNumber = column->is_long_auto;
        if (c.type == JetType::Text) {
            // Jet 4 sizes are halved, so a col_size of 100 gives 50, while Jet 3 sizes are used as
            // stored.
            c.size = state_->jet3Text ? column->col_size : column->col_size / 2;
        } else if (c.type == JetType::Binary) {
            c.size = column->col_size;
        }
        c.precision = column->col_prec;
        c.scale = column->col_scale;
        result.push_back(std::move(c));
    }
    return result;
}

std::uint32_t JetDatabase::storedRowCount(const std::string& tableName) {
    MdbCatalogEntry* entry = state_->findEntry(tableName);
    if (!entry) throw error::noTable(tableName);
    // num_rows is the count kept in the definition, not a count of rows that can actually be read.
    return state_->openTable(*entry)->num_rows;
}

// Keeps the opened table and the place of every row so that read can revisit any single row later.
// The database pointer is not owned, so the JetDatabase must outlive these rows.
struct StoredRows::State {
    JetDatabase::State* database = nullptr;
    TablePtr table;
    std::string tableName;
    std::vector<RowPlace> places;
    std::vector<std::size_t> readIndexes;
    std::vector<MdbField> fields;
};

StoredRows::StoredRows() = default;
StoredRows::~StoredRows() = default;

std::size_t StoredRows::size() const { return state_->places.size(); }

void StoredRows::read(std::size_t number, std::vector<ColumnData>& out) {
    State& s = *state_;
    JetDatabase::State& db = *s.database;
    // at() throws std::out_of_range for a number of size() or more.
    const RowPlace place = s.places.at(number);
    const std::string rowName = "stored row " + std::to_string(number + 1) + " of the table '" + s.tableName +
                                "' (page " + std::to_string(place.page) + ")";
    // Another statement may have read other pages since.
    if (db.mdb->cur_pg != place.page) db.readPage(place.page, "a page of the table '" + s.tableName + "'");
    int start = 0;
    std::size_t length = 0;
    // A row that is no longer found, or is now marked moved or deleted, is reported as damage
    // instead of being skipped the way readRows skips it.
    if (mdb_find_row(db.mdb, place.row, &start, &length) != 0 || length == 0 || (start & kMovedOrDeletedRow)) {
        db.damaged(rowName + " is no longer where it was");
    }
    start &= kRowOffsetMask;
    if (!db.crackRow(s.table.get(), static_cast<std::size_t>(start), length, s.fields)) {
        db.damaged(rowName + " cannot be read");
    }
    // Makes one column per read index. A column whose type already matches keeps its memory; any
    // other is replaced.
    out.resize(s.readIndexes.size(), ColumnData(JetType::Text));
    for (std::size_t k = 0; k < s.readIndexes.size(); ++k) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(s.table->columns, s.readIndexes[k]));
        if (out[k].type() != typeOf(column->col_type)) out[k] = ColumnData(typeOf(column->col_type));
        // After this each column holds exactly this one row, at index 0.
        out[k].clear();
        db.decode(s.fields[s.readIndexes[k]], *column, out[k], rowName);
    }
}

// Reads the key columns of every row now and records where each row lies. The read columns are
// fetched later, one row at a time, through StoredRows::read.
std::unique_ptr<StoredRows> JetDatabase::rowsInPlace(const std::string& tableName,
                                                     const std::vector<std::size_t>& readIndexes,
                                                     const std::vector<std::size_t>& keyIndexes,
                                                     std::vector<ColumnData>& keys) {
    MdbCatalogEntry* entry = state_->findEntry(tableName);
    if (!entry) throw error::noTable(tableName);
    auto rows = std::unique_ptr<StoredRows>(new StoredRows());
    rows->state_ = std::make_unique<StoredRows::State>();
    StoredRows::State& s = *rows->state_;
    s.database = state_.get();
    s.table = state_->openTable(*entry);
    s.tableName = tableName;
    s.readIndexes = readIndexes;
    for (std::size_t index : readIndexes) {
        // An index past the table's columns is reported as a changed table.
        if (index >= s.table->num_cols) throw error::tableChanged(tableName);
    }
    for (std::size_t index : keyIndexes) {
        if (index >= s.table->num_cols) throw error::tableChanged(tableName);
    }
    s.fields.resize(std::max(1u, s.table->num_cols));
    // keys and places come from the same walk, so row i of every key column belongs to the row at
    // places[i].
    keys = state_->readRows(s.table.get(), keyIndexes, tableName, &s.places);
    return rows;
}

// Reads the given columns of every row in storage order, so all the returned columns have the same
// number of rows.
std::vector<ColumnData> JetDatabase::read(const std::string& tableName, const std::vector<std::size_t>& indexes) {
    MdbCatalogEntry* entry = state_->findEntry(tableName);
    if (!entry) throw error::noTable(tableName);
    TablePtr table = state_->openTable(*entry);
    for (std::size_t index : indexes) {
        if (index >= table->num_cols) throw error::tableChanged(tableName);
    }
    return state_->readRows(table.get(), indexes, tableName);
}

}  // namespace carrelo::accessdriver
