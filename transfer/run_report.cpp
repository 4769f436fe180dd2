/*
 * Writes the run report as the run goes: each row met becomes a CSV line flushed at once and an
 * HTML row appended to a side file, whose offset and length listed_ keeps. Each table's end and
 * the finish rebuild the whole page from those pieces into a temporary file that is renamed over
 * the page. Every text from the engine passes readable first. The first failed write is kept in
 * problem_ with its path, and nothing more is written after it; the constructor throws it instead.
 * finish adds a line per table for rows not kept, writes the last page and removes the side file,
 * as the destructor also does.
 */
#include "transfer/run_report.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "common/civil_date.h"
#include "platform/private_files.h"
#include "platform/user_folders.h"
#include "platform/utf8_path.h"
#include "transfer/conversions.h"
#include "transfer/report_page.h"
#include "transfer/table_transfer.h"

namespace carrelo {

namespace fs = std::filesystem;

namespace {

// The engine hands over UTF-8 (the source's texts converted from the code page
// they came in). Bytes that are still no UTF-8 (a NONE target's own message,
// say) show as U+FFFD rather than as a guess; control characters that no page
// may hold become blanks.
std::string readable(std::string_view bytes) {
    std::string text;
    if (isValidUtf8(bytes)) {
        text.assign(bytes);
    } else {
        for (std::size_t at = 0; at < bytes.size();) {
            const auto lead = static_cast<unsigned char>(bytes[at]);
            // The length comes from the lead byte alone: 0xC3 takes two bytes, 0xE2 three, 0xF0
            // four; a stray continuation byte as lead also gets two, fails the check and becomes
            // one U+FFFD.
            const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            // substr stops at the end of the bytes, so a sequence cut short there fails the check.
            const std::string_view character = bytes.substr(at, length);
            if (isValidUtf8(character)) {
                text += character;
                at += character.size();
            } else {
                text += "\xEF\xBF\xBD";
                // Only one byte is consumed per replacement, so the next byte is tried as a lead
                // of its own: "\xC3" then "A" gives U+FFFD followed by "A".
                ++at;
            }
        }
    }
    // Only bytes below 0x80 can match here, and no byte of a multibyte sequence is, so this never
    // breaks the UTF-8 just made.
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\n' && c != '\t' && c != '\r') c = ' ';
        if (u == 0x7f) c = ' ';
    }
    return text;
}

// RFC 4180: a field with the separator, a quote or a line break is quoted,
// its quotes doubled.
void appendCsvField(std::string& line, std::string_view field) {
    // A field without ';', a quote, CR or LF goes out bare; a"b has a quote and goes out as
    // "a""b".
    if (field.find_first_of(";\"\r\n") == std::string_view::npos) {
        line += field;
        return;
    }
    line += '"';
    for (char c : field) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

std::string csvRecord(std::initializer_list<std::string_view> fields) {
    std::string line;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) line += ';';
        first = false;
        appendCsvField(line, field);
    }
    // Records end in CRLF and fields are separated by ';'.
    line += "\r\n";
    return line;
}

// The values column: "coluna=valor | coluna=valor". It starts with a column
// name, as every other field starts with the program's own words, so no cell
// of the file begins with a source text that a spreadsheet could run as a formula.
std::string joinedValues(const ReportedRow& row) {
    std::string joined;
    for (const auto& [name, value] : row.values) {
        if (!joined.empty()) joined += " | ";
        joined += name;
        joined += '=';
        joined += value;
    }
    return joined;
}

std::string systemReason() {
    // errno is read first, before anything can change it; callers set it to 0 before the write
    // they check, so a 0 here gives the fixed text instead of a stale reason.
    const int error = errno;
    return error != 0 ? std::generic_category().message(error) : std::string("erro de gravação");
}

}  // namespace

std::string oneByOneText(std::string_view sourceTable, std::string_view reason) {
    return "Os registros da tabela " + std::string(sourceTable) +
           " seguiram um a um: o servidor Firebird não preparou o bloco que leva vários registros de uma vez (" +
           std::string(reason) + ")";
}

