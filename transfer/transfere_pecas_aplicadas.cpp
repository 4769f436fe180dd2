// TransferePecasAplicadas: pecasaplicadas -> PECASMANUAL ("0000") or
// PECASESTOQUE (any other code); "S/COd" is not copied. Each part finds its
// service order by number and, for stock parts, its product by description.
// The last table transfer: when it returns, the run is over.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

constexpr std::string_view kTargets[] = {"PECASMANUAL", "PECASESTOQUE"};

constexpr std::string_view kManualInsert[] = {
    "Insert into PECASMANUAL(PEM_IDOS, PEM_DESCRICAO, PEM_QTD, PEM_VALCUSTO,",
    "PEM_VALVENDA, PEM_VALDESC, PEM_VALTOTAL )",
    "Values (:PEM_IDOS, :PEM_DESCRICAO, :PEM_QTD, :PEM_VALCUSTO,",
    ":PEM_VALVENDA, :PEM_VALDESC, :PEM_VALTOTAL)",
};

constexpr std::string_view kStockInsert[] = {
    "Insert into PECASESTOQUE(PEE_IDOS,PEE_IDPROD, PEE_DESCRICAO, PEE_QTD, PEE_VALCUSTO,",
    "PEE_VALVENDA, PEE_VALDESC, PEE_VALTOTAL, PEE_VALMINIMO, PEE_CONTESTQ )",
    "Values (:PEE_IDOS,:PEE_IDPROD, :PEE_DESCRICAO, :PEE_QTD, :PEE_VALCUSTO,",
    ":PEE_VALVENDA, :PEE_VALDESC, :PEE_VALTOTAL, :PEE_VALMINIMO, :PEE_CONTESTQ)",
};

// The kinds of rows, in the order of their INSERTs.
constexpr Lines kInserts[] = {kManualInsert, kStockInsert};
constexpr int kManual = 0;
constexpr int kStock = 1;

constexpr std::string_view kManualCaption = "Impossível INCLUIR peças manual";
constexpr std::string_view kStockCaption = "Impossível INCLUIR pesças estoque";

struct Amount {
    std::string_view parameter, column;
};

constexpr Amount kManualAmounts[] = {
    {"PEM_VALCUSTO", "valorcusto"},
    {"PEM_VALDESC", "valordesconto"},
    {"PEM_VALVENDA", "valorvenda"},
    {"PEM_VALTOTAL", "ValorTotal"},
};

constexpr Amount kStockAmounts[] = {
    {"PEE_VALCUSTO", "valorcusto"},   {"PEE_VALDESC", "valordesconto"}, {"PEE_VALVENDA", "valorvenda"},
    {"PEE_VALTOTAL", "valortotal"},   {"PEE_VALMINIMO", "valorminimo"},
};

// Every amount goes through the converter maoobra (see TransferContext), the empty
// text included (0). A currency column's own amount is exact to the
// ten-thousandth, while its text value keeps 15 significant digits only: the
// parameter gets the amount itself (922337203685477.5807 stays so).
void setAmounts(TransferContext& context, TargetCommand& command, std::span<const Amount> amounts) {
    for (const Amount& a : amounts) {
        const Field amount = context.Sql_Access.field(a.column);
        putAmount(amount.asText(), context.converters.maoobra, context.regional);
        const long double value = context.converters.maoobra.value();
        const bool exact = amount.kind == ColumnKind::Currency && !amount.isNull();
        command.setCurrency(a.parameter, exact ? amount.asCurrency() : toTenThousandths(value));
    }
}

// Every parameter but the order's key (which the lookup finds).
void setOwnManualParameters(TransferContext& context, TargetCommand& command) {
    const SourceQuery& row = context.Sql_Access;
    command.setSourceText("PEM_DESCRICAO", row.field("descricao").asText());
    command.setFloat("PEM_QTD", row.field("quantidade").asNumber());
    setAmounts(context, command, kManualAmounts);
}

// Every parameter but the keys that the lookup finds, with the part's own
// description.
void setOwnStockParameters(TransferContext& context, TargetCommand& command) {
    const SourceQuery& row = context.Sql_Access;
    command.setSourceText("PEE_DESCRICAO", row.field("descricao").asText());
    command.setFloat("PEE_QTD", row.field("quantidade").asNumber());
    setAmounts(context, command, kStockAmounts);
    command.setSmallInt("PEE_CONTESTQ", flagOf(row.field("baixaestoque")));
}

