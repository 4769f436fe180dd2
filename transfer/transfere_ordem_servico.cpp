// TransfereOrdemServico: ordemservico -> ORDEMSERVICO. Each order finds its
// client (by code), device type and brand (by text) among the rows the earlier
// links wrote. An order without a client code, or whose client is not there,
// is skipped and counted; an order that fails ends the chain after its box.
#include <cstdint>
#include <string>
#include <string_view>

#include "db/source_query.h"
#include "db/target_connection.h"
#include "db/target_statement.h"
#include "transfer/parameters.h"
#include "transfer/source_selects.h"
#include "transfer/transfer_pattern.h"

namespace carrelo {

namespace {

// The client by its code; brand and type by the lookup key or by the text as
// the earlier links stored it, the key's match first. Outer joins that do not
// involve the client: a missing brand or type still finds the client.
constexpr std::string_view kLookup[] = {
    "select T.TP_ID, T.TP_DESCRICAO, M.MA_ID, M.MA_NOME, C.CLI_ID, C.CLI_COD",
    "from CLIENTES C",
    "left join MARCAS M on M.MA_NOME in (:MA_CHAVE, :MA_TEXTO)",
    "left join TIPOPRODUTO T on T.TP_DESCRICAO in (:TP_CHAVE, :TP_TEXTO)",
    "where C.CLI_COD = :CLI_COD",
    "order by iif(M.MA_NOME = :MA_PREFERIDA, 0, 1), iif(T.TP_DESCRICAO = :TP_PREFERIDA, 0, 1)",
};

constexpr std::string_view kInsert[] = {
    "Insert into ORDEMSERVICO (OS_IDCLI, OS_IDTEC, OS_CONSERTO,",
    "OS_GARANTIA, OS_FABRICA, OS_CODORDEM, OS_CODFABRICA, OS_DTENTRADA,",
    "OS_DTSAIDA, OS_IDTIPO, OS_IDMARCA, OS_MODELO, OS_IDCOR, OS_NSERIE,",
    "OS_APARENCIA,OS_DTCONTATO, OS_ACESSORIO, OS_DEFEITO, OS_LOCAL,",
    "OS_VALESTOQUE, OS_VALMAOOBRA, OS_VALTOTAL,OS_OBS,",
    "OS_SERVICOEXECUTADO, OS_SERVICOREAL, OS_DEFCONSTATADO, OS_INDECISO,",
    "OS_CONSERTADO, OS_ORCAMENTO, OS_AGUARDAPECA, OS_SEMPECA, OS_SEMDEFEITO,",
    "OS_APROVADO, OS_RECUSADO,OS_DEVOLVER, OS_SAIDAOFICINA ,OS_OSEXCLUIDA,",
    "OS_BLOQUEADA)",
    "Values (:OS_IDCLI, :OS_IDTEC, :OS_CONSERTO,",
    " :OS_GARANTIA,:OS_FABRICA, :OS_CODORDEM, :OS_CODFABRICA, :OS_DTENTRADA,",
    ":OS_DTSAIDA, :OS_IDTIPO, :OS_IDMARCA, :OS_MODELO, :OS_IDCOR, :OS_NSERIE,",
    ":OS_APARENCIA, :OS_DTCONTATO ,:OS_ACESSORIO, :OS_DEFEITO, :OS_LOCAL,",
    ":OS_VALESTOQUE, :OS_VALMAOOBRA, :OS_VALTOTAL,:OS_OBS,",
    ":OS_SERVICOEXECUTADO,:OS_SERVICOREAL,:OS_DEFCONSTATADO, :OS_INDECISO, ",
    ":OS_CONSERTADO, :OS_ORCAMENTO, :OS_AGUARDAPECA,:OS_SEMPECA, :OS_SEMDEFEITO,",
    ":OS_APROVADO,:OS_RECUSADO,:OS_DEVOLVER, :OS_SAIDAOFICINA, :OS_OSEXCLUIDA ,",
    ":OS_BLOQUEADA)",
};

// Parameters 1 to 6, before the dates.
constexpr Parameter kFlagsBeforeDates[] = {
    {"OS_CONSERTO", From::SmallIntConstant, {}, 1},
    {"OS_GARANTIA", From::Flag, "GARANTIA"},
    {"OS_FABRICA", From::SmallIntConstant, {}, 0},
    {"OS_APROVADO", From::Flag, "Aprovado"},
    {"OS_RECUSADO", From::Flag, "Recusado"},
    {"OS_INDECISO", From::Flag, "Contato"},
};

// Parameters 10 to 12, after the dates.
constexpr Parameter kCodes[] = {
    {"OS_SAIDAOFICINA", From::Flag, "Saida"},
    {"OS_CODFABRICA", From::GuardedNumber, "CodFabrica"},
    {"OS_CODORDEM", From::GuardedNumber, "CodOs"},
};

// Parameters 16 to 25, after the three ids of the lookup.
constexpr Parameter kTexts[] = {
    {"OS_MODELO", From::Text, "Modelo"},
    {"OS_APARENCIA", From::Text, "estadoaparelho"},
    {"OS_ACESSORIO", From::Text, "Acessorio"},
    {"OS_NSERIE", From::Text, "numeroserie"},
    {"OS_DEFEITO", From::Text, "sintoma"},
    {"OS_OBS", From::Text, "observacao"},
    {"OS_DEFCONSTATADO", From::Text, "defeitoreal"},
    {"OS_SERVICOEXECUTADO", From::Text, "servicoexecutado"},
    {"OS_SERVICOREAL", From::Text, "servicoreal"},
    {"OS_LOCAL", From::Text, "armazenado"},
};

// Parameters 29 to 34, after the three amounts. :OS_IDTEC, :OS_IDCOR,
// :OS_SEMPECA and :OS_SEMDEFEITO are never set: NULL.
constexpr Parameter kFlagsAfterAmounts[] = {
    {"OS_CONSERTADO", From::Flag, "CONSERTADO"},
    {"OS_ORCAMENTO", From::Flag, "ORCAMENTO"},
    {"OS_AGUARDAPECA", From::Flag, "AGUARDAPECA"},
    {"OS_DEVOLVER", From::Flag, "DEVOLVER"},
    {"OS_OSEXCLUIDA", From::Flag, "EXCLUIDOS"},
    {"OS_BLOQUEADA", From::Flag, "ordembloqueada"},
};

constexpr std::string_view kCaption = "Impossível INCLUIR ordem servico";

std::string rowPart(const TransferContext& context) {
    return "os:" + context.Sql_Access.field("CodOs").asText();
}

// Sets up the lookup of the row's client (by its code, a number), brand and type.
void setUpLookup(TransferContext& context, double code) {
    const SourceQuery& row = context.Sql_Access;
    // The texts as the earlier links stored them, in the attachment's character set.
    const TargetConnection& target = context.ZConexao_Firebird;
    const std::string brand = target.textFromSource(row.field("marca").asText(), context.regional.codePage);
    const std::string type = target.textFromSource(row.field("tipo").asText(), context.regional.codePage);
    const std::string brandKey = lookupKey(brand);
    const std::string typeKey = lookupKey(type);

    TargetQuery& lookup = context.ZQryBusca;
    lookup.close();
    lookup.clearSql();
    for (std::string_view line : kLookup) lookup.addLine(line);
    lookup.setText("MA_CHAVE", brandKey);
    lookup.setText("MA_TEXTO", brand);
    lookup.setText("TP_CHAVE", typeKey);
    lookup.setText("TP_TEXTO", type);
    lookup.setFloat("CLI_COD", code);
    lookup.setText("MA_PREFERIDA", brandKey);
    lookup.setText("TP_PREFERIDA", typeKey);
}

// The lookup of the row's client, brand and type. False when the client code is
// no number: the lookup cannot run.
bool lookUp(TransferContext& context, const std::string& clientCode, std::string& error) {
    try {
        setUpLookup(context, lookupNumberOrThrow(clientCode, context.regional));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    context.ZQryBusca.open();
    return true;
}

// Every parameter but the three keys that the lookup finds.
void setOwnParameters(TransferContext& context, TargetCommand& command) {
    const SourceQuery& row = context.Sql_Access;
    DateConverter& dtcadastro = context.dtcadastro;

    setParameters(context, command, kFlagsBeforeDates);
    // Each date from its own column only: an empty one is the "no date" 0,
    // never a date an earlier order or column left in the editor. A time of
    // day does not cost the date.
    dtcadastro.put(dateTextOf(row.field("Dataentrada"), context.regional));
    command.setDate("OS_DTENTRADA", static_cast<std::int32_t>(dtcadastro.value()));
    const std::string leaving = dateTextOf(row.field("DataSaida"), context.regional);
    dtcadastro.put(leaving);
    if (!leaving.empty()) command.setDate("OS_DTSAIDA", static_cast<std::int32_t>(dtcadastro.value()));
    dtcadastro.put(dateTextOf(row.field("datacontato"), context.regional));
    command.setDate("OS_DTCONTATO", static_cast<std::int32_t>(dtcadastro.value()));

    setParameters(context, command, kCodes);
    setParameters(context, command, kTexts);
    // The amounts go as the editors' texts: the source text without currency
    // symbols, or zero with two decimals when nothing is left. The parts'
    // value goes through maoobra as well (see TransferContext).
    context.maoobra.put(RemoveSimbolosMoeda(row.field("valorpecas").asText(), context.regional));
    command.setSourceText("OS_VALESTOQUE", context.maoobra.text());
    context.maoobra.put(RemoveSimbolosMoeda(row.field("maoobra").asText(), context.regional));
    command.setSourceText("OS_VALMAOOBRA", context.maoobra.text());
    context.totalpagar.put(RemoveSimbolosMoeda(row.field("valorpagar").asText(), context.regional));
    command.setSourceText("OS_VALTOTAL", context.totalpagar.text());

    setParameters(context, command, kFlagsAfterAmounts);
}

void setParametersOfOrder(TransferContext& context, TargetCommand& command) {
    setOwnParameters(context, command);
    const TargetQuery& found = context.ZQryBusca;
    command.setFloat("OS_IDCLI", found.field("CLI_ID").asNumber());
    const Field type = found.field("TP_ID");
    if (nonEmptyText(type)) command.setFloat("OS_IDTIPO", type.asNumber());
    const Field brand = found.field("MA_ID");
    if (nonEmptyText(brand)) command.setFloat("OS_IDMARCA", brand.asNumber());
}

RowOutcome orderRow(TransferContext& context, TableCounts& counts) {
    const std::string clientCode = context.Sql_Access.field("codcliente").asText();
    if (clientCode.empty()) {
        ++counts.withoutClientCode;
        return skipRow(context, RowProblem::WithoutClientCode);
    }
    std::string error;
    if (!lookUp(context, clientCode, error)) {
        // Like a failed order: its box, and the chain ends.
        reportRowError(context, kCaption, error, rowPart(context), RowProblem::LookupFailed);
        return RowOutcome::EndChain;
    }
    if (!nonEmptyText(context.ZQryBusca.field("CLI_ID"))) {
        ++counts.clientNotFound;
        return skipRow(context, RowProblem::ClientNotFound);
    }
    const bool written = guardedInsert(
        context, {.caption = kCaption,
                  .insertLines = kInsert,
                  .setParameters = [&](TargetCommand& command) { setParametersOfOrder(context, command); },
                  .rowPart = [&] { return rowPart(context); }});
    if (!written) return RowOutcome::EndChain;
    context.commits.rowDone(true);
    return RowOutcome::Written;
}

// In a batch, the block looks the keys up with the lookup's own text, leaves
// out an order whose client is not there, and takes the keys as the row by
// row path does: the client's, and the type's and the brand's or NULL.
constexpr std::string_view kBlockLocals[] = {
    "OS_IDCLI TYPE OF COLUMN ORDEMSERVICO.OS_IDCLI",
    "OS_IDTIPO TYPE OF COLUMN ORDEMSERVICO.OS_IDTIPO",
    "OS_IDMARCA TYPE OF COLUMN ORDEMSERVICO.OS_IDMARCA",
    "FOUND_TP_ID TYPE OF COLUMN TIPOPRODUTO.TP_ID",
    "FOUND_TP_DESCRICAO TYPE OF COLUMN TIPOPRODUTO.TP_DESCRICAO",
    "FOUND_MA_ID TYPE OF COLUMN MARCAS.MA_ID",
    "FOUND_MA_NOME TYPE OF COLUMN MARCAS.MA_NOME",
    "FOUND_CLI_ID TYPE OF COLUMN CLIENTES.CLI_ID",
    "FOUND_CLI_COD TYPE OF COLUMN CLIENTES.CLI_COD",
};

constexpr Lines kInserts[] = {kInsert};

BatchStep orderInBatch(TransferContext& context, TableCounts& counts, int&) {
    const std::string clientCode = context.Sql_Access.field("codcliente").asText();
    if (clientCode.empty()) {
        ++counts.withoutClientCode;
        skipRow(context, RowProblem::WithoutClientCode);
        return BatchStep::Skipped;
    }
    // A code that is no number ends the chain: the row-by-row path says so.
    setUpLookup(context, lookupNumberOrThrow(clientCode, context.regional));
    setUpInsert(context, kInsert, [&](TargetCommand& command) { setOwnParameters(context, command); });
    return BatchStep::Send;
}

void clientNotFound(TransferContext& context, TableCounts& counts) {
    ++counts.clientNotFound;
    skipRow(context, RowProblem::ClientNotFound);
}

constexpr BatchedRows kBatched{
    .lookup = kLookup,
    .lookupInto = ":FOUND_TP_ID, :FOUND_TP_DESCRICAO, :FOUND_MA_ID, :FOUND_MA_NOME, :FOUND_CLI_ID, :FOUND_CLI_COD",
    .locals = kBlockLocals,
    .prelude = "IF (FOUND_CLI_ID IS NULL) THEN BEGIN OUTCOME = 1; EXIT; END\n"
               "OS_IDCLI = FOUND_CLI_ID; OS_IDTIPO = FOUND_TP_ID; OS_IDMARCA = FOUND_MA_ID;",
    .inserts = kInserts,
    .stopsAtFailure = true,
    .prepare = orderInBatch,
    .leftOut = clientNotFound,
};

std::vector<std::string> closingLines(const TableCounts& counts) {
    return {
        "Não foram transferidos " + std::to_string(counts.withoutClientCode) + " por falta do código do cliente.",
        "Não foram transferidos " + std::to_string(counts.clientNotFound) + " por cliente não encontrado.",
    };
}

}  // namespace

const TableTransfer TransfereOrdemServico{
    .sourceTable = "ordemservico",
    .resetsBar = true,
    .startLine = "Iniciando transferência de registros de ordem serviço",
    .processesMessagesAfterStart = true,
    .selectLines = source_selects::ordemservico,
    .foundSuffix = " registros de ordem serviço",
    .restartsCounter = false,
    .row = orderRow,
    .closesLookup = true,
    .transferredSuffix = " registros de ordem serviço.",
    .extraClosingLines = closingLines,
    .endLine = "Transferência dos registros de ordem serviço concluída",
    .batched = &kBatched,
};

}  // namespace carrelo
