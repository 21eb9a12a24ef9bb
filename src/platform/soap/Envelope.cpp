/*
 * Encodes and decodes SOAP 1.1 RPC-style encoded envelopes against a Contract. Writer opens
 * Envelope and Body with fixed prefixes, writes each value with its xsi:type, and either nests
 * structures and arrays inline or, in multi-reference mode, leaves href placeholders whose bodies
 * pending() emits after the operation element. Reading has two stages: EnvelopeReader takes the
 * bytes over any number of feed() calls and builds a flat node tree under size, depth and token
 * limits; after finish() has checked completeness, a Decoder walks that tree for a result type or
 * an operation's parameters. Each rejection of content throws an Error of kind Malformed.
 */
#include "platform/soap/Envelope.h"

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

namespace soap {

namespace {

[[noreturn]] void malformed(const QString& text) {
    throw Error(Error::Kind::Malformed, text);
}

// ---------------------------------------------------------------- writing

bool xmlCharacters(const QString& text) {
    // Checks the text against the XML 1.0 Char production: C0 controls other than tab, line feed
    // and carriage return are refused, as are U+FFFE, U+FFFF and unpaired surrogates, while a
    // proper surrogate pair is stepped over as one character.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) return false;
        if (c == 0xFFFE || c == 0xFFFF) return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode())) return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// Scalar kinds map to their prefixed xsd names; structure and array kinds give an empty string.
QString xsdName(Type::Kind kind) {
    switch (kind) {
    case Type::Kind::String:
        return QStringLiteral("xsd:string");
    case Type::Kind::Int:
        return QStringLiteral("xsd:int");
    case Type::Kind::Double:
        return QStringLiteral("xsd:double");
    case Type::Kind::Boolean:
        return QStringLiteral("xsd:boolean");
    case Type::Kind::Date:
        return QStringLiteral("xsd:date");
    default:
        return {};
    }
}

// The constructor has already opened Envelope and Body, so callers write the operation element
// through xml(), optionally call pending(), then call finish() once to close Body and Envelope and
// take the bytes.
class Writer {
public:
    Writer(const Contract& contract, Encoding encoding)
        : m_contract(contract), m_encoding(encoding), m_xml(&m_out) {
        m_out.open(QIODevice::WriteOnly);
        m_xml.writeStartDocument();
        // All prefixes are declared on the Envelope so every later element and attribute reuses
        // them; NS2 exists only when types and operations use different namespaces, and typeName()
        // chooses its prefix by the same test.
        m_xml.writeNamespace(kEnvelopeNamespace, QStringLiteral("SOAP-ENV"));
        m_xml.writeNamespace(kEncodingNamespace, QStringLiteral("SOAP-ENC"));
        m_xml.writeNamespace(kXsdNamespace, QStringLiteral("xsd"));
        m_xml.writeNamespace(kXsiNamespace, QStringLiteral("xsi"));
        m_xml.writeNamespace(contract.operationNamespace(), QStringLiteral("NS1"));
        if (contract.typeNamespace() != contract.operationNamespace())
            m_xml.writeNamespace(contract.typeNamespace(), QStringLiteral("NS2"));
        m_xml.writeStartElement(kEnvelopeNamespace, QStringLiteral("Envelope"));
        m_xml.writeStartElement(kEnvelopeNamespace, QStringLiteral("Body"));
        // Marks all Body content as using the encoding named by kEncodingNamespace.
        m_xml.writeAttribute(kEnvelopeNamespace, QStringLiteral("encodingStyle"), kEncodingNamespace);
    }

    QString typeName(const Type* t) const {
        if (t->isScalar()) return xsdName(t->kind);
        const QString prefix = m_contract.typeNamespace() != m_contract.operationNamespace()
                                   ? QStringLiteral("NS2:")
                                   : QStringLiteral("NS1:");
        return prefix + t->name;
    }

