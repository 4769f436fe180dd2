// TransfereTipoProduto (porcentecnico -> TIPOPRODUTO) and TransfereMarcas
// (marcaproduto -> MARCAS): one procedure with two sets of texts. Each row is
// renumbered from 1 again; the text is stored exactly as read, and the service
// orders find it later by that text.
#include <string_view>

#include "transfer/parameters.h"
#include "transfer/source_selects.h"
#include "transfer/row_guard.h"
#include "transfer/table_transfer.h"
#include "transfer/transfer_context.h"

namespace carrelo {

namespace {

// porcentecnico -> TIPOPRODUTO
constexpr std::string_view kTypeTargets[] = {"TIPOPRODUTO"};
// There are three columns, each with a same-named placeholder in kTypeParameters. The code goes
// into TP_CODTIPO, and TP_USOOS is filled with the constant 1.
constexpr std::string_view kTypeInsert[] = {
    "Insert into TIPOPRODUTO (TP_CODTIPO,TP_DESCRICAO,TP_USOOS)",
    "Values (:TP_CODTIPO, :TP_DESCRICAO, :TP_USOOS)",
};
// The description is read from a source column written as Tipo, with a capital letter, while the
// other source column names in these files are lower case.
constexpr Parameter kTypeParameters[] = {
    {"TP_CODTIPO", From::Counter},
    {"TP_DESCRICAO", From::Text, "Tipo"},
    {"TP_USOOS", From::SmallIntConstant, {}, 1},
};
// Wraps the one type statement as the list for the inserts field, matching the single table in
// kTypeTargets.
constexpr Lines kTypeInserts[] = {kTypeInsert};
// Passed as the caption for each type row that typeRow sends to insertAndCommit.
constexpr std::string_view kTypeCaption = "Impossível INCLUIR tipo produto";

// marcaproduto -> MARCAS
constexpr std::string_view kBrandTargets[] = {"MARCAS"};
// Follows the same layout as the type statement: a counter code, one text column and a usage
// column fixed at 1 by kBrandParameters.
constexpr std::string_view kBrandInsert[] = {
    "Insert into MARCAS (MA_CODMARCA,MA_NOME,MA_USOOS)",
    "Values (:MA_CODMARCA, :MA_NOME, :MA_USOOS)",
};
// The brand name comes from the source column marcaaparelho and goes into MA_NOME.
constexpr Parameter kBrandParameters[] = {
    {"MA_CODMARCA", From::Counter},
    {"MA_NOME", From::Text, "marcaaparelho"},
    {"MA_USOOS", From::SmallIntConstant, {}, 1},
};
// Wraps the one brand statement as the list for the inserts field, matching kBrandTargets.
constexpr Lines kBrandInserts[] = {kBrandInsert};
constexpr std::string_view kBrandCaption = "Impossível INCLUIR marca";

// typeRow and brandRow differ only in the caption, the statement and the parameter list they pass.
// Each leaves TableCounts unused and lets setParameters fill the placeholders from the shared
// context.
RowResult typeRow(TransferContext& context, TableCounts&) {
    return insertAndCommit(
        context, {.caption = kTypeCaption,
                  .insertLines = kTypeInsert,
                  .setParameters = [&](TargetCommand& command) { setParameters(context, command, kTypeParameters); }});
}

// Works like typeRow, but with the brand caption, the MARCAS statement and kBrandParameters.
RowResult brandRow(TransferContext& context, TableCounts&) {
    return insertAndCommit(
        context, {.caption = kBrandCaption,
                  .insertLines = kBrandInsert,
                  .setParameters = [&](TargetCommand& command) { setParameters(context, command, kBrandParameters); }});
}

}  // namespace

// The row path and the batched path both use kTypeInsert and kTypeParameters, so an edit to either
// array changes both paths. reportKey pairs the label Tipo with the source column codtipo, and
// restartsCounter is set.
extern const TableTransfer TransfereTipoProduto{
    .sourceTable = "porcentecnico",
    .targetTables = kTypeTargets,
    .reportTitle = "Tipos de aparelho",
    .reportKey = {"Tipo", "codtipo"},
    .resetsBar = true,
    .startLine = "Iniciando transferência de tipo aparelho",
    .processesMessagesAfterStart = false,
    .selectLines = source_selects::porcentecnico,
    .foundSuffix = " tipo produto",
    .restartsCounter = true,
    .inserts = kTypeInserts,
    .row = typeRow,
    .lookup = nullptr,
    .transferredSuffix = " registros tipo de produto",
    .extraClosingLines = nullptr,
    .endLine = "Transferência dos registros tipo produto concluída",
    .batched = &PlainBatchedRows<kTypeInsert, kTypeParameters>::rows,
};

// Matches TransfereTipoProduto field for field, apart from the source table, the texts and the
// brand arrays. When a field is changed in one of the two transfers, check the same field in the
// other. reportKey here pairs Marca with codmarca.
extern const TableTransfer TransfereMarcas{
    .sourceTable = "marcaproduto",
    .targetTables = kBrandTargets,
    .reportTitle = "Marcas",
    .reportKey = {"Marca", "codmarca"},
    .resetsBar = true,
    .startLine = "Iniciando transferência marca aparelho",
    .processesMessagesAfterStart = false,
    .selectLines = source_selects::marcaproduto,
    .foundSuffix = " marca produto",
    .restartsCounter = true,
    .inserts = kBrandInserts,
    .row = brandRow,
    .lookup = nullptr,
    .transferredSuffix = " registros marca de produto",
    .extraClosingLines = nullptr,
    .endLine = "Transferência dos registros marca produto concluída",
    .batched = &PlainBatchedRows<kBrandInsert, kBrandParameters>::rows,
};

}  // namespace carrelo
