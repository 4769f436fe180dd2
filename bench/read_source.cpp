// carrelo-bench-read: how long reading the source alone takes. Opens the .mdb
// through the driver manager and the Access driver as a run does, runs each
// table's SELECT, moves to its last row (every row fetched into memory) and
// reads every column of every row as text, as the transfers at least do.
//
// carrelo-bench-read SOURCE.mdb
// Prints one JSON line: seconds in total and rows and seconds per table.
// The source password is CARRELO_SOURCE_PASSWORD or the source password setting.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/source_connection.h"
#include "db/source_query.h"
#include "platform/regional_settings.h"
#include "platform/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SourceTable {
    const char* name;
    std::vector<const char*> select;
    std::vector<const char*> columns;  // read as text on every row
};

// The SELECTs of the six transfers, as they send them.
const std::vector<SourceTable>& sourceTables() {
    static const std::vector<SourceTable> tables = {
        {"cliente",
         {"select codcliente,nomecliente,endereco,numero,complemento,",
          " bairro,cep,cidade,estado,telefone,telfax,celular,cnpjcpf,",
          "rgie,email,siteblog,datacadastro,codcliaut from cliente order by codcliente"},
         {"codcliente", "nomecliente", "endereco", "numero", "complemento", "bairro", "cep", "cidade", "estado",
          "telefone", "telfax", "celular", "email", "siteblog", "datacadastro"}},
        {"produto",
         {"select codpeca,codean13,codncm,descricao,equivalente,armazenado,",
          "quantidademinima,quantidadeestoque,quantidadeembalagem,unidade,",
          "precocusto,precovenda,precominimo,valordesconto,excluidos from produto order by codpeca"},
         {"codean13", "codncm", "descricao", "equivalente", "armazenado", "quantidademinima", "quantidadeestoque",
          "quantidadeembalagem", "unidade", "precocusto", "precovenda", "precominimo", "valordesconto",
          "excluidos"}},
        {"porcentecnico", {"select codtipo,tipo from porcentecnico order by tipo"}, {"tipo"}},
        {"marcaproduto", {"select codmarca,marcaaparelho from marcaproduto order by marcaaparelho"},
         {"marcaaparelho"}},
        {"ordemservico",
         {"select codcliente,nomecliente,codos,codfabrica,tipo,marca,modelo,",
          "numeroserie,certificado,notafiscal,datanota,revendedor,estadoaparelho,",
          "acessorio,sintoma,armazenado,dataentrada,datasaida,fabrica,servicoexecutado,",
          "consertado,orcamento,aguardapeca,devolver,aprovado,recusado,saida,",
          "valorpagar,maoobra,valorpecas,garantia,contato,datacontato,observacao,",
          "corproduto,excluidos,servicoreal,codosaut,ordembloqueada,defeitoreal",
          " from ordemservico order by codos"},
         {"codcliente", "codos", "codfabrica", "tipo", "marca", "modelo", "numeroserie", "estadoaparelho",
          "acessorio", "sintoma", "armazenado", "dataentrada", "datasaida", "servicoexecutado", "consertado",
          "orcamento", "aguardapeca", "devolver", "aprovado", "recusado", "saida", "valorpagar", "maoobra",
          "valorpecas", "garantia", "contato", "datacontato", "observacao", "excluidos", "servicoreal",
          "ordembloqueada", "defeitoreal"}},
        {"pecasaplicadas",
         {"select codos,codpeca,quantidade,descricao,valorcusto,valorvenda,",
          "valortotal,valordesconto,valorminimo,baixaestoque", "from pecasaplicadas order by codos"},
         {"codos", "codpeca", "quantidade", "descricao", "valorcusto", "valorvenda", "valortotal", "valordesconto",
          "valorminimo", "baixaestoque"}},
    };
    return tables;
}

int run(int argc, char** argv) {
    if (argc != 2) throw std::runtime_error("usage: carrelo-bench-read SOURCE.mdb");
    const char* env = std::getenv("CARRELO_SOURCE_PASSWORD");
    const std::string password = env ? env : carrelo::Settings::load().sourceDatabasePassword;
    const carrelo::RegionalSettings regional = carrelo::RegionalSettings::fromUserLocale();

    std::ostringstream tables;
    tables.precision(6);
    std::int64_t totalRows = 0;
    std::size_t textBytes = 0;  // keeps the reads from being optimised away
    const auto start = Clock::now();
    carrelo::SourceConnection connection;
    connection.params = {std::string("DBQ=") + argv[1], "pwd=" + password};
    connection.connect();
    carrelo::SourceQuery query(connection, regional);
    bool first = true;
    for (const auto& table : sourceTables()) {
        const auto tableStart = Clock::now();
        query.clearSql();
        for (const char* line : table.select) query.addLine(line);
        query.open();
        query.last();
        const int rows = query.recordCount();
        const double fetched = std::chrono::duration<double>(Clock::now() - tableStart).count();
        query.first();
        while (!query.eof()) {
            for (const char* column : table.columns) textBytes += query.field(column).asText().size();
            query.next();
        }
        query.close();
        const double seconds = std::chrono::duration<double>(Clock::now() - tableStart).count();
        totalRows += rows;
        tables << (first ? "" : ", ") << "\"" << table.name << "\": {\"rows\": " << rows
               << ", \"seconds\": " << seconds << ", \"fetch_seconds\": " << fetched << "}";
        first = false;
    }
    connection.disconnect();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::cout.precision(6);
    std::cout << "{\"contender\": \"read\", \"seconds\": " << seconds << ", \"rows\": " << totalRows
              << ", \"text_bytes\": " << textBytes << ", \"tables\": {" << tables.str() << "}}" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "carrelo-bench-read: " << e.what() << "\n";
        return 1;
    }
}
