/*
 * Builds the tables that the encoder and the decoder walk. The five scalar types are registered
 * first under their wire names, then every structure and array name, so element, item and result
 * references resolve whatever order the definitions come in. Types and operations live in deques,
 * whose elements never move on emplace_back, so the Type* and Operation* pointers kept in
 * m_byName, in element lists and in m_operationOrder stay valid for the contract's lifetime. Any
 * inconsistency in the definition throws std::logic_error from the constructor.
 */
#include "platform/soap/Contract.h"

#include <QSet>
#include <stdexcept>

namespace soap {

// Reads the position filled in by the Contract constructor; a name missing from the hash gives -1,
// as does any lookup on an array or scalar, whose m_index stays empty.
int Type::elementIndex(const QString& elementName) const {
    return m_index.value(elementName, -1);
}

namespace {

// Definition faults are errors in the program's own tables, not in received data, so they leave as
// std::logic_error rather than as a soap Error.
[[noreturn]] void definitionFault(const QString& text) {
    throw std::logic_error(text.toStdString());
}

} // namespace

Contract::Contract(const QString& typeNamespace, const QString& operationNamespace,
                   const QString& soapActionTemplate, const QList<StructDef>& structs,
                   const QList<ArrayDef>& arrays, const QList<OperationDef>& operations)
    : m_typeNamespace(typeNamespace), m_operationNamespace(operationNamespace),
      m_actionTemplate(soapActionTemplate) {
    // Because the scalars go in first, a structure or array named, say, "int" is refused as a
    // duplicate rather than hiding the scalar.
    const auto add = [this](Type::Kind kind, const QString& name) -> Type& {
        if (m_byName.contains(name)) definitionFault(QStringLiteral("type %1 defined twice").arg(name));
        Type& t = m_types.emplace_back();
        t.kind = kind;
        t.name = name;
        m_byName.insert(name, &t);
        return t;
    };
    add(Type::Kind::String, QStringLiteral("string"));
    add(Type::Kind::Int, QStringLiteral("int"));
    add(Type::Kind::Double, QStringLiteral("double"));
    add(Type::Kind::Boolean, QStringLiteral("boolean"));
    add(Type::Kind::Date, QStringLiteral("date"));
    // Every name is registered before any reference is resolved, so a structure may refer to an
    // array defined after it, or to itself.
    for (const StructDef& s : structs)
        add(Type::Kind::Struct, s.name);
    for (const ArrayDef& a : arrays)
        add(Type::Kind::Array, a.name);

    const auto resolve = [this](const QString& name, const QString& where) {
        const Type* t = type(name);
        if (!t) definitionFault(QStringLiteral("%1 refers to unknown type %2").arg(where, name));
        return t;
    };
    // The owner-qualified path, e.g. "Order.lines", names the element in the fault text when its
    // type is unknown or its name repeats within the same owner.
    const auto elementsOf = [&](const QList<ElementDef>& defs, const QString& owner) {
        QList<Element> out;
        QSet<QString> seen;
        for (const ElementDef& e : defs) {
            if (seen.contains(e.name))
                definitionFault(QStringLiteral("%1.%2 given twice").arg(owner, e.name));
            seen.insert(e.name);
            out.append({e.name, resolve(e.type, owner + u'.' + e.name)});
        }
        return out;
    };
    for (const StructDef& s : structs) {
        Type* t = m_byName.value(s.name);
        t->elements = elementsOf(s.elements, s.name);
        // Maps each element name to its wire position: for elements a, b the hash holds a→0 and
        // b→1, which Type::elementIndex reads.
        for (int i = 0; i < t->elements.size(); ++i)
            t->m_index.insert(t->elements[i].name, i);
    }
    for (const ArrayDef& a : arrays)
        m_byName.value(a.name)->item = resolve(a.itemType, a.name);
    // Duplicate operation names are detected through operation(), which sees only the operations
    // already appended to m_operationOrder.
    for (const OperationDef& o : operations) {
        if (operation(o.name)) definitionFault(QStringLiteral("operation %1 defined twice").arg(o.name));
        Operation& op = m_operations.emplace_back();
        op.name = o.name;
        op.parameters = elementsOf(o.parameters, o.name);
        op.result = resolve(o.resultType, o.name);
        m_operationOrder.append(&op);
    }
}

// Every occurrence of the placeholder is replaced; a template without it yields the same action
// for every operation.
QString Contract::soapAction(const QString& operationName) const {
    QString action = m_actionTemplate;
    return action.replace(QStringLiteral("%operationName%"), operationName);
}

const Type* Contract::type(const QString& name) const {
    return m_byName.value(name, nullptr);
}

// Linear scan in definition order, returning nullptr when no operation has that name; the
// constructor relies on this to detect duplicates.
const Operation* Contract::operation(const QString& name) const {
    for (const Operation* o : m_operationOrder)
        if (o->name == name) return o;
    return nullptr;
}

} // namespace soap
