#pragma once
// Creates an empty target database with the seven tables the transfers write.
#include <string>
#include <vector>

#include "db/target_connection.h"

namespace carrelo {

struct CreateDatabaseOptions {
    TargetParameters target;            // host ("" = embedded), database path, user, password
    std::string characterSet = "UTF8";  // or "NONE"
};

// The page size of a new database, and every statement that defines its
// tables, in the order they run after CREATE DATABASE.
constexpr int kTargetPageSize = 16384;
std::vector<std::string> targetSchemaStatements();
// The tables those statements make, in the same order.
std::vector<std::string> targetTableNames();

// The default character sets a target may have: "UTF8" and "NONE".
bool isTargetCharacterSet(const std::string& name);

// Refuses to overwrite an existing file. A relative path on this machine is
// made absolute from the current folder first (as a run does), so the file is
// where the operator stands and not in the server's folder. Returns the path
// the database was made under. Throws std::runtime_error with the client
// library's message.
std::string createTargetDatabase(const CreateDatabaseOptions& options);

}  // namespace carrelo
