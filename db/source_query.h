#pragma once
// The source query (Sql_Access): runs a SELECT on the source connection and
// walks its rows as the driver hands them over, holding in memory only the
// row it stands on and the rows a caller holds to meet again; and counts the
// rows of the same table with a COUNT query of their own.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/regional_settings.h"
#include "db/field.h"

namespace carrelo {

class SourceConnection;

// "select count(*)" with the FROM and WHERE of a SELECT, without its ORDER BY.
// Throws std::runtime_error for a statement whose rows a COUNT of its FROM
// and WHERE would not count (no FROM; DISTINCT, TOP, GROUP BY, HAVING, UNION).
std::string countStatementOf(std::string_view select);

// How the source query holds the texts it reads. Either way the driver hands
// them over as UTF-16, so the query knows the source's own characters (Jet
// stores Unicode) whatever the code page of the system.
enum class SourceTextForm {
    // In the code page of the regional settings, as a narrow read would
    // deliver them; a character the code page lacks becomes "?", and the
    // text is listed among the row's lost texts.
    CodePage,
    // In UTF-8: every character as the source holds it.
    Utf8,
};

// A text read wide (UTF-16) as the query holds it in `form`: `held` is UTF-8
// or the code page's bytes; `lostSource` is set, to the source's text in
// UTF-8, when `held` does not carry that text as the source holds it (a
// character the code page lacks; a surrogate without its partner, which no
// character set carries and which is shown there as "<U+D834>").
struct HeldText {
    std::string held;
    std::optional<std::string> lostSource;
};
HeldText holdWideText(std::u16string_view value, SourceTextForm form, std::string_view codePage);

// A text of the current row that was not carried as the source holds it.
struct LostText {
    std::string column;
    std::string source;  // as the source holds it, in UTF-8
    std::string stored;  // as the query holds it (the code page's bytes), in UTF-8
};

class SourceQuery {
public:
    SourceQuery(SourceConnection& connection, const RegionalSettings& settings,
                std::string name = "Sql_Access");
    ~SourceQuery();
    SourceQuery(const SourceQuery&) = delete;
    SourceQuery& operator=(const SourceQuery&) = delete;

    const std::string& name() const { return name_; }

    // CodePage unless set; a change closes an open result.
    void setTextForm(SourceTextForm form);
    SourceTextForm textForm() const;
    // The settings its fields follow: the regional ones, with the code page
    // its texts are in ("UTF-8" for the Utf8 form).
    const RegionalSettings& textSettings() const;
    // The texts of the current row that lost characters (see HeldText).
    std::vector<LostText> lostTexts() const;
    bool anyTextLost() const;

    void clearSql();                     // empties the statement text (closes first)
    void addLine(std::string_view line); // joined by CR LF; closes an open result
    std::string sql() const;

    void open();    // runs the statement and fetches the first row
    bool eof() const;
    void next();    // the next row held, else the next one from the driver
    void close() noexcept;  // drops the rows
    bool active() const;

    // The rows the statement's FROM and WHERE hold, counted by the driver
    // with countStatementOf(sql()) on a statement of its own; an open result
    // stays where it is.
    std::int64_t countRows();

    // Where the query stands, to come back to a row already fetched (the
    // batched path meets a row again after sending it).
    struct Bookmark {
        std::size_t row = 0;
        bool eof = true;
    };
    Bookmark bookmark() const;
    // Back (or on) to a row still held; another is a logic error.
    void moveTo(const Bookmark& at);
    // The rows from `at` on stay held until a later hold or its release; the
    // rows before it go. Without a hold only the current row is held.
    void holdFrom(const Bookmark& at);
    void releaseHold();

    // The column of the current row, by name without regard to case. Throws
    // "<query name> : Field not found : \"<name>\"" when absent, and a clear
    // error on a closed query. A text it shows stays valid while its row is
    // held.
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