    // A null Value becomes xsi:nil="true" with no content whatever the type; a scalar carries its
    // xsi:type and text; a structure or array is nested here or, in MultiRef mode, reduced to an
    // href.
    void value(const QString& name, const Type* t, const Value& v) {
        // Accessor elements are unqualified; only the operation element and multi-reference bodies
        // carry a namespace.
        m_xml.writeStartElement(name);
        if (v.isNull()) {
            m_xml.writeAttribute(kXsiNamespace, QStringLiteral("nil"), QStringLiteral("true"));
        } else if (t->isScalar()) {
            m_xml.writeAttribute(kXsiNamespace, QStringLiteral("type"), xsdName(t->kind));
            m_xml.writeCharacters(scalarText(name, t, v));
        } else if (m_encoding == Encoding::MultiRef) {
            // The entry keeps a pointer to v, so the Value passed in must outlive pending(). Ids
            // count up from 1 per Writer: the first reference is written as href="#1".
            m_pending.push_back({++m_lastId, t, &v, name});
            m_xml.writeAttribute(QStringLiteral("href"), QStringLiteral("#%1").arg(m_lastId));
        } else {
            content(name, t, v);
        }
        m_xml.writeEndElement();
    }

    // Attributes and children of a structure or an array.
    void content(const QString& name, const Type* t, const Value& v) {
        // Members the structure does not define are refused before its attributes are written;
        // elements then follow the contract's order, not the Value's, and members absent from the
        // Value are left out.
        if (t->kind == Type::Kind::Struct) {
            if (!v.isStruct()) malformed(QStringLiteral("%1: %2 yapısı beklenirdi").arg(name, t->name));
            for (const QString& member : v.names())
                if (t->elementIndex(member) < 0)
                    malformed(QStringLiteral("%1: %2 tipinde %3 öğesi yok").arg(name, t->name, member));
            m_xml.writeAttribute(kXsiNamespace, QStringLiteral("type"), typeName(t));
            for (const Element& e : t->elements)
                if (const Value* m = v.find(e.name)) value(e.name, e.type, *m);
        } else {
            // Any non-structure reaching here is treated as an array; arrayType states the item
            // type and count, e.g. three ints give xsd:int[3].
            if (!v.isArray()) malformed(QStringLiteral("%1: %2 dizisi beklenirdi").arg(name, t->name));
            m_xml.writeAttribute(kXsiNamespace, QStringLiteral("type"), QStringLiteral("SOAP-ENC:Array"));
            m_xml.writeAttribute(kEncodingNamespace, QStringLiteral("arrayType"),
                                 QStringLiteral("%1[%2]").arg(typeName(t->item)).arg(v.items().size()));
            for (const Value& item : v.items())
                value(QStringLiteral("item"), t->item, item);
        }
    }

    QString scalarText(const QString& name, const Type* t, const Value& v) const {
        const QVariant& s = v.scalar();
        const int id = v.kind() == Value::Kind::Scalar ? s.metaType().id() : QMetaType::UnknownType;
        const auto wrong = [&] {
            malformed(QStringLiteral("%1: %2 değeri beklenirdi").arg(name, xsdName(t->kind)));
        };
        switch (t->kind) {
        case Type::Kind::String: {
            if (id != QMetaType::QString) wrong();
            const QString text = s.toString();
            if (!xmlCharacters(text))
                malformed(QStringLiteral("%1: XML ile gönderilemeyen bir karakter içeriyor").arg(name));
            return text;
        }
        case Type::Kind::Int:
            if (id != QMetaType::Int) wrong();
            return QString::number(s.toInt());
        case Type::Kind::Double: {
            if (id != QMetaType::Double && id != QMetaType::Int) wrong();
            const double d = s.toDouble();
            // NaN and the infinities are written in their xsd:double lexical forms; finite values
            // use the shortest text that reads back to the same double, so 0.1 is written "0.1".
            if (std::isnan(d)) return QStringLiteral("NaN");
            if (std::isinf(d)) return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
            return QString::number(d, 'g', QLocale::FloatingPointShortest);
        }
        case Type::Kind::Boolean:
            if (id != QMetaType::Bool) wrong();
            return s.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case Type::Kind::Date:
            // An invalid QDate is refused like a value of the wrong type; valid dates are written
            // as yyyy-MM-dd with no zone.
            if (id != QMetaType::QDate || !s.toDate().isValid()) wrong();
            return s.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        default:
            wrong();
        }
        return {};
    }

