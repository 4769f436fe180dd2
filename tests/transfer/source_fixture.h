#pragma once
// Small hand-made source databases: the old product's six tables with their
// columns typed as the old product has them, and only the rows a test names.
// Columns a row does not name are NULL.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "testkit/mdb_writer.h"

namespace carrelo::test {

using testkit::Value;

inline testkit::DateTime date(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return testkit::DateTime{y, m, d, hh, mm, ss};
}
inline testkit::Currency money(std::int64_t tenThousandths) { return testkit::Currency{tenThousandths}; }
inline Value number(std::int64_t n) { return Value(n); }
inline Value text(std::string s) { return Value(std::move(s)); }

class SourceFixture {
public:
    SourceFixture();

    // Adds a row to `table`: column name -> value; the others NULL.
    SourceFixture& row(const std::string& table, std::initializer_list<std::pair<std::string, Value>> values);
    // Leaves a table out of the file (a missing source table).
    SourceFixture& without(const std::string& table);
    // Leaves a column out of a table (before rows are added).
    SourceFixture& withoutColumn(const std::string& table, const std::string& column);
    // Changes a column's type (before rows are added).
    SourceFixture& retype(const std::string& table, const std::string& column, testkit::ColumnType type,
                          int length = 50);
    // Makes the table's definition keep `count` as its row count, whatever
    // rows it holds (a file closed without bringing the count up to date).
    SourceFixture& storedRowCount(const std::string& table, std::uint32_t count);
    // Stores the money and quantity columns of ordemservico and pecasaplicadas
    // as texts (the way operators typed them in some versions).
    SourceFixture& moneyAsText();

    // Writes the .mdb with the source password setting.
    void write(const std::filesystem::path& path) const;

    std::vector<testkit::Table> tables;
};

// Texts that no 8-bit code page holds all of: the Euro sign (not in
// Latin-1), an en dash and curly quotes (in Windows-1252, not in Latin-1),
// Chinese and a character beyond U+FFFF (in none).
inline const std::string kUnicodeName = "Oficina \xE2\x82\xAC 10";
inline const std::string kUnicodeStreet = "Rua A \xE2\x80\x93 B";
inline const std::string kUnicodeExtra = "\xE2\x80\x9C" "Fundos\xE2\x80\x9D \xE2\x80\x98x\xE2\x80\x99";
inline const std::string kUnicodeDistrict = "Loja \xE4\xB8\xAD \xF0\x9D\x84\x9E";
inline const std::string kUnicodeBrand = "L\xC3\xBAmen \xE2\x82\xAC";
// Client 1 with those texts in nomecliente, endereco, complemento and bairro;
// client 2 named "José"; brand 1 and service order 1 (of client 1) with
// kUnicodeBrand.
SourceFixture unicodeTexts();

// Clients 1 to `count`, all named "Cliente" but the second, which is named
// `secondName` when given (for a check that refuses it).
SourceFixture clientsOnly(int count, const std::string& secondName = "");

}  // namespace carrelo::test
