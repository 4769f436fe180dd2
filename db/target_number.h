#pragma once
// How the target database reads a text that is compared with one of its
// number columns (DOUBLE PRECISION), as in `CLI_COD = '12 '`. The lookups
// of client codes and order numbers read the text the same way, so that a
// code the target would find is found and only a code it would refuse fails.
#include <optional>
#include <string_view>

namespace carrelo {

// Spaces around; a sign; digits with an optional point and fraction (at least
// one digit on either side); an optional exponent "e" or "E" with a sign and
// digits. Always a point, whatever the regional settings. Nothing for any
// other text, the empty text and a text of blanks included, nor for a
// magnitude a double cannot hold (the target refuses those too).
std::optional<double> targetNumber(std::string_view text);

}  // namespace carrelo
