#include "db/execute_block.h"

#include <ibase.h>

#include <algorithm>
#include <stdexcept>

namespace carrelo {

namespace {

std::string characterSetClause(int id, const CharacterSets& sets) {
    if (id == sets.defaultId) return {};
    auto found = sets.byId.find(id);
    if (found == sets.byId.end())
        throw std::runtime_error("the character set " + std::to_string(id) + " is not in the database");
    return " CHARACTER SET " + found->second.name;
}

int charactersOf(const DescribedType& t, const CharacterSets& sets) {
    auto found = sets.byId.find(t.subtype & 0xFF);
    const int bytes = found == sets.byId.end() ? 1 : std::max(found->second.bytesPerCharacter, 1);
    return std::max(t.length / bytes, 1);
}

// Exact numbers keep their storage, so that they overflow where the column does.
std::string exact(const char* integer, int digits, int scale) {
    if (scale == 0) return integer;
    return "NUMERIC(" + std::to_string(digits) + "," + std::to_string(-scale) + ")";
}

}  // namespace

std::string declarationOf(const DescribedType& t, const CharacterSets& sets) {
    switch (t.type) {
        case SQL_VARYING:
            return "VARCHAR(" + std::to_string(charactersOf(t, sets)) + ")" +
                   characterSetClause(t.subtype & 0xFF, sets);
        case SQL_TEXT:
            return "CHAR(" + std::to_string(charactersOf(t, sets)) + ")" +
                   characterSetClause(t.subtype & 0xFF, sets);
        case SQL_SHORT: return exact("SMALLINT", 4, t.scale);
        case SQL_LONG: return exact("INTEGER", 9, t.scale);
        case SQL_INT64: return exact("BIGINT", 18, t.scale);
        case SQL_FLOAT: return "FLOAT";
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return "DOUBLE PRECISION";
        case SQL_TYPE_DATE: return "DATE";
        case SQL_TYPE_TIME: return "TIME";
        case SQL_TIMESTAMP: return "TIMESTAMP";
        case SQL_BOOLEAN: return "BOOLEAN";
        case SQL_BLOB:
            // A text blob's character set travels in the scale.
            return "BLOB SUB_TYPE " + std::to_string(t.subtype) +
                   (t.subtype == 1 ? characterSetClause(t.scale & 0xFF, sets) : std::string());
        default:
            throw std::runtime_error("a parameter of type " + std::to_string(t.type) +
                                     " cannot be declared in a block");
    }
}

std::string shortName(std::size_t index) {
    // No reserved word of Firebird begins with a q.
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[index % 36]);
        index /= 36;
    } while (index > 0);
    return "q" + digits;
}

}  // namespace carrelo