std::string_view problemText(RowProblem problem) {
    switch (problem) {
        case RowProblem::Refused: return "Recusado pelo banco de destino";
        case RowProblem::NotConverted: return "Valor da origem que não pôde ser convertido";
        case RowProblem::LookupFailed: return "Falha na busca no banco de destino";
        case RowProblem::WithoutClientCode: return "Ignorado: ordem de serviço sem código do cliente";
        case RowProblem::ClientNotFound: return "Ignorado: cliente não encontrado no banco de destino";
        case RowProblem::PartWithoutCode: return "Ignorado: peça com código \"S/COd\"";
        case RowProblem::WrittenWithoutOrder:
            return "Gravada sem ordem de serviço: a ordem não está no banco de destino (PEM_IDOS / PEE_IDOS 0)";
        case RowProblem::WrittenWithoutProduct:
            return "Gravada sem produto: nenhum produto do banco de destino tem esta descrição (PEE_IDPROD 0)";
        case RowProblem::WrittenWithoutOrderNorProduct:
            return "Gravada sem ordem de serviço e sem produto: a ordem não está no banco de destino "
                   "(PEE_IDOS 0, PEE_IDPROD 0)";
        case RowProblem::EndedTheRun: return "Erro que encerrou a transferência neste registro";
        case RowProblem::TextNotCarried:
            return "Gravado com aviso: texto com caracteres que o banco de destino não pôde guardar";
    }
    return "";
}

bool isWarning(RowProblem problem) {
    return problem == RowProblem::WrittenWithoutOrder || problem == RowProblem::WrittenWithoutProduct ||
           problem == RowProblem::WrittenWithoutOrderNorProduct || problem == RowProblem::TextNotCarried;
}

LocalTime localTimeNow() {
    const std::time_t now = std::time(nullptr);
    // One thread: the shared buffer of localtime is safe here.
    const std::tm* t = std::localtime(&now);
    // A null from localtime leaves LocalTime's defaults, 01/01/1970 00:00:00.
    if (!t) return {};
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    return {t->tm_year + 1900, t->tm_mon + 1, t->tm_mday, t->tm_hour, t->tm_min, t->tm_sec};
}

std::string formatLocalTime(const LocalTime& t) {
    return twoDigits(t.day) + "/" + twoDigits(t.month) + "/" + std::to_string(t.year) + " " + twoDigits(t.hour) +
           ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

std::string reportFileStem(const LocalTime& t, std::string_view sourcePath) {
    std::string stem = std::to_string(t.year) + "-" + twoDigits(t.month) + "-" + twoDigits(t.day) + "_" +
                       twoDigits(t.hour) + "-" + twoDigits(t.minute) + "-" + twoDigits(t.second);
    // The file's own name, whichever separator the path uses, without .mdb.
    std::string_view name = sourcePath;
    // "C:\x\Oficina 2.mdb" leaves "Oficina 2.mdb", then "Oficina 2", which cleans to "Oficina_2".
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    // dot > 0 keeps a name such as ".mdb" whole; its leading dot is trimmed below.
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    std::string cleaned;
    for (char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.';
        // Any run of other characters collapses to one '_', so a blank and an accent side by side
        // give a single '_'.
        if (plain) cleaned += c;
        else if (cleaned.empty() || cleaned.back() != '_') cleaned += '_';
        // Checked after each append, so the cleaned name is never longer than 60 characters.
        if (cleaned.size() >= 60) break;
    }
    while (!cleaned.empty() && (cleaned.back() == '_' || cleaned.back() == '.')) cleaned.pop_back();
    while (!cleaned.empty() && (cleaned.front() == '_' || cleaned.front() == '.')) cleaned.erase(0, 1);
    // A name that cleans to nothing leaves the stem as the start time alone.
    if (!cleaned.empty()) stem += "_" + cleaned;
    return stem;
}

ReportFiles reportFiles(const std::string& chosen, const LocalTime& started, std::string_view sourcePath) {
    ReportFiles files;
    // A chosen page is used as given, even when it exists; its .csv takes the same name, and
    // ownFolder stays false.
    if (!chosen.empty()) {
        files.html = pathFromUtf8(chosen);
        files.csv = pathFromUtf8(chosen).replace_extension(".csv");
        return files;
    }
    const fs::path folder = documentsFolder() / "Carrelo";
    files.ownFolder = true;
    const std::string stem = reportFileStem(started, sourcePath);
    std::error_code ignored;
    // Two runs of one source in the same second get names of their own.
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem : stem + "_" + std::to_string(n);
        files.html = folder / pathFromUtf8(name + ".html");
        files.csv = folder / pathFromUtf8(name + ".csv");
        if (!fs::exists(files.html, ignored) && !fs::exists(files.csv, ignored)) return files;
    }
}

