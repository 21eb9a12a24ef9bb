#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace soap {

// One value of a SOAP message, decoded against its type: absent / nil, a scalar (QString,
// qint32, double, bool or QDate), a structure of named members kept in their type's order, or
// an array. Values are plain copies; a tree owns its members and items.
class Value {
public:
    enum class Kind { Null, Scalar, Struct, Array };

    Value() = default;
    Value(const QString& text) : m_kind(Kind::Scalar), m_scalar(text) {}
    Value(const char* text) : Value(QString::fromUtf8(text)) {}
    Value(qint32 number) : m_kind(Kind::Scalar), m_scalar(number) {}
    Value(double number) : m_kind(Kind::Scalar), m_scalar(number) {}
    Value(bool flag) : m_kind(Kind::Scalar), m_scalar(flag) {}
    Value(const QDate& date) : m_kind(Kind::Scalar), m_scalar(date) {}
    static Value structure() { return Value(Kind::Struct); }
    static Value array() { return Value(Kind::Array); }

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isStruct() const { return m_kind == Kind::Struct; }
    bool isArray() const { return m_kind == Kind::Array; }
    const QVariant& scalar() const { return m_scalar; }

    // Structure: sets a member, replacing one of the same name; returns *this for chaining.
    Value& set(const QString& name, const Value& value);
    // Structure: appends a member the caller knows to be new (the decoder's fast path).
    Value& add(const QString& name, Value&& value);
    // The member of that name; nullptr when the structure has none (or this is no structure).
    const Value* find(const QString& name) const;
    const std::vector<QString>& names() const { return m_names; }

    // Array items, or structure members in the order of names().
    const std::vector<Value>& items() const { return m_items; }
    void append(const Value& item);
    void append(Value&& item);

    // Typed reads of a structure's members. Absent, nil or of another type: empty.
    QString text(const QString& name) const;
    std::optional<qint32> integer(const QString& name) const;
    std::optional<double> number(const QString& name) const;
    std::optional<bool> boolean(const QString& name) const;
    std::optional<QDate> date(const QString& name) const;
    // The member itself; a null value when absent.
    const Value& member(const QString& name) const;

    bool operator==(const Value& other) const;

private:
    explicit Value(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::Null;
    QVariant m_scalar;
    std::vector<QString> m_names; // structure: member names, parallel to m_items
    std::vector<Value> m_items;
};

// A readable rendering for test failures and diagnostics.
QString describe(const Value& value);

} // namespace soap
