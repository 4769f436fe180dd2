/*
 * Reads back what a transfer left in a Firebird target database so tests can compare it with
 * hand-written expectations. The constructor opens the reader's own TargetConnection and the
 * destructor disconnects it, so a reader's queries run only while it lives. rows and everyRow
 * fetch one row per query with Firebird's "rows N to N", reopening the same TargetQuery for N = 1,
 * 2, … until a query returns nothing, and turn each value into a string. value runs one query and
 * reads the column aliased V; count and the column lookup of everyRow both go through it. execute
 * runs a statement and commits at once.
 */
#include "tests/transfer/target_reader.h"

#include <algorithm>

#include "common/regional_settings.h"
#include "db/target_statement.h"

namespace carrelo::test {

// SQL expressions, not bare names: PRO_CODNCM and the quantities are DOUBLE PRECISION in the
// target, so the casts fix how Firebird prints them, and the iif reduces the photo blob to 'set'
// or NULL so only its presence is compared.
const std::vector<std::string> kProductColumns = {"PRO_ID",
                                                  "PRO_CODPROD",
                                                  "PRO_CODEAN13",
                                                  "cast(PRO_CODNCM as integer)",
                                                  "PRO_DTENTRADA",
                                                  "PRO_DTALTERADA",
                                                  "PRO_DTVENDA",
                                                  "PRO_DESCRICAO",
                                                  "PRO_EQUIVALENTE",
                                                  "PRO_LOCALEST",
                                                  "PRO_LOCALVEND",
                                                  "cast(PRO_QTDLOTE as numeric(9,2))",
                                                  "cast(PRO_QTDMAX as numeric(9,2))",
                                                  "cast(PRO_QTDEST as numeric(9,2))",
                                                  "cast(PRO_QTDMIN as numeric(9,2))",
                                                  "PRO_ESTOQUE",
                                                  "PRO_IDFABRICANTE",
                                                  "PRO_IDFORNECEDOR",
                                                  "PRO_IDMARCA",
                                                  "PRO_IDCOR",
                                                  "PRO_UN",
                                                  "PRO_IDGRUPO",
                                                  "PRO_IDSUBGRUPO",
                                                  "PRO_VALCUSTO",
                                                  "PRO_VALVENDA",
                                                  "PRO_VALMINIMO",
                                                  "PRO_VALDESCONTO",
                                                  "PRO_IDFISCAL",
                                                  "PRO_IDTRIBUTO",
                                                  "iif(PRO_FOTO is null, null, 'set')",
                                                  "PRO_PROEXCLUIDO"};

// The two order codes are DOUBLE PRECISION in the target; casting to integer prints 1001 rather
// than a floating-point text.
const std::vector<std::string> kOrderColumns = {"OS_ID",
                                                "OS_IDCLI",
                                                "OS_IDTEC",
                                                "OS_CONSERTO",
                                                "OS_GARANTIA",
                                                "OS_FABRICA",
                                                "cast(OS_CODORDEM as integer)",
                                                "cast(OS_CODFABRICA as integer)",
                                                "OS_DTENTRADA",
                                                "OS_DTSAIDA",
                                                "OS_IDTIPO",
                                                "OS_IDMARCA",
                                                "OS_MODELO",
                                                "OS_IDCOR",
                                                "OS_NSERIE",
                                                "OS_APARENCIA",
                                                "OS_DTCONTATO",
                                                "OS_ACESSORIO",
                                                "OS_DEFEITO",
                                                "OS_LOCAL",
                                                "OS_VALESTOQUE",
                                                "OS_VALMAOOBRA",
                                                "OS_VALTOTAL",
                                                "OS_OBS",
                                                "OS_SERVICOEXECUTADO",
                                                "OS_SERVICOREAL",
                                                "OS_DEFCONSTATADO",
                                                "OS_INDECISO",
                                                "OS_CONSERTADO",
                                                "OS_ORCAMENTO",
                                                "OS_AGUARDAPECA",
                                                "OS_SEMPECA",
                                                "OS_SEMDEFEITO",
                                                "OS_APROVADO",
                                                "OS_RECUSADO",
                                                "OS_DEVOLVER",
                                                "OS_SAIDAOFICINA",
                                                "OS_OSEXCLUIDA",
                                                "OS_BLOQUEADA"};

namespace {
// Passed to every query and command the reader opens.
const RegionalSettings kSettings = RegionalSettings::brazilian();
}

// The parameters are stored before connect, which attaches with them.
TargetReader::TargetReader(const TargetParameters& target) {
    connection_.parameters = target;
    connection_.connect();
}

TargetReader::~TargetReader() {
    connection_.disconnect();
}

// Each expression is wrapped as coalesce(cast(expr as varchar(300)), '<NULL>') and aliased C0, C1,
// … so it is read back by position, whatever its text. Example: columns {"TP_ID", "TP_DESCRICAO"}
// give "… as C0, … as C1 from TIPOPRODUTO order by TP_ID rows :N to :N".
Rows TargetReader::rows(const std::string& table, const std::vector<std::string>& columns,
                        const std::string& orderBy) {
    // Wide enough for any column of the schema (texts of 255 characters, a
    // blob as its length and hash), narrow enough for the 64 KB a row of a
    // Firebird 2.5 server takes.
    std::string select = "select ";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) select += ", ";
        select += "coalesce(cast(" + columns[i] + " as varchar(300)), '<NULL>') as C" +
                  std::to_string(i);
    }
    // Each row comes from a separate query, so orderBy must give a fixed order or row N could
    // differ between queries.
    select += " from " + table + " order by " + orderBy + " rows :N to :N";
    Rows result;
    TargetQuery query(connection_, kSettings, "reader");
    // A table of k rows costs k + 1 queries; an empty table returns an empty Rows after the first
    // one.
    for (int n = 1;; ++n) {
        // The query is reused, so it is closed and its text cleared before the same SQL is added
        // again; without clearSql addLine would append a second copy.
        query.close();
        query.clearSql();
        query.addLine(select);
        // The one parameter N is both bounds of the rows clause, giving exactly row n.
        query.setFloat("N", n);
        query.open();
        if (query.empty()) break;
        std::vector<std::string> row;
        for (std::size_t i = 0; i < columns.size(); ++i)
            row.push_back(query.field("C" + std::to_string(i)).asText());
        result.push_back(std::move(row));
    }
    return result;
}

