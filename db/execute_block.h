#pragma once
// The text of the EXECUTE BLOCK statements that carry many rows in one round
// trip, and what they answer. No ibase.h here.
//
// A block takes every row's inputs as its parameters (row 0's, then row 1's,
// ...), runs each row's statements with that row's values, each INSERT in a
// guard of its own, and lists the rows that were not written. Every row's
// statements are written out in the block's own body; the row's inputs and
// locals are variables of the block named as the statements name them, so
// each statement keeps the text it has when it runs alone, and each row
// first sets them from its own parameters:
//
//   EXECUTE BLOCK (q0 <type> = ?, q1 <type> = ?, ...)
//   RETURNS (OUTCOMES VARCHAR(n)) AS
//   DECLARE OUTCOME INTEGER;
//   DECLARE <input> <type>; ...  DECLARE <local>; ...
//   BEGIN
//     OUTCOMES = '';
//     OUTCOME = 0; <input> = :q0; ...  <local> = NULL; ...
//     <body>
//     IF (OUTCOME <> 0) THEN OUTCOMES = OUTCOMES || '0:' || OUTCOME || ';';
//     ...
//     SUSPEND;
//   END
//
// Firebird 2.5 has no sub-routines, so the rows cannot share one procedure
// called once per row; on Firebird 3, where they could, that form measured
// slower through the server than this one. Every table the rows' statements
// name is a context of the one request, which holds at most 255.
//
// The block gives exactly one row, so it runs as a singleton: executed and
// answered in one round trip.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace carrelo {

// The longest statement text a server prepares.
constexpr std::size_t kLongestStatementText = 65535;

// What one request may hold on a server.
struct BlockLimits {
    std::size_t statementText = kLongestStatementText;
    // Bytes of the block's parameters, which travel as one message: Firebird
    // 2.5 takes at most 64 KB; 0 is no limit.
    std::size_t message = 0;
    // Tables named by the statements of a block, all rows together.
    int contexts = 255;
};

// The limits of a server of this major version (0: unknown, the strictest).
BlockLimits blockLimitsOf(int serverMajor);

struct CharacterSet {
    std::string name;
    int bytesPerCharacter = 1;
};

// The database's character sets by id, and its default one (which a
// declaration leaves unsaid).
struct CharacterSets {
    int defaultId = 0;
    std::map<int, CharacterSet> byId;
};

// A parameter as the server described it (an XSQLVAR's sqltype without the
// NULL flag, sqlscale, sqllen and sqlsubtype).
struct DescribedType {
    int type = 0;
    int scale = 0;
    int length = 0;
    int subtype = 0;
};

// "VARCHAR(255)", "NUMERIC(18,4)", "BLOB SUB_TYPE 1 CHARACTER SET WIN1252", ...
// Throws std::runtime_error for a type a block cannot declare.
std::string declarationOf(const DescribedType& type, const CharacterSets& sets);

// Where the server takes messages of limited size (Firebird 2.5), a text
// parameter in a character set of several bytes a character goes in NONE,
// its characters counted as bytes: a quarter of the message for UTF8, and
// the server still checks the bytes against the column's character set where
// the value is written or compared. A text longer than that many bytes
// cannot travel in the block. Any other type stays as it is.
DescribedType narrowedForMessage(const DescribedType& type, const CharacterSets& sets);

// The bytes a parameter of this type takes in a message, with its NULL
// indicator and its alignment: an upper bound.
std::size_t messageBytesOf(const DescribedType& type);

// The tables a text names (each FROM, JOIN, INSERT, UPDATE, DELETE and
// MERGE outside literals and comments): the contexts it takes, or more.
int contextsNamedIn(std::string_view sql);

// "q0", "q1", ... "qz", "q10", ...: distinct short names for index 0, 1, ...
std::string shortName(std::size_t index);

// What a row comes to (OUTCOME): 0 written, 1 left out by the block's own
// lookup, any other value the GDSCODE of the error that the row's guard caught;
// below 0, written with a mark that the row's statements gave it (-1 marks 1).
enum : long { kRowWritten = 0, kRowLeftOut = 1 };

// What one row of a block takes and runs.
struct BlockRow {
    struct Input {
        std::string name;         // as the row's statements write it, without the colon
        std::string declaration;  // declarationOf() its type
        std::size_t bytes = 0;    // messageBytesOf() its type
    };
    std::vector<Input> inputs;
    std::vector<std::string> locals;  // "NAME <type>", each NULL again for every row
    std::string body;                 // PSQL statements that set OUTCOME
    // Rows after the first failed one are not run.
    bool stopsAtFailure = false;
};

// The body for rows with a lookup and one INSERT per kind of row: the first
// row of `lookup` (empty: none) INTO `into`, then `prelude` (which leaves the
// row out by setting OUTCOME to kRowLeftOut; it holds no EXIT, which would
// leave the whole block), then, unless the row was left out, the INSERT of
// the row's kind (the input ROW_KIND when there are several) in a guard of
// its own that sets OUTCOME to the GDSCODE of its error; then, for a row
// written, `afterWrite` (which may mark it by setting OUTCOME below 0).
std::string rowBody(std::string_view lookup, std::string_view into, std::string_view prelude,
                    const std::vector<std::string>& inserts, std::string_view afterWrite = {});

// The block of `rows` rows; its parameters are row 0's inputs in order, then
// row 1's, and so on.
std::string blockText(const BlockRow& row, int rows);

// The most rows, up to `wanted`, whose block the server takes: its text, its
// message and its contexts within `limits`. At least 1.
int rowsThatFit(const BlockRow& row, int wanted, const BlockLimits& limits = {});

// A lookup run ahead of the rows for many sets of its values in one round
// trip: each set runs the lookup's SELECT as it runs on its own and takes its
// first row (in the SELECT's order), and the block returns one row holding
// every set's columns and whether it found a row:
//
//   EXECUTE BLOCK (q0 <type> = ?, ...) RETURNS (f_0 <type>, ..., h_0 SMALLINT, ...) AS
//   DECLARE <input> <type>; ...
//   BEGIN
//     <input> = :q0; ...
//     FOR <select> INTO :f_0, ... DO BEGIN h_0 = 1; LEAVE; END
//     ...
//     SUSPEND;
//   END
struct LookupBlock {
    std::vector<BlockRow::Input> inputs;  // the SELECT's parameters, as BlockRow's
    struct Column {
        std::string declaration;  // declarationOf() the column's type
        std::size_t bytes = 0;    // messageBytesOf() it
    };
    std::vector<Column> columns;  // what the SELECT returns, in its order
    std::string select;           // with its parameters as ":NAME"
};

// The block for `sets` sets; its parameters are set 0's inputs in order,
// then set 1's; its columns set 0's columns, then set 1's, ..., then one
// SMALLINT per set, 1 where the set found a row.
std::string lookupBlockText(const LookupBlock& lookup, int sets);

// The most sets, up to `wanted`, whose block the server takes. At least 1.
int setsThatFit(const LookupBlock& lookup, int wanted, const BlockLimits& limits = {});

struct RowAnswer {
    int row = 0;
    long outcome = 0;
};
// The rows named in OUTCOMES ("3:1;7:335544349;"), in order. Throws
// std::runtime_error for anything else: what the block wrote is then unknown.
std::vector<RowAnswer> parseOutcomes(std::string_view outcomes);

}  // namespace carrelo
