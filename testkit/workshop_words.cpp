/*
 * Holds fixed pools of Portuguese-language sample text for a repair workshop: given names and
 * surnames, street addresses and cities, appliances and brands, spare parts with their sizes,
 * stock units and storage places, and the wording of service orders. Each pool is a constexpr
 * array in an unnamed namespace, and each is exposed exactly once below through a read-only
 * std::span of the same element type. Callers get size() and indexing but cannot change or grow
 * the data. Two pools hold records rather than strings: City entries bundle two strings with two
 * integers, and PartKind entries pair a part label with one of the size arrays declared before
 * them. No function runs here, and nothing is written after initialization.
 */
#include "testkit/workshop_words.h"

namespace carrelo::testkit::words {

namespace {

// Forty masculine given names, the same count as kFemaleNames below. Many carry accented letters,
// so with a UTF-8 execution character set size() counts bytes, not letters. For example, "Fogão"
// in kDeviceTypes has 5 letters but 6 bytes. Code that pads, aligns or truncates any of these
// strings by size() has to allow for that.
constexpr std::string_view kMaleNames[] = {
    "José",    "João",   "Antônio",  "Francisco", "Carlos",    "Paulo",  "Pedro",   "Lucas",
    "Luiz",    "Marcos", "Luís",     "Gabriel",   "Rafael",    "Daniel", "Marcelo", "Bruno",
    "Eduardo", "Felipe", "Raimundo", "Rodrigo",   "Sebastião", "Fábio",  "Sérgio",  "Márcio",
    "Rogério", "Otávio", "Vinícius", "Júlio",     "Cássio",    "Mário",  "Geraldo", "Benedito",
    "Joaquim", "Valdir", "Wagner",   "Anderson",  "Cláudio",   "Édson",  "Nélson",  "Ângelo"};

// Forty feminine given names. "Conceição" appears here and again in kSurnames, so if a name is put
// together by drawing from both pools independently, the same word can come up twice.
constexpr std::string_view kFemaleNames[] = {
    "Maria",    "Ana",       "Francisca", "Antônia", "Adriana", "Juliana", "Márcia",
    "Fernanda", "Patrícia",  "Aline",     "Sandra",  "Camila",  "Amanda",  "Bruna",
    "Jéssica",  "Letícia",   "Júlia",     "Luciana", "Vanessa", "Mariana", "Conceição",
    "Inês",     "Cláudia",   "Flávia",    "Vânia",   "Sônia",   "Tânia",   "Luíza",
    "Lúcia",    "Aparecida", "Rosângela", "Simone",  "Débora",  "Fátima",  "Graça",
    "Mônica",   "Regina",    "Célia",     "Elaine",  "Natália"};

// Fifty-nine surnames, each a single capitalised word. Two contain an apostrophe, so any text
// built from them can carry a single-quote character into whatever stores or escapes it.
constexpr std::string_view kSurnames[] = {
    "Silva",   "Santos",     "Oliveira",   "Souza",       "Rodrigues",  "Ferreira",    "Alves",
    "Pereira", "Lima",       "Gomes",      "Costa",       "Ribeiro",    "Martins",     "Carvalho",
    "Almeida", "Lopes",      "Soares",     "Fernandes",   "Vieira",     "Barbosa",     "Rocha",
    "Dias",    "Nascimento", "Andrade",    "Moreira",     "Nunes",      "Marques",     "Machado",
    "Mendes",  "Freitas",    "Cardoso",    "Ramos",       "Gonçalves",  "Santana",     "Teixeira",
    "Araújo",  "Magalhães",  "Conceição",  "Assunção",    "D'Ávila",    "Brandão",     "Falcão",
    "Simões",  "Guimarães",  "Estêvão",    "Peçanha",     "Camargo",    "Bittencourt", "Sant'Anna",
    "Lacerda", "Monteiro",   "Cavalcanti", "Albuquerque", "Figueiredo", "Queiroz",     "Moraes",
    "Batista", "Pinheiro",   "Toledo"};

// Twelve surnames, each two words opening with a lowercase connecting word (da, de, do, dos). By
// contrast, every kSurnames entry is one word. "da Conceição" overlaps the plain "Conceição" in
// kSurnames and kFemaleNames.
constexpr std::string_view kJoinedSurnames[] = {
    "da Silva",     "dos Santos", "de Souza", "de Oliveira", "da Costa",   "do Nascimento",
    "da Conceição", "dos Reis",   "de Jesus", "da Cruz",     "de Almeida", "da Rocha"};

// Fifteen trade labels. Three of them span several words, so the entries cannot be assumed to be
// single tokens.
constexpr std::string_view kBusinessKinds[] = {
    "Eletrônica",     "Comercial",  "Oficina",         "Padaria", "Restaurante",
    "Mercearia",      "Lanchonete", "Hotel",           "Clínica", "Escritório Contábil",
    "Transportadora", "Auto Peças", "Salão de Beleza", "Açougue", "Farmácia"};

// Ten street types with repeats: Rua fills four slots and Avenida two. With a uniform index, Rua
// comes up 4 times in 10, Avenida 2 in 10, and each of the other four types 1 in 10. Deleting a
// duplicate changes that weighting, not just the list.
constexpr std::string_view kStreetKinds[] = {"Rua",     "Rua",      "Rua",     "Rua",   "Avenida",
                                             "Avenida", "Travessa", "Alameda", "Praça", "Estrada"};

// Forty-two street names. Some open with a lowercase connecting word ("das Flores", "da
// Consolação") and the rest with a capital. The lowercase ones read as a street only after a type
// word such as an entry of kStreetKinds; nothing in this file joins the two.
constexpr std::string_view kStreetNames[] = {"das Flores",
                                             "São João",
                                             "Sete de Setembro",
                                             "XV de Novembro",
                                             "Tiradentes",
                                             "Dom Pedro II",
                                             "Marechal Deodoro",
                                             "Getúlio Vargas",
                                             "Santos Dumont",
                                             "Barão do Rio Branco",
                                             "Castro Alves",
                                             "Monteiro Lobato",
                                             "das Acácias",
                                             "dos Ipês",
                                             "Amazonas",
                                             "Paraná",
                                             "Bahia",
                                             "José Bonifácio",
                                             "Rui Barbosa",
                                             "Duque de Caxias",
                                             "Floriano Peixoto",
                                             "Benjamin Constant",
                                             "Visconde de Mauá",
                                             "Coronel Fernandes",
                                             "Padre Anchieta",
                                             "Joaquim Nabuco",
                                             "Cônego Januário",
                                             "da Consolação",
                                             "Brigadeiro Faria Lima",
                                             "Conselheiro Furtado",
                                             "Irmã Dulce",
                                             "Anita Garibaldi",
                                             "da Liberdade",
                                             "dos Andradas",
                                             "Senador Feijó",
                                             "Treze de Maio",
                                             "Princesa Isabel",
                                             "Olavo Bilac",
                                             "Cecília Meireles",
                                             "Machado de Assis",
                                             "dos Bandeirantes",
                                             "Professor Antônio Prudente"};

// Thirty-six neighbourhood names. Nothing in this file links a district to an entry of kCities.
// "Liberdade" and "Consolação" also occur inside kStreetNames, after a connecting word.
constexpr std::string_view kDistricts[] = {"Centro",
                                           "Jardim América",
                                           "Vila Nova",
                                           "São José",
                                           "Santa Cecília",
                                           "Boa Vista",
                                           "Jardim Paulista",
                                           "Vila Mariana",
                                           "Santo Antônio",
                                           "Bela Vista",
                                           "Cidade Nova",
                                           "Parque São Jorge",
                                           "Jardim das Flores",
                                           "Vila Operária",
                                           "Alto da Glória",
                                           "Água Verde",
                                           "Pinheirinho",
                                           "Liberdade",
                                           "Consolação",
                                           "Tatuapé",
                                           "Mooca",
                                           "Ipiranga",
                                           "Copacabana",
                                           "Tijuca",
                                           "Méier",
                                           "Savassi",
                                           "Pampulha",
                                           "Boa Viagem",
                                           "Aldeota",
                                           "Petrópolis",
                                           "Jardim Botânico",
                                           "Vila Industrial",
                                           "Cambuí",
                                           "Taquaral",
                                           "São Cristóvão",
                                           "Lapa"};

// Forty cities, each a City built from a city name, a two-letter uppercase state abbreviation and
// two integers whose meaning comes from City's definition. The integers are not unique keys: the
// first is 19 for five entries and 11 for two, and Rio de Janeiro and Niterói share 21. The second
// runs from 1310 to 95010, so its decimal width is four digits for São Paulo and five for every
// other entry.
constexpr City kCities[] = {{"Campinas", "SP", 19, 13010},
                            {"São Paulo", "SP", 11, 1310},
                            {"Rio de Janeiro", "RJ", 21, 20010},
                            {"Niterói", "RJ", 21, 24020},
                            {"Belo Horizonte", "MG", 31, 30110},
                            {"Uberlândia", "MG", 34, 38400},
                            {"Curitiba", "PR", 41, 80010},
                            {"Londrina", "PR", 43, 86010},
                            {"Porto Alegre", "RS", 51, 90010},
                            {"Caxias do Sul", "RS", 54, 95010},
                            {"Florianópolis", "SC", 48, 88010},
                            {"Joinville", "SC", 47, 89201},
                            {"Salvador", "BA", 71, 40010},
                            {"Feira de Santana", "BA", 75, 44001},
                            {"Recife", "PE", 81, 50010},
                            {"Fortaleza", "CE", 85, 60010},
                            {"Goiânia", "GO", 62, 74003},
                            {"Brasília", "DF", 61, 70040},
                            {"Vitória", "ES", 27, 29010},
                            {"Belém", "PA", 91, 66010},
                            {"Manaus", "AM", 92, 69005},
                            {"São Luís", "MA", 98, 65010},
                            {"Natal", "RN", 84, 59010},
                            {"João Pessoa", "PB", 83, 58010},
                            {"Maceió", "AL", 82, 57020},
                            {"Aracaju", "SE", 79, 49010},
                            {"Teresina", "PI", 86, 64000},
                            {"Cuiabá", "MT", 65, 78005},
                            {"Campo Grande", "MS", 67, 79002},
                            {"Ribeirão Preto", "SP", 16, 14010},
                            {"Sorocaba", "SP", 15, 18010},
                            {"Santos", "SP", 13, 11010},
                            {"São José dos Campos", "SP", 12, 12210},
                            {"Juiz de Fora", "MG", 32, 36010},
                            {"Maringá", "PR", 44, 87013},
                            {"Jundiaí", "SP", 11, 13201},
                            {"Piracicaba", "SP", 19, 13400},
                            {"Valinhos", "SP", 19, 13270},
                            {"Sumaré", "SP", 19, 13170},
                            {"Hortolândia", "SP", 19, 13183}};

// Sixteen address complements, ranging from unit numbers to free-text directions. None is empty,
// and several mix digits, capitals and accented letters.
constexpr std::string_view kComplements[] = {
    "Apto 12",          "Apto 31", "Apto 104",   "Bloco B apto 22",  "Casa 2",
    "Casa dos fundos",  "Fundos",  "Sala 5",     "Sala 1203",        "Loja 3",
    "Sobrado",          "Térreo",  "Conjunto 4", "Lote 7 quadra 12", "Próximo ao mercado",
    "Em frente à praça"};

// Nine mail domains, each lowercase with at least one dot and no leading @. An address therefore
// needs the @ placed between a local part and the entry.
constexpr std::string_view kMailDomains[] = {"gmail.com",   "hotmail.com", "yahoo.com.br",
                                             "uol.com.br",  "bol.com.br",  "terra.com.br",
                                             "outlook.com", "ig.com.br",   "globo.com"};

// Sixty-five appliance and tool names. Only the first letter is capitalised, apart from a few
// acronyms, and some contain hyphens. Four entries start with "Televisor", so grouping or matching
// by prefix treats them as one family.
constexpr std::string_view kDeviceTypes[] = {"Televisor",
                                             "Televisor LCD",
                                             "Televisor LED",
                                             "Televisor de plasma",
                                             "Monitor",
                                             "Micro-ondas",
                                             "Geladeira",
                                             "Freezer",
                                             "Lava-roupas",
                                             "Secadora",
                                             "Lava-louças",
                                             "Liquidificador",
                                             "Batedeira",
                                             "Processador de alimentos",
                                             "Ventilador",
                                             "Circulador de ar",
                                             "Ar-condicionado",
                                             "Aquecedor",
                                             "Ferro de passar",
                                             "Cafeteira",
                                             "Torradeira",
                                             "Sanduicheira",
                                             "Fritadeira elétrica",
                                             "Forno elétrico",
                                             "Fogão",
                                             "Cooktop",
                                             "Coifa",
                                             "Depurador de ar",
                                             "Aspirador de pó",
                                             "Enceradeira",
                                             "Secador de cabelo",
                                             "Chapinha",
                                             "Barbeador",
                                             "Aparelho de som",
                                             "Micro system",
                                             "Home theater",
                                             "Rádio",
                                             "Toca-discos",
                                             "DVD player",
                                             "Videocassete",
                                             "Notebook",
                                             "Computador",
                                             "Impressora",
                                             "Tablet",
                                             "Celular",
                                             "Telefone sem fio",
                                             "Câmera digital",
                                             "Videogame",
                                             "Caixa de som",
                                             "Amplificador",
                                             "Furadeira",
                                             "Serra tico-tico",
                                             "Lixadeira",
                                             "Parafusadeira",
                                             "Máquina de costura",
                                             "Bomba d'água",
                                             "Purificador de água",
                                             "Bebedouro",
                                             "Panela elétrica",
                                             "Espremedor de frutas",
                                             "Mixer",
                                             "Grill",
                                             "Multiprocessador",
                                             "Chuveiro elétrico",
                                             "Adega climatizada"};

// Eight qualifiers: five lowercase words and three voltage tokens. 220V also appears among the
// motor and valve sizes below.
constexpr std::string_view kDeviceTypeVariants[] = {
    "portátil", "industrial", "digital", "110V", "220V", "bivolt", "de mesa", "compacto"};

// Eighty-seven brand names laid out two per line. One name is present in both an accented and an
// unaccented spelling, which byte-wise comparison treats as two different brands. Some entries
// contain spaces or an ampersand.
constexpr std::string_view kBrands[] = {"Philco",       "Britânia",
                                        "Arno",         "Mondial",
                                        "Electrolux",   "Brastemp",
                                        "Consul",       "LG",
                                        "Samsung",      "Sony",
                                        "Panasonic",    "Philips",
                                        "Walita",       "Cadence",
                                        "Oster",        "Black & Decker",
                                        "Mallory",      "Lenoxx",
                                        "Semp Toshiba", "AOC",
                                        "Multilaser",   "Positivo",
                                        "Motorola",     "Nokia",
                                        "Gradiente",    "CCE",
                                        "Fischer",      "Esmaltec",
                                        "Midea",        "Springer",
                                        "Elgin",        "Suggar",
                                        "Fame",         "Tramontina",
                                        "Continental",  "Dako",
                                        "Bosch",        "Makita",
                                        "Dell",         "HP",
                                        "Acer",         "Lenovo",
                                        "Asus",         "Xiaomi",
                                        "JBL",          "Pioneer",
                                        "Aiwa",         "Sharp",
                                        "Mueller",      "Colormaq",
                                        "Venax",        "Latina",
                                        "Ventisol",     "Agratto",
                                        "Gree",         "Carrier",
                                        "Hitachi",      "Epson",
                                        "Canon",        "Intelbras",
                                        "Siemens",      "Whirlpool",
                                        "Enxuta",       "Wanke",
                                        "Lorenzetti",   "Hamilton Beach",
                                        "Faet",         "Taiff",
                                        "Remington",    "Singer",
                                        "Brother",      "Skil",
                                        "DeWalt",       "Vonder",
                                        "Schulz",       "Karcher",
                                        "WAP",          "Cônsul",
                                        "Prosdócimo",   "Gelopar",
                                        "Metalfrio",    "Astra",
                                        "Cardal",       "Hydra",
                                        "Fiel",         "Tron",
                                        "Marchesoni"};

// Twenty capitalised word starts, paired with the fifteen lowercase word ends below. Joining one
// of each would give 20 × 15 = 300 pairings, for example "Eletro" with "tron" or "Mega" with
// "flex". Because prefixes are capitalised and suffixes lowercase, such a join keeps a single
// capital at the start.
constexpr std::string_view kBrandPrefixes[] = {
    "Eletro", "Tec",  "Max", "Super", "Mega",  "Uni",   "Multi", "Power", "Ultra",  "Digi",
    "Sol",    "Nova", "Top", "Star",  "Hidro", "Termo", "Lux",   "Prime", "Brasil", "Ar"};
// Three suffixes repeat a prefix in lowercase (max, lux, tec). A join such as "Max" with "max"
// therefore yields a doubled word.
constexpr std::string_view kBrandSuffixes[] = {"tron", "mix",  "lar",  "tec",  "flex",
                                               "max",  "sul",  "brás", "nort", "vox",
                                               "lux",  "plus", "fort", "cell", "som"};

// Each kind of part with the ratings and sizes it is sold by.
constexpr std::string_view kCapacitors[] = {"10uF 50V",   "47uF 25V",   "470uF 25V",
                                            "1000uF 35V", "2200uF 16V", "100uF 400V"};
// Each resistor size puts the power first. "4,7K" uses a comma as the decimal separator, as do
// sizes in kBelts, kCords, kSupplies and kSeals, so these strings can contain commas.
constexpr std::string_view kResistors[] = {"1/4W 10K", "1/4W 4,7K", "1/2W 100R", "5W 0R47",
                                           "10W 22R"};
// Named by two entries of kPartKinds, Transistor and Diodo, so any edit here changes the sizes
// offered for both kinds.
constexpr std::string_view kSemiconductors[] = {"BC548",  "BC558",  "TIP41C", "IRF840",
                                                "1N4007", "1N5408", "2SC5200"};
// Six part numbers of letters and digits, one with hyphens. Unlike most size arrays, none of them
// carries a unit.
constexpr std::string_view kChips[] = {"LM7805",    "LM324",    "TDA7294",
                                       "STR-W6753", "TOP246YN", "ICE3B0565"};
// Entries follow no single pattern: some give only a current, others add a voltage or a word, so a
// fixed format cannot be parsed from them.
constexpr std::string_view kFuses[] = {"5A", "10A 250V", "2A retardo", "15A", "térmico 142ºC"};
// Named by three entries of kPartKinds (Placa principal, Placa fonte and Placa de potência). Two
// entries embed an escaped double quote as an inch mark, so the stored text holds a literal quote
// character.
constexpr std::string_view kBoards[] = {"TV LED 32\"", "TV LED 42\"",     "micro-ondas",
                                        "lava-roupas", "ar-condicionado", "geladeira frost free"};
constexpr std::string_view kBelts[] = {"3/8", "dentada", "V 5M", "lisa 1,5m", "para lava-roupas"};
// Mixes voltages, a horsepower fraction and descriptive phrases within one list.
constexpr std::string_view kMotors[] = {
    "127V", "220V", "bivolt", "1/4HP", "para ventilador 40cm", "do prato micro-ondas"};
constexpr std::string_view kCords[] = {"2x0,75mm 1,5m", "3 pinos 2m", "paralelo 2x1,5mm",
                                       "com plugue novo padrão"};
constexpr std::string_view kThermostats[] = {"geladeira", "ferro de passar", "forno elétrico",
                                             "aquecedor", "regulável"};
// Four of the five entries end in a wattage. The last names an appliance instead.
constexpr std::string_view kHeaters[] = {"chuveiro 220V 5400W", "ferro 1200W", "forno 1000W",
                                         "secador 1900W", "máquina de lavar"};
constexpr std::string_view kRemotes[] = {"universal", "TV LED", "ar-condicionado", "som", "DVD"};
constexpr std::string_view kSupplies[] = {"12V 2A", "5V 1A", "19V 3,42A", "24V 5A", "notebook 65W"};
// Bearing codes are strings, so sorting compares text rather than value. For example, "6000" sorts
// before "608", although 608 is the smaller number.
constexpr std::string_view kBearings[] = {"6203", "6204", "6202 ZZ", "608", "6000"};
constexpr std::string_view kBrushes[] = {"6x10mm", "5x8mm", "7x11mm", "furadeira",
                                         "liquidificador"};
// Two sizes embed escaped double quotes as inch marks, like kBoards.
constexpr std::string_view kSpeakers[] = {"4\" 8 ohms", "6\" 4 ohms", "tweeter", "12\" 300W"};
constexpr std::string_view kRelays[] = {"12V 10A", "24V 5A", "5V", "de partida geladeira"};
// Mixes word sizes with the 127V and 220V tokens that kMotors and kPumps also use.
constexpr std::string_view kValves[] = {"simples", "dupla", "tripla", "127V", "220V"};
constexpr std::string_view kPumps[] = {"127V", "220V", "lava-roupas", "lava-louças"};
constexpr std::string_view kBlades[] = {"liquidificador", "processador", "mixer", "4 facas",
                                        "6 facas"};
constexpr std::string_view kSeals[] = {"geladeira 1,60m", "freezer", "lava-roupas",
                                       "panela de pressão"};
constexpr std::string_view kMagnetrons[] = {"900W", "1000W", "2M214", "2M246"};
constexpr std::string_view kDisplays[] = {"LCD 16x2", "painel micro-ondas", "ar-condicionado",
                                          "7 segmentos"};
constexpr std::string_view kSwitches[] = {"liga/desliga", "de porta", "de velocidade", "gangorra",
                                          "micro switch"};
constexpr std::string_view kPropellers[] = {"ventilador 30cm", "ventilador 40cm", "circulador",
                                            "exaustor"};

// Twenty-eight part kinds backed by 25 size arrays. Each kind names exactly one array, and only
// kSemiconductors and kBoards are reused. Every array named here has to be declared earlier in the
// file, because this constexpr initializer refers to them by name. Kinds offer between 4 sizes
// (for example Cabo de força) and 7 (Transistor and Diodo).
constexpr PartKind kPartKinds[] = {{"Capacitor eletrolítico", kCapacitors},
                                   {"Resistor", kResistors},
                                   {"Transistor", kSemiconductors},
                                   {"Diodo", kSemiconductors},
                                   {"Circuito integrado", kChips},
                                   {"Fusível", kFuses},
                                   {"Placa principal", kBoards},
                                   {"Placa fonte", kBoards},
                                   {"Placa de potência", kBoards},
                                   {"Correia", kBelts},
                                   {"Motor", kMotors},
                                   {"Cabo de força", kCords},
                                   {"Termostato", kThermostats},
                                   {"Resistência", kHeaters},
                                   {"Controle remoto", kRemotes},
                                   {"Fonte chaveada", kSupplies},
                                   {"Rolamento", kBearings},
                                   {"Escova de carvão", kBrushes},
                                   {"Alto-falante", kSpeakers},
                                   {"Relé", kRelays},
                                   {"Válvula de entrada d'água", kValves},
                                   {"Bomba de drenagem", kPumps},
                                   {"Lâmina", kBlades},
                                   {"Borracha da porta", kSeals},
                                   {"Magnetron", kMagnetrons},
                                   {"Display", kDisplays},
                                   {"Chave", kSwitches},
                                   {"Hélice", kPropellers}};

// Thirteen part makers, of which the first four are empty strings. A uniform index therefore
// yields an empty string 4 times in 13. Two other entries are lowercase words rather than brand
// names.
constexpr std::string_view kPartBrands[] = {
    "",   "",        "",     "",         "original",   "paralelo", "Philco",
    "LG", "Samsung", "Arno", "Britânia", "Electrolux", "Mondial"};

// Ten consumable items. Unlike the kinds in kPartKinds, none of them comes with a size list.
constexpr std::string_view kManualParts[] = {
    "Solda e fluxo",       "Parafusos diversos", "Fio de cobre",  "Limpeza e lubrificação",
    "Material de consumo", "Pasta térmica",      "Fita isolante", "Terminal avulso",
    "Graxa de silicone",   "Abraçadeiras"};

// Ten free-text part descriptions, written out whole rather than assembled from a kind and a size.
// One contains parentheses.
constexpr std::string_view kUnmatchedParts[] = {
    "Peça adaptada",          "Kit reparo universal", "Peça usada de outro aparelho",
    "Componente SMD diverso", "Placa recondicionada", "Motor rebobinado",
    "Magnetron 900W",         "Correia genérica",     "Capacitor de partida (usado)",
    "Cabo emendado"};

// Eleven unit codes with repeats: UN fills four slots and PC two. A uniform index gives UN 4 times
// in 11, PC 2 in 11, and each of M, KG, CX, PAR and JG 1 in 11.
constexpr std::string_view kUnits[] = {"UN", "UN", "UN", "UN",  "PC", "PC",
                                       "M",  "KG", "CX", "PAR", "JG"};

// Fourteen storage locations in free text, mixing letter-and-digit codes, plain words and a
// hyphenated label with no shared pattern.
constexpr std::string_view kStoragePlaces[] = {
    "Gaveta A1",        "Gaveta A3",    "Gaveta B2",   "Gaveta C4", "Prateleira 1",
    "Prateleira 2",     "Prateleira 3", "Estante B-4", "Caixa 15",  "Caixa 27",
    "Armário do fundo", "Balcão",       "Depósito",    "Bancada 2"};

// Twenty-four reported faults. Two contain a comma, one contains parentheses and one contains
// escaped double quotes around a quoted phrase. Text built from these pools can therefore carry
// delimiter and quote characters into any output format.
constexpr std::string_view kSymptoms[] = {"Não liga",
                                          "Sem imagem, com som",
                                          "Sem som",
                                          "Faz barulho ao centrifugar",
                                          "Não esquenta",
                                          "Desliga sozinho após alguns minutos",
                                          "Liga e desliga",
                                          "Vazando água",
                                          "Não gela",
                                          "Cheiro de queimado",
                                          "Tela com listras",
                                          "Controle remoto não funciona",
                                          "Motor trava na partida",
                                          "Não puxa água",
                                          "Display apagado",
                                          "Chiado no alto-falante",
                                          "Bateria não carrega",
                                          "Não lê disco",
                                          "Porta não fecha",
                                          "Faísca ao ligar",
                                          "Aparelho caiu no chão, carcaça quebrada",
                                          "Queimou na troca de voltagem (ligado em 220V)",
                                          "Cliente relata que \"dá choque\" ao encostar",
                                          "Lâmpada acende mas o prato não gira"};

// Fourteen diagnoses. One of them records that no fault was found, so not every finding names a
// failed part.
constexpr std::string_view kFindings[] = {"Capacitor estufado na fonte",
                                          "Fusível aberto",
                                          "Transistor de saída em curto",
                                          "Correia gasta",
                                          "Resistência rompida",
                                          "Placa oxidada",
                                          "Motor travado",
                                          "Sem defeito",
                                          "Mau contato no conector",
                                          "Magnetron danificado",
                                          "Termostato com defeito",
                                          "Bobina aberta",
                                          "Trilha rompida na placa",
                                          "Rolamento com folga"};

// Fourteen service descriptions, the same count as kFindings, but the orders do not correspond.
// The third finding is a shorted transistor, while the third service replaces a belt, so index i
// here is not the repair for finding i. The last entry records a return without repair.
constexpr std::string_view kServices[] = {"Troca do capacitor da fonte",
                                          "Troca do fusível",
                                          "Substituição da correia",
                                          "Troca da resistência",
                                          "Limpeza e revisão geral",
                                          "Ressolda da placa",
                                          "Troca do motor",
                                          "Reparo na fonte chaveada",
                                          "Troca do magnetron",
                                          "Troca do termostato",
                                          "Troca de rolamentos",
                                          "Ajuste e lubrificação",
                                          "Troca do cabo de força",
                                          "Devolvido sem conserto"};

// Eleven condition descriptions, ranging from good state to damage. One adds a detail after a
// comma.
constexpr std::string_view kConditions[] = {
    "Bom estado",        "Bom estado, sem riscos", "Riscado na lateral", "Sem tampa traseira",
    "Tela trincada",     "Carcaça quebrada",       "Muito sujo",         "Com marcas de uso",
    "Amassado na porta", "Sem os pés de borracha", "Enferrujado"};

// Ten accessory entries. One states that nothing was left with the device, while the others name
// items, so several picks combined could list it beside real accessories.
constexpr std::string_view kAccessories[] = {
    "Controle remoto", "Cabo de força",     "Sem acessórios", "Jarra e tampa",  "Base e suporte",
    "Carregador",      "Controle e pilhas", "Manual",         "Caixa original", "Cabo HDMI"};

// Thirteen free-text notes, each ending in a period or an exclamation mark. They include an amount
// with a comma decimal, a percentage and a sentence with escaped quoted speech.
constexpr std::string_view kNotes[] = {"Cliente pediu orçamento antes do conserto.",
                                       "Ligar antes de fazer o serviço.",
                                       "Urgente!",
                                       "Cliente vem buscar no sábado.",
                                       "Aparelho já veio aberto por outro técnico.",
                                       "Garantia da loja; guardar nota fiscal.",
                                       "Avisar por telefone, não tem celular.",
                                       "Cliente disse: \"pode trocar a peça que precisar\".",
                                       "Retorno da OS anterior.",
                                       "Deixou R$ 50,00 de sinal.",
                                       "Não aprovou o orçamento; devolver montado.",
                                       "Peça encomendada, prazo de 15 dias.",
                                       "Cliente antigo; dar 10% de desconto."};

// Nine colour names, each a single capitalised word.
constexpr std::string_view kColours[] = {"Preto",    "Branco", "Prata",   "Inox", "Cinza",
                                         "Vermelho", "Azul",   "Grafite", "Bege"};

// Nine places of purchase, every one of them two or more words.
constexpr std::string_view kShops[] = {
    "Magazine Central", "Loja do Povo",           "Casa Confiança",
    "Eletro Lar",       "Ponto das Utilidades",   "Mercado Livre",
    "Loja da Fábrica",  "Supermercado Bom Preço", "Magazine Estrela"};

}  // namespace

// Each span below covers its whole array with a dynamic extent, so size() gives the entry count,
// for example 40 for maleNames and 87 for brands. The initializers are constant expressions over
// arrays with static storage duration. The spans therefore get their values during constant
// initialization, before any dynamic initialization in other files, and they stay valid for the
// whole run.
const std::span<const std::string_view> maleNames{kMaleNames};
const std::span<const std::string_view> femaleNames{kFemaleNames};
const std::span<const std::string_view> surnames{kSurnames};
const std::span<const std::string_view> joinedSurnames{kJoinedSurnames};
const std::span<const std::string_view> businessKinds{kBusinessKinds};
const std::span<const std::string_view> streetKinds{kStreetKinds};
const std::span<const std::string_view> streetNames{kStreetNames};
const std::span<const std::string_view> districts{kDistricts};
// This span and partKinds are the only ones that view records rather than strings. Their element
// types must match those of kCities and kPartKinds exactly.
const std::span<const City> cities{kCities};
const std::span<const std::string_view> complements{kComplements};
const std::span<const std::string_view> mailDomains{kMailDomains};
const std::span<const std::string_view> deviceTypes{kDeviceTypes};
const std::span<const std::string_view> deviceTypeVariants{kDeviceTypeVariants};
const std::span<const std::string_view> brands{kBrands};
const std::span<const std::string_view> brandPrefixes{kBrandPrefixes};
const std::span<const std::string_view> brandSuffixes{kBrandSuffixes};
// Twenty-eight elements, but only 25 distinct size arrays behind them, because three elements
// share kBoards and two share kSemiconductors.
const std::span<const PartKind> partKinds{kPartKinds};
// The empty entries of kPartBrands remain visible through this span.
const std::span<const std::string_view> partBrands{kPartBrands};
const std::span<const std::string_view> manualParts{kManualParts};
const std::span<const std::string_view> unmatchedParts{kUnmatchedParts};
// The repeats in kUnits remain visible through this span, so a caller listing the units sees UN
// four times and PC twice.
const std::span<const std::string_view> units{kUnits};
const std::span<const std::string_view> storagePlaces{kStoragePlaces};
const std::span<const std::string_view> symptoms{kSymptoms};
const std::span<const std::string_view> findings{kFindings};
const std::span<const std::string_view> services{kServices};
const std::span<const std::string_view> conditions{kConditions};
const std::span<const std::string_view> accessories{kAccessories};
const std::span<const std::string_view> notes{kNotes};
const std::span<const std::string_view> colours{kColours};
const std::span<const std::string_view> shops{kShops};

}  // namespace carrelo::testkit::words