// Column names come from RDB$RELATION_FIELDS in field-position order, joined by list() into one
// comma-separated text, so the table name must match as the catalogue stores it.
Rows TargetReader::everyRow(const std::string& table, const std::string& orderBy) {
    std::vector<std::string> columns;
    const std::string list = value(
        "select list(trim(RDB$FIELD_NAME), ',') as V from (select RDB$FIELD_NAME from RDB$RELATION_FIELDS "
        "where RDB$RELATION_NAME = '" + table + "' order by RDB$FIELD_POSITION)");
    // Splits "A,B,C": at 0 the comma is at 1, giving "A", then at = 2. For the last name find
    // returns npos, min clamps it to the size, and at becomes size + 1, ending the loop. An empty
    // list gives no columns.
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        columns.push_back(list.substr(at, comma - at));
        at = comma + 1;
    }
    Rows result;
    TargetQuery query(connection_, kSettings, "reader");
    for (int n = 1;; ++n) {
        query.close();
        query.clearSql();
        // select * with values read by column name, so each value is formatted by the adapter
        // rather than cast to text by Firebird.
        query.addLine("select * from " + table + " order by " + orderBy + " rows :N to :N");
        query.setFloat("N", n);
        query.open();
        if (query.empty()) break;
        std::vector<std::string> row;
        for (const std::string& column : columns) row.push_back(query.field(column).asText());
        result.push_back(std::move(row));
    }
    return result;
}

// The caller's SQL must alias its column V; a query with no row yields "<no row>".
std::string TargetReader::value(const std::string& sql) {
    TargetQuery query(connection_, kSettings, "reader");
    query.addLine(sql);
    query.open();
    return query.empty() ? "<no row>" : query.field("V").asText();
}

int TargetReader::count(const std::string& table) {
    // count(*) always returns one row, so stoi receives digits, never "<no row>".
    return std::stoi(value("select count(*) as V from " + table));
}

// Commits right away so the change is in place before anything reads or writes the target
// afterwards.
void TargetReader::execute(const std::string& sql) {
    TargetCommand command(connection_, kSettings, "setup");
    command.addLine(sql);
    command.execute();
    connection_.commit();
}

}  // namespace carrelo::test
