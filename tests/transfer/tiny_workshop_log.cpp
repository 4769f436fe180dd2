// The status log of a complete run of the generated `tiny` workshop, as the
// operator reads it in the window and the runner prints it.
#include "tests/transfer/tiny_workshop_log.h"

namespace carrelo::test {

namespace {

// Printed once for each of the six transfers, between its "Foram encontrados" and "Foram
// transferidos" lines; one constant keeps all six identical.
constexpr const char* kWait = "Isso pode demorar vários minutos,aguarde e não cancele a transferência.";

}  // namespace

// Built once on first call and returned by reference. Tests compare the status lines with it by
// EXPECT_EQ, so every word, accent, space and full stop, and the order of lines, must match what a
// run prints. The counts agree among themselves: 6 orders found, 4 copied plus 1 and 1 refused; 6
// parts found, 5 copied.
const std::vector<std::string>& tinyWorkshopLog() {
    static const std::vector<std::string> log = {
        "Conectando ao banco de dados Firebird 2.5",
        "Conectado ao Firebird 2.5",
        "Conectando ao banco de dados MS Acces",
        "Conectado Ms Access",
        "Iniciando transferência de registros dos clientes",
        "Foram encontrados 4 registros de clientes",
        kWait,
        "Foram transferidos 4 registros de clientes",
        "Transferência dos registros de clientes concluída",
        "Iniciando transferência produto",
        "Foram encontrados 4 produto",
        kWait,
        "Foram transferidos 4 registros de produtos.",
        "Transferência dos registros de produtos concluída",
        "Iniciando transferência de tipo aparelho",
        "Foram encontrados 3 tipo produto",
        kWait,
        "Foram transferidos 3 registros tipo de produto",
        "Transferência dos registros tipo produto concluída",
        "Iniciando transferência marca aparelho",
        "Foram encontrados 4 marca produto",
        kWait,
        "Foram transferidos 4 registros marca de produto",
        "Transferência dos registros marca produto concluída",
        "Iniciando transferência de registros de ordem serviço",
        "Foram encontrados 6 registros de ordem serviço",
        kWait,
        "Foram transferidos 4 registros de ordem serviço.",
        "Não foram transferidos 1 por falta do código do cliente.",
        "Não foram transferidos 1 por cliente não encontrado.",
        "Transferência dos registros de ordem serviço concluída",
        "Iniciando transferência de peças aplicadas no conserto",
        "Foram encontrados 6 de peças aplicadas em conserto",
        kWait,
        "Foram transferidos 5 de peças aplicadas.",
        "Destas, 0 gravadas sem ordem de serviço.",
        "Destas, 1 gravadas sem produto.",
        "Transferência dos registros de peças aplicadas concluída",
    };
    return log;
}

}  // namespace carrelo::test
