// TransfereProdutos: produto -> PRODUTOS, renumbered 1, 2, 3, ... in the order
// of the old code (a failed row uses up its code). The applied parts find
// their product later by PRO_DESCRICAO.
#include <string_view>

#include "transfer/parameters.h"
#include "transfer/source_selects.h"
#include "transfer/row_guard.h"
#include "transfer/table_transfer.h"
#include "transfer/transfer_context.h"

namespace carrelo {

namespace {

// The product transfer writes to this one table only, and kInserts below holds exactly one
// statement to match it.
constexpr std::string_view kTargets[] = {"PRODUTOS"};

// The statement is kept as fragments that break only after a comma or a parenthesis. It names 30
// columns, while kParameters sets 28 of them. To add a column, put it in both the column list and
// the values list here, and add a kParameters entry unless it should stay NULL. PRO_LOCALEST and
// PRO_LOCALVEND both read armazenado, and PRO_QTDMAX and PRO_QTDEST both read quantidadeestoque.
constexpr std::string_view kInsert[] = {
    "insert into PRODUTOS(PRO_CODPROD,PRO_CODEAN13,PRO_CODNCM,",
    "PRO_DTENTRADA,PRO_DTALTERADA,PRO_DTVENDA,PRO_DESCRICAO,PRO_EQUIVALENTE,",
    "PRO_LOCALEST,PRO_LOCALVEND,PRO_QTDLOTE,PRO_QTDMAX,PRO_QTDEST,PRO_QTDMIN,PRO_ESTOQUE,PRO_IDFABRICANTE,",
    "PRO_IDFORNECEDOR,PRO_IDMARCA,PRO_IDCOR,PRO_UN,PRO_IDGRUPO,PRO_IDSUBGRUPO,",
    "PRO_VALCUSTO,PRO_VALVENDA,PRO_VALMINIMO,PRO_VALDESCONTO,PRO_IDFISCAL,PRO_IDTRIBUTO,PRO_FOTO,PRO_PROEXCLUIDO)",
    "values(:PRO_CODPROD,:PRO_CODEAN13,:PRO_CODNCM,",
    ":PRO_DTENTRADA,:PRO_DTALTERADA,:PRO_DTVENDA,:PRO_DESCRICAO,:PRO_EQUIVALENTE,",
    ":PRO_LOCALEST,:PRO_LOCALVEND,:PRO_QTDLOTE,:PRO_QTDMAX,:PRO_QTDEST,:PRO_QTDMIN,:PRO_ESTOQUE,:PRO_IDFABRICANTE,",
    ":PRO_IDFORNECEDOR,:PRO_IDMARCA,:PRO_IDCOR,:PRO_UN,:PRO_IDGRUPO,:PRO_IDSUBGRUPO,",
    ":PRO_VALCUSTO,:PRO_VALVENDA,:PRO_VALMINIMO,:PRO_VALDESCONTO,:PRO_IDFISCAL,:PRO_IDTRIBUTO,:PRO_FOTO,:PRO_PROEXCLUIDO)",
};

// :PRO_DTVENDA and :PRO_FOTO are never set: NULL.
constexpr Parameter kParameters[] = {
    {"PRO_CODPROD", From::Counter},
    {"PRO_CODEAN13", From::GuardedText, "codean13"},
    {"PRO_CODNCM", From::GuardedNumber, "codncm"},
    {"PRO_DTENTRADA", From::Today},
    {"PRO_DTALTERADA", From::Today},
    {"PRO_ESTOQUE", From::SmallIntConstant, {}, 1},
    {"PRO_DESCRICAO", From::Text, "descricao"},
    {"PRO_EQUIVALENTE", From::Text, "equivalente"},
    {"PRO_LOCALEST", From::Text, "armazenado"},
    {"PRO_LOCALVEND", From::Text, "armazenado"},
    {"PRO_QTDLOTE", From::GuardedNumber, "quantidadeembalagem"},
    {"PRO_QTDMAX", From::GuardedNumber, "quantidadeestoque"},
    {"PRO_QTDEST", From::GuardedNumber, "quantidadeestoque"},
    {"PRO_QTDMIN", From::GuardedNumber, "quantidademinima"},
    {"PRO_IDFABRICANTE", From::FloatConstant, {}, 0},
    {"PRO_IDFORNECEDOR", From::FloatConstant, {}, 0},
    {"PRO_IDMARCA", From::FloatConstant, {}, 0},
    {"PRO_IDCOR", From::FloatConstant, {}, 0},
    {"PRO_UN", From::Text, "unidade"},
    {"PRO_IDGRUPO", From::FloatConstant, {}, 0},
    {"PRO_IDSUBGRUPO", From::FloatConstant, {}, 0},
    {"PRO_VALCUSTO", From::Currency, "precocusto"},
    {"PRO_VALVENDA", From::Currency, "precovenda"},
    {"PRO_VALMINIMO", From::CurrencyOrZero, "precominimo"},
    {"PRO_VALDESCONTO", From::CurrencyOrZero, "valordesconto"},
    {"PRO_IDFISCAL", From::FloatConstant, {}, 0},
    {"PRO_IDTRIBUTO", From::FloatConstant, {}, 0},
    {"PRO_PROEXCLUIDO", From::Flag, "excluidos"},
};

// Wraps the single insert statement as a one-element list for the inserts field, just as kTargets
// lists a single table.
constexpr Lines kInserts[] = {kInsert};

// Passed as the caption for every product row that productRow hands to insertAndCommit.
constexpr std::string_view kCaption = "Impossível incluir ou salvar registro produto";

// Hands insertAndCommit the caption, the insert fragments and a callback, and that callback fills
// the statement's placeholders by calling setParameters with this same context and kParameters.
// The TableCounts argument is unnamed and not used.
RowResult productRow(TransferContext& context, TableCounts&) {
    return insertAndCommit(
        context, {.caption = kCaption,
                  .insertLines = kInsert,
                  .setParameters = [&](TargetCommand& command) { setParameters(context, command, kParameters); }});
}

}  // namespace

// The batched path is instantiated with the same kInsert and kParameters that productRow uses, so
// a change to either array reaches both the row-by-row path and the batched path. reportKey pairs
// the label Produto with the source column codpeca. restartsCounter is set for this transfer.
extern const TableTransfer TransfereProdutos{
    .sourceTable = "produto",
    .targetTables = kTargets,
    .reportTitle = "Produtos",
    .reportKey = {"Produto", "codpeca"},
    .resetsBar = true,
    .startLine = "Iniciando transferência produto",
    .processesMessagesAfterStart = false,
    .selectLines = source_selects::produto,
    .foundSuffix = " produto",
    .restartsCounter = true,
    .inserts = kInserts,
    .row = productRow,
    .lookup = nullptr,
    .transferredSuffix = " registros de produtos.",
    .extraClosingLines = nullptr,
    .endLine = "Transferência dos registros de produtos concluída",
    .batched = &PlainBatchedRows<kInsert, kParameters>::rows,
};

}  // namespace carrelo
