#pragma once
// The tables and columns that the chain reads, looked for in the source as
// soon as it is open: a source that lacks one is refused before anything is
// written, with one message naming all that is missing, instead of failing
// at that table after the earlier ones were written (and a rerun refused).
#include <string>
#include <string_view>
#include <vector>

#include "common/regional_settings.h"
#include "transfer/table_transfer.h"

namespace carrelo {

class SourceConnection;

// The columns a SELECT's lines name between "select" and "from", in lower case.
std::vector<std::string> selectedColumns(Lines selectLines);

// Throws std::runtime_error naming each missing table and column of the
// chain's tables in the source `sourcePath`.
void checkSourceHoldsTheChain(SourceConnection& source, const RegionalSettings& regional,
                              const std::string& sourcePath);

}  // namespace carrelo
