#include "transfer/table_transfer.h"

namespace carrelo {

std::span<const TableTransfer* const> tableTransfers() {
    static const TableTransfer* const transfers[] = {&TransfereClientes,     &TransfereProdutos,
                                                     &TransfereTipoProduto,  &TransfereMarcas,
                                                     &TransfereOrdemServico, &TransferePecasAplicadas};
    return transfers;
}

const TableTransfer* tableTransferOf(std::string_view sourceTable) {
    for (const TableTransfer* transfer : tableTransfers()) {
        if (transfer->sourceTable == sourceTable) return transfer;
    }
    return nullptr;
}

std::vector<std::string> chainTargetTables() {
    std::vector<std::string> tables;
    for (const TableTransfer* transfer : tableTransfers()) {
        for (std::string_view table : transfer->targetTables) tables.emplace_back(table);
    }
    return tables;
}

}  // namespace carrelo
