// TransferePecasAplicadas: pecasaplicadas -> PECASMANUAL ("0000") or
// PECASESTOQUE (any other code); "S/COd" is not copied. Each part finds its
// service order by number and, for stock parts, its product by description.
// The last link: when it returns, the run is over.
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

// Every order with the number, each with the product whose description is the
// key or the text as the products link stored it (the key's match first), or
// once with no product.
constexpr std::string_view kLookup[] = {
    "select O.OS_ID, O.OS_CODORDEM, P.PRO_ID, P.PRO_DESCRICAO",
    "from ORDEMSERVICO O",
    "left join PRODUTOS P on P.PRO_DESCRICAO in (:PRO_CHAVE, :PRO_TEXTO)",
    "where O.OS_CODORDEM = :OS_CODORDEM",
    "order by iif(P.PRO_DESCRICAO = :PRO_PREFERIDA, 0, 1)",
};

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

// Every amount goes through the editor maoobra (see TransferContext), the empty
// text included (0). A currency column's own amount is exact to the
// ten-thousandth, while its text value keeps 15 significant digits only: the
// parameter gets the amount itself (922337203685477.5807 stays so).
void setAmounts(TransferContext& context, TargetCommand& command, std::span<const Amount> amounts) {
    for (const Amount& a : amounts) {
        const Field amount = context.Sql_Access.field(a.column);
        const std::string cleaned = RemoveSimbolosMoeda(amount.asText(), context.regional);
        const long double value = TextoParaValor(cleaned, context.maoobra);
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

void setManualParameters(TransferContext& context, TargetCommand& command) {
    setOwnManualParameters(context, command);
    command.setFloat("PEM_IDOS", context.ZQryBusca.field("OS_ID").asNumber());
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

void setStockParameters(TransferContext& context, TargetCommand& command) {
    setOwnStockParameters(context, command);
    const TargetQuery& found = context.ZQryBusca;
    command.setFloat("PEE_IDOS", found.field("OS_ID").asNumber());
    const Field product = found.field("PRO_ID");
    command.setFloat("PEE_IDPROD", product.asNumber());
    // The product's description as the target holds it; a part that matches
    // no product keeps its own.
    if (nonEmptyText(product)) command.setText("PEE_DESCRICAO", found.field("PRO_DESCRICAO").asText());
}

// Sets up the lookup of the part's order (by its number) and product.
void setUpLookup(TransferContext& context, double order) {
    const SourceQuery& row = context.Sql_Access;
    // The description as the products link stored it, in the attachment's character set.
    const std::string description =
        context.ZConexao_Firebird.textFromSource(row.field("descricao").asText(), context.regional.codePage);
    const std::string key = lookupKey(description);

    TargetQuery& lookup = context.ZQryBusca;
    lookup.close();
    lookup.clearSql();
    for (std::string_view line : kLookup) lookup.addLine(line);
    lookup.setText("PRO_CHAVE", key);
    lookup.setText("PRO_TEXTO", description);
    lookup.setFloat("OS_CODORDEM", order);
    lookup.setText("PRO_PREFERIDA", key);
}

// The lookup of the part's order and product. False when the order number is
// no number: the lookup cannot run.
bool lookUp(TransferContext& context, std::string& error) {
    try {
        setUpLookup(context, lookupNumberOrThrow(context.Sql_Access.field("codos").asText(), context.regional));
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    context.ZQryBusca.open();
    return true;
}

RowOutcome partRow(TransferContext& context, TableCounts&) {
    const std::string code = context.Sql_Access.field("codpeca").asText();
    // Nothing of such a row is written, so it needs no lookup either.
    if (code == "S/COd") return skipRow(context, RowProblem::PartWithoutCode);
    const bool manual = code == "0000";
    const std::string_view caption = manual ? kManualCaption : kStockCaption;

    std::string error;
    if (!lookUp(context, error)) {
        // A failure of this row only: its box, then the next row.
        reportRowError(context, caption, error, {}, RowProblem::LookupFailed);
        return RowOutcome::Failed;
    }
    if (manual) {
        return insertAndCommit(
            context, {.caption = caption,
                      .insertLines = kManualInsert,
                      .setParameters = [&](TargetCommand& command) { setManualParameters(context, command); }});
    }
    return insertAndCommit(
        context, {.caption = caption,
                  .insertLines = kStockInsert,
                  .setParameters = [&](TargetCommand& command) { setStockParameters(context, command); }});
}

// In a batch, the block looks the order and the product up with the lookup's
// own text and takes the keys as the row-by-row path does: 0 for what it did
// not find, and the product's description when there is a product.
constexpr std::string_view kBlockLocals[] = {
    "PEM_IDOS TYPE OF COLUMN PECASMANUAL.PEM_IDOS",
    "PEE_IDOS TYPE OF COLUMN PECASESTOQUE.PEE_IDOS",
    "PEE_IDPROD TYPE OF COLUMN PECASESTOQUE.PEE_IDPROD",
    "FOUND_OS_ID TYPE OF COLUMN ORDEMSERVICO.OS_ID",
    "FOUND_OS_CODORDEM TYPE OF COLUMN ORDEMSERVICO.OS_CODORDEM",
    "FOUND_PRO_ID TYPE OF COLUMN PRODUTOS.PRO_ID",
    "FOUND_PRO_DESCRICAO TYPE OF COLUMN PRODUTOS.PRO_DESCRICAO",
};

// The kinds of rows, in the order of the block's INSERTs.
constexpr Lines kInserts[] = {kManualInsert, kStockInsert};
constexpr int kManual = 0;
constexpr int kStock = 1;

BatchStep partInBatch(TransferContext& context, TableCounts&, int& kind) {
    const std::string code = context.Sql_Access.field("codpeca").asText();
    if (code == "S/COd") {
        skipRow(context, RowProblem::PartWithoutCode);
        return BatchStep::Skipped;
    }
    // An order number that is no number fails the row: the row-by-row path says so.
    setUpLookup(context, lookupNumberOrThrow(context.Sql_Access.field("codos").asText(), context.regional));
    if (code == "0000") {
        kind = kManual;
        setUpInsert(context, kManualInsert, [&](TargetCommand& command) { setOwnManualParameters(context, command); });
    } else {
        kind = kStock;
        setUpInsert(context, kStockInsert, [&](TargetCommand& command) { setOwnStockParameters(context, command); });
    }
    return BatchStep::Send;
}

constexpr BatchedRows kBatched{
    .lookup = kLookup,
    .lookupInto = ":FOUND_OS_ID, :FOUND_OS_CODORDEM, :FOUND_PRO_ID, :FOUND_PRO_DESCRICAO",
    .locals = kBlockLocals,
    .prelude = "PEM_IDOS = COALESCE(FOUND_OS_ID, 0); PEE_IDOS = PEM_IDOS;\n"
               "PEE_IDPROD = COALESCE(FOUND_PRO_ID, 0);\n"
               "IF (FOUND_PRO_ID IS NOT NULL) THEN PEE_DESCRICAO = FOUND_PRO_DESCRICAO;",
    .inserts = kInserts,
    .stopsAtFailure = false,
    .prepare = partInBatch,
    .leftOut = nullptr,
};

}  // namespace

const TableTransfer TransferePecasAplicadas{
    .sourceTable = "pecasaplicadas",
    .resetsBar = true,
    .startLine = "Iniciando transferência de peças aplicadas no conserto",
    .processesMessagesAfterStart = true,
    .selectLines = source_selects::pecasaplicadas,
    .foundSuffix = " de peças aplicadas em conserto",
    .restartsCounter = false,
    .row = partRow,
    .closesLookup = true,
    .transferredSuffix = " de peças aplicadas.",
    .extraClosingLines = nullptr,
    .endLine = "Transferência dos registros de peças aplicadas concluída",
    .batched = &kBatched,
};

}  // namespace carrelo