    // Multi-reference elements, each after the one that referred to it first.
    void pending() {
        // Breadth-first: a body written here may enqueue further references, which come after
        // those already queued, and the loop ends once no body adds any. The entry is copied
        // because pop_front destroys it while content() may still push onto the same deque.
        while (!m_pending.empty()) {
            const Pending p = m_pending.front();
            m_pending.pop_front();
            if (p.type->kind == Type::Kind::Struct) {
                // Structure bodies are named after their type in the type namespace and array
                // bodies SOAP-ENC:Array; root="0" marks each as not a serialization root.
                m_xml.writeStartElement(m_contract.typeNamespace(), p.type->name);
            } else {
                m_xml.writeStartElement(kEncodingNamespace, QStringLiteral("Array"));
            }
            m_xml.writeAttribute(QStringLiteral("id"), QString::number(p.id));
            m_xml.writeAttribute(kEncodingNamespace, QStringLiteral("root"), QStringLiteral("0"));
            content(p.name, p.type, *p.value);
            m_xml.writeEndElement();
        }
    }

    QXmlStreamWriter& xml() { return m_xml; }

    // Each writeEndElement closes the innermost open element, so the caller must already have
    // closed the operation element.
    QByteArray finish() {
        m_xml.writeEndElement(); // Body
        m_xml.writeEndElement(); // Envelope
        m_xml.writeEndDocument();
        return m_out.data();
    }

private:
    struct Pending {
        int id;
        const Type* type;
        const Value* value;
        QString name;
    };
    const Contract& m_contract;
    Encoding m_encoding;
    QBuffer m_out;
    QXmlStreamWriter m_xml;
    std::deque<Pending> m_pending;
    int m_lastId = 0;
};

} // namespace

// Requests are always written inline. Unknown parameter names are refused before any parameter is
// written; then every declared parameter is written in contract order, each taken through member()
// whether or not the caller supplied it.
QByteArray writeRequest(const Contract& contract, const Operation& operation, const Value& parameters) {
    Writer w(contract, Encoding::Inline);
    w.xml().writeStartElement(contract.operationNamespace(), operation.name);
    for (const QString& name : parameters.names()) {
        bool known = false;
        for (const Element& p : operation.parameters)
            known = known || p.name == name;
        if (!known) malformed(QStringLiteral("%1 işleminin %2 parametresi yok").arg(operation.name, name));
    }
    for (const Element& p : operation.parameters)
        w.value(p.name, p.type, parameters.member(p.name));
    w.xml().writeEndElement();
    return w.finish();
}

// The result element is named by partName. In MultiRef mode the content of a structure or array
// result is emitted by pending() as siblings after the response element, still inside Body.
QByteArray writeResponse(const Contract& contract, const Operation& operation, const Value& result,
                         Encoding encoding, const QString& partName) {
    Writer w(contract, encoding);
    w.xml().writeStartElement(contract.operationNamespace(), operation.name + QStringLiteral("Response"));
    w.value(partName, operation.result, result);
    w.xml().writeEndElement();
    w.pending();
    return w.finish();
}

