/*
 * Keeps a run's progress in two tables of the target database so that an interrupted run can be
 * continued: one row with PR_ID 1 holding the source file's fingerprint, the transaction mode, the
 * tables done and the point in hand, and a table of report rows numbered in order. Texts are
 * stored as hex tokens led by 'x' and floating values as exact mantissa and power-of-two tokens,
 * so the whole state is space-separated text that reads back to the same bits. begin makes the
 * tables when needed, empties them and stores the fingerprint; write then sends only the part of
 * the state that changed, and list appends report rows. read, listed and restoreConverters bring a
 * saved run back, and drop removes both tables.
 */
#include "transfer/progress_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "db/target_connection.h"
#include "db/target_failure.h"
#include "db/target_statement.h"
#include "platform/utf8_path.h"
#include "transfer/transfer_context.h"

namespace carrelo {

namespace {

// The tables, their columns as made and as read. No constraint and no
// index: a program killed while the creation is committed must leave no
// half-made one that stops the next creation. Plain types only: no BOOLEAN,
// no identity, which the older server lacks.
struct Columns {
    // The column list placed inside create table when the table is made.
    const char* definition;
    // The same columns by name, selected to test whether an existing table can be used.
    const char* names;
};
// Both tables, in the order in which begin makes them and readable checks them.
const std::pair<const char*, Columns> kTables[] = {
    {kProgressTable,
     {"PR_ID integer, PR_SOURCE varchar(100) character set NONE, PR_SINGLE smallint, PR_DONE varchar(4000) "
      "character set NONE, PR_POINT varchar(4000) character set NONE",
      "PR_ID, PR_SOURCE, PR_SINGLE, PR_DONE, PR_POINT"}},
    {kListedTable, {"PR_N integer, PR_ROW blob sub_type text character set NONE", "PR_N, PR_ROW"}},
};

// The text the state is written in; a state of another form is not ours.
constexpr const char* kForm = "carrelo-progress-3";

// Writes two lowercase hex digits per byte after the leading 'x', so a text with spaces or line
// ends becomes one token that >> reads whole; "ab" becomes "x6162".
std::string hexOf(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = "x";  // never empty, so that an empty text is a token too
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Accepts only an 'x' followed by pairs of hex digits, which makes the total size odd; "x" gives
// an empty string, while "x6" and "x6g" give nullopt.
std::optional<std::string> bytesOf(std::string_view hex) {
    if (hex.empty() || hex[0] != 'x' || hex.size() % 2 == 0) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 1; i < hex.size(); i += 2) {
        unsigned value = 0;
        auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (error != std::errc() || end != hex.data() + i + 2) return std::nullopt;
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// Floating values exactly, as a sign, a whole mantissa and a power of two
// ("-12345p-60"): built from frexp and ldexp alone, since the Windows
// runtime's long double to_chars and from_chars go through double and lose
// the last bits. 64 bits hold the widest mantissa (the x87 long double's).
template <typename Real>
std::string exact(Real value) {
    // Infinity and NaN have no mantissa and power of two, so writing the record fails on them.
    if (!std::isfinite(value)) throw std::runtime_error("a value of the progress record could not be written");
    int exponent = 0;
    const Real fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1), or 0
    // The fraction is below 1, so the scaled value is below 2^64 and fits the mantissa. For 3.0,
    // frexp gives 0.75 and 2; the mantissa is 0.75·2^64 and the exponent 2−64 = −62, so
    // mantissa·2^−62 is 3 again. Zero gives "0p-64".
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    return (std::signbit(value) ? "-" : "") + std::to_string(mantissa) + "p" + std::to_string(exponent - 64);
}

template <typename Real>
bool readExact(const std::string& token, Real& value) {
    // Reads the form that exact writes: an optional '-', decimal digits, a 'p' and a signed
    // exponent, with nothing after it; "-3p1" gives −6.
    const bool negative = !token.empty() && token[0] == '-';
    const char* at = token.data() + (negative ? 1 : 0);
    const char* end = token.data() + token.size();
    std::uint64_t mantissa = 0;
    int exponent = 0;
    auto read = std::from_chars(at, end, mantissa);
    if (read.ec != std::errc() || read.ptr == end || *read.ptr != 'p') return false;
    read = std::from_chars(read.ptr + 1, end, exponent);
    if (read.ec != std::errc() || read.ptr != end) return false;
    // A mantissa written from a double has at most 53 significant bits, so converting it back to
    // double loses none of them.
    value = std::ldexp(static_cast<Real>(mantissa), exponent);
    if (negative) value = -value;
    return true;
}

// Hashes the stream byte by byte, each byte XORed in and then multiplied, reading 64 KiB at a
// time. The last, partial read still counts, because gcount holds what it got before the stream
// failed; size ends as the total byte count.
std::uint64_t fnv1a(std::istream& in, std::uint64_t& size) {
    std::uint64_t hash = 14695981039346656037ull;
    char buffer[1 << 16];
    size = 0;
    while (in) {
        in.read(buffer, sizeof buffer);
        const auto got = in.gcount();
        for (std::streamsize i = 0; i < got; ++i) {
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 1099511628211ull;
        }
        size += static_cast<std::uint64_t>(got);
    }
    return hash;
}

}  // namespace

// The source file is told apart by its length and its hash together. begin stores this value as
// PR_SOURCE, and read returns it as the unfinished run's fingerprint.
std::string sourceFingerprint(const std::string& path) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    if (!in) throw std::runtime_error("The source file " + path + " could not be read to tell whether it is the one "
                                      "the interrupted run read");
    std::uint64_t size = 0;
    const std::uint64_t hash = fnv1a(in, size);
    // At most 20 size digits, a colon and 16 hex digits, so 64 chars leave room for the
    // terminator.
    char text[64];
    std::snprintf(text, sizeof text, "%llu:%016llx", static_cast<unsigned long long>(size),
                  static_cast<unsigned long long>(hash));
    return text;
}

namespace {

// One table's counts as ten space-separated tokens: the name in hex, the eight counts and the
// seconds in exact form; getTable reads them back in the same order.
void putTable(std::ostringstream& s, const TableSummary& t) {
    s << hexOf(t.table) << ' ' << t.read << ' ' << t.written << ' ' << t.failed << ' ' << t.skipped << ' '
      << t.withoutClientCode << ' ' << t.clientNotFound << ' ' << t.withoutOrder << ' ' << t.withoutProduct << ' '
      << exact(t.seconds);
}

// Fails on a missing or non-numeric token, a name that is not a hex token, or seconds not in exact
// form; t may already be partly filled when it fails.
bool getTable(std::istringstream& s, TableSummary& t) {
    std::string name, seconds;
    if (!(s >> name >> t.read >> t.written >> t.failed >> t.skipped >> t.withoutClientCode >> t.clientNotFound >>
          t.withoutOrder >> t.withoutProduct >> seconds))
        return false;
    auto table = bytesOf(name);
    if (!table || !readExact(seconds, t.seconds)) return false;
    t.table = *table;
    return true;
}

}  // namespace

// Splits the state into two texts. tablesDone holds every table but the last, led by their count.
// inHand holds the position, the last table's counts, the converters' held texts and values, and
// ContadorCodigo. With three tables, tablesDone is "2" followed by two tables' tokens. Because
// tablesDone changes only when a table finishes, write can skip sending it.
ProgressParts progressParts(const RunPoint& point, const RowConverters& converters) {
    // The last table is always the one in hand, so a point without tables has nothing to write.
    if (point.tables.empty()) throw std::logic_error("a progress point without a table");
    ProgressParts parts;
    std::ostringstream done;
    done << (point.tables.size() - 1);
    for (std::size_t i = 0; i + 1 < point.tables.size(); ++i) {
        done << ' ';
        putTable(done, point.tables[i]);
    }
    parts.tablesDone = done.str();
    std::ostringstream s;
    s << point.position << ' ';
    putTable(s, point.tables.back());
    s << ' ' << hexOf(converters.dtcadastro.text()) << ' ' << exact(converters.dtcadastro.value());
    // Each of the two currency converters gives three tokens: its text, its held value in exact
    // form and 1 or 0 for whether it holds a number. restoreConverters reads them in this order.
    for (const CurrencyConverter* c : {&converters.maoobra, &converters.totalpagar}) {
        s << ' ' << hexOf(c->text()) << ' ' << exact(c->heldValue()) << ' ' << (c->holdsNumber() ? 1 : 0);
    }
    s << ' ' << converters.ContadorCodigo;
    parts.inHand = s.str();
    return parts;
}

// The form marker leads, so readProgressText can refuse a text of any other form; read rebuilds
// this same text from the two stored columns.
std::string progressText(const ProgressParts& parts) {
    return std::string(kForm) + ' ' + parts.tablesDone + ' ' + parts.inHand;
}

std::string progressText(const RunPoint& point, const RowConverters& converters) {
    return progressText(progressParts(point, converters));
}

// Reads the form, the count of tables done, those tables, the position and the table in hand. The
// rest of the line, still led by its space, is kept unparsed as the converters' text for
// restoreConverters.
std::optional<SavedPoint> readProgressText(const std::string& text) {
    std::istringstream s(text);
    std::string form;
    SavedPoint saved;
    std::size_t done = 0;
    // A count of tables done above 63 is taken as damage, just like a wrong form.
    if (!(s >> form >> done) || form != kForm || done > 63) return std::nullopt;
    for (std::size_t i = 0; i < done; ++i) {
        TableSummary t;
        if (!getTable(s, t)) return std::nullopt;
        saved.point.tables.push_back(std::move(t));
    }
    TableSummary inHand;
    if (!(s >> saved.point.position) || !getTable(s, inHand)) return std::nullopt;
    saved.point.tables.push_back(std::move(inHand));
    std::string rest;
    std::getline(s, rest);
    // A record that ends after the table in hand lacks the converters and is refused.
    if (rest.empty()) return std::nullopt;
    saved.converters = rest;
    return saved;
}

// Reads the tokens that progressParts wrote after the table in hand, in the same order, and throws
// the damaged-record error at the first one missing or malformed. Converters restored before that
// token stay restored. Currency values are read as long double.
void restoreConverters(const std::string& saved, RowConverters& converters) {
    std::istringstream s(saved);
    std::string dateText, dateValue;
    double date = 0;
    auto bad = [] { return std::runtime_error("The progress record of the interrupted run is damaged"); };
    if (!(s >> dateText >> dateValue)) throw bad();
    auto dateBytes = bytesOf(dateText);
    if (!dateBytes || !readExact(dateValue, date)) throw bad();
    converters.dtcadastro.restore(*dateBytes, date);
    for (CurrencyConverter* c : {&converters.maoobra, &converters.totalpagar}) {
        std::string text, value;
        int number = 0;
        long double held = 0;
        if (!(s >> text >> value >> number)) throw bad();
        auto bytes = bytesOf(text);
        if (!bytes || !readExact(value, held)) throw bad();
        c->restore(*bytes, held, number != 0);
    }
    if (!(s >> converters.ContadorCodigo)) throw bad();
}

ProgressRecord::ProgressRecord(TargetConnection& target, const RegionalSettings& settings)
    : target_(target), settings_(settings) {}

ProgressRecord::~ProgressRecord() = default;

bool ProgressRecord::exists() { return tableThere(kProgressTable); }

// Looks the name up in RDB$RELATIONS as it is given; callers pass only the two table constants.
bool ProgressRecord::tableThere(const char* table) {
    TargetQuery query(target_, settings_, "ZConexao_Firebird");
    query.addLine(std::string("select count(*) as FOUND from RDB$RELATIONS where RDB$RELATION_NAME = '") + table +
                  "'");
    query.open();
    return query.field("FOUND").asNumber() > 0;
}

// Gives nothing when the progress table or its row 1 is missing. The state stays empty while
// PR_POINT is null, as it is between begin and the first write; otherwise PR_DONE and PR_POINT are
// joined back with the form marker.
std::optional<UnfinishedRun> ProgressRecord::read() {
    if (!exists()) return std::nullopt;
    TargetQuery query(target_, settings_, "ZConexao_Firebird");
    query.addLine(std::string("select PR_SOURCE, PR_SINGLE, PR_DONE, PR_POINT from ") + kProgressTable +
                  " where PR_ID = 1");
    query.open();
    if (query.empty()) return std::nullopt;
    UnfinishedRun run;
    run.fingerprint = query.field("PR_SOURCE").asText();
    run.singleTransaction = query.field("PR_SINGLE").asNumber() != 0;
    if (!query.field("PR_POINT").isNull()) {
        run.state = progressText(ProgressParts{query.field("PR_DONE").asText(), query.field("PR_POINT").asText()});
    }
    return run;
}

// True when either table is there, even the listed one alone.
bool ProgressRecord::anyThere() { return tableThere(kProgressTable) || tableThere(kListedTable); }

// Selects the named columns from at most one row. Any error other than a lost connection means the
// table cannot be used and yields false; a lost connection is passed on.
bool ProgressRecord::usable(const char* table, const char* columns) {
    try {
        TargetQuery query(target_, settings_, "ZConexao_Firebird");
        query.addLine(std::string("select first 1 ") + columns + " from " + table);
        query.open();
    } catch (const std::exception& e) {
        if (targetFailureOf(e) == TargetFailure::Connection) throw;
        return false;
    }
    return true;
}

// A table that is not there counts as readable; only one that is there and fails the select makes
// this false.
bool ProgressRecord::readable() {
    // Every column asked for by name: a table cut short can be named with
    // its columns and still lack the format that makes them usable.
    for (const auto& [table, columns] : kTables) {
        if (tableThere(table) && !usable(table, columns.names)) return false;
    }
    return true;
}

// Releases the cached statements and empties sent_, so the next write sends the whole state.
// Missing tables are made, both tables are emptied, and row 1 gets the fingerprint and mode,
// committed together with the deletes.
void ProgressRecord::begin(const std::string& fingerprint, bool singleTransaction) {
    update_.reset();
    updateAll_.reset();
    sent_ = {};
    TargetCommand command(target_, settings_, "ZConexao_Firebird");
    // Its own commit: the server takes rows into a table only once the
    // table's creation is committed.
    for (const auto& [table, columns] : kTables) {
        if (tableThere(table)) continue;
        // A creation cut short leaves the pages of the table number it took,
        // and the next table given that number cannot be used: it is dropped
        // and made again, under the next number.
        for (int attempt = 0;; ++attempt) {
            command.clearSql();
            command.addLine(std::string("create table ") + table + " (" + columns.definition + ")");
            command.execute();
            target_.commit();
            if (usable(table, columns.names)) break;
            if (attempt == 8) {
                throw std::runtime_error(std::string("The table ") + table +
                                         " that keeps the run's progress could not be made in the target database");
            }
            command.clearSql();
            command.addLine(std::string("drop table ") + table);
            command.execute();
            target_.commit();
        }
    }
    // Both tables are emptied, so a table left by an earlier run keeps nothing of it.
    for (const char* table : {kProgressTable, kListedTable}) {
        command.clearSql();
        command.addLine(std::string("delete from ") + table);
        command.execute();
    }
    // Matches the emptied table: the first listed row gets number 1.
    lastListed_ = 0;
    command.clearSql();
    command.addLine(std::string("insert into ") + kProgressTable +
                    " (PR_ID, PR_SOURCE, PR_SINGLE) values (1, :PR_SOURCE, :PR_SINGLE)");
    command.setText("PR_SOURCE", fingerprint);
    command.setSmallInt("PR_SINGLE", singleTransaction ? 1 : 0);
    command.execute();
    target_.commit();
}

// The first write after begin always takes the first branch, since sent_ is empty and tablesDone
// always holds at least its count; that call is also what fills PR_DONE.
void ProgressRecord::write(const RunPoint& point, const RowConverters& converters) {
    ProgressParts parts = progressParts(point, converters);
    // One narrow row: the tables done go only when one more is done, and
    // nothing goes when nothing changed. What was sent stays in the
    // transaction in hand: a commit that fails ends the run.
    if (parts.tablesDone != sent_.tablesDone) {
        // Prepared once and reused on every later call; begin and drop release it.
        if (!updateAll_) {
            updateAll_ = std::make_unique<TargetCommand>(target_, settings_, "ZConexao_Firebird");
            updateAll_->addLine(std::string("update ") + kProgressTable +
                                " set PR_DONE = :PR_DONE, PR_POINT = :PR_POINT where PR_ID = 1");
        }
        updateAll_->setText("PR_DONE", parts.tablesDone);
        updateAll_->setText("PR_POINT", parts.inHand);
        updateAll_->execute();
    } else if (parts.inHand != sent_.inHand) {
        if (!update_) {
            update_ = std::make_unique<TargetCommand>(target_, settings_, "ZConexao_Firebird");
            update_->addLine(std::string("update ") + kProgressTable + " set PR_POINT = :PR_POINT where PR_ID = 1");
        }
        update_->setText("PR_POINT", parts.inHand);
        update_->execute();
    }
    // The parts are kept even when nothing was sent, so the next call compares with the row as it
    // now stands in the transaction.
    sent_ = std::move(parts);
}

// Appends one report row numbered one above the last, encoded by listedRowText; nothing is
// committed here.
void ProgressRecord::list(const ReportedRow& row) {
    if (!insertListed_) {
        insertListed_ = std::make_unique<TargetCommand>(target_, settings_, "ZConexao_Firebird");
        insertListed_->addLine(std::string("insert into ") + kListedTable + " (PR_N, PR_ROW) values (:PR_N, :PR_ROW)");
    }
    insertListed_->setFloat("PR_N", ++lastListed_);
    insertListed_->setText("PR_ROW", listedRowText(row));
    insertListed_->execute();
}

std::vector<ReportedRow> ProgressRecord::listed() {
    // All of them in one blob, each line led by its number and put in order
    // here: the table has no index to read it in order row by row.
    TargetQuery query(target_, settings_, "ZConexao_Firebird");
    query.addLine(std::string("select list(PR_N || ' ' || PR_ROW, ascii_char(10)) as ROWS_LISTED from ") +
                  kListedTable);
    query.open();
    std::vector<std::pair<int, std::string>> numbered;
    // With no rows, the server's list gives one null value, so no lines are read.
    if (!query.empty() && !query.field("ROWS_LISTED").isNull()) {
        std::istringstream lines(query.field("ROWS_LISTED").asText());
        for (std::string line; std::getline(lines, line);) {
            const std::size_t space = line.find(' ');
            int n = 0;
            // A line "12 rest" gives 12 and "rest"; a line with no space, or a number that does
            // not end right at the space, is damage.
            const auto read = std::from_chars(line.data(), line.data() + (space == std::string::npos ? 0 : space), n);
            if (space == std::string::npos || read.ec != std::errc() || read.ptr != line.data() + space) {
                throw std::runtime_error("The progress record of the interrupted run is damaged");
            }
            numbered.emplace_back(n, line.substr(space + 1));
        }
    }
    query.close();
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ReportedRow> rows;
    rows.reserve(numbered.size());
    for (const auto& [n, text] : numbered) {
        // After the sort, two lines with the same number sit side by side and count as damage.
        // lastListed_ ends at the highest number, so list goes on numbering after it.
        if (!rows.empty() && n == lastListed_) {
            throw std::runtime_error("The progress record of the interrupted run is damaged");
        }
        lastListed_ = n;
        std::optional<ReportedRow> row = readListedRow(text);
        if (!row) throw std::runtime_error("The progress record of the interrupted run is damaged");
        rows.push_back(std::move(*row));
    }
    return rows;
}

void ProgressRecord::drop() {
    // The statements on the tables go first: a table cannot be dropped in use.
    update_.reset();
    updateAll_.reset();
    insertListed_.reset();
    TargetCommand command(target_, settings_, "ZConexao_Firebird");
    bool dropped = false;
    // The listed table goes first, then the progress table. Only tables that are there are
    // dropped, and a commit follows only when one was.
    for (const char* table : {kListedTable, kProgressTable}) {
        if (!tableThere(table)) continue;
        dropped = true;
        command.clearSql();
        command.addLine(std::string("drop table ") + table);
        command.execute();
    }
    if (dropped) target_.commit();
}

// One line of space-separated tokens: table, position, key, problem number, skipped flag, caption,
// text, the count of values, then each column with its value. Every text is hex, so none holds a
// space or a line end that would split the line when listed reads it back.
std::string listedRowText(const ReportedRow& row) {
    std::ostringstream s;
    s << hexOf(row.table) << ' ' << row.position << ' ' << hexOf(row.key) << ' ' << static_cast<int>(row.problem)
      << ' ' << (row.skipped ? 1 : 0) << ' ' << hexOf(row.caption) << ' ' << hexOf(row.text) << ' '
      << row.values.size();
    for (const auto& [column, value] : row.values) s << ' ' << hexOf(column) << ' ' << hexOf(value);
    return s.str();
}

// Reads listedRowText's tokens back. The problem must lie between 0 and
// RowProblem::TextNotCarried, and fewer value pairs than the stated count make the whole row
// nullopt.
std::optional<ReportedRow> readListedRow(const std::string& text) {
    std::istringstream s(text);
    ReportedRow row;
    std::string table, key, caption, message;
    int problem = 0, skipped = 0;
    std::size_t values = 0;
    if (!(s >> table >> row.position >> key >> problem >> skipped >> caption >> message >> values)) return std::nullopt;
    auto t = bytesOf(table), k = bytesOf(key), c = bytesOf(caption), m = bytesOf(message);
    if (!t || !k || !c || !m || problem < 0 || problem > static_cast<int>(RowProblem::TextNotCarried))
        return std::nullopt;
    row.table = *t;
    row.key = *k;
    row.problem = static_cast<RowProblem>(problem);
    row.skipped = skipped != 0;
    row.caption = *c;
    row.text = *m;
    for (std::size_t i = 0; i < values; ++i) {
        std::string column, value;
        if (!(s >> column >> value)) return std::nullopt;
        auto name = bytesOf(column), v = bytesOf(value);
        if (!name || !v) return std::nullopt;
        row.values.emplace_back(*name, *v);
    }
    return row;
}

}  // namespace carrelo
