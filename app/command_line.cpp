/*
 * Reads the window's command line from Qt's argument list. --access and --firebird take a path,
 * given after "=" or as the next argument. Other words starting with "-" are noted as unknown, and
 * the remaining words are collected as files. Afterwards, a single .mdb file becomes the Access
 * path unless --access already set it. Every argument not used leaves a reason in ignored.
 */
#include "app/command_line.h"

#include <algorithm>

namespace carrelo {

namespace {

// "--name VALUE" or "--name=VALUE". True when `arguments[i]` is the option;
// `i` then stands on its last part. A missing value leaves `value` unset.
bool takeOption(const QStringList& arguments, qsizetype& i, const QString& name, std::optional<QString>& value)
{
    const QString& argument = arguments[i];
    const QString option = QStringLiteral("--") + name;
    if (argument.startsWith(option + QLatin1Char('='))) {
        // "--access=" with nothing after it still counts as the option, but it leaves the value
        // unset.
        if (argument.size() > option.size() + 1)
            value = argument.mid(option.size() + 1);
        return true;
    }
    if (argument != option)
        return false;
    // A following word starting with "--" is not taken as the value, so "--access --firebird x"
    // reports --access as having no file.
    if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1String("--")))
        value = arguments[++i];
    return true;
}

bool isAccessFile(const QString& path)
{
    return path.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive);
}

}  // namespace

WindowOptions parseWindowOptions(const QStringList& arguments)
{
    WindowOptions options;
    QStringList files;
    // Starts at 1 to skip the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        std::optional<QString> value;
        if (takeOption(arguments, i, QStringLiteral("access"), value) ||
            takeOption(arguments, i, QStringLiteral("firebird"), value)) {
            // argument refers to the element where the option was written, so it still names the
            // option after takeOption moved i onto its value.
            const bool access = argument.startsWith(QLatin1String("--access"));
            // A repeated option replaces the earlier path.
            if (value)
                (access ? options.accessPath : options.firebirdPath) = value;
            else
                options.ignored << QStringLiteral("%1 without a file").arg(argument);
            continue;
        }
        if (argument.startsWith(QLatin1Char('-')))
            options.ignored << QStringLiteral("unknown option %1").arg(argument);
        else
            files << argument;
    }

    // A single Access file stands for --access, unless that was given.
    const qsizetype accessFiles = std::count_if(files.begin(), files.end(), isAccessFile);
    // Every non-.mdb word is reported. With two or more .mdb files, none is taken and each one is
    // reported, and an explicit --access takes precedence over even a single file.
    for (const QString& file : files) {
        if (!isAccessFile(file))
            options.ignored << QStringLiteral("%1 is not an Access file (.mdb)").arg(file);
        else if (options.accessPath)
            options.ignored << QStringLiteral("%1: the Access path is given already").arg(file);
        else if (accessFiles > 1)
            options.ignored << QStringLiteral("%1: more than one Access file was given").arg(file);
        else
            options.accessPath = file;
    }
    return options;
}

}  // namespace carrelo
