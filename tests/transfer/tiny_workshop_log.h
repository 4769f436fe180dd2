#pragma once
#include <string>
#include <vector>

namespace carrelo::test {

// Every status line of a complete run of the `tiny` workshop, in order.
const std::vector<std::string>& tinyWorkshopLog();

}  // namespace carrelo::test
