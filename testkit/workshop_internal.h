#pragma once
// Shared parts of the workshop generator: the six tables' columns, the value
// helpers and the row sources of the fixed and the random data sets.
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "testkit/mdb_writer.h"

namespace carrelo::testkit::workshop {

enum TableId { kCliente, kProduto, kTipo, kMarca, kOrdem, kPeca, kTableCount };

inline constexpr std::array<const char*, kTableCount> kTableNames = {
    "cliente", "produto", "porcentecnico", "marcaproduto", "ordemservico", "pecasaplicadas"};

// The columns of a table as the old product declares them. With `moneyAsText`
// the money columns of ordemservico and pecasaplicadas and the quantities of
// produto and pecasaplicadas are Text instead of Currency and numbers.
std::vector<Column> columnsOf(TableId table, bool moneyAsText);

using Counts = std::array<std::int64_t, kTableCount>;

// Produces the rows of each table in turn, in the order of TableId.
class RowSource {
  public:
    virtual ~RowSource() = default;
    // Fills the next row of `table`, or returns false when the table is done.
    virtual bool next(TableId table, Row& row) = 0;
};

std::unique_ptr<RowSource> makeTinySource(bool moneyAsText);
std::unique_ptr<RowSource> makeRandomSource(const Counts& counts, std::uint64_t seed,
                                            bool moneyAsText);

// A deterministic generator (splitmix64), the same on every platform.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    int between(int low, int high) {
        return low + static_cast<int>(below(static_cast<std::uint64_t>(high - low + 1)));
    }
    bool chance(int perThousand) { return below(1000) < static_cast<std::uint64_t>(perThousand); }
    template <class Range>
    const auto& pick(const Range& range) {
        return range[below(std::size(range))];
    }

  private:
    std::uint64_t state_;
};

// Money as the operator typed it. Styles: 0 "R$ 1.234,56", 1 "1.234,56", 2 "1234,56", 3
// "R$1234,56".
std::string typedMoney(std::int64_t cents, int style);
// A quantity with a decimal comma and no trailing zeros: "2", "12,5".
std::string typedQuantity(double quantity);

// Cents as a Currency value, or as typed money text in style 0.
inline Value money(std::int64_t cents, bool asText, int style = 0) {
    if (asText) return typedMoney(cents, style);
    return Currency{cents * 100};
}
// A whole quantity as a Long Integer or as text.
inline Value wholeQuantity(std::int64_t n, bool asText) {
    if (asText) return std::to_string(n);
    return n;
}
// A quantity as a Double or as text.
inline Value quantity(double q, bool asText) {
    if (asText) return typedQuantity(q);
    return q;
}

}  // namespace carrelo::testkit::workshop
