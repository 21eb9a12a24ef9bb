#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <deque>

namespace soap {

// A contract as data: the message types with their elements in wire order, the array
// types, and the operations. The encoder and the decoder walk these tables; nothing is
// written per type.

// How a type is given in a definition: the scalar names "string", "int", "double",
// "boolean", "date" (xsd:string ... xsd:date), or the name of a structure or array type.
struct ElementDef {
    QString name;
    QString type;
};

struct StructDef {
    QString name;
    QList<ElementDef> elements;
};

struct ArrayDef {
    QString name;
    QString itemType;
};

struct OperationDef {
    QString name;
    QList<ElementDef> parameters;
    QString resultType;
};

class Type;

struct Element {
    QString name;
    const Type* type = nullptr;
};

class Type {
public:
    enum class Kind { String, Int, Double, Boolean, Date, Struct, Array };
    Kind kind = Kind::String;
    QString name;               // wire name: "string" ... for scalars, the type's own name otherwise
    QList<Element> elements;    // structure
    const Type* item = nullptr; // array
    bool isScalar() const { return kind != Kind::Struct && kind != Kind::Array; }
    int elementIndex(const QString& name) const; // -1 when the structure has none of that name

private:
    friend class Contract;
    QHash<QString, int> m_index;
};

struct Operation {
    QString name;
    QList<Element> parameters;
    const Type* result = nullptr;
};

class Contract {
public:
    // Resolves every type reference. A reference to an unknown type, a name given twice, or an
    // element named twice in one structure is a fault of the definition: std::logic_error.
    Contract(const QString& typeNamespace, const QString& operationNamespace,
             const QString& soapActionTemplate, const QList<StructDef>& structs,
             const QList<ArrayDef>& arrays, const QList<OperationDef>& operations);
    Contract(const Contract&) = delete;
    Contract& operator=(const Contract&) = delete;

    const QString& typeNamespace() const { return m_typeNamespace; }
    const QString& operationNamespace() const { return m_operationNamespace; }
    // The template with "%operationName%" replaced by the operation's name.
    QString soapAction(const QString& operationName) const;

    const Type* type(const QString& name) const; // nullptr when unknown
    const Operation* operation(const QString& name) const;
    const QList<const Operation*>& operations() const { return m_operationOrder; }

private:
    QString m_typeNamespace;
    QString m_operationNamespace;
    QString m_actionTemplate;
    std::deque<Type> m_types;
    QHash<QString, Type*> m_byName;
    std::deque<Operation> m_operations;
    QList<const Operation*> m_operationOrder;
};

} // namespace soap
