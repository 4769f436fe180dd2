// TransfereOrdemServico: ordemservico -> ORDEMSERVICO. Each order finds its
// client (by code), device type and brand (by text) among the rows the earlier
// table transfers wrote. An order without a client code, or whose client is
// not there, is skipped and counted; an order that fails ends the chain after
// its box.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/source_query.h"
#include "db/target_connection.h"
#include "db/target_statement.h"
#include "transfer/batched_rows.h"
#include "transfer/lookup_memory.h"
#include "transfer/parameters.h"
#include "transfer/row_guard.h"
#include "transfer/row_lookup.h"
#include "transfer/source_selects.h"
#include "transfer/table_transfer.h"
#include "transfer/transfer_context.h"

namespace carrelo {

namespace {

constexpr std::string_view kTargets[] = {"ORDEMSERVICO"};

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

constexpr Lines kInserts[] = {kInsert};

constexpr std::string_view kCaption = "Impossível INCLUIR ordem servico";

std::string rowPart(const TransferContext& context) {
    return "os:" + context.Sql_Access.field("CodOs").asText();
}

// ---- The lookup of the order's client, device type and brand ----

// The client by its code; brand and type by the lookup key or by the text as
// the earlier table transfers stored it, the key's match first. Outer joins
// that do not involve the client: a missing brand or type still finds the
// client.
constexpr FoundColumn kFound[] = {
    {"T", "TP_ID", "TIPOPRODUTO"}, {"T", "TP_DESCRICAO", "TIPOPRODUTO"}, {"M", "MA_ID", "MARCAS"},
    {"M", "MA_NOME", "MARCAS"},    {"C", "CLI_ID", "CLIENTES"},         {"C", "CLI_COD", "CLIENTES"},
};
constexpr std::string_view kLookupFrom[] = {
    "from CLIENTES C",
    "left join MARCAS M on M.MA_NOME in (:MA_CHAVE, :MA_TEXTO)",
    "left join TIPOPRODUTO T on T.TP_DESCRICAO in (:TP_CHAVE, :TP_TEXTO)",
    "where C.CLI_COD = :CLI_COD",
    "order by iif(M.MA_NOME = :MA_PREFERIDA, 0, 1), iif(T.TP_DESCRICAO = :TP_PREFERIDA, 0, 1)",
};

// The client by its code; brand and type each by their own texts.
constexpr std::string_view kClientParameters[] = {"CLI_COD"};
constexpr std::string_view kBrandParameters[] = {"MA_CHAVE", "MA_TEXTO", "MA_PREFERIDA"};
constexpr std::string_view kTypeParameters[] = {"TP_CHAVE", "TP_TEXTO", "TP_PREFERIDA"};
constexpr LookupPart kParts[] = {{"C", kClientParameters}, {"M", kBrandParameters}, {"T", kTypeParameters}};

// In the block: the keys the INSERT takes (the first row found goes into
// the FOUND_ locals).
constexpr std::string_view kKeyLocals[] = {
    "OS_IDCLI TYPE OF COLUMN ORDEMSERVICO.OS_IDCLI",
    "OS_IDTIPO TYPE OF COLUMN ORDEMSERVICO.OS_IDTIPO",
    "OS_IDMARCA TYPE OF COLUMN ORDEMSERVICO.OS_IDMARCA",
};

// Puts the lookup of the row's client (by its code, a number), brand and type on ZQryBusca.
void putLookup(TransferContext& context, double code) {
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
    for (const std::string& line : lookupSelect(kFound, kLookupFrom)) lookup.addLine(line);
    lookup.setText("MA_CHAVE", brandKey);
    lookup.setText("MA_TEXTO", brand);
    lookup.setText("TP_CHAVE", typeKey);
    lookup.setText("TP_TEXTO", type);
    lookup.setFloat("CLI_COD", code);
    lookup.setText("MA_PREFERIDA", brandKey);
    lookup.setText("TP_PREFERIDA", typeKey);
}

bool clientFound(const FoundRow& found) { return nonEmptyText(found.field("CLI_ID")).has_value(); }

void takeKeys(const FoundRow& found, TargetCommand& command, int) {
    command.setFloat("OS_IDCLI", found.field("CLI_ID").asNumber());
    const Field type = found.field("TP_ID");
    if (nonEmptyText(type)) command.setFloat("OS_IDTIPO", type.asNumber());
    const Field brand = found.field("MA_ID");
    if (nonEmptyText(brand)) command.setFloat("OS_IDMARCA", brand.asNumber());
}

// Both ways, an order whose client is not there is left out; the others take
// the client's key, and the type's and the brand's or NULL.
constexpr RowLookup kLookup{
    .columns = kFound,
    .from = kLookupFrom,
    .parts = kParts,
    .numberColumn = "codcliente",
    .setUp = putLookup,
    .keyLocals = kKeyLocals,
    .found = clientFound,
    .leaveOutInBlock = "IF (FOUND_CLI_ID IS NULL) THEN OUTCOME = 1;",
    .leftOutCount = &TableCounts::clientNotFound,
    .leftOutAs = RowProblem::ClientNotFound,
    .takeKeys = takeKeys,
    .takeKeysInBlock = "OS_IDCLI = FOUND_CLI_ID; OS_IDTIPO = FOUND_TP_ID; OS_IDMARCA = FOUND_MA_ID;",
};

// ---- The order's own values ----

// Every parameter but the three keys that the lookup finds.
void setOwnParameters(TransferContext& context, TargetCommand& command) {
    const SourceQuery& row = context.Sql_Access;
    DateConverter& dtcadastro = context.converters.dtcadastro;

    setParameters(context, command, kFlagsBeforeDates);
    // Each date from its own column only: an empty one is the "no date" 0,
    // never a date an earlier order or column left in the converter. A time of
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
    // The amounts go as the converters' texts: the source text without currency
    // symbols and thousands separators, or zero with two decimals when
    // nothing is left. A text that is no amount fails the order. The parts'
    // value goes through maoobra as well (see TransferContext).
    putAmount(row.field("valorpecas").asText(), context.converters.maoobra, context.regional);
    command.setSourceText("OS_VALESTOQUE", context.converters.maoobra.text());
    putAmount(row.field("maoobra").asText(), context.converters.maoobra, context.regional);
    command.setSourceText("OS_VALMAOOBRA", context.converters.maoobra.text());
    putAmount(row.field("valorpagar").asText(), context.converters.totalpagar, context.regional);
    command.setSourceText("OS_VALTOTAL", context.converters.totalpagar.text());

    setParameters(context, command, kFlagsAfterAmounts);
}

void setParametersOfOrder(TransferContext& context, TargetCommand& command, const FoundRow& found) {
    setOwnParameters(context, command);
    kLookup.takeKeys(found, command, 0);
}

// An order without a client code is counted and left out; any other is
// inserted once its client is found (kLookup).
RowDecision decideOrder(const TransferContext& context, TableCounts& counts) {
    if (context.Sql_Access.field("codcliente").asText().empty()) {
        ++counts.withoutClientCode;
        return RowDecision::leaveOut(RowProblem::WithoutClientCode);
    }
    return RowDecision::insertAs(0);
}

RowResult orderRow(TransferContext& context, TableCounts& counts) {
    if (const RowDecision decision = decideOrder(context, counts); decision.leftOut)
        return RowResult::skipped(*decision.leftOut);
    FoundRow found;
    if (const auto error = runLookup(kLookup, context, found)) {
        // Like a failed order: its box, and the chain ends.
        return RowResult::endsChain(
            reportRowError(context, kCaption, *error, rowPart(context), RowProblem::LookupFailed));
    }
    if (!kLookup.found(found)) return RowResult::skipped(leaveOut(kLookup, counts));
    std::optional<RowNote> box = guardedInsert(
        context, {.caption = kCaption,
                  .insertLines = kInsert,
                  .setParameters = [&](TargetCommand& command) { setParametersOfOrder(context, command, found); },
                  .rowPart = [&] { return rowPart(context); }});
    if (box) return RowResult::endsChain(std::move(*box));
    context.commits.rowDone(true);
    return RowResult::written();
}

// In a batch, the block runs the lookup (kLookup) and takes the keys itself.
BatchRow orderInBatch(TransferContext& context, TableCounts& counts) {
    if (const RowDecision decision = decideOrder(context, counts); decision.leftOut)
        return {.step = BatchStep::Skipped, .skipped = *decision.leftOut};
    // A code that is no number ends the chain: the row-by-row path says so.
    setUpLookup(kLookup, context);
    setUpInsert(context, kInsert, [&](TargetCommand& command) { setOwnParameters(context, command); });
    return {};
}

constexpr BatchedRows kBatched{
    .stopsAtFailure = true,
    .prepare = orderInBatch,
};

std::vector<std::string> closingLines(const TableCounts& counts) {
    return {
        "Não foram transferidos " + std::to_string(counts.withoutClientCode) + " por falta do código do cliente.",
        "Não foram transferidos " + std::to_string(counts.clientNotFound) + " por cliente não encontrado.",
    };
}

}  // namespace

extern const TableTransfer TransfereOrdemServico{
    .sourceTable = "ordemservico",
    .targetTables = kTargets,
    .reportTitle = "Ordens de serviço",
    .reportKey = {"OS", "codos"},
    .resetsBar = true,
    .startLine = "Iniciando transferência de registros de ordem serviço",
    .processesMessagesAfterStart = true,
    .selectLines = source_selects::ordemservico,
    .foundSuffix = " registros de ordem serviço",
    .restartsCounter = false,
    .inserts = kInserts,
    .row = orderRow,
    .lookup = &kLookup,
    .transferredSuffix = " registros de ordem serviço.",
    .extraClosingLines = closingLines,
    .endLine = "Transferência dos registros de ordem serviço concluída",
    .batched = &kBatched,
};

}  // namespace carrelo
