#include "tools/create_database.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "common/regional_settings.h"
#include "db/target_location.h"
#include "db/target_statement.h"
#include "platform/utf8_path.h"

namespace carrelo {

namespace {

// The page size leaves room for index keys of VARCHAR(255) in UTF8 (4 bytes a character).
static_assert(kTargetPageSize >= 8192);

struct Table {
    const char* name;
    const char* key;      // assigned on insert by generator and trigger
    const char* columns;  // every column the transfers write
    std::vector<const char*> indexed;
};

// Types follow what the transfers send: float parameters into DOUBLE
// PRECISION (quantities, the client and order codes that the lookups compare
// with a text of digits) or INTEGER (running codes, ids read back by the
// lookups); currency parameters into NUMERIC(18,4); small integers (flags)
// into SMALLINT; dates into DATE; texts into VARCHAR(255), the longest text
// an Access text column holds, or into text blobs for the free-text columns
// of a service order. The three money columns of a service order receive
// texts ("1234,56", "0,00") and keep them as texts.
const std::vector<Table>& tables() {
    static const std::vector<Table> all = {
        {"CLIENTES",
         "CLI_ID",
         "CLI_COD DOUBLE PRECISION, CLI_NOME VARCHAR(255), CLI_DTCAD DATE, CLI_END VARCHAR(255), "
         "CLI_CEP VARCHAR(255), CLI_NCASA VARCHAR(255), CLI_COMPLEMENTO VARCHAR(255), "
         "CLI_BAIRRO VARCHAR(255), CLI_CIDADE VARCHAR(255), CLI_UF VARCHAR(255), "
         "CLI_TEL1 VARCHAR(255), CLI_TEL2 VARCHAR(255), CLI_TEL3 VARCHAR(255), "
         "CLI_EMAIL VARCHAR(255), CLI_SITE VARCHAR(255)",
         {"CLI_COD"}},
        {"PRODUTOS",
         "PRO_ID",
         "PRO_CODPROD INTEGER, PRO_CODEAN13 VARCHAR(255), PRO_CODNCM DOUBLE PRECISION, "
         "PRO_DTENTRADA DATE, PRO_DTALTERADA DATE, PRO_DTVENDA DATE, PRO_DESCRICAO VARCHAR(255), "
         "PRO_EQUIVALENTE VARCHAR(255), PRO_LOCALEST VARCHAR(255), PRO_LOCALVEND VARCHAR(255), "
         "PRO_QTDLOTE DOUBLE PRECISION, PRO_QTDMAX DOUBLE PRECISION, PRO_QTDEST DOUBLE PRECISION, "
         "PRO_QTDMIN DOUBLE PRECISION, PRO_ESTOQUE SMALLINT, PRO_IDFABRICANTE INTEGER, "
         "PRO_IDFORNECEDOR INTEGER, PRO_IDMARCA INTEGER, PRO_IDCOR INTEGER, PRO_UN VARCHAR(255), "
         "PRO_IDGRUPO INTEGER, PRO_IDSUBGRUPO INTEGER, PRO_VALCUSTO NUMERIC(18,4), "
         "PRO_VALVENDA NUMERIC(18,4), PRO_VALMINIMO NUMERIC(18,4), PRO_VALDESCONTO NUMERIC(18,4), "
         "PRO_IDFISCAL INTEGER, PRO_IDTRIBUTO INTEGER, PRO_FOTO BLOB SUB_TYPE BINARY, "
         "PRO_PROEXCLUIDO SMALLINT",
         {"PRO_DESCRICAO"}},
        {"TIPOPRODUTO",
         "TP_ID",
         "TP_CODTIPO INTEGER, TP_DESCRICAO VARCHAR(255), TP_USOOS SMALLINT",
         {"TP_DESCRICAO"}},
        {"MARCAS",
         "MA_ID",
         "MA_CODMARCA INTEGER, MA_NOME VARCHAR(255), MA_USOOS SMALLINT",
         {"MA_NOME"}},
        {"ORDEMSERVICO",
         "OS_ID",
         "OS_IDCLI INTEGER, OS_IDTEC INTEGER, OS_CONSERTO SMALLINT, OS_GARANTIA SMALLINT, "
         "OS_FABRICA SMALLINT, OS_CODORDEM DOUBLE PRECISION, OS_CODFABRICA DOUBLE PRECISION, "
         "OS_DTENTRADA DATE, OS_DTSAIDA DATE, OS_IDTIPO INTEGER, OS_IDMARCA INTEGER, "
         "OS_MODELO VARCHAR(255), OS_IDCOR INTEGER, OS_NSERIE VARCHAR(255), "
         "OS_APARENCIA BLOB SUB_TYPE TEXT, OS_DTCONTATO DATE, OS_ACESSORIO BLOB SUB_TYPE TEXT, "
         "OS_DEFEITO BLOB SUB_TYPE TEXT, OS_LOCAL VARCHAR(255), OS_VALESTOQUE VARCHAR(255), "
         "OS_VALMAOOBRA VARCHAR(255), OS_VALTOTAL VARCHAR(255), OS_OBS BLOB SUB_TYPE TEXT, "
         "OS_SERVICOEXECUTADO BLOB SUB_TYPE TEXT, OS_SERVICOREAL BLOB SUB_TYPE TEXT, "
         "OS_DEFCONSTATADO BLOB SUB_TYPE TEXT, OS_INDECISO SMALLINT, OS_CONSERTADO SMALLINT, "
         "OS_ORCAMENTO SMALLINT, OS_AGUARDAPECA SMALLINT, OS_SEMPECA SMALLINT, "
         "OS_SEMDEFEITO SMALLINT, OS_APROVADO SMALLINT, OS_RECUSADO SMALLINT, "
         "OS_DEVOLVER SMALLINT, OS_SAIDAOFICINA SMALLINT, OS_OSEXCLUIDA SMALLINT, "
         "OS_BLOQUEADA SMALLINT",
         {"OS_CODORDEM"}},
        {"PECASMANUAL",
         "PEM_ID",
         "PEM_IDOS INTEGER, PEM_DESCRICAO VARCHAR(255), PEM_QTD DOUBLE PRECISION, "
         "PEM_VALCUSTO NUMERIC(18,4), PEM_VALVENDA NUMERIC(18,4), PEM_VALDESC NUMERIC(18,4), "
         "PEM_VALTOTAL NUMERIC(18,4)",
         {}},
        {"PECASESTOQUE",
         "PEE_ID",
         "PEE_IDOS INTEGER, PEE_IDPROD INTEGER, PEE_DESCRICAO VARCHAR(255), "
         "PEE_QTD DOUBLE PRECISION, PEE_VALCUSTO NUMERIC(18,4), PEE_VALVENDA NUMERIC(18,4), "
         "PEE_VALDESC NUMERIC(18,4), PEE_VALTOTAL NUMERIC(18,4), PEE_VALMINIMO NUMERIC(18,4), "
         "PEE_CONTESTQ SMALLINT",
         {}},
    };
    return all;
}

// The statements that define one table: the table, its key generator and
// trigger, and the indexes of its lookup columns.
std::vector<std::string> tableStatements(const Table& t) {
    std::vector<std::string> ddl;
    std::string name = t.name;
    std::string key = t.key;
    std::string generator = "GEN_" + name + "_ID";
    ddl.push_back("CREATE TABLE " + name + " (" + key + " INTEGER NOT NULL, " + t.columns +
                  ", CONSTRAINT PK_" + name + " PRIMARY KEY (" + key + "))");
    ddl.push_back("CREATE GENERATOR " + generator);
    // A key the insert leaves out comes from the generator.
    ddl.push_back("CREATE TRIGGER " + name + "_BI FOR " + name +
                  " ACTIVE BEFORE INSERT POSITION 0 AS BEGIN IF (NEW." + key +
                  " IS NULL) THEN NEW." + key + " = GEN_ID(" + generator + ", 1); END");
    for (const char* column : t.indexed) {
        ddl.push_back("CREATE INDEX IDX_" + std::string(column) + " ON " + name + " (" + column +
                      ")");
    }
    return ddl;
}

}  // namespace

std::vector<std::string> targetSchemaStatements() {
    std::vector<std::string> all;
    for (const auto& table : tables()) {
        auto statements = tableStatements(table);
        all.insert(all.end(), statements.begin(), statements.end());
    }
    return all;
}

std::vector<std::string> targetTableNames() {
    std::vector<std::string> names;
    for (const auto& table : tables()) names.emplace_back(table.name);
    return names;
}

bool isTargetCharacterSet(const std::string& name) { return name == "UTF8" || name == "NONE"; }

std::string createTargetDatabase(const CreateDatabaseOptions& options) {
    TargetParameters target = options.target;
    if (!isTargetCharacterSet(options.characterSet)) {
        throw std::runtime_error("The character set must be UTF8 or NONE, not \"" +
                                 options.characterSet + "\"");
    }
    if (target.database.empty()) throw std::runtime_error("No database file was given");
    target.database = databasePathToSend(target.host, target.database);
    std::error_code error;
    if (serverOnThisMachine(target.host) && std::filesystem::exists(pathFromUtf8(target.database), error)) {
        throw std::runtime_error("The file " + target.database +
                                 " already exists; it is not overwritten");
    }
    createDatabaseFile(target, options.characterSet, kTargetPageSize);

    TargetConnection connection;
    connection.parameters = target;
    connection.connect();
    RegionalSettings settings;
    TargetCommand command(connection, settings, "carrelo-createdb");
    for (const auto& table : tables()) {
        for (const auto& statement : tableStatements(table)) {
            command.clearSql();
            command.addLine(statement);
            command.execute();
        }
        connection.commit();
    }
    connection.disconnect();
    return target.database;
}

}  // namespace carrelo