// Needs no contract, so only the envelope namespace is declared; a fault string containing
// characters XML cannot carry is replaced by "?".
QByteArray writeFault(const QString& code, const QString& string) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeNamespace(kEnvelopeNamespace, QStringLiteral("SOAP-ENV"));
    xml.writeStartElement(kEnvelopeNamespace, QStringLiteral("Envelope"));
    xml.writeStartElement(kEnvelopeNamespace, QStringLiteral("Body"));
    xml.writeStartElement(kEnvelopeNamespace, QStringLiteral("Fault"));
    xml.writeTextElement(QStringLiteral("faultcode"), code);
    xml.writeTextElement(QStringLiteral("faultstring"), xmlCharacters(string) ? string : QStringLiteral("?"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out.data();
}

// ---------------------------------------------------------------- reading

// The document as a flat list of elements: an index tree, so that neither building nor
// releasing it recurses, however deep the input.
struct EnvelopeReader::Impl {
    // Kept small: a hostile answer of short elements is mostly nodes. The few attributes that
    // encode references and arrays are kept apart, the texts in one buffer.
    struct Node {
        // Interned, so equal names share one string: a thousand item elements hold one copy of
        // "item".
        QString name; // local name, shared with the names table
        QString ns;
        // Indices into nodes, -1 for none; parent, first child, last child and next sibling form
        // the tree, and lastChild lets a child be appended in constant time.
        int parent = -1;
        int firstChild = -1;
        int lastChild = -1;
        int next = -1;
        // Line of the start tag, capped at the int maximum, used only in messages.
        int line = 0;
        int textStart = -1; // in texts, UTF-8; -1 for none
        int textSize = 0;
        // Set when xsi:nil or xsi:null is "true" or "1".
        bool nil = false;
    };
    // Stored only for nodes that carry at least one of these attributes, keyed by node index.
    struct Refs {
        QString id;
        QString href;
        QString arrayType;
    };

    Limits limits;
    QXmlStreamReader xml;
    std::deque<Node> nodes; // grows without moving what it holds
    QHash<int, Refs> refs;  // by node
    QByteArray texts;
    // Elements whose end tag has not been read yet; the back is the parent of the next start tag.
    std::vector<int> open;
    // Filled as elements start, so an href may point forward or backward once the document is
    // complete.
    QHash<QString, int> ids;
    QSet<QString> names; // shared copies of the element names and namespaces
    qint64 bytes = 0;
    qint64 sinceToken = 0; // bytes fed since the reader last completed a token
    // First envelope child named Body in the envelope namespace, -1 until one is read.
    int body = -1;
    // failed is set before any limit or syntax error is thrown; afterwards feed() and finish()
    // refuse all work.
    bool done = false;
    bool failed = false;

    QString text(const Node& n) const {
        return n.textStart < 0 ? QString() : QString::fromUtf8(texts.constData() + n.textStart, n.textSize);
    }
    // Nodes without reference attributes share one static empty Refs, so callers can read id, href
    // and arrayType without checking.
    const Refs& refsOf(int node) const {
        static const Refs none;
        const auto it = refs.constFind(node);
        return it == refs.cend() ? none : *it;
    }

    // Only an element without children holds a value; text between children is layout. So a
    // value's text is contiguous at the end of the buffer while it is being read.
    void addText(int node, QStringView t) {
        // The limit applies to the element's whole text, not each chunk: with maxTokenBytes 1000,
        // two 600-byte chunks fail on the second.
        Node& n = nodes[size_t(node)];
        if (n.firstChild >= 0) return;
        const QByteArray u = t.toUtf8();
        if (n.textStart < 0) n.textStart = int(texts.size());
        texts += u;
        n.textSize += int(u.size());
        if (n.textSize > limits.maxTokenBytes) tokenTooLong();
    }

    // Returns the copy already in the set when there is one, so equal names share data through
    // Qt's implicit sharing.
    QString intern(QStringView text) {
        const QString s = text.toString();
        auto it = names.constFind(s);
        if (it != names.cend()) return *it;
        names.insert(s);
        return s;
    }

    // Marks the reader failed before throwing, and prefixes the reader's current line when it has
    // one.
    [[noreturn]] void fail(const QString& text) {
        failed = true;
        malformed(xml.lineNumber() > 0 ? QStringLiteral("satır %1: %2").arg(xml.lineNumber()).arg(text)
                                       : text);
    }

    [[noreturn]] void tokenTooLong() {
        fail(QStringLiteral("tek bir metin ya da etiket %1 baytı aşıyor").arg(limits.maxTokenBytes));
    }

    // Limits are checked before the node is added, so with maxElements 1000 the 1001st start tag
    // fails. The root must be the SOAP 1.1 Envelope; any other root is refused at its first tag.
    void startElement() {
        if (int(nodes.size()) >= limits.maxElements)
            fail(QStringLiteral("belgede %1 öğeden fazlası var").arg(limits.maxElements));
        if (int(open.size()) >= limits.maxDepth)
            fail(QStringLiteral("öğeler %1 düzeyden derin iç içe").arg(limits.maxDepth));
        const int parent = open.empty() ? -1 : open.back();
        if (parent < 0 && (xml.name() != u"Envelope" || xml.namespaceUri() != kEnvelopeNamespace))
            fail(QStringLiteral("SOAP 1.1 zarfı değil"));
        Node n;
        n.name = intern(xml.name());
        n.ns = intern(xml.namespaceUri());
        n.parent = parent;
        n.line = int(qMin<qint64>(xml.lineNumber(), std::numeric_limits<int>::max()));
        Refs r;
        const QXmlStreamAttributes attrs = xml.attributes();
        // Attributes are matched by namespace and local name, so their prefixes do not matter; id
        // and href must be unqualified, and every other attribute, xsi:type included, is ignored.
        for (const QXmlStreamAttribute& a : attrs) {
            if (a.namespaceUri().isEmpty() && a.name() == u"id")
                r.id = a.value().toString();
            else if (a.namespaceUri().isEmpty() && a.name() == u"href")
                r.href = a.value().toString();
            else if (a.namespaceUri() == kEncodingNamespace && a.name() == u"arrayType")
                r.arrayType = a.value().toString();
            else if (a.namespaceUri() == kXsiNamespace && (a.name() == u"nil" || a.name() == u"null"))
                n.nil = a.value() == u"true" || a.value() == u"1";
        }
        const int index = int(nodes.size());
        // Duplicate ids are refused as they are read, so each href can lead to only one element.
        if (!r.id.isEmpty()) {
            if (ids.contains(r.id)) fail(QStringLiteral("id \"%1\" iki öğede var").arg(r.id));
            ids.insert(r.id, index);
        }
        if (!r.id.isEmpty() || !r.href.isEmpty() || !r.arrayType.isEmpty()) refs.insert(index, std::move(r));
        nodes.push_back(std::move(n));
        if (parent >= 0) {
            Node& p = nodes[parent];
            if (p.lastChild >= 0)
                nodes[p.lastChild].next = index;
            else
                p.firstChild = index;
            p.lastChild = index;
            // Only a direct child of the envelope, node 0, can be Body, and only the first such
            // child counts.
            if (parent == 0 && body < 0 && nodes[index].name == u"Body" &&
                nodes[index].ns == kEnvelopeNamespace)
                body = index;
        }
        open.push_back(index);
    }

    // Pulls every token the bytes fed so far allow. PrematureEndOfDocumentError only means the
    // input stopped mid-token, so it returns to wait for more unless the bytes fed since the last
    // complete token exceed maxTokenBytes; any other reader error is fatal.
    void read() {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token != QXmlStreamReader::Invalid) sinceToken = 0;
            switch (token) {
            case QXmlStreamReader::Invalid:
                if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) fail(xml.errorString());
                // more to come, unless one token runs on and on
                if (sinceToken > limits.maxTokenBytes) tokenTooLong();
                return;
            case QXmlStreamReader::EndDocument:
                done = true;
                return;
            // DTDs and entity references are refused outright, so no entity is ever expanded.
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("DTD ve varlık tanımları kabul edilmez"));
            case QXmlStreamReader::StartElement:
                startElement();
                break;
            case QXmlStreamReader::EndElement:
                open.pop_back();
                if (open.empty()) { // the envelope is complete; what may follow it is not read
                    done = true;
                    return;
                }
                break;
            case QXmlStreamReader::Characters:
                // Text outside any open element, such as whitespace before the envelope, has no
                // node and is dropped.
                if (!open.empty()) addText(open.back(), xml.text());
                break;
            default: // the declaration, comments, processing instructions
                break;
            }
        }
    }

    // ---- decoding

    int childElement(int node) const { return nodes[node].firstChild; }

    // The element a reference leads to (the element itself when it refers to nothing).
    int target(int index) const {
        // Follows href links to the element that holds the content, accepting only same-document
        // "#id" fragments. Nine links in a chain resolve; a tenth fails, which is also how a loop
        // such as a → b → a ends.
        int current = index;
        for (int hops = 0; !refsOf(current).href.isEmpty(); ++hops) {
            const QString& href = refsOf(current).href;
            if (hops > 8)
                malformed(QStringLiteral("satır %1: başvuru zinciri döngüde ya da çok uzun")
                              .arg(nodes[index].line));
            if (!href.startsWith(u'#'))
                malformed(QStringLiteral("satır %1: belge dışına başvuru (%2) kabul edilmez")
                              .arg(nodes[current].line)
                              .arg(href));
            const auto it = ids.constFind(href.mid(1));
            if (it == ids.cend())
                malformed(
                    QStringLiteral("satır %1: başvurulan öğe yok (%2)").arg(nodes[current].line).arg(href));
            current = *it;
        }
        return current;
    }
};

