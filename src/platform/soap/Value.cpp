/*
 * Builds and reads the decoded value tree. A structure keeps member names and values in two
 * parallel vectors, an array uses only the item vector, and a scalar lives in one QVariant.
 * Setting a member on a non-structure, or appending to a non-array, first empties the value and
 * changes its kind. The typed readers accept a member only when its QVariant holds exactly the
 * requested type.
 */
#include "platform/soap/Value.h"

#include <QStringList>

namespace soap {

// The lookup is a linear scan. A repeated name replaces the member where it stands, and a new name
// goes at the end.
Value& Value::set(const QString& name, const Value& value) {
    if (m_kind != Kind::Struct) {
        m_kind = Kind::Struct;
        m_scalar.clear();
        m_items.clear();
        m_names.clear();
    }
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == name) {
            m_items[i] = value;
            return *this;
        }
    m_names.push_back(name);
    m_items.push_back(value);
    return *this;
}

// There is no duplicate scan, so a repeated name yields two members and find returns the first. On
// a non-structure this falls back to set, which does the conversion.
Value& Value::add(const QString& name, Value&& value) {
    if (m_kind != Kind::Struct) return set(name, value);
    m_names.push_back(name);
    m_items.push_back(std::move(value));
    return *this;
}

const Value* Value::find(const QString& name) const {
    if (m_kind != Kind::Struct) return nullptr;
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == name) return &m_items[i];
    return nullptr;
}

// The copy goes through the moving overload, which handles the change of kind.
void Value::append(const Value& item) {
    append(Value(item));
}

void Value::append(Value&& item) {
    if (m_kind != Kind::Array) {
        m_kind = Kind::Array;
        m_scalar.clear();
        m_items.clear();
        m_names.clear();
    }
    m_items.push_back(std::move(item));
}

const Value& Value::member(const QString& name) const {
    // The static null keeps the returned reference valid when the member is absent.
    static const Value none;
    const Value* v = find(name);
    return v ? *v : none;
}

namespace {

const QVariant* scalarOf(const Value& v, const QString& name, QMetaType::Type type) {
    const Value* m = v.find(name);
    // The match is exact: a member holding qint32 5 gives nothing to number(), which asks for
    // Double.
    if (!m || m->kind() != Value::Kind::Scalar || m->scalar().metaType().id() != type) return nullptr;
    return &m->scalar();
}

} // namespace

QString Value::text(const QString& name) const {
    const QVariant* s = scalarOf(*this, name, QMetaType::QString);
    return s ? s->toString() : QString();
}

std::optional<qint32> Value::integer(const QString& name) const {
    const QVariant* s = scalarOf(*this, name, QMetaType::Int);
    return s ? std::optional<qint32>(s->toInt()) : std::nullopt;
}

std::optional<double> Value::number(const QString& name) const {
    const QVariant* s = scalarOf(*this, name, QMetaType::Double);
    return s ? std::optional<double>(s->toDouble()) : std::nullopt;
}

std::optional<bool> Value::boolean(const QString& name) const {
    const QVariant* s = scalarOf(*this, name, QMetaType::Bool);
    return s ? std::optional<bool>(s->toBool()) : std::nullopt;
}

std::optional<QDate> Value::date(const QString& name) const {
    const QVariant* s = scalarOf(*this, name, QMetaType::QDate);
    return s ? std::optional<QDate>(s->toDate()) : std::nullopt;
}

bool Value::operator==(const Value& other) const {
    if (m_kind != other.m_kind) return false;
    // Scalars compare their type as well as their content, so Value(1) and Value(1.0) differ.
    // Structures need the same names in the same order.
    if (m_kind == Kind::Scalar)
        return m_scalar.metaType() == other.m_scalar.metaType() && m_scalar == other.m_scalar;
    return m_names == other.m_names && m_items == other.m_items;
}

QString describe(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Null:
        return QStringLiteral("nil");
    case Value::Kind::Scalar: {
        const QVariant& s = value.scalar();
        // Strings are quoted so that an empty one still shows as two quote marks.
        if (s.metaType().id() == QMetaType::QString) return u'"' + s.toString() + u'"';
        if (s.metaType().id() == QMetaType::QDate) return s.toDate().toString(Qt::ISODate);
        return s.toString();
    }
    case Value::Kind::Struct: {
        QStringList parts;
        for (size_t i = 0; i < value.names().size(); ++i)
            parts << value.names()[i] + u'=' + describe(value.items()[i]);
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    case Value::Kind::Array: {
        QStringList parts;
        for (const Value& item : value.items())
            parts << describe(item);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    }
    return {};
}

} // namespace soap
