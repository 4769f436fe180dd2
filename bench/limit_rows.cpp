/*
 * Holds the fixed plan of the limit program: for each source table, in transfer order, the column
 * its rows are read in order of and one or two target tables, each with its INSERT parameters and
 * where every value comes from. The plan is built once on first use and shared by reference, and
 * insertText turns one of its target tables into the parameterized INSERT. The order matters
 * because later tables look up database keys that earlier ones keep: orders need clients, types
 * and brands, and applied parts need orders and products.
 */
#include "bench/limit_rows.h"

namespace carrelo::bench {

namespace {

// Shorthands for ParameterPlan: each fills only what its ValueFrom reads, leaving the source
// column empty and the constant 0 otherwise; key takes the lookup kind, since one call serves the
// client, type, brand, order and product keys and the product text.
ParameterPlan col(const char* target, const char* source) { return {target, ValueFrom::Column, source, 0}; }
ParameterPlan nonEmpty(const char* target, const char* source) {
    return {target, ValueFrom::NonEmptyColumn, source, 0};
}
ParameterPlan flag(const char* target, const char* source) { return {target, ValueFrom::Flag, source, 0}; }
ParameterPlan constant(const char* target, std::int64_t value) { return {target, ValueFrom::Constant, "", value}; }
ParameterPlan counter(const char* target) { return {target, ValueFrom::Counter, "", 0}; }
ParameterPlan today(const char* target) { return {target, ValueFrom::Today, "", 0}; }
ParameterPlan null(const char* target) { return {target, ValueFrom::Null, "", 0}; }
ParameterPlan key(const char* target, ValueFrom from, const char* source) { return {target, from, source, 0}; }

std::vector<SourcePlan> makePlan() {
    std::vector<SourcePlan> plan;

    // Clients come first: their CLI_ID is read back and kept under codcliente, which OS_IDCLI of
    // the orders later resolves.
    plan.push_back({"cliente", "codcliente",
        {{"CLIENTES",
          {col("CLI_COD", "codcliente"), col("CLI_NOME", "nomecliente"), col("CLI_DTCAD", "datacadastro"),
           col("CLI_END", "endereco"), col("CLI_CEP", "cep"), col("CLI_NCASA", "numero"),
           col("CLI_COMPLEMENTO", "complemento"), col("CLI_BAIRRO", "bairro"), col("CLI_CIDADE", "cidade"),
           col("CLI_UF", "estado"), col("CLI_TEL1", "telefone"), col("CLI_TEL2", "telfax"),
           col("CLI_TEL3", "celular"), col("CLI_EMAIL", "email"), col("CLI_SITE", "siteblog")},
          "CLI_ID", KeptKey::Client, "codcliente"}}});

    // Product codes are numbered 1, 2, 3 in the codpeca order of the source rows, and PRO_ID is
    // kept under descricao for the stock parts' PEE_IDPROD and PEE_DESCRICAO. Two source columns
    // each feed two parameters: armazenado both locations, and quantidadeestoque both PRO_QTDMAX
    // and PRO_QTDEST.
    plan.push_back({"produto", "codpeca",
        {{"PRODUTOS",
          {counter("PRO_CODPROD"), nonEmpty("PRO_CODEAN13", "codean13"), nonEmpty("PRO_CODNCM", "codncm"),
           today("PRO_DTENTRADA"), today("PRO_DTALTERADA"), null("PRO_DTVENDA"),
           col("PRO_DESCRICAO", "descricao"), col("PRO_EQUIVALENTE", "equivalente"),
           col("PRO_LOCALEST", "armazenado"), col("PRO_LOCALVEND", "armazenado"),
           nonEmpty("PRO_QTDLOTE", "quantidadeembalagem"), nonEmpty("PRO_QTDMAX", "quantidadeestoque"),
           nonEmpty("PRO_QTDEST", "quantidadeestoque"), nonEmpty("PRO_QTDMIN", "quantidademinima"),
           constant("PRO_ESTOQUE", 1), constant("PRO_IDFABRICANTE", 0), constant("PRO_IDFORNECEDOR", 0),
           constant("PRO_IDMARCA", 0), constant("PRO_IDCOR", 0), col("PRO_UN", "unidade"),
           constant("PRO_IDGRUPO", 0), constant("PRO_IDSUBGRUPO", 0), col("PRO_VALCUSTO", "precocusto"),
           col("PRO_VALVENDA", "precovenda"), col("PRO_VALMINIMO", "precominimo"),
           col("PRO_VALDESCONTO", "valordesconto"), constant("PRO_IDFISCAL", 0), constant("PRO_IDTRIBUTO", 0),
           null("PRO_FOTO"), flag("PRO_PROEXCLUIDO", "excluidos")},
          "PRO_ID", KeptKey::Product, "descricao"}}});

    // Device types and brands are numbered by counter like products, and kept by their text so
    // that the orders' OS_IDTIPO (from tipo) and OS_IDMARCA (from marca) can find them.
    plan.push_back({"porcentecnico", "tipo",
        {{"TIPOPRODUTO", {counter("TP_CODTIPO"), col("TP_DESCRICAO", "tipo"), constant("TP_USOOS", 1)},
          "TP_ID", KeptKey::Type, "tipo"}}});

    plan.push_back({"marcaproduto", "marcaaparelho",
        {{"MARCAS", {counter("MA_CODMARCA"), col("MA_NOME", "marcaaparelho"), constant("MA_USOOS", 1)},
          "MA_ID", KeptKey::Brand, "marcaaparelho"}}});

    // Orders keep OS_ID by codos, the same column the applied parts are ordered by and find their
    // order with; OS_IDTEC, OS_IDCOR, OS_SEMPECA and OS_SEMDEFEITO are always NULL.
    plan.push_back({"ordemservico", "codos",
        {{"ORDEMSERVICO",
          {key("OS_IDCLI", ValueFrom::ClientKey, "codcliente"), null("OS_IDTEC"), constant("OS_CONSERTO", 1),
           flag("OS_GARANTIA", "garantia"), constant("OS_FABRICA", 0), nonEmpty("OS_CODORDEM", "codos"),
           nonEmpty("OS_CODFABRICA", "codfabrica"), col("OS_DTENTRADA", "dataentrada"),
           col("OS_DTSAIDA", "datasaida"), key("OS_IDTIPO", ValueFrom::TypeKey, "tipo"),
           key("OS_IDMARCA", ValueFrom::BrandKey, "marca"), col("OS_MODELO", "modelo"), null("OS_IDCOR"),
           col("OS_NSERIE", "numeroserie"), col("OS_APARENCIA", "estadoaparelho"),
           col("OS_DTCONTATO", "datacontato"), col("OS_ACESSORIO", "acessorio"), col("OS_DEFEITO", "sintoma"),
           col("OS_LOCAL", "armazenado"), col("OS_VALESTOQUE", "valorpecas"), col("OS_VALMAOOBRA", "maoobra"),
           col("OS_VALTOTAL", "valorpagar"), col("OS_OBS", "observacao"),
           col("OS_SERVICOEXECUTADO", "servicoexecutado"), col("OS_SERVICOREAL", "servicoreal"),
           col("OS_DEFCONSTATADO", "defeitoreal"), flag("OS_INDECISO", "contato"),
           flag("OS_CONSERTADO", "consertado"), flag("OS_ORCAMENTO", "orcamento"),
           flag("OS_AGUARDAPECA", "aguardapeca"), null("OS_SEMPECA"), null("OS_SEMDEFEITO"),
           flag("OS_APROVADO", "aprovado"), flag("OS_RECUSADO", "recusado"), flag("OS_DEVOLVER", "devolver"),
           flag("OS_SAIDAOFICINA", "saida"), flag("OS_OSEXCLUIDA", "excluidos"),
           flag("OS_BLOQUEADA", "ordembloqueada")},
          "OS_ID", KeptKey::Order, "codos"}}});

    // Two targets: the limit program sends a row to the first when its codpeca
    // is "0000", skips "S/COd", and sends every other row to the second.
    plan.push_back({"pecasaplicadas", "codos",
        {{"PECASMANUAL",
          {key("PEM_IDOS", ValueFrom::OrderKey, "codos"), col("PEM_DESCRICAO", "descricao"),
           col("PEM_QTD", "quantidade"), col("PEM_VALCUSTO", "valorcusto"), col("PEM_VALVENDA", "valorvenda"),
           col("PEM_VALDESC", "valordesconto"), col("PEM_VALTOTAL", "valortotal")},
          "", KeptKey::None, ""},
         {"PECASESTOQUE",
          {key("PEE_IDOS", ValueFrom::OrderKey, "codos"), key("PEE_IDPROD", ValueFrom::ProductKey, "descricao"),
           key("PEE_DESCRICAO", ValueFrom::ProductText, "descricao"), col("PEE_QTD", "quantidade"),
           col("PEE_VALCUSTO", "valorcusto"), col("PEE_VALVENDA", "valorvenda"),
           col("PEE_VALDESC", "valordesconto"), col("PEE_VALTOTAL", "valortotal"),
           col("PEE_VALMINIMO", "valorminimo"), flag("PEE_CONTESTQ", "baixaestoque")},
          "", KeptKey::None, ""}}});

    return plan;
}

}  // namespace

// A function-local static, built on the first call (once even with concurrent first callers, as
// C++11 guarantees) and returned as the same reference on every later call.
const std::vector<SourcePlan>& migrationPlan() {
    static const std::vector<SourcePlan> plan = makePlan();
    return plan;
}

// Columns and markers grow in step, with a separator before every entry but the first; for
// TIPOPRODUTO this gives INSERT INTO TIPOPRODUTO (TP_CODTIPO, TP_DESCRICAO, TP_USOOS) VALUES (?,
// ?, ?) RETURNING TP_ID.
std::string insertText(const TablePlan& table) {
    std::string columns, markers;
    for (const auto& p : table.parameters) {
        if (!columns.empty()) {
            columns += ", ";
            markers += ", ";
        }
        columns += p.targetColumn;
        markers += '?';
    }
    std::string sql = "INSERT INTO " + table.targetTable + " (" + columns + ") VALUES (" + markers + ")";
    // Targets that keep no key, such as both applied-parts tables with their empty keyColumn, get
    // no RETURNING, so nothing is read back for them.
    if (table.kept != KeptKey::None) sql += " RETURNING " + table.keyColumn;
    return sql;
}

}  // namespace carrelo::bench
