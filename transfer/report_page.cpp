/*
 * Builds the run report as one HTML page with inline style and no scripts, written to a stream.
 * writeReportPage puts together the head, a coloured banner saying how the run ended, a table of
 * facts, the notes and a summary table with a totals footer in one string, and writes that string
 * before any table section. Each table section then gets an SVG bar chart and its listed rows,
 * grouped by problem kind. The listed rows themselves come from page.writeRow. The banner wording
 * is chosen in this order: a check first, then a rolled-back run, then the plain end of a run.
 */
#include "transfer/report_page.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstdio>

namespace carrelo {

namespace {

// Small enough to read at once; the page must also look right printed.
constexpr std::string_view kStyle = R"(
body { font-family: "Segoe UI", "DejaVu Sans", Arial, sans-serif; color: #1d2330; margin: 24px 32px; line-height: 1.4; }
h1 { font-size: 1.6em; margin: 0 0 4px 0; }
h2 { font-size: 1.25em; margin: 32px 0 8px 0; border-bottom: 2px solid #d5dae3; padding-bottom: 4px; }
h3 { font-size: 1.05em; margin: 18px 0 6px 0; }
table { border-collapse: collapse; }
th, td { text-align: left; vertical-align: top; padding: 4px 10px; border-bottom: 1px solid #e3e6ec; }
th { background: #f2f4f8; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
table.facts th { width: 17em; background: none; color: #4a5468; font-weight: normal; }
tfoot td { font-weight: bold; border-top: 2px solid #c5ccd8; }
.end { display: inline-block; padding: 6px 12px; border-radius: 4px; font-weight: bold; margin: 8px 0 16px 0; }
.end-ok { background: #e3f3e5; color: #1e5e24; }
.end-warn { background: #fff1d6; color: #7a4a00; }
.end-bad { background: #fbe2e2; color: #8a1c1c; }
.box { white-space: pre-wrap; font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 0.85em; }
.caption { font-weight: bold; }
td.message { min-width: 22em; max-width: 34em; }
td.key { white-space: nowrap; }
.values span { display: inline-block; margin: 0 10px 2px 0; }
.values b { color: #4a5468; font-weight: normal; }
.none { color: #4a5468; font-style: italic; }
.lost { color: #8a1c1c; font-weight: bold; }
svg text { font-family: inherit; font-size: 13px; fill: #1d2330; }
)";

// One bar of a table's chart. The label and colour views point at string literals, including those
// returned by writtenLabel and notKeptLabel.
struct ChartBar {
    std::string_view label;
    int count;
    std::string_view colour;
};

// Prints two decimals and then swaps the point for the regional separator: 3.456 with ',' gives
// "3,46".
std::string seconds(double value, char decimalSeparator) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text = buffer;
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

// Maps the end to the banner's CSS classes: green for Complete, amber for the ends that kept what
// was written or are still running, red for every other end. A rolled-back run does not come here
// and is always red.
std::string_view endClass(RunEnd end) {
    switch (end) {
        case RunEnd::Complete: return "end end-ok";
        case RunEnd::CompleteWithFailures:
        case RunEnd::Stopped:
        case RunEnd::InProgress: return "end end-warn";
        default: return "end end-bad";
    }
}

// Escapes the text. Numbers get class "n", so they are right-aligned in tabular figures.
void cell(std::string& out, std::string_view text, bool number = false) {
    out += number ? "<td class=\"n\">" : "<td>";
    out += escapeHtml(text);
    out += "</td>";
}

void factRow(std::string& out, std::string_view label, std::string_view value) {
    out += "<tr><th>";
    out += escapeHtml(label);
    out += "</th><td>";
    out += escapeHtml(value);
    out += "</td></tr>\n";
}

// What the page calls rows written but not kept: undone with the run's one
// transaction, or left uncommitted when the connection was lost.
std::string_view notKeptLabel(bool rolledBack) { return rolledBack ? "Desfeitos" : "Não confirmados"; }

// A check wrote nothing: its rows are those a real run would write.
std::string_view writtenLabel(bool check) { return check ? "Seriam gravados" : "Gravados"; }

// Written, failed and skipped (and not kept, when any were) as bars on one
// scale: the rows read.
void barChart(std::string& out, const TableSummary& t, std::string_view title, bool rolledBack, bool check) {
    // The order of the bars is fixed. A fourth bar for rows not kept is added only when the table
    // has any, so the chart is 3 or 4 bars tall.
    std::vector<ChartBar> bars{{writtenLabel(check), t.written, "#2e7d32"},
                               {"Com falha", t.failed, "#c62828"},
                               {"Ignorados", t.skipped, "#e08a00"}};
    if (t.notCommitted > 0) bars.push_back({notKeptLabel(rolledBack), t.notCommitted, "#6d4c41"});
    constexpr int labelWidth = 120, barWidth = 360, height = 20, gap = 6;
    // All bars share one scale: the larger of the rows read and the sum of the bars, and at least
    // 1 so the division below never divides by zero. For example, read 100 with 90 written, 5
    // failed and 5 skipped gives scale 100, and the written bar is lround(360*90/100) = 324 px.
    const int scale = std::max({t.read, t.written + t.failed + t.skipped + t.notCommitted, 1});
    // Each bar takes 26 px (20 of bar and 6 of gap): 3 bars give 78 px, 4 bars give 104 px.
    const int total = static_cast<int>(bars.size()) * (height + gap);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"560\" height=\"" + std::to_string(total) +
           "\" viewBox=\"0 0 560 " + std::to_string(total) + "\" role=\"img\" aria-label=\"";
    // The aria-label repeats the counts as a sentence, so the image has a text equivalent. It uses
    // the same "written" or "would be written" wording as the bars.
    std::string label = std::string(title) + ": " + std::to_string(t.written) + (check ? " seriam gravados, " : " gravados, ") +
                        std::to_string(t.failed) + " com falha, " + std::to_string(t.skipped) + " ignorados";
    if (t.notCommitted > 0) label += ", " + std::to_string(t.notCommitted) + " " + std::string(notKeptLabel(rolledBack));
    out += escapeHtml(label);
    out += "\">\n";
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const int y = static_cast<int>(i) * (height + gap);
        // A zero count draws no coloured bar. Any other count is drawn at least 2 px wide, so 1
        // row in 1000 (0.36 px, which rounds to 0) still shows.
        const int width = bars[i].count == 0 ? 0
                                              : std::max(2, static_cast<int>(std::lround(
                                                                static_cast<double>(barWidth) * bars[i].count / scale)));
        // y+15 puts the label's baseline inside the 20 px bar.
        out += "<text x=\"0\" y=\"" + std::to_string(y + 15) + "\">" + std::string(bars[i].label) + "</text>";
        // A grey track of the full width is drawn first, and the coloured bar is drawn over it.
        // The empty part of the track shows how far the count is from the scale.
        out += "<rect x=\"" + std::to_string(labelWidth) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(barWidth) + "\" height=\"" + std::to_string(height) + "\" fill=\"#eef0f4\"/>";
        out += "<rect x=\"" + std::to_string(labelWidth) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" +
               std::string(bars[i].colour) + "\"/>";
        // The count is printed to the right of the track, at x = 120+360+8 = 488.
        out += "<text x=\"" + std::to_string(labelWidth + barWidth + 8) + "\" y=\"" + std::to_string(y + 15) +
               "\">" + std::to_string(bars[i].count) + "</text>\n";
    }
    out += "</svg>\n";
}

// Only the header is written here. Each row's <tr> comes from page.writeRow, written straight to
// the stream.
void rowTable(std::ostream& html, const ReportPage& page, const std::vector<const ListedRow*>& rows) {
    html << "<table class=\"rows\"><thead><tr><th class=\"n\">Posição</th><th>Chave</th>"
            "<th>Mensagem</th><th>Valores lidos na origem</th></tr></thead>\n<tbody>\n";
    for (const ListedRow* row : rows) page.writeRow(html, *row);
    html << "</tbody></table>\n";
}

// The title is the report table's title, or the source table's name when that title is empty. The
// heading also shows the source name, plus an arrow and the target when a target is known.
void tableSection(std::ostream& html, const TableSummary& t, const ReportPage& page) {
    const ReportTable table = reportTable(t.table);
    const std::string title = table.title.empty() ? t.table : std::string(table.title);
    std::string out = "<h2>" + escapeHtml(title) + " <small>(" + escapeHtml(t.table);
    if (!table.target.empty()) out += " &#8594; " + escapeHtml(table.target);
    out += ")</small></h2>\n";
    barChart(out, t, title, page.rolledBack, page.facts.check);
    // The warning about rows not kept uses the undone-with-the-transaction wording only when the
    // run was rolled back.
    if (t.notCommitted > 0) {
        out += "<p class=\"lost\">" + std::to_string(t.notCommitted) +
               (page.rolledBack ? " registros desta tabela foram gravados e depois desfeitos com a transação: nenhum "
                                  "foi mantido no banco de destino.</p>\n"
                                : " registros desta tabela foram gravados depois da última confirmação e não foram "
                                  "mantidos no banco de destino.</p>\n");
    }
    html << out;
    bool any = false;
    // Walks the RowProblem values from Refused to TextNotCarried as integers, so the groups appear
    // in enum order. Each pass scans every row of the page for this table and this kind, and kinds
    // with no rows are skipped.
    for (int p = static_cast<int>(RowProblem::Refused); p <= static_cast<int>(RowProblem::TextNotCarried); ++p) {
        std::vector<const ListedRow*> group;
        for (const ListedRow& row : page.rows) {
            if (row.table == t.table && static_cast<int>(row.problem) == p) group.push_back(&row);
        }
        if (group.empty()) continue;
        // Only a group that is not a warning counts. A table whose listed rows are all warnings
        // still gets the "none was left out" sentence.
        any = any || !isWarning(static_cast<RowProblem>(p));
        html << "<h3>" << escapeHtml(problemText(static_cast<RowProblem>(p))) << " (" << group.size() << ")</h3>\n";
        rowTable(html, page, group);
    }
    if (!any && t.notCommitted == 0) {
        html << (page.facts.check ? "<p class=\"none\">Nenhum registro desta tabela deixaria de ser gravado.</p>\n"
                                  : "<p class=\"none\">Nenhum registro desta tabela deixou de ser gravado.</p>\n");
    }
}

}  // namespace

// Replaces the five characters that are special in HTML text and attribute values. All other bytes
// are copied as they are, so UTF-8 passes unchanged. The output is at least as long as the input,
// hence the reserve.
std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string_view runEndText(RunEnd end) {
    switch (end) {
        case RunEnd::InProgress:
            return "Em andamento: a transferência ainda não tinha terminado quando esta página foi gravada "
                   "(se o programa não está mais em execução, ele foi encerrado antes do fim)";
        case RunEnd::Complete: return "Completa";
        case RunEnd::CompleteWithFailures: return "Completa, com registros recusados";
        case RunEnd::Stopped: return "Interrompida pelo operador; o que foi gravado até ali foi confirmado";
        case RunEnd::EndedByFailedOrder: return "Encerrada: uma ordem de serviço não pôde ser gravada";
        case RunEnd::EndedByError: return "Encerrada por um erro";
    }
    // Reached only for a value outside the listed enumerators; it gives an empty banner text.
    return "";
}

// Only Stopped and EndedByFailedOrder get their own words. Every other end, Complete included,
// gets the general "ended before the end and undone" sentence.
std::string_view rolledBackText(RunEnd end) {
    switch (end) {
        case RunEnd::Stopped:
            return "Interrompida pelo operador e desfeita: a transferência era uma só transação, nada dela foi "
                   "mantido no banco de destino";
        case RunEnd::EndedByFailedOrder:
            return "Encerrada por uma ordem de serviço que não pôde ser gravada, e desfeita: a transferência era uma "
                   "só transação, nada dela foi mantido no banco de destino";
        default:
            return "Encerrada antes do fim e desfeita: a transferência era uma só transação, nada dela foi mantido "
                   "no banco de destino";
    }
}

// Every sentence here makes clear that a check keeps nothing, whatever ended it.
std::string_view checkEndText(RunEnd end) {
    switch (end) {
        case RunEnd::InProgress:
            return "Em andamento: a verificação ainda não tinha terminado quando esta página foi gravada (se o "
                   "programa não está mais em execução, ele foi encerrado antes do fim); nada é gravado";
        case RunEnd::Complete: return "Verificação completa: a transferência não recusaria nenhum registro";
        case RunEnd::CompleteWithFailures:
            return "Verificação completa: a transferência recusaria os registros listados abaixo";
        case RunEnd::Stopped: return "Verificação interrompida pelo operador";
        case RunEnd::EndedByFailedOrder:
            return "Verificação encerrada: uma ordem de serviço não pôde ser gravada, e a transferência pararia nela";
        case RunEnd::EndedByError: return "Verificação encerrada por um erro";
    }
    return "";
}

// The position is right-aligned. The caption and the boxed text are each added only when they are
// not empty. Values come out as name/value spans in the order of row.values, and all text is
// escaped.
std::string renderReportRow(const ReportedRow& row) {
    std::string out = "<tr>";
    cell(out, std::to_string(row.position), true);
    out += "<td class=\"key\">" + escapeHtml(row.key) + "</td><td class=\"message\">";
    if (!row.caption.empty()) out += "<div class=\"caption\">" + escapeHtml(row.caption) + "</div>";
    if (!row.text.empty()) out += "<div class=\"box\">" + escapeHtml(row.text) + "</div>";
    out += "</td><td class=\"values\">";
    for (const auto& [name, value] : row.values) {
        out += "<span><b>" + escapeHtml(name) + "</b> " + escapeHtml(value) + "</span> ";
    }
    out += "</td></tr>\n";
    return out;
}

void writeReportPage(std::ostream& html, const ReportPage& page) {
    const RunFacts& facts = page.facts;
    const RegionalSettings& r = facts.regional;
    std::string out;
    std::string sourceName = facts.sourcePath;
    // Keeps the part after the last '/' or '\', so both separator styles work. A path with neither
    // stays whole. This name is used only in the title; the facts table shows the full path.
    if (const auto slash = sourceName.find_last_of("/\\"); slash != std::string::npos) sourceName.erase(0, slash + 1);

    out += "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\"/>\n";
    const std::string heading = facts.check ? "Verificação: nada foi gravado" : "Relatório da transferência";
    out += "<title>" + escapeHtml(heading + " – " + sourceName + " – " + formatLocalTime(facts.started)) + "</title>\n";
    out += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
    out += "<h1>" + escapeHtml(heading) + "</h1>\n";
    // A check takes precedence over rollback: a check wrote nothing, so the rollback sentences
    // would be wrong for it.
    std::string end(facts.check        ? checkEndText(page.end)
                    : page.rolledBack ? rolledBackText(page.end)
                                      : runEndText(page.end));
    // The detail is sentences of its own: what ended the run, and the message of what raised it.
    if (!page.endDetail.empty()) end += ". " + page.endDetail;
    // A rolled-back run is always red, whatever its end says, because nothing of it was kept.
    out += "<div class=\"" + std::string(page.rolledBack ? "end end-bad" : endClass(page.end)) + "\">" +
           escapeHtml(end) + "</div>\n";

    out += "<table class=\"facts\">\n";
    factRow(out, "Início", formatLocalTime(facts.started));
    // While the run is in progress page.ended has no meaning, so a dash is shown instead.
    factRow(out, "Fim", page.end == RunEnd::InProgress ? "—" : formatLocalTime(page.ended));
    factRow(out, "Banco de dados de origem (Access)", facts.sourcePath);
    factRow(out, "Banco de dados de destino (Firebird)", facts.targetPath);
    // An empty host means the embedded engine. The server text, when there is any, is appended
    // after a dash.
    std::string server = facts.host.empty() ? "nenhum (motor embutido)" : facts.host;
    if (!facts.server.empty()) server += " – " + facts.server;
    factRow(out, "Servidor Firebird", server);
    if (!facts.clientLibrary.empty()) factRow(out, "Biblioteca cliente do Firebird", facts.clientLibrary);
    factRow(out, "Configurações regionais",
            "separador decimal \"" + std::string(1, r.decimalSeparator) + "\", separador de milhar \"" +
                std::string(1, r.thousandsSeparator) + "\", data " + r.shortDateFormat + ", hora " +
                r.longTimeFormat + ", página de código " + r.codePage);
    factRow(out, "Versão do Carrelo", facts.version);
    // The CSV name is escaped both as the href and as the link text.
    out += "<tr><th>Planilha com os mesmos registros</th><td><a href=\"" + escapeHtml(page.csvName) + "\">" +
           escapeHtml(page.csvName) + "</a></td></tr>\n</table>\n";

    if (!page.notes.empty()) {
        out += "<h2>Observações</h2>\n<ul class=\"notes\">\n";
        for (const std::string& note : page.notes) out += "<li>" + escapeHtml(note) + "</li>\n";
        out += "</ul>\n";
    }

    out += "<h2>Resumo por tabela</h2>\n";
    if (page.summary.empty()) {
        out += "<p class=\"none\">Nenhuma tabela foi transferida.</p>\n";
    } else {
        // The not-kept column appears only when some table has such rows. The same flag adds the
        // cell to every row and to the footer, which keeps the columns aligned.
        const bool notKept = std::any_of(page.summary.begin(), page.summary.end(),
                                         [](const TableSummary& t) { return t.notCommitted > 0; });
        out += "<table class=\"summary\"><thead><tr><th>Tabela de origem</th><th>Tabela de destino</th>"
               "<th class=\"n\">Lidos</th><th class=\"n\">" +
               std::string(writtenLabel(facts.check)) +
               "</th><th class=\"n\">Com falha</th>"
               "<th class=\"n\">Ignorados</th>";
        if (notKept) out += "<th class=\"n\">" + std::string(notKeptLabel(page.rolledBack)) + "</th>";
        // Parts written without their order or product, when a run had any.
        const bool warned = std::any_of(page.summary.begin(), page.summary.end(), [](const TableSummary& t) {
            return t.withoutOrder > 0 || t.withoutProduct > 0;
        });
        if (warned) out += "<th class=\"n\">Gravadas sem ordem de serviço</th><th class=\"n\">Sem produto</th>";
        out += "<th class=\"n\">Segundos</th></tr></thead>\n<tbody>\n";
        // One lambda fills both the table rows and the totals footer, so both have the same
        // optional columns in the same order.
        auto counts = [&](std::string& row, const TableSummary& t) {
            for (int n : {t.read, t.written, t.failed, t.skipped}) cell(row, std::to_string(n), true);
            if (notKept) cell(row, std::to_string(t.notCommitted), true);
            if (warned) {
                cell(row, std::to_string(t.withoutOrder), true);
                cell(row, std::to_string(t.withoutProduct), true);
            }
            cell(row, seconds(t.seconds, r.decimalSeparator), true);
        };
        for (const TableSummary& t : page.summary) {
            out += "<tr>";
            cell(out, t.table);
            cell(out, reportTable(t.table).target);
            counts(out, t);
            out += "</tr>\n";
        }
        out += "</tbody>\n<tfoot><tr><td>Total</td><td></td>";
        // The footer writes its own "Total" label and an empty target cell, so only the counts of
        // the total are used here.
        counts(out, totalOf(page.summary, "Total"));
        out += "</tr></tfoot></table>\n";
    }

    // The head and summary are flushed first. tableSection writes to the stream directly, so it
    // must follow them to keep the page in order.
    html << out;
    for (const TableSummary& t : page.summary) tableSection(html, t, page);
    html << "</body>\n</html>\n";
}

}  // namespace carrelo
