/*
 * Fills the parameters of a target command from the current source row, one Parameter at a time in
 * the order given. Each From kind says how its column is read and which setter takes it: text, a
 * number, a currency, a flag, a constant, the running ContadorCodigo or a date. The guarded kinds
 * set nothing when the field's text is empty, and CurrencyOrZero sets zero instead.
 */
#include "transfer/parameters.h"

#include <cstdint>

#include "db/source_query.h"
#include "db/target_statement.h"
#include "transfer/conversions.h"
#include "transfer/transfer_context.h"

namespace carrelo {

void setParameters(TransferContext& context, TargetCommand& command, std::span<const Parameter> parameters) {
    // Every parameter reads the row Sql_Access stands on at the time of the call, so the caller
    // must move to the row before filling the command.
    const SourceQuery& row = context.Sql_Access;
    for (const Parameter& p : parameters) {
        switch (p.from) {
            case From::Text:
                command.setSourceText(p.name, row.field(p.column).asText());
                break;
            case From::GuardedText:
                // The guarded text is set only when nonEmptyText yields a value; otherwise this
                // parameter is left as the command holds it.
                if (auto text = nonEmptyText(row.field(p.column))) command.setSourceText(p.name, *text);
                break;
            case From::Number:
                command.setFloat(p.name, row.field(p.column).asNumber());
                break;
            case From::GuardedNumber: {
                const Field field = row.field(p.column);
                // The emptiness test looks at the field's text, but the value set is its number.
                if (nonEmptyText(field)) command.setFloat(p.name, field.asNumber());
                break;
            }
            case From::Currency:
                command.setCurrency(p.name, row.field(p.column).asCurrency());
                break;
            case From::CurrencyOrZero: {
                // The default amount is zero under any regional settings.
                const Field field = row.field(p.column);
                command.setCurrency(p.name, nonEmptyText(field) ? field.asCurrency() : 0);
                break;
            }
            case From::Flag:
                command.setSmallInt(p.name, flagOf(row.field(p.column)));
                break;
            case From::FloatConstant:
                command.setFloat(p.name, p.constant);
                break;
            case From::SmallIntConstant:
                // The constant is narrowed to 16 bits, so it must lie within the small-integer
                // range.
                command.setSmallInt(p.name, static_cast<std::int16_t>(p.constant));
                break;
            case From::Counter:
                // The counter is read as it stands when the row is filled, so whatever changes
                // ContadorCodigo before this call decides the value written.
                command.setFloat(p.name, context.converters.ContadorCodigo);
                break;
            case From::Today:
                // The date is taken again for each row, from the context's clock when one is set
                // and from the system date otherwise.
                command.setDate(p.name, dayCountOf(context.today ? context.today() : systemToday()));
                break;
            case From::Date: {
                // The text goes into the converter before the parameter is looked up.
                const double date = TextoParaData(dateTextOf(row.field(p.column), context.regional), context.converters.dtcadastro);
                // The converter's result is cut to its whole part, the day count that setDate
                // takes.
                command.setDate(p.name, static_cast<std::int32_t>(date));
                break;
            }
        }
    }
}

}  // namespace carrelo
