#pragma once
// ZQry_Firebird (TargetCommand) and ZQryBusca (TargetQuery): statements on the
// target connection with named parameters written ":NAME" in the text.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/regional_settings.h"
#include "db/field.h"

namespace carrelo {

class TargetConnection;
struct ParameterValue;

// A statement must not outlive its connection. It keeps the statements it
// prepared, by text, until the connection attaches again.
class TargetStatement {
public:
    TargetStatement(TargetConnection& connection, const RegionalSettings& settings, std::string name);
    virtual ~TargetStatement();
    TargetStatement(const TargetStatement&) = delete;
    TargetStatement& operator=(const TargetStatement&) = delete;

    const std::string& name() const { return name_; }

    // Replacing the text drops every parameter value (all back to NULL). A
    // statement whose text did not change is not prepared again.
    void clearSql();
    void addLine(std::string_view line);
    std::string sql() const;

    // Parameters by name; an unknown name throws. Unset parameters are NULL.
    // A text in the attachment's character set, as it is.
    void setText(std::string_view param, std::string_view bytes);
    // A text of the source, in the code page of the regional settings,
    // converted as the attachment takes it (TargetConnection::textFromSource).
    void setSourceText(std::string_view param, std::string_view text);
    void setFloat(std::string_view param, double value);
    void setSmallInt(std::string_view param, std::int16_t value);
    void setDate(std::string_view param, std::int32_t dayCount);  // days since 1899-12-30
    void setCurrency(std::string_view param, std::int64_t tenThousandths);
    void setNull(std::string_view param);

    // The value set for a parameter of the current text (null when the text
    // has no such parameter): the batched path sends it as it stands.
    const ParameterValue* valueOf(std::string_view param) const;
    // The same as bytes, its kind first: two values that differ in these
    // bytes are sent differently (the empty text for a parameter the
    // current text does not have).
    std::string valueAsSent(std::string_view param) const;

protected:
    struct State;
    std::unique_ptr<State> state_;
    std::string name_;

    // Finds the statement prepared for the current text (or prepares it),
    // binds the parameters and runs it; a query then fetches its first row.
    void run(bool fetchFirstRow);
};

class TargetCommand : public TargetStatement {
public:
    TargetCommand(TargetConnection& connection, const RegionalSettings& settings,
                  std::string name = "ZQry_Firebird");
    void execute();
};

class TargetQuery : public TargetStatement {
public:
    TargetQuery(TargetConnection& connection, const RegionalSettings& settings,
                std::string name = "ZQryBusca");
    // Runs the query and fetches its first row (or none).
    void open();
    bool active() const;
    bool empty() const;
    // Forgets the row and keeps the prepared statement.
    void close() noexcept;
    // A column of the first row by name, case-insensitively; with no row
    // every column reads as NULL. Unknown name: "ZQryBusca : Field not found : \"X\"".
    Field field(std::string_view columnName) const;
};

}  // namespace carrelo
