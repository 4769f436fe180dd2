// carrelo-bench-read: how long reading the source alone takes. Opens the .mdb
// through the driver manager and the Access driver as a run does, runs each
// table's SELECT and its COUNT, and walks its rows, reading every column of
// every row as text, as the transfers at least do.
//
// carrelo-bench-read SOURCE.mdb
// Prints one JSON line: seconds in total and rows and seconds per table.
// The source password is CARRELO_SOURCE_PASSWORD or the source password setting.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/source_connection.h"
#include "db/source_query.h"
#include "platform/settings.h"
#include "platform/user_locale.h"
#include "transfer/table_transfer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The columns each transfer reads as text on every row, by source table; a
// table not listed here is read whole.
const std::map<std::string_view, std::vector<const char*>>& columnsRead() {
    static const std::map<std::string_view, std::vector<const char*>> columns = {
        {"cliente",
         {"codcliente", "nomecliente", "endereco", "numero", "complemento", "bairro", "cep", "cidade", "estado",
          "telefone", "telfax", "celular", "email", "siteblog", "datacadastro"}},
        {"produto",
         {"codean13", "codncm", "descricao", "equivalente", "armazenado", "quantidademinima", "quantidadeestoque",
          "quantidadeembalagem", "unidade", "precocusto", "precovenda", "precominimo", "valordesconto",
          "excluidos"}},
        {"porcentecnico", {"tipo"}},
        {"marcaproduto", {"marcaaparelho"}},
        {"ordemservico",
         {"codcliente", "codos", "codfabrica", "tipo", "marca", "modelo", "numeroserie", "estadoaparelho",
          "acessorio", "sintoma", "armazenado", "dataentrada", "datasaida", "servicoexecutado", "consertado",
          "orcamento", "aguardapeca", "devolver", "aprovado", "recusado", "saida", "valorpagar", "maoobra",
          "valorpecas", "garantia", "contato", "datacontato", "observacao", "excluidos", "servicoreal",
          "ordembloqueada", "defeitoreal"}},
        {"pecasaplicadas",
         {"codos", "codpeca", "quantidade", "descricao", "valorcusto", "valorvenda", "valortotal", "valordesconto",
          "valorminimo", "baixaestoque"}},
    };
    return columns;
}

int run(int argc, char** argv) {
    if (argc != 2) throw std::runtime_error("usage: carrelo-bench-read SOURCE.mdb");
    const char* env = std::getenv("CARRELO_SOURCE_PASSWORD");
    const std::string password = env ? env : carrelo::Settings::load().sourceDatabasePassword;
    const carrelo::RegionalSettings regional = carrelo::userRegionalSettings();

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
    // The SELECTs of the chain's table transfers, as they send them.
    for (const carrelo::TableTransfer* transfer : carrelo::tableTransfers()) {
        const auto listed = columnsRead().find(transfer->sourceTable);
        const auto tableStart = Clock::now();
        query.clearSql();
        for (std::string_view line : transfer->selectLines) query.addLine(line);
        query.open();
        const std::int64_t rows = query.countRows();
        const double fetched = std::chrono::duration<double>(Clock::now() - tableStart).count();
        std::int64_t walked = 0;
        while (!query.eof()) {
            if (listed == columnsRead().end()) {
                for (int i = 0; i < query.columnCount(); ++i) textBytes += query.field(i).asText().size();
            } else {
                for (const char* column : listed->second) textBytes += query.field(column).asText().size();
            }
            query.next();
            ++walked;
        }
        if (walked != rows) throw std::runtime_error(std::string(transfer->sourceTable) + ": counted " +
                                                     std::to_string(rows) + " rows, read " + std::to_string(walked));
        query.close();
        const double seconds = std::chrono::duration<double>(Clock::now() - tableStart).count();
        totalRows += rows;
        tables << (first ? "" : ", ") << "\"" << transfer->sourceTable << "\": {\"rows\": " << rows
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
