// carrelo-source-dump SOURCE.mdb: every row of the six source tables, read
// with the transfers' own SELECTs through the source adapter, one line per
// row, columns as text joined by tabs, NULL as \N, texts read as a UTF8
// target takes them: wide from the driver, in UTF-8. Two builds that read
// the same rows in the same order print the same bytes, whatever code page
// each one runs under.
// The source password is CARRELO_SOURCE_PASSWORD or the source password setting.
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/source_connection.h"
#include "db/source_query.h"
#include "platform/code_page.h"
#include "platform/program_arguments.h"
#include "platform/settings.h"
#include "platform/user_locale.h"
#include "transfer/table_transfer.h"

namespace {

// "select a,b, c from t order by a" -> a, b, c
std::vector<std::string> selectedColumns(std::string sql) {
    for (char& c : sql) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    const std::size_t start = sql.find("select ");
    const std::size_t end = sql.find(" from ");
    if (start == std::string::npos || end == std::string::npos) throw std::runtime_error("Unexpected SELECT: " + sql);
    std::vector<std::string> columns;
    std::string name;
    for (char c : sql.substr(start + 7, end - start - 7) + ",") {
        if (c == ',') {
            if (!name.empty()) columns.push_back(name);
            name.clear();
        } else if (c != ' ') {
            name += c;
        }
    }
    return columns;
}

int run(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) throw std::runtime_error("usage: carrelo-source-dump SOURCE.mdb");
    const char* env = std::getenv("CARRELO_SOURCE_PASSWORD");
    const std::string password = env ? env : carrelo::Settings::load().sourceDatabasePassword;
    const carrelo::RegionalSettings regional = carrelo::userRegionalSettings();

    carrelo::SourceConnection connection;
    connection.params = {"DBQ=" + arguments[0], "pwd=" + password};
    connection.connect();
    carrelo::SourceQuery query(connection, regional);
    query.setTextForm(carrelo::SourceTextForm::Utf8);
    for (const carrelo::TableTransfer* transfer : carrelo::tableTransfers()) {
        query.clearSql();
        for (std::string_view line : transfer->selectLines) query.addLine(line);
        const std::vector<std::string> columns = selectedColumns(query.sql());
        query.open();
        std::cout << "# " << transfer->sourceTable << " " << query.countRows() << "\n";
        for (; !query.eof(); query.next()) {
            std::string line;
            for (const std::string& column : columns) {
                const carrelo::Field field = query.field(column);
                if (!line.empty()) line += '\t';
                line += field.isNull() ? "\\N" : carrelo::codePageToUtf8(field.asText(), query.textSettings().codePage);
            }
            std::cout << line << "\n";
        }
        query.close();
    }
    connection.disconnect();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(carrelo::programArguments(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "carrelo-source-dump: " << e.what() << "\n";
        return 1;
    }
}
