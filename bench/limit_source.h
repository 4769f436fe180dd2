#pragma once
// The workshop's rows as the limit writes them: generated as carrelo-workshop
// writes them (same size, scale and seed), each table in the order of its
// transfer's SELECT, and the reads of a value that the limit makes.
#include <cstdint>
#include <string>
#include <vector>

#include "bench/limit_rows.h"
#include "testkit/mdb_writer.h"
#include "testkit/workshop.h"

namespace carrelo::bench {

// The generated tables, the rows of each table of `plan` in its ORDER BY.
std::vector<testkit::Table> sourceRows(const testkit::WorkshopOptions& options, const std::vector<SourcePlan>& plan);

// The table of that name, without regard to case.
const testkit::Table& tableNamed(const std::vector<testkit::Table>& tables, const std::string& name);
// The index of a column, without regard to case.
int columnIndex(const testkit::Table& table, const std::string& name);

// NULL or an empty text.
bool isBlank(const testkit::Value& v);
// True, or the text "True".
bool flagOf(const testkit::Value& v);
// The text by which a kept key is found again (a client code, a description).
std::string keyText(const testkit::Value& v);

}  // namespace carrelo::bench