namespace {

// Turns the node tree into Values for a given Type. It counts values against maxValues, bounds
// nesting by maxDepth, and flags each target element while it is being decoded, so a reference
// cycle is refused, while one element reached by two separate references is decoded once for each.
class Decoder {
public:
    using Node = EnvelopeReader::Impl::Node;
    explicit Decoder(const EnvelopeReader::Impl& d) : m_d(d), m_active(d.nodes.size(), 0) {}

    // at is the element as written, which supplies the name and line for messages; node is where
    // its hrefs lead, and nil on either gives a null Value.
    Value decode(int index, const Type* type, int depth) {
        const Node& at = m_d.nodes[index];
        if (depth > m_d.limits.maxDepth)
            malformed(QStringLiteral("satır %1: değerler %2 düzeyden derin iç içe")
                          .arg(at.line)
                          .arg(m_d.limits.maxDepth));
        // The count belongs to this Decoder and includes nil values: an array of ten items decodes
        // as eleven values.
        if (++m_values > m_d.limits.maxValues)
            malformed(QStringLiteral("yanıtta %1 değerden fazlası var").arg(m_d.limits.maxValues));
        if (at.nil) return Value();
        const int n = m_d.target(index);
        const Node& node = m_d.nodes[n];
        if (node.nil) return Value();
        if (m_active[n])
            malformed(QStringLiteral("satır %1: öğe kendisini içeriyor (döngüsel başvuru)").arg(at.line));
        m_active[n] = 1;
        // Clears the flag on every exit, including a thrown Error, so a later sibling may
        // reference the same element.
        struct Release {
            char& flag;
            ~Release() { flag = 0; }
        } release{m_active[n]};

        switch (type->kind) {
        case Type::Kind::Struct:
            return structure(node, type, depth);
        case Type::Kind::Array:
            return array(n, type, depth);
        default:
            // A scalar must have no child elements once its references are followed; its text is
            // taken from the target element.
            if (node.firstChild >= 0)
                malformed(QStringLiteral("satır %1: %2 metin olmalı, alt öğe içeriyor")
                              .arg(node.line)
                              .arg(at.name));
            return scalar(node, m_d.text(node), at.name, type);
        }
    }

private:
    // Children are matched to elements by local name only, in any order; unknown names are
    // skipped, a repeated one is refused, and the Value lists members in the contract's order with
    // absent ones left out.
    Value structure(const Node& node, const Type* type, int depth) {
        std::vector<std::optional<Value>> given(type->elements.size());
        for (int c = node.firstChild; c >= 0; c = m_d.nodes[c].next) {
            const Node& child = m_d.nodes[c];
            const int i = type->elementIndex(child.name);
            if (i < 0) continue; // an element this side does not know
            if (given[i])
                malformed(QStringLiteral("satır %1: %2 öğesi %3 içinde iki kez var")
                              .arg(child.line)
                              .arg(child.name, type->name));
            given[i] = decode(c, type->elements[i].type, depth + 1);
        }
        Value s = Value::structure();
        for (size_t i = 0; i < given.size(); ++i)
            if (given[i]) s.add(type->elements[int(i)].name, std::move(*given[i]));
        return s;
    }

