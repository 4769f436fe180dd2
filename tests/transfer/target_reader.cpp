#include "tests/transfer/target_reader.h"

#include "db/target_statement.h"
#include "platform/regional_settings.h"

namespace carrelo::test {

namespace {
const RegionalSettings kSettings = RegionalSettings::brazilian();
}

TargetReader::TargetReader(const TargetParameters& target) {
    connection_.parameters = target;
    connection_.connect();
}

TargetReader::~TargetReader() { connection_.disconnect(); }

Rows TargetReader::rows(const std::string& table, const std::vector<std::string>& columns,
                        const std::string& orderBy) {
    std::string select = "select ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) select += ", ";
        select += "coalesce(cast(" + columns[i] + " as varchar(2000)), '<NULL>') as C" + std::to_string(i);
    }
    select += " from " + table + " order by " + orderBy + " rows :N to :N";
    Rows result;
    TargetQuery query(connection_, kSettings, "reader");
    for (int n = 1;; ++n) {
        query.close();
        query.clearSql();
        query.addLine(select);
        query.setFloat("N", n);
        query.open();
        if (query.empty()) break;
        std::vector<std::string> row;
        for (std::size_t i = 0; i < columns.size(); ++i) row.push_back(query.field("C" + std::to_string(i)).asText());
        result.push_back(std::move(row));
    }
    return result;
}

std::string TargetReader::value(const std::string& sql) {
    TargetQuery query(connection_, kSettings, "reader");
    query.addLine(sql);
    query.open();
    return query.empty() ? "<no row>" : query.field("V").asText();
}

int TargetReader::count(const std::string& table) {
    return std::stoi(value("select count(*) as V from " + table));
}

void TargetReader::execute(const std::string& sql) {
    TargetCommand command(connection_, kSettings, "setup");
    command.addLine(sql);
    command.execute();
    connection_.commit();
}

}  // namespace carrelo::test
