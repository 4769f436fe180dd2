/*
 * Parses the one statement form the driver accepts: SELECT with COUNT(*), * or a list of column
 * names, FROM one table, an optional ORDER BY list with ASC or DESC, and an optional closing
 * semicolon. Lexer turns the text into tokens that carry their starting line and column. Parser
 * keeps one token in current_, advances with take, and descends through the grammar in statement.
 * Every failure is a DriverError with state::kSyntax whose message quotes the offending token and
 * its position.
 */
#include "accessdriver/sql_parser.h"

#include <array>
#include <cctype>

#include "accessdriver/driver_error.h"

namespace carrelo::accessdriver {

namespace {

// Other covers everything not otherwise recognized, including parentheses, string literals and
// numbers. It lets messages quote such a token whole and lets COUNT ( * ) be matched.
enum class TokenKind { Word, Quoted, Star, Comma, Dot, Semicolon, Other, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    std::size_t line = 1, column = 1;
};

// Words that never stand bare for a name: a statement using them asks for
// something this driver does not do, and saying so beats a puzzling message.
constexpr std::array<std::string_view, 34> kReserved = {
    "SELECT", "FROM",   "ORDER",  "BY",    "ASC",    "DESC",     "WHERE", "GROUP",  "HAVING",
    "UNION",  "TOP",    "DISTINCT", "DISTINCTROW", "AS", "JOIN", "ON",  "INNER",  "LEFT",
    "RIGHT",  "INTO",   "VALUES", "INSERT", "UPDATE", "DELETE",  "SET",   "AND",    "OR",
    "NOT",    "NULL",   "IS",     "LIKE",  "IN",     "BETWEEN",  "ALL"};

// Bytes 0x80 and above count as word bytes, so UTF-8 names lex as words without being decoded.
bool isWordByte(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

// Converts byte by byte; keywords are compared in this form, so keyword matching ignores case.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

class Lexer {
public:
    explicit Lexer(std::string_view sql) : sql_(sql) {}

    Token next() {
        skipBlanks();
        Token t;
        t.line = line_;
        t.column = column_;
        if (pos_ >= sql_.size()) return t;
        unsigned char c = static_cast<unsigned char>(sql_[pos_]);
        // Bracketed and backquoted names have no escape: the first closing character ends the
        // name, and a line break before it is an error.
        if (c == '[' || c == '`') {
            char close = c == '[' ? ']' : '`';
            advance();
            std::size_t start = pos_;
            while (pos_ < sql_.size() && sql_[pos_] != close) {
                if (sql_[pos_] == '\n' || sql_[pos_] == '\r') break;
                advance();
            }
            if (pos_ >= sql_.size() || sql_[pos_] != close) {
                throw DriverError(state::kSyntax, "Syntax error in query: the name that begins with '" +
                                                      std::string(1, static_cast<char>(c)) + "' at " +
                                                      where(t) + " is not closed.");
            }
            t.kind = TokenKind::Quoted;
            t.text = std::string(sql_.substr(start, pos_ - start));
            advance();
            if (t.text.empty()) {
                throw DriverError(state::kSyntax, "Syntax error in query: empty name at " + where(t) + ".");
            }
            return t;
        }
        // Words start with a letter, underscore or high byte. Digits only continue them, so 2x
        // begins a number token instead.
        if (std::isalpha(c) || c == '_' || c >= 0x80) {
            std::size_t start = pos_;
            while (pos_ < sql_.size() && isWordByte(static_cast<unsigned char>(sql_[pos_]))) advance();
            t.kind = TokenKind::Word;
            t.text = std::string(sql_.substr(start, pos_ - start));
            return t;
        }
        switch (c) {
            case '*': t.kind = TokenKind::Star; break;
            case ',': t.kind = TokenKind::Comma; break;
            case '.': t.kind = TokenKind::Dot; break;
            case ';': t.kind = TokenKind::Semicolon; break;
            default: {
                // Anything else is read as one token to be named: a quoted
                // string whole, a number with what sticks to it, else one character.
                std::size_t start = pos_;
                advance();
                // The 40-byte caps keep the quoted text in an error message short, and an unclosed
                // string simply stops there. A number with letters stuck on, such as 12abc, stays
                // one token so the message shows it whole.
                if (c == '\'' || c == '"') {
                    while (pos_ < sql_.size() && sql_[pos_] != static_cast<char>(c) && pos_ - start < 40) advance();
                    if (pos_ < sql_.size() && sql_[pos_] == static_cast<char>(c)) advance();
                } else if (std::isdigit(c)) {
                    while (pos_ < sql_.size() && pos_ - start < 40 &&
                           (isWordByte(static_cast<unsigned char>(sql_[pos_])) || sql_[pos_] == '.')) {
                        advance();
                    }
                }
                t.kind = TokenKind::Other;
                t.text = std::string(sql_.substr(start, pos_ - start));
                return t;
            }
        }
        // Single-character tokens keep their character as text for error messages.
        t.text = std::string(1, static_cast<char>(c));
        advance();
        return t;
    }

    static std::string where(const Token& t) {
        return "line " + std::to_string(t.line) + ", column " + std::to_string(t.column);
    }

private:
    void advance() {
        unsigned char c = static_cast<unsigned char>(sql_[pos_++]);
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if ((c & 0xC0) != 0x80) {  // count characters, not UTF-8 continuation bytes
            ++column_;
        }
    }
    void skipBlanks() {
        while (pos_ < sql_.size() && std::isspace(static_cast<unsigned char>(sql_[pos_]))) advance();
    }

    std::string_view sql_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1, column_ = 1;
};

class Parser {
public:
    // Reads the first token, so current_ is always the token under examination.
    explicit Parser(std::string_view sql) : lexer_(sql) { take(); }

    SelectStatement statement() {
        SelectStatement s;
        expectKeyword("SELECT", "the statement to begin with SELECT");
        // COUNT is not reserved, so it counts rows only when ( * ) follows; otherwise it falls to
        // the column-name branch.
        if (isKeyword("COUNT") && countFollows()) {
            s.countRows = true;
        } else if (current_.kind == TokenKind::Star) {
            s.allColumns = true;
            take();
        } else {
            s.columns.push_back(name("a column name or *"));
            while (current_.kind == TokenKind::Comma) {
                take();
                s.columns.push_back(name("a column name"));
            }
        }
        expectKeyword("FROM", "FROM");
        s.table = name("a table name");
        // A qualified table is refused, and the message points at the dot that name recorded for
        // this table name.
        if (!s.table.qualifier.empty()) notUnderstood(qualifiedTableToken_);
        // With COUNT, ORDER is left in place and reported as not understood by the end check.
        if (isKeyword("ORDER") && !s.countRows) {
            take();
            expectKeyword("BY", "BY after ORDER");
            do {
                // The loop is entered at the first term after BY; each later pass starts on a
                // comma, which is taken here.
                if (!s.orderBy.empty()) take();  // the comma
                OrderTerm term;
                term.column = name("a column name");
                if (isKeyword("ASC")) {
                    take();
                } else if (isKeyword("DESC")) {
                    term.descending = true;
                    take();
                }
                s.orderBy.push_back(std::move(term));
            } while (current_.kind == TokenKind::Comma);
        }
        if (current_.kind == TokenKind::Semicolon) take();
        // Anything after the statement and its optional semicolon is reported at its first token.
        if (current_.kind != TokenKind::End) notUnderstood(current_);
        return s;
    }

private:
    void take() { current_ = lexer_.next(); }

    // At COUNT: takes "COUNT ( * )" and says whether it was there. A column
    // named count is read as a name.
    bool countFollows() {
        // The lexer is copied so three tokens can be read ahead without consuming them. On a match
        // the copy becomes the lexer, and take reads the token after ")", replacing COUNT. For
        // SELECT count FROM t the next token is FROM, so nothing is consumed.
        Lexer ahead = lexer_;
        const Token open = ahead.next(), star = ahead.next(), close = ahead.next();
        if (open.kind != TokenKind::Other || open.text != "(" || star.kind != TokenKind::Star ||
            close.kind != TokenKind::Other || close.text != ")") {
            return false;
        }
        lexer_ = ahead;
        take();
        return true;
    }

    bool isKeyword(std::string_view keyword) const {
        return current_.kind == TokenKind::Word && upper(current_.text) == keyword;
    }

    void expectKeyword(std::string_view keyword, std::string_view expected) {
        if (!isKeyword(keyword)) fail(expected);
        take();
    }

    // Only bare words are checked, so a quoted name such as [Order] is accepted whatever it
    // spells.
    static bool reserved(const Token& t) {
        if (t.kind != TokenKind::Word) return false;
        std::string u = upper(t.text);
        for (std::string_view r : kReserved) {
            if (u == r) return true;
        }
        return false;
    }

    // Reads name or qualifier.name, and the result keeps the qualifier's position so messages
    // point to its start. Only one dot is read, so in a.b.c the second dot is left for the caller
    // to reject.
    NameRef name(std::string_view expected) {
        NameRef ref = simpleName(expected);
        if (current_.kind == TokenKind::Dot) {
            qualifiedTableToken_ = current_;
            take();
            NameRef second = simpleName(expected);
            second.qualifier = std::move(ref.name);
            second.line = ref.line;
            second.column = ref.column;
            return second;
        }
        return ref;
    }

    NameRef simpleName(std::string_view expected) {
        if ((current_.kind != TokenKind::Word && current_.kind != TokenKind::Quoted) || reserved(current_)) {
            fail(expected);
        }
        // The field order is qualifier, name, line, column, so the qualifier starts empty.
        NameRef ref{std::string(), current_.text, current_.line, current_.column};
        take();
        return ref;
    }

    [[noreturn]] void fail(std::string_view expected) {
        // Running out of text gets its own message, since there is no token to quote.
        if (current_.kind == TokenKind::End) {
            throw DriverError(state::kSyntax, "Syntax error in query: the statement ends where " +
                                                  std::string(expected) + " was expected.");
        }
        notUnderstood(current_, expected);
    }

    [[noreturn]] static void notUnderstood(const Token& t, std::string_view expected = {}) {
        std::string message = "Syntax error in query: '" + t.text + "' at " + Lexer::where(t) + " not understood";
        if (!expected.empty()) message += " (expected " + std::string(expected) + ")";
        throw DriverError(state::kSyntax, message + ".");
    }

    Lexer lexer_;
    Token current_;
    Token qualifiedTableToken_;
};

}  // namespace

// Each call builds a fresh parser, so no state is kept between statements.
SelectStatement parseSelect(std::string_view sql) { return Parser(sql).statement(); }

}  // namespace carrelo::accessdriver
