/*
 * Reads the window's arguments, given without the program's name, as UTF-8 strings. --access and
 * --firebird take a path after "=" or as the next argument. Other words starting with "-" are
 * noted as unknown, and the rest are collected as files. A single .mdb file among them becomes the
 * Access path unless --access set it. Each argument not used leaves a reason in ignored.
 */
#include "app/logic/window_arguments.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace carrelo {

namespace {

// "--name VALUE" or "--name=VALUE". True when `arguments[i]` is the option;
// `i` then stands on its last part. A missing value leaves `value` unset.
bool takeOption(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name,
                std::optional<std::string>& value)
{
    const std::string& argument = arguments[i];
    const std::string option = "--" + name;
    if (argument.starts_with(option + "=")) {
        // "--firebird=" with nothing after it still counts as the option, but it leaves the value
        // unset.
        if (argument.size() > option.size() + 1)
            value = argument.substr(option.size() + 1);
        return true;
    }
    if (argument != option)
        return false;
    // A following word starting with "--" is never taken as the value, so "--access --firebird x"
    // reports --access as having no file.
    if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--"))
        value = arguments[++i];
    return true;
}

bool isAccessFile(const std::string& path)
{
    // Anything shorter than ".mdb" cannot end in it. The last four bytes are lowercased one by
    // one, so "TAROVE.MDB" matches.
    if (path.size() < 4)
        return false;
    std::string ending = path.substr(path.size() - 4);
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ending == ".mdb";
}

}  // namespace

WindowArguments parseWindowArguments(const std::vector<std::string>& arguments)
{
    WindowArguments parsed;
    std::vector<std::string> files;
    // Starts at 0 because the program's name is not in this list.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // This is a copy, so the test below still sees the option text after takeOption moved i
        // onto its value.
        const std::string argument = arguments[i];
        std::optional<std::string> value;
        if (takeOption(arguments, i, "access", value) || takeOption(arguments, i, "firebird", value)) {
            const bool access = argument.starts_with("--access");
            // A repeated option replaces the earlier path.
            if (value)
                (access ? parsed.accessPath : parsed.firebirdPath) = value;
            else
                parsed.ignored.push_back(argument + " without a file");
            continue;
        }
        if (argument.starts_with("-"))
            parsed.ignored.push_back("unknown option " + argument);
        else
            files.push_back(argument);
    }

    // A single Access file stands for --access, unless that was given.
    const auto accessFiles = std::count_if(files.begin(), files.end(), isAccessFile);
    // Every non-.mdb word is reported. With two or more .mdb files, none is taken and each is
    // reported, and an explicit --access takes precedence over even a single file.
    for (const std::string& file : files) {
        if (!isAccessFile(file))
            parsed.ignored.push_back(file + " is not an Access file (.mdb)");
        else if (parsed.accessPath)
            parsed.ignored.push_back(file + ": the Access path is given already");
        else if (accessFiles > 1)
            parsed.ignored.push_back(file + ": more than one Access file was given");
        else
            parsed.accessPath = file;
    }
    return parsed;
}

}  // namespace carrelo