// ---- The lookup of the part's service order and product ----

// Every order with the number, each with the product whose description is the
// key or the text as the products' transfer stored it (the key's match
// first), or once with no product.
constexpr FoundColumn kFound[] = {
    {"O", "OS_ID", "ORDEMSERVICO"},
    {"O", "OS_CODORDEM", "ORDEMSERVICO"},
    {"P", "PRO_ID", "PRODUTOS"},
    {"P", "PRO_DESCRICAO", "PRODUTOS"},
};
constexpr std::string_view kLookupFrom[] = {
    "from ORDEMSERVICO O",
    "left join PRODUTOS P on P.PRO_DESCRICAO in (:PRO_CHAVE, :PRO_TEXTO)",
    "where O.OS_CODORDEM = :OS_CODORDEM",
    "order by iif(P.PRO_DESCRICAO = :PRO_PREFERIDA, 0, 1)",
};

// The order by its number; the product by its own texts.
constexpr std::string_view kOrderParameters[] = {"OS_CODORDEM"};
constexpr std::string_view kProductParameters[] = {"PRO_CHAVE", "PRO_TEXTO", "PRO_PREFERIDA"};
constexpr LookupPart kParts[] = {{"O", kOrderParameters}, {"P", kProductParameters}};

// In the block: the keys the INSERTs take (the first row found goes into
// the FOUND_ locals).
constexpr std::string_view kKeyLocals[] = {
    "PEM_IDOS TYPE OF COLUMN PECASMANUAL.PEM_IDOS",
    "PEE_IDOS TYPE OF COLUMN PECASESTOQUE.PEE_IDOS",
    "PEE_IDPROD TYPE OF COLUMN PECASESTOQUE.PEE_IDPROD",
};

// Puts the lookup of the part's order (by its number) and product on ZQryBusca.
void putLookup(TransferContext& context, double order) {
    const SourceQuery& row = context.Sql_Access;
    // The description as the products' transfer stored it, in the attachment's character set.
    const std::string description =
        context.ZConexao_Firebird.textFromSource(row.field("descricao").asText(), context.regional.codePage);
    const std::string key = lookupKey(description);

    TargetQuery& lookup = context.ZQryBusca;
    lookup.close();
    lookup.clearSql();
    for (const std::string& line : lookupSelect(kFound, kLookupFrom)) lookup.addLine(line);
    lookup.setText("PRO_CHAVE", key);
    lookup.setText("PRO_TEXTO", description);
    lookup.setFloat("OS_CODORDEM", order);
    lookup.setText("PRO_PREFERIDA", key);
}

void takeKeys(const FoundRow& found, TargetCommand& command, int kind) {
    if (kind == kManual) {
        command.setFloat("PEM_IDOS", found.field("OS_ID").asNumber());
        return;
    }
    command.setFloat("PEE_IDOS", found.field("OS_ID").asNumber());
    const Field product = found.field("PRO_ID");
    command.setFloat("PEE_IDPROD", product.asNumber());
    // The product's description as the target holds it; a part that matches
    // no product keeps its own.
    if (nonEmptyText(product)) command.setText("PEE_DESCRICAO", found.field("PRO_DESCRICAO").asText());
}

// What a part went in without: its order (the key 0), and for a stock part
// its product (0 too). Without its order no product comes back either.
constexpr int kWithoutOrder = 1;
constexpr int kWithoutProduct = 2;

int markOf(const FoundRow& found, int kind) {
    int mark = nonEmptyText(found.field("OS_ID")) ? 0 : kWithoutOrder;
    if (kind == kStock && !nonEmptyText(found.field("PRO_ID"))) mark |= kWithoutProduct;
    return mark;
}

RowProblem warningOf(int mark, TableCounts& counts) {
    if (mark & kWithoutOrder) ++counts.withoutOrder;
    if (mark & kWithoutProduct) ++counts.withoutProduct;
    if (mark == kWithoutOrder) return RowProblem::WrittenWithoutOrder;
    if (mark == kWithoutProduct) return RowProblem::WrittenWithoutProduct;
    return RowProblem::WrittenWithoutOrderNorProduct;
}

