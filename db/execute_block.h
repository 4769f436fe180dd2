#pragma once
// Pieces of the EXECUTE BLOCK statements that carry many rows in one round
// trip: the declaration of a block parameter that takes exactly what a
// prepared statement's parameter takes, and the short names that keep a
// block's text within the server's limit. No ibase.h here.
#include <cstddef>
#include <map>
#include <string>

namespace carrelo {

// The longest statement text a Firebird 3 server prepares.
constexpr std::size_t kLongestStatementText = 65535;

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

// "q0", "q1", ... "qz", "q10", ...: distinct short names for index 0, 1, ...
std::string shortName(std::size_t index);

}  // namespace carrelo
