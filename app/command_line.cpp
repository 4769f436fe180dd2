#include "app/command_line.h"

#include <stdexcept>

#include <QCommandLineParser>

namespace carrelo {

WindowOptions parseWindowOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption access(QStringLiteral("access"),
                                    QStringLiteral("The old product's database (.mdb)."),
                                    QStringLiteral("file"));
    const QCommandLineOption firebird(QStringLiteral("firebird"),
                                      QStringLiteral("The new product's database (.fdb)."),
                                      QStringLiteral("file"));
    parser.addOption(access);
    parser.addOption(firebird);
    if (!parser.parse(arguments))
        throw std::runtime_error(parser.errorText().toStdString());
    if (!parser.positionalArguments().isEmpty())
        throw std::runtime_error("Unexpected argument: " +
                                 parser.positionalArguments().first().toStdString());

    WindowOptions options;
    if (parser.isSet(access))
        options.accessPath = parser.value(access);
    if (parser.isSet(firebird))
        options.firebirdPath = parser.value(firebird);
    return options;
}

}  // namespace carrelo