// Both ways, no part is left out: it takes the order's key and the product's,
// 0 for what was not found, and the product's description when there is a
// product. A part written so is counted and listed in the report.
constexpr RowLookup kLookup{
    .columns = kFound,
    .from = kLookupFrom,
    .parts = kParts,
    .numberColumn = "codos",
    .setUp = putLookup,
    .keyLocals = kKeyLocals,
    .found = nullptr,
    .leaveOutInBlock = {},
    .takeKeys = takeKeys,
    .takeKeysInBlock = "PEM_IDOS = COALESCE(FOUND_OS_ID, 0); PEE_IDOS = PEM_IDOS;\n"
                       "PEE_IDPROD = COALESCE(FOUND_PRO_ID, 0);\n"
                       "IF (FOUND_PRO_ID IS NOT NULL) THEN PEE_DESCRICAO = FOUND_PRO_DESCRICAO;",
    .markOf = markOf,
    .markInBlock = "IF (FOUND_OS_ID IS NULL) THEN OUTCOME = -1;\n"
                   "IF (ROW_KIND = 1 AND FOUND_PRO_ID IS NULL) THEN OUTCOME = OUTCOME - 2;",
    .warning = warningOf,
};

// ---- The part's row ----

// A part coded "S/COd" is left out (nothing of it is written, so it needs no
// lookup either); "0000" is a manual part, any other code a stock part.
RowDecision decidePart(const TransferContext& context, TableCounts&) {
    const std::string code = context.Sql_Access.field("codpeca").asText();
    if (code == "S/COd") return RowDecision::leaveOut(RowProblem::PartWithoutCode);
    return RowDecision::insertAs(code == "0000" ? kManual : kStock);
}

void setOwnParameters(TransferContext& context, TargetCommand& command, int kind) {
    if (kind == kManual) setOwnManualParameters(context, command);
    else setOwnStockParameters(context, command);
}

RowResult partRow(TransferContext& context, TableCounts& counts) {
    const RowDecision decision = decidePart(context, counts);
    if (decision.leftOut) return RowResult::skipped(*decision.leftOut);
    const int kind = decision.kind;
    const std::string_view caption = kind == kManual ? kManualCaption : kStockCaption;

    FoundRow found;
    if (const auto error = runLookup(kLookup, context, found)) {
        // A failure of this row only: its box, then the next row.
        return RowResult::failed(reportRowError(context, caption, *error, {}, RowProblem::LookupFailed));
    }
    RowResult result = insertAndCommit(context, {.caption = caption,
                                                 .insertLines = kInserts[kind],
                                                 .setParameters = [&](TargetCommand& command) {
                                                     setOwnParameters(context, command, kind);
                                                     kLookup.takeKeys(found, command, kind);
                                                 }});
    return markedWhenWritten(kLookup, found, kind, counts, std::move(result));
}

// In a batch, the block runs the lookup (kLookup) and takes the keys itself.
BatchRow partInBatch(TransferContext& context, TableCounts& counts) {
    const RowDecision decision = decidePart(context, counts);
    if (decision.leftOut) return {.step = BatchStep::Skipped, .skipped = *decision.leftOut};
    const int kind = decision.kind;
    // An order number that is no number fails the row: the row-by-row path says so.
    setUpLookup(kLookup, context);
    setUpInsert(context, kInserts[kind], [&](TargetCommand& command) { setOwnParameters(context, command, kind); });
    return {.kind = kind};
}

// Parts written without their order or product are among those transferred.
std::vector<std::string> closingLines(const TableCounts& counts) {
    return {
        "Destas, " + std::to_string(counts.withoutOrder) + " gravadas sem ordem de serviço.",
        "Destas, " + std::to_string(counts.withoutProduct) + " gravadas sem produto.",
    };
}

constexpr BatchedRows kBatched{
    .stopsAtFailure = false,
    .prepare = partInBatch,
};

}  // namespace

extern const TableTransfer TransferePecasAplicadas{
    .sourceTable = "pecasaplicadas",
    .targetTables = kTargets,
    .reportTitle = "Peças aplicadas",
    .reportKey = {"OS", "codos", "peça", "codpeca"},
    .resetsBar = true,
    .startLine = "Iniciando transferência de peças aplicadas no conserto",
    .processesMessagesAfterStart = true,
    .selectLines = source_selects::pecasaplicadas,
    .foundSuffix = " de peças aplicadas em conserto",
    .restartsCounter = false,
    .inserts = kInserts,
    .row = partRow,
    .lookup = &kLookup,
    .transferredSuffix = " de peças aplicadas.",
    .extraClosingLines = closingLines,
    .endLine = "Transferência dos registros de peças aplicadas concluída",
    .batched = &kBatched,
};

}  // namespace carrelo