    // Every child counts as an item whatever its name. When arrayType states a size, more children
    // than declared fail and fewer pass, so xsd:int[3] with two items gives two values; an
    // arrayType ending in [] is accepted without a size.
    Value array(int index, const Type* type, int depth) {
        const Node& node = m_d.nodes[size_t(index)];
        qint64 items = 0;
        for (int c = node.firstChild; c >= 0; c = m_d.nodes[c].next)
            ++items;
        const QString& arrayType = m_d.refsOf(index).arrayType;
        if (!arrayType.isEmpty()) {
            static const QRegularExpression size(QStringLiteral("\\[\\s*(\\d{1,10})\\s*\\]$"));
            const QRegularExpressionMatch m = size.match(arrayType);
            bool ok = false;
            const qint64 declared = m.hasMatch() ? m.captured(1).toLongLong(&ok) : -1;
            if (!ok && !arrayType.endsWith(QStringLiteral("[]")))
                malformed(
                    QStringLiteral("satır %1: dizi boyutu okunamadı (%2)").arg(node.line).arg(arrayType));
            if (ok && items > declared)
                malformed(QStringLiteral("satır %1: dizide bildirilen %2 öğeden fazlası var")
                              .arg(node.line)
                              .arg(declared));
        }
        Value a = Value::array();
        for (int c = node.firstChild; c >= 0; c = m_d.nodes[c].next)
            a.append(decode(c, type->item, depth + 1));
        return a;
    }

