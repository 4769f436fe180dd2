/*
 * Converts QApplication's argument list to std::string, leaving out the program's name, lets
 * parseWindowArguments decide, and turns its optional paths and its notes on ignored arguments
 * back into Qt strings.
 */
#include "app/qt/command_line.h"

#include <string>
#include <vector>

#include "app/logic/window_arguments.h"

namespace carrelo {

namespace {

std::optional<QString> toQString(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

}  // namespace

WindowOptions parseWindowOptions(const QStringList& arguments)
{
    std::vector<std::string> texts;
    // Starts at 1 to skip the program's name at index 0.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        texts.push_back(arguments[i].toStdString());
    const WindowArguments parsed = parseWindowArguments(texts);
    // The ignored list starts empty and is filled by the loop below.
    WindowOptions options{toQString(parsed.accessPath), toQString(parsed.firebirdPath), {}};
    for (const std::string& note : parsed.ignored)
        options.ignored << QString::fromStdString(note);
    return options;
}

}  // namespace carrelo