ReportTable reportTable(std::string_view sourceTable) {
    const TableTransfer* transfer = tableTransferOf(sourceTable);
    // A table no transfer reads gets empty title and target.
    if (!transfer) return {};
    ReportTable table{{}, std::string(transfer->reportTitle)};
    for (std::string_view target : transfer->targetTables) {
        // Several target tables are joined with ", ".
        if (!table.target.empty()) table.target += ", ";
        table.target += target;
    }
    return table;
}

std::string rowKey(const ReportKey& key, const std::function<std::string(std::string_view)>& valueOf) {
    std::string text = std::string(key.label1) + " " + valueOf(key.column1);
    // The second part appears only when column2 is set; label2 alone adds nothing.
    if (!key.column2.empty()) text += ", " + std::string(key.label2) + " " + valueOf(key.column2);
    return text;
}

RunReport::RunReport(ReportFiles files, RunFacts facts) : files_(std::move(files)), facts_(std::move(facts)) {
    // The paths show on the page, so they pass readable like every other engine text.
    facts_.sourcePath = readable(facts_.sourcePath);
    facts_.targetPath = readable(facts_.targetPath);
    // A bare file name has no parent, so no folder is made and the files go in the current
    // directory.
    if (files_.html.has_parent_path()) {
        const fs::path folder = files_.html.parent_path();
        try {
            createPrivateFolders(folder);
        } catch (const std::exception& e) {
            throw ReportWriteError(folder, e.what());
        }
        std::error_code error;
        // A failure to make the folder private is not reported; only the program's own folder is
        // made private.
        if (files_.ownFolder) makeFolderPrivate(folder, error);
    }
    // Cleared so that systemReason tells this open's failure and not an earlier one.
    errno = 0;
    csv_ = openPrivateFile(files_.csv);
    if (!csv_) throw ReportWriteError(files_.csv, systemReason());
    // The byte order mark makes a spreadsheet read the file as UTF-8.
    csv_ << "\xEF\xBB\xBF"
         << csvRecord({"Tabela", "Posição", "Chave", "Resultado", "Ocorrência", "Título da caixa", "Texto da caixa",
                       "Valores lidos na origem"})
         << std::flush;
    // Checks the byte order mark and header line, which were flushed.
    if (!csv_) throw ReportWriteError(files_.csv, systemReason());
    asidePath_ = files_.html;
    asidePath_ += ".rows.tmp";
    errno = 0;
    aside_ = openPrivateFile(asidePath_);
    if (!aside_) throw ReportWriteError(asidePath_, systemReason());
    // The first page has no summary and says the run is under way; writePage records a failure in
    // problem_ rather than throwing, so it is turned into the throw here.
    writePage({});
    if (!problem_.empty()) throw ReportWriteError(problemPath_, problem_);
}

void RunReport::row(ReportedRow row) {
    if (!problem_.empty()) return;
    row.key = readable(row.key);
    row.caption = readable(row.caption);
    row.text = readable(row.text);
    for (auto& [name, value] : row.values) {
        name = readable(name);
        value = readable(value);
    }
    // On disk at once: whatever ends the program, a row met is a row listed.
    writeCsv(csvRecord({row.table, std::to_string(row.position), row.key, isWarning(row.problem) ? "gravado com aviso"
                                                                        : row.skipped ? "ignorado" : "falha",
                        problemText(row.problem), row.caption, row.text, joinedValues(row)}));
    // writeCsv may have just failed; then the side file is left untouched.
    if (!problem_.empty()) return;
    const std::string html = renderReportRow(row);
    errno = 0;
    aside_ << html;
    if (!aside_) {
        fail(asidePath_, systemReason());
        return;
    }
    // The offset is the side file's size before this row, so rows lie back to back: a 300-byte
    // first row sits at 0, the next at 300.
    listed_.push_back({std::move(row.table), row.problem, asideSize_, static_cast<std::uint32_t>(html.size())});
    asideSize_ += html.size();
}