    // Strings keep their text exactly as read, whitespace included; other kinds are parsed from
    // the trimmed text. An int must fit in 32 bits, a double that parses to an infinity or NaN is
    // refused, and a boolean is true, false, 1 or 0.
    static Value scalar(const Node& node, const QString& text, const QString& name, const Type* type) {
        const auto wrong = [&](const QString& what) -> Value {
            malformed(QStringLiteral("satır %1: %2 değeri %3 değil (\"%4\")")
                          .arg(node.line)
                          .arg(name, what, text.left(40)));
        };
        const QString trimmed = text.trimmed();
        bool ok = false;
        switch (type->kind) {
        case Type::Kind::String:
            return Value(text);
        case Type::Kind::Int: {
            const qint32 v = trimmed.toInt(&ok, 10);
            return ok ? Value(v) : wrong(QStringLiteral("bir tamsayı"));
        }
        case Type::Kind::Double: {
            const double v = trimmed.toDouble(&ok);
            return ok && std::isfinite(v) ? Value(v) : wrong(QStringLiteral("sonlu bir sayı"));
        }
        case Type::Kind::Boolean:
            if (trimmed == u"true" || trimmed == u"1") return Value(true);
            if (trimmed == u"false" || trimmed == u"0") return Value(false);
            return wrong(QStringLiteral("true ya da false"));
        case Type::Kind::Date: {
            // the calendar date as written; a time or a zone after it is not used
            static const QRegularExpression form(QStringLiteral(
                "^(\\d{4})-(\\d{2})-(\\d{2})(?:Z|[+-]\\d{2}:\\d{2}|T[0-9:.]*(?:Z|[+-]\\d{2}:\\d{2})?)?$"));
            const QRegularExpressionMatch m = form.match(trimmed);
            const QDate date =
                m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                             : QDate();
            // A month or day out of range makes the QDate invalid, and the year must be at least
            // 1; either is refused.
            return date.isValid() && date.year() >= 1 ? Value(date) : wrong(QStringLiteral("bir tarih"));
        }
        default:
            return wrong(type->name);
        }
    }

    const EnvelopeReader::Impl& m_d;
    std::vector<char> m_active;
    int m_values = 0;
};

} // namespace

EnvelopeReader::EnvelopeReader(const Limits& limits) : d(std::make_unique<Impl>()) {
    d->limits = limits;
    // The namespace checks on elements and attributes depend on namespace processing.
    d->xml.setNamespaceProcessing(true);
}

EnvelopeReader::~EnvelopeReader() = default;

// The byte limit is checked on every chunk, even after the envelope has closed, so trailing data
// still counts toward maxBytes; once done, bytes are counted but not parsed.
void EnvelopeReader::feed(const QByteArray& data) {
    if (d->failed) malformed(QStringLiteral("belge daha önce reddedildi"));
    d->bytes += data.size();
    if (d->bytes > d->limits.maxBytes) {
        d->failed = true;
        malformed(QStringLiteral("belge %1 baytı aşıyor").arg(d->limits.maxBytes));
    }
    if (d->done) return;
    d->sinceToken += data.size();
    d->xml.addData(data);
    d->read();
}

// Called after the last feed(): fails if the envelope never closed, whether the input was empty or
// cut off, or if it has no Body, and marks the reader failed so later calls throw as well.
void EnvelopeReader::finish() {
    if (d->failed) malformed(QStringLiteral("belge daha önce reddedildi"));
    if (!d->done) {
        d->failed = true;
        malformed(d->nodes.empty() ? QStringLiteral("belge boş")
                                   : QStringLiteral("belge eksik, yarıda kesilmiş"));
    }
    if (d->body < 0) {
        d->failed = true;
        malformed(QStringLiteral("SOAP zarfında Body yok"));
    }
}

