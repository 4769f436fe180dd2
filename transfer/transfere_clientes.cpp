// TransfereClientes: cliente -> CLIENTES. The first table transfer; it keeps
// Bar where it was. CLI_COD is what the service orders find their client by
// later.
#include <string>
#include <string_view>

#include "db/source_query.h"
#include "transfer/parameters.h"
#include "transfer/source_selects.h"
#include "transfer/row_guard.h"
#include "transfer/table_transfer.h"
#include "transfer/transfer_context.h"

namespace carrelo {

namespace {

// The only target table, so this transfer writes to nothing but CLIENTES.
constexpr std::string_view kTargets[] = {"CLIENTES"};

// Each named parameter here has one entry of the same name in kParameters: 15 in all.
constexpr std::string_view kInsert[] = {
    "Insert into CLIENTES (CLI_COD,CLI_NOME, CLI_DTCAD,",
    "CLI_END, CLI_CEP, CLI_NCASA, CLI_COMPLEMENTO, CLI_BAIRRO,",
    "CLI_CIDADE, CLI_UF, CLI_TEL1, CLI_TEL2, CLI_TEL3 ,CLI_EMAIL, CLI_SITE)",
    "Values (:CLI_COD, :CLI_NOME, :CLI_DTCAD,",
    ":CLI_END, :CLI_CEP, :CLI_NCASA, :CLI_COMPLEMENTO, :CLI_BAIRRO,",
    ":CLI_CIDADE, :CLI_UF, :CLI_TEL1, :CLI_TEL2, :CLI_TEL3, :CLI_EMAIL, :CLI_SITE )",
};

// Each entry maps a parameter to its source column and how that value is converted. Parameters are
// set by name, so this order need not follow the INSERT's column order. CLI_COD is taken as a
// number because service orders later look their client up by it.
constexpr Parameter kParameters[] = {
    {"CLI_DTCAD", From::Date, "DATACADASTRO"},
    {"CLI_COD", From::Number, "CODCLIENTE"},
    {"CLI_NOME", From::Text, "NOMECLIENTE"},
    {"CLI_END", From::Text, "ENDERECO"},
    {"CLI_NCASA", From::Text, "NUMERO"},
    {"CLI_COMPLEMENTO", From::Text, "COMPLEMENTO"},
    {"CLI_CEP", From::Text, "CEP"},
    {"CLI_BAIRRO", From::Text, "BAIRRO"},
    {"CLI_CIDADE", From::Text, "CIDADE"},
    {"CLI_UF", From::Text, "ESTADO"},
    {"CLI_TEL1", From::Text, "TELEFONE"},
    {"CLI_TEL2", From::Text, "TELFAX"},
    {"CLI_TEL3", From::Text, "CELULAR"},
    {"CLI_EMAIL", From::Text, "EMAIL"},
    {"CLI_SITE", From::Text, "SITEBLOG"},
};

// Only one kind of row, index 0, so every client uses kInsert.
constexpr Lines kInserts[] = {kInsert};

constexpr std::string_view kCaption = "Impossível INCLUIR cliente ";

// There is no lookup and no row that is left out: every source row goes straight to one insert and
// commit. The counts are not used.
RowResult clientRow(TransferContext& context, TableCounts&) {
    // rowPart names the failing row in the error box by its source code, for example "CODCLI:42".
    return insertAndCommit(
        context, {.caption = kCaption,
                  .insertLines = kInsert,
                  .setParameters = [&](TargetCommand& command) { setParameters(context, command, kParameters); },
                  .rowPart = [&] { return "CODCLI:" + context.Sql_Access.field("CODCLIENTE").asText(); }});
}

}  // namespace

// The row-by-row path and the batched path are built from the same kInsert and kParameters, so
// both write the same columns.
extern const TableTransfer TransfereClientes{
    .sourceTable = "cliente",
    .targetTables = kTargets,
    .reportTitle = "Clientes",
    .reportKey = {"Cliente", "codcliente"},
    .resetsBar = false,
    .startLine = "Iniciando transferência de registros dos clientes",
    .processesMessagesAfterStart = false,
    .selectLines = source_selects::cliente,
    .foundSuffix = " registros de clientes",
    .restartsCounter = false,
    .inserts = kInserts,
    .row = clientRow,
    .lookup = nullptr,
    .transferredSuffix = " registros de clientes",
    .extraClosingLines = nullptr,
    .endLine = "Transferência dos registros de clientes concluída",
    .batched = &PlainBatchedRows<kInsert, kParameters>::rows,
};

}  // namespace carrelo