// Even without finish, the side file goes; the page on disk holds the rows up to its last rewrite.
RunReport::~RunReport() { dropAside(); }

void RunReport::dropAside() noexcept {
    aside_.close();
    std::error_code error;
    fs::remove(asidePath_, error);
}

void RunReport::tableEnded(const std::vector<TableSummary>& summary) {
    if (problem_.empty()) writePage(summary);
}

void RunReport::finish(const std::vector<TableSummary>& summary, RunEnd end, const std::string& detail,
                       bool rolledBack) {
    end_ = end;
    rolledBack_ = rolledBack;
    endDetail_ = readable(detail);
    ended_ = localTimeNow();
    // Rows written but not kept have no line of their own: one per table says
    // how many, so that the file does not read as if they were in the target.
    std::string lines;
    for (const TableSummary& t : summary) {
        // Tables with nothing written after the last commit get no line.
        if (t.notCommitted == 0) continue;
        const std::string count = std::to_string(t.notCommitted);
        lines += rolledBack
                     ? csvRecord({t.table, "", "", "desfeito",
                                  count + " registros gravados e desfeitos: a transferência era uma só transação e "
                                          "foi desfeita, nada foi mantido"})
                     : csvRecord({t.table, "", "", "não confirmado",
                                  count + " registros gravados depois da última confirmação, que não foram mantidos"});
    }
    if (!lines.empty()) writeCsv(lines);
    // After a failure no page is written, and the side file stays until the destructor.
    if (!problem_.empty()) return;
    writePage(summary);
    // The CSV is closed only when every write went through; the side file is dropped either way.
    if (problem_.empty()) csv_.close();
    dropAside();
}

void RunReport::fail(const fs::path& path, std::string reason) {
    // Only the first failure is kept, with the file it happened on.
    if (!problem_.empty()) return;
    problem_ = std::move(reason);
    problemPath_ = path;
}

void RunReport::writeCsv(const std::string& lines) {
    if (!problem_.empty()) return;
    errno = 0;
    csv_ << lines << std::flush;
    if (!csv_) fail(files_.csv, systemReason());
}

void RunReport::writePage(const std::vector<TableSummary>& summary) {
    errno = 0;
    // Flushed so the reader opened next sees every row written so far.
    aside_.flush();
    std::ifstream aside(asidePath_, std::ios::binary);
    if (!aside_ || !aside) {
        fail(asidePath_, systemReason());
        return;
    }
    std::string html;
    const ReportPage page{
        .facts = facts_,
        .summary = summary,
        .rows = listed_,
        .notes = notes_,
        .writeRow =
            [&](std::ostream& out, const ListedRow& row) {
                // One buffer serves every row, resized to each row's length.
                html.resize(row.length);
                // Each row is read back from the offset that row() recorded.
                aside.seekg(static_cast<std::streamoff>(row.offset));
                aside.read(html.data(), static_cast<std::streamsize>(html.size()));
                out << html;
            },
        .end = end_,
        .rolledBack = rolledBack_,
        .endDetail = endDetail_,
        .ended = ended_,
        .csvName = utf8FromPath(files_.csv.filename()),
    };
    // Written beside and then put in place, so that the page on disk is always
    // a whole one, whenever the run is cut short.
    fs::path temporary = files_.html;
    temporary += ".tmp";
    errno = 0;
    {
        std::ofstream out = openPrivateFile(temporary);
        writeReportPage(out, page);
        out << std::flush;
        // A failed read leaves the reader failed, so it is checked once after the whole page; the
        // unfinished temporary is removed and the previous page stays.
        if (!aside) {
            fail(asidePath_, systemReason());
            out.close();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return;
        }
        // The page in place stays the previous whole one.
        if (!out) {
            fail(temporary, systemReason());
            return;
        }
    }
    std::error_code error;
    // rename replaces the page already there with the new one.
    fs::rename(temporary, files_.html, error);
    if (error) {
        fail(files_.html, error.message());
        // The temporary is removed; the rename's error was already taken into problem_, so the
        // code is reused.
        fs::remove(temporary, error);
    }
}

}  // namespace carrelo