// True once the envelope has closed with no failure; it does not itself require that finish() has
// run.
bool EnvelopeReader::finished() const {
    return d->done && !d->failed;
}

namespace {

void requireFinished(const EnvelopeReader& r) {
    if (!r.finished()) malformed(QStringLiteral("belge tamamlanmadı"));
}

} // namespace

// A fault counts only as the first child of Body, named Fault in the envelope namespace.
bool EnvelopeReader::isFault() const {
    if (!finished() || d->body < 0) return false;
    const int main = d->nodes[d->body].firstChild;
    return main >= 0 && d->nodes[main].name == u"Fault" && d->nodes[main].ns == kEnvelopeNamespace;
}

// faultcode and faultstring are matched by local name among the Fault's children and trimmed; on a
// document that is not a fault, both stay empty.
Fault EnvelopeReader::fault() const {
    QString code, string;
    if (isFault())
        for (int c = d->nodes[d->nodes[d->body].firstChild].firstChild; c >= 0; c = d->nodes[c].next) {
            if (d->nodes[c].name == u"faultcode") code = d->text(d->nodes[c]).trimmed();
            if (d->nodes[c].name == u"faultstring") string = d->text(d->nodes[c]).trimmed();
        }
    return Fault(code, string);
}

// The result is the first child of the first Body child, whatever their names; a fault is thrown
// as its Fault value rather than decoded.
Value EnvelopeReader::response(const Type* resultType) const {
    requireFinished(*this);
    if (isFault()) throw fault();
    const int main = d->nodes[d->body].firstChild;
    if (main < 0) malformed(QStringLiteral("SOAP gövdesi boş"));
    const int part = d->nodes[main].firstChild;
    if (part < 0) malformed(QStringLiteral("yanıtta sonuç öğesi yok"));
    Decoder decoder(*d);
    return decoder.decode(part, resultType, 0);
}

// The operation is found by the local name of the first Body child and must be in the contract's
// operation namespace. Parameters are matched by local name in any order, undeclared ones are
// ignored, each is decoded at depth 1, and one Decoder serves them all, so maxValues covers the
// whole request.
EnvelopeReader::Call EnvelopeReader::call(const Contract& contract) const {
    requireFinished(*this);
    const int main = d->nodes[d->body].firstChild;
    if (main < 0) malformed(QStringLiteral("SOAP gövdesi boş"));
    const Impl::Node& op = d->nodes[main];
    Call call;
    call.operation = contract.operation(op.name);
    if (!call.operation || op.ns != contract.operationNamespace())
        malformed(QStringLiteral("bilinmeyen işlem: {%1}%2").arg(op.ns, op.name));
    Decoder decoder(*d);
    std::vector<std::optional<Value>> given(call.operation->parameters.size());
    for (int c = op.firstChild; c >= 0; c = d->nodes[c].next)
        for (int i = 0; i < call.operation->parameters.size(); ++i)
            if (call.operation->parameters[i].name == d->nodes[c].name) {
                if (given[i]) malformed(QStringLiteral("%1 parametresi iki kez var").arg(d->nodes[c].name));
                given[i] = decoder.decode(c, call.operation->parameters[i].type, 1);
            }
    call.parameters = Value::structure();
    for (size_t i = 0; i < given.size(); ++i)
        if (given[i]) call.parameters.add(call.operation->parameters[int(i)].name, std::move(*given[i]));
    return call;
}

// For a document already fully in memory: feed, finish, then decode, with each step throwing on
// failure.
Value readResponse(const QByteArray& document, const Type* resultType, const Limits& limits) {
    EnvelopeReader r(limits);
    r.feed(document);
    r.finish();
    return r.response(resultType);
}

EnvelopeReader::Call readRequest(const QByteArray& document, const Contract& contract, const Limits& limits) {
    EnvelopeReader r(limits);
    r.feed(document);
    r.finish();
    return r.call(contract);
}

} // namespace soap
