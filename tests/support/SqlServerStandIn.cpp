#include "support/SqlServerStandIn.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QHostAddress>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <cstring>
#include <optional>
#include <utility>

namespace testing {

namespace {

// Packet types (MS-TDS 2.2.3.1.1).
enum : quint8 {
    kSqlBatch = 0x01,
    kPreTds7Login = 0x02,
    kRpc = 0x03,
    kTabularResult = 0x04,
    kAttention = 0x06,
    kTransactionManager = 0x0E,
    kLogin7 = 0x10,
    kSspiMessage = 0x11,
    kPreLogin = 0x12,
};

// Tokens (MS-TDS 2.2.7).
enum : quint8 {
    kReturnStatus = 0x79,
    kColMetadata = 0x81,
    kError = 0xAA,
    kReturnValue = 0xAC,
    kLoginAck = 0xAD,
    kRow = 0xD1,
    kEnvChange = 0xE3,
    kSspiToken = 0xED,
    kDone = 0xFD,
    kDoneProc = 0xFE,
    kDoneInProc = 0xFF,
};

// DONE status bits, combined by OR; kDoneFinal is the value with no bit set.
enum : quint16 { kDoneFinal = 0x00, kDoneMore = 0x01, kDoneError = 0x02, kDoneCount = 0x10, kDoneAttn = 0x20 };

const quint32 kTds72 = 0x72090002;
const quint32 kTds74 = 0x74000004;

// Turkish_CI_AS: LCID 1055 (0x041F), ignore case, width and kana; sort id 0. Code page 1254.
const QByteArray kTurkishCollation("\x1F\x04\xD0\x00\x00", 5);

// Builds a byte string: integers little-endian unless named be16 or be32, strings as UTF-16 code
// units, with a one-byte (bVarchar) or two-byte (usVarchar) character count in front.
struct Out {
    QByteArray b;
    void u8(quint32 v) { b.append(char(v & 0xff)); }
    void u16(quint32 v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v) {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    void u64(quint64 v) {
        u32(quint32(v));
        u32(quint32(v >> 32));
    }
    void be16(quint32 v) {
        u8(v >> 8);
        u8(v);
    }
    void be32(quint32 v) {
        be16(v >> 16);
        be16(v & 0xffff);
    }
    void ucs2(const QString& s) {
        for (QChar c : s)
            u16(c.unicode());
    }
    void bVarchar(const QString& s) {
        u8(quint32(s.size()));
        ucs2(s);
    }
    void usVarchar(const QString& s) {
        u16(quint32(s.size()));
        ucs2(s);
    }
    void bytes(const QByteArray& d) { b.append(d); }
};

// Reads from a byte array it refers to, which must outlive it. A read that runs past the end sets
// bad, moves pos to the end and yields zero or empty data, so a parser can read a whole structure
// and check bad once.
struct In {
    explicit In(const QByteArray& data, qsizetype start = 0) : b(data), pos(start) {}
    const QByteArray& b;
    qsizetype pos;
    bool bad = false;
    bool atEnd() const { return pos >= b.size(); }
    bool need(qsizetype n) {
        // A negative count, as a corrupt length field can give, fails the same way as one past the
        // end.
        if (n < 0 || pos + n > b.size()) {
            bad = true;
            pos = b.size();
            return false;
        }
        return true;
    }
    quint8 u8() { return need(1) ? quint8(b[pos++]) : 0; }
    quint16 u16() {
        // The low byte is read into its own variable first because the order of two reads inside
        // one expression is not fixed.
        const quint16 lo = u8();
        return quint16(lo | (u8() << 8));
    }
    quint32 u32() {
        const quint32 lo = u16();
        return lo | (quint32(u16()) << 16);
    }
    quint64 u64() {
        const quint64 lo = u32();
        return lo | (quint64(u32()) << 32);
    }
    // Reads n bytes as one little-endian number: bytes 01 00 02 with n = 3 give 0x020001.
    quint64 le(int n) {
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v |= quint64(u8()) << (8 * i);
        return v;
    }
    QByteArray bytes(qsizetype n) {
        if (!need(n)) return {};
        const QByteArray d = b.mid(pos, n);
        pos += n;
        return d;
    }
    QString ucs2(qsizetype chars) {
        const QByteArray d = bytes(chars * 2);
        QString s;
        for (qsizetype i = 0; i + 1 < d.size(); i += 2)
            s.append(QChar(quint16(quint8(d[i]) | (quint8(d[i + 1]) << 8))));
        return s;
    }
    QString bVarchar() { return ucs2(u8()); }
};

QString ucs2At(const QByteArray& d, qsizetype offset, qsizetype chars) {
    // A field that lies partly outside the data, or has no characters, gives an empty string
    // without marking anything bad.
    if (offset < 0 || chars <= 0 || offset + chars * 2 > d.size()) return {};
    In in(d, offset);
    return in.ucs2(chars);
}

// The magnitude of a decimal as text, from its little-endian bytes and scale.
QString decimalText(bool positive, const QByteArray& magnitude, int scale) {
    // repeated division of the byte string by 10 gives the digits of any width
    QList<quint8> n(magnitude.begin(), magnitude.end());
    QString digits;
    auto zero = [&] {
        for (quint8 v : n)
            if (v) return false;
        return true;
    };
    while (!zero()) {
        quint32 rest = 0;
        // Each pass divides the whole number, most significant byte first, by 10 and keeps the
        // remainder as the next lowest digit: bytes 39 30 (12345) give 5, 4, 3, 2, 1 on successive
        // passes.
        for (qsizetype i = n.size() - 1; i >= 0; --i) {
            const quint32 cur = (rest << 8) | n[i];
            n[i] = quint8(cur / 10);
            rest = cur % 10;
        }
        digits.prepend(QChar(u'0' + rest));
    }
    // Padding to one digit more than the scale keeps a leading zero: magnitude 5 at scale 3 gives
    // 0005 and then 0.005; a zero magnitude at scale 2 gives 0.00.
    while (digits.size() <= scale)
        digits.prepend(u'0');
    if (scale > 0) digits.insert(digits.size() - scale, u'.');
    return positive ? digits : u'-' + digits;
}

QDateTime fromDaysAndTicks(qint32 days, quint32 ticks) {
    // Ticks are three-hundredths of a second, and adding 150 before dividing by 300 rounds to the
    // nearest millisecond: 1 tick gives 1150 / 300 = 3 ms.
    const qint64 ms = (qint64(ticks) * 1000 + 150) / 300;
    return QDateTime(QDate(1900, 1, 1).addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString procedureName(quint16 id) {
    static const QHash<quint16, QString> names{
        {1, QStringLiteral("sp_cursor")},        {2, QStringLiteral("sp_cursoropen")},
        {3, QStringLiteral("sp_cursorprepare")}, {4, QStringLiteral("sp_cursorexecute")},
        {5, QStringLiteral("sp_cursorprepexec")}, {6, QStringLiteral("sp_cursorunprepare")},
        {7, QStringLiteral("sp_cursorfetch")},   {8, QStringLiteral("sp_cursoroption")},
        {9, QStringLiteral("sp_cursorclose")},   {10, QStringLiteral("sp_executesql")},
        {11, QStringLiteral("sp_prepare")},      {12, QStringLiteral("sp_execute")},
        {13, QStringLiteral("sp_prepexec")},     {14, QStringLiteral("sp_prepexecrpc")},
        {15, QStringLiteral("sp_unprepare")}};
    // An id missing from the table gives proc# followed by the number.
    return names.value(id, QStringLiteral("proc#%1").arg(id));
}

// A value after its PLP length (MS-TDS 2.2.5.2.3): chunks up to a zero-length one.
bool readPlp(In& in, QByteArray* out, bool* isNull) {
    // A total of all ones means NULL; otherwise the total is not used, and the chunks alone make
    // up the value until a zero-length one ends it.
    const quint64 total = in.u64();
    *isNull = total == ~quint64(0);
    if (*isNull) return !in.bad;
    for (;;) {
        const quint32 chunk = in.u32();
        if (in.bad) return false;
        if (chunk == 0) break;
        out->append(in.bytes(chunk));
    }
    return !in.bad;
}

QString fromUcs2(const QByteArray& d) {
    In in(d);
    // Size / 2 rounds down, so an odd last byte is dropped.
    return in.ucs2(d.size() / 2);
}

// One parameter's TYPE_INFO and value (MS-TDS 2.2.5.4, 2.2.6.6).
bool readTypedValue(In& in, QString* type, QVariant* value) {
    // Returns false with the type text naming the byte when the type is unknown, since its length
    // cannot then be found, and also when the data ran short.
    const quint8 t = in.u8();
    // a little-endian integer of n bytes; tinyint is the one without a sign
    auto integer = [&](int n) {
        const quint64 v = in.le(n);
        // Signed widths are sign-extended by shifting the value to the top of 64 bits and back:
        // for n = 2 and bytes FF FF, 0xFFFF becomes -1.
        return n == 1 ? QVariant(int(v)) : QVariant(qint64(v << (64 - 8 * n)) >> (64 - 8 * n));
    };
    auto intName = [](int n) {
        return QString::fromLatin1(n == 1 ? "tinyint" : n == 2 ? "smallint" : n == 4 ? "int" : "bigint");
    };
    switch (t) {
    case 0x30:
    case 0x34:
    case 0x38:
    case 0x7F: { // INT1, INT2, INT4, INT8
        const int n = t == 0x30 ? 1 : t == 0x34 ? 2 : t == 0x38 ? 4 : 8;
        *type = intName(n);
        *value = integer(n);
        break;
    }
    case 0x26: { // INTN
        *type = intName(in.u8());
        const int n = in.u8();
        *value = n ? integer(n) : QVariant();
        break;
    }
    case 0x32: *type = QStringLiteral("bit"); *value = bool(in.u8()); break;
    case 0x68: { // BITN
        // The declared length is skipped; the value's length is then 0 for NULL, or 1 followed by
        // the bit.
        in.u8();
        *type = QStringLiteral("bit");
        *value = in.u8() ? QVariant(bool(in.u8())) : QVariant();
        break;
    }
    case 0x3E: {
        *type = QStringLiteral("float");
        const quint64 bits = in.u64();
        double d;
        std::memcpy(&d, &bits, 8);
        *value = d;
        break;
    }
    case 0x6D: { // FLTN
        // The declared length chooses the name, 4 giving real; the value's own length chooses how
        // it is read, 8 or 4 bytes, a 4-byte value widened to double, anything else NULL.
        const int len = in.u8();
        *type = len == 4 ? QStringLiteral("real") : QStringLiteral("float");
        const int n = in.u8();
        if (n == 8) {
            const quint64 bits = in.u64();
            double d;
            std::memcpy(&d, &bits, 8);
            *value = d;
        } else if (n == 4) {
            const quint32 bits = in.u32();
            float f;
            std::memcpy(&f, &bits, 4);
            *value = double(f);
        } else {
            *value = QVariant();
        }
        break;
    }
    case 0x6A:
    case 0x6C: { // DECIMALN, NUMERICN
        in.u8();
        const int precision = in.u8();
        const int scale = in.u8();
        *type = QStringLiteral("%1(%2,%3)")
                    .arg(t == 0x6A ? QStringLiteral("decimal") : QStringLiteral("numeric"))
                    .arg(precision)
                    .arg(scale);
        // The value's length counts its sign byte, so n - 1 magnitude bytes follow; a sign byte of
        // 1 is positive, any other value negative.
        const int n = in.u8();
        if (n == 0) {
            *value = QVariant();
        } else {
            const bool positive = in.u8() == 1;
            *value = decimalText(positive, in.bytes(n - 1), scale);
        }
        break;
    }
    case 0x3D:
        *type = QStringLiteral("datetime");
        *value = fromDaysAndTicks(qint32(in.u32()), in.u32());
        break;
    case 0x6F: { // DATETIMN
        const int len = in.u8();
        *type = len == 4 ? QStringLiteral("smalldatetime") : QStringLiteral("datetime");
        const int n = in.u8();
        if (n == 8) {
            const qint32 days = qint32(in.u32());
            *value = fromDaysAndTicks(days, in.u32());
        } else if (n == 4) {
            // Four bytes: unsigned days since 1900-01-01, then minutes since midnight.
            const int days = in.u16();
            const int minutes = in.u16();
            *value = QDateTime(QDate(1900, 1, 1).addDays(days), QTime(0, 0).addSecs(minutes * 60));
        } else {
            *value = QVariant();
        }
        break;
    }
    case 0x28: { // DATEN
        *type = QStringLiteral("date");
        const int n = in.u8();
        *value = n ? QVariant(QDate(1, 1, 1).addDays(qint64(in.le(3)))) : QVariant();
        break;
    }
    case 0x29:
    case 0x2A:
    case 0x2B: { // TIMEN, DATETIME2N, DATETIMEOFFSETN
        const int scale = in.u8();
        *type = QStringLiteral("%1(%2)")
                    .arg(t == 0x29 ? QStringLiteral("time")
                         : t == 0x2A ? QStringLiteral("datetime2")
                                     : QStringLiteral("datetimeoffset"))
                    .arg(scale);
        const int n = in.u8();
        if (n == 0) {
            *value = QVariant();
            break;
        }
        // The time's byte count depends on the scale, and its units are 10^-scale seconds, brought
        // up to 100 ns and then divided down to milliseconds: at scale 3 the value 1500 becomes
        // 15000000 and then 1500 ms.
        const int timeBytes = scale <= 2 ? 3 : scale <= 4 ? 4 : 5;
        quint64 units = in.le(timeBytes);
        for (int i = scale; i < 7; ++i)
            units *= 10; // to 100 ns
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(units / 10000));
        if (t == 0x29) {
            *value = time;
        } else {
            const QDate date = QDate(1, 1, 1).addDays(qint64(in.le(3)));
            // The two-byte offset of a datetimeoffset is read past and not applied to the time.
            if (t == 0x2B) in.u16();
            *value = QDateTime(date, time);
        }
        break;
    }
    case 0xA7:
    case 0xAF:
    case 0xE7:
    case 0xEF:
    case 0xA5:
    case 0xAD: { // BIGVARCHR, BIGCHAR, NVARCHAR, NCHAR, BIGVARBIN, BIGBINARY
        const bool wide = t == 0xE7 || t == 0xEF;
        const bool binary = t == 0xA5 || t == 0xAD;
        // A max length of 0xFFFF marks a (max) type whose value follows as PLP; otherwise a
        // two-byte length follows, with 0xFFFF meaning NULL.
        const quint16 maxLength = in.u16();
        // The narrow character types are decoded as code page 1254 whatever collation these bytes
        // name.
        if (!binary) in.bytes(5); // collation
        const QString name = QString::fromLatin1(t == 0xA7   ? "varchar"
                                                 : t == 0xAF ? "char"
                                                 : t == 0xE7 ? "nvarchar"
                                                 : t == 0xEF ? "nchar"
                                                 : t == 0xA5 ? "varbinary"
                                                             : "binary");
        QByteArray data;
        bool isNull = false;
        if (maxLength == 0xFFFF) {
            *type = name + QStringLiteral("(max)");
            if (!readPlp(in, &data, &isNull)) return false;
        } else {
            *type = QStringLiteral("%1(%2)").arg(name).arg(wide ? maxLength / 2 : maxLength);
            const quint16 n = in.u16();
            isNull = n == 0xFFFF;
            if (!isNull) data = in.bytes(n);
        }
        *value = isNull ? QVariant() : binary ? QVariant(data) : QVariant(wide ? fromUcs2(data) : fromCp1254(data));
        break;
    }
    case 0x23:
    case 0x63:
    case 0x22: { // TEXT, NTEXT, IMAGE
        // A four-byte maximum length, a five-byte collation for the two text kinds, then a
        // four-byte length with all ones meaning NULL.
        in.u32();
        if (t != 0x22) in.bytes(5);
        *type = QString::fromLatin1(t == 0x23 ? "text" : t == 0x63 ? "ntext" : "image");
        const quint32 n = in.u32();
        if (n == 0xFFFFFFFF) {
            *value = QVariant();
        } else {
            const QByteArray data = in.bytes(n);
            *value = t == 0x63 ? QVariant(fromUcs2(data)) : t == 0x23 ? QVariant(fromCp1254(data)) : QVariant(data);
        }
        break;
    }
    default:
        *type = QStringLiteral("type 0x%1").arg(t, 2, 16, QChar(u'0'));
        return false;
    }
    return !in.bad;
}

// The TYPE_INFO of a column the stand-in sends.
void writeTypeInfo(Out& o, const TdsColumn& c) {
    // Each column type goes out in one nullable form: integers as INTN of width 4 or 8, Numeric as
    // NUMERICN, VarChar as BIGVARCHR with the Turkish collation, DateTime as DATETIMN of 8 bytes
    // and Bit as BITN; writeValue must write every value in the form chosen here.
    switch (c.type) {
    case TdsColumn::Int: o.u8(0x26); o.u8(4); break;
    case TdsColumn::BigInt: o.u8(0x26); o.u8(8); break;
    case TdsColumn::Numeric:
        o.u8(0x6C);
        // The byte length grows with precision, one sign byte plus the magnitude: up to 9 digits
        // 5, up to 19 9, up to 28 13, else 17; writeValue uses the same steps.
        o.u8(c.precision <= 9 ? 5 : c.precision <= 19 ? 9 : c.precision <= 28 ? 13 : 17);
        o.u8(quint32(c.precision));
        o.u8(quint32(c.scale));
        break;
    case TdsColumn::VarChar: o.u8(0xA7); o.u16(quint32(c.length)); o.bytes(kTurkishCollation); break;
    case TdsColumn::DateTime: o.u8(0x6F); o.u8(8); break;
    case TdsColumn::Bit: o.u8(0x68); o.u8(1); break;
    }
}

void writeValue(Out& o, const TdsColumn& c, const QVariant& v) {
    // An invalid variant and a null one are both written as NULL.
    const bool isNull = !v.isValid() || v.isNull();
    switch (c.type) {
    case TdsColumn::Int:
        if (isNull) o.u8(0);
        else { o.u8(4); o.u32(quint32(v.toInt())); }
        break;
    case TdsColumn::BigInt:
        if (isNull) o.u8(0);
        else { o.u8(8); o.u64(quint64(v.toLongLong())); }
        break;
    case TdsColumn::Numeric: {
        if (isNull) {
            o.u8(0);
            break;
        }
        // the decimal text, its scale fixed by the column
        QString text = v.toString();
        const bool negative = text.startsWith(u'-');
        if (negative) text.remove(0, 1);
        // For column scale 2 and text -12.5: negative, whole 12, fraction 5 padded to 50, so the
        // unscaled value 1250 follows a sign byte of 0; a fraction longer than the scale is cut,
        // since leftJustified truncates.
        QString whole = text.section(u'.', 0, 0), fraction = text.section(u'.', 1);
        fraction = fraction.leftJustified(c.scale, u'0', true);
        const quint64 unscaled = (whole + fraction).toULongLong();
        const int len = c.precision <= 9 ? 5 : c.precision <= 19 ? 9 : c.precision <= 28 ? 13 : 17;
        o.u8(quint32(len));
        o.u8(negative ? 0 : 1);
        // The unscaled value is held in 64 bits, so magnitude bytes after the eighth are written
        // as zero.
        for (int i = 0; i < len - 1; ++i)
            o.u8(i < 8 ? quint32(unscaled >> (8 * i)) : 0);
        break;
    }
    case TdsColumn::VarChar:
        if (isNull) o.u16(0xFFFF);
        else {
            // The length is the byte count of the code page 1254 text, in which a character
            // without a byte becomes a question mark.
            const QByteArray bytes = toCp1254(v.toString());
            o.u16(quint32(bytes.size()));
            o.bytes(bytes);
        }
        break;
    case TdsColumn::DateTime: {
        if (isNull) {
            o.u8(0);
            break;
        }
        const QDateTime dt = v.toDateTime();
        o.u8(8);
        // The reverse of fromDaysAndTicks: days from 1900-01-01, then milliseconds turned into
        // rounded ticks, so 1000 ms gives (300000 + 500) / 1000 = 300.
        o.u32(quint32(qint32(QDate(1900, 1, 1).daysTo(dt.date()))));
        o.u32(quint32((qint64(dt.time().msecsSinceStartOfDay()) * 300 + 500) / 1000));
        break;
    }
    case TdsColumn::Bit:
        if (isNull) o.u8(0);
        else { o.u8(1); o.u8(v.toBool() ? 1 : 0); }
        break;
    }
}

} // namespace

// Checks an NTLMv2 response against a password: the NT hash is MD4 of the UTF-16 password, the key
// is HMAC-MD5 of the upper-cased user and the domain under that hash, and the response's first 16
// bytes must equal HMAC-MD5 of the server challenge and the rest of the response under that key. A
// response of 16 bytes or fewer, or a challenge not of 8 bytes, fails at once.
bool ntlmv2Proves(const TdsLogin& login, const QString& password) {
    if (login.ntlmResponse.size() <= 16 || login.ntlmChallenge.size() != 8) return false;
    auto ucs2 = [](const QString& t) {
        Out o;
        o.ucs2(t);
        return o.b;
    };
    const QByteArray ntHash = QCryptographicHash::hash(ucs2(password), QCryptographicHash::Md4);
    const QByteArray proof = login.ntlmResponse.left(16);
    const QByteArray blob = login.ntlmResponse.mid(16);
    // the user upper-cased; clients differ on the domain's case
    for (const QString& domain : {login.ntlmDomain, login.ntlmDomain.toUpper()}) {
        const QByteArray key = QMessageAuthenticationCode::hash(ucs2(login.ntlmUser.toUpper() + domain), ntHash,
                                                               QCryptographicHash::Md5);
        if (QMessageAuthenticationCode::hash(login.ntlmChallenge + blob, key, QCryptographicHash::Md5) == proof)
            return true;
    }
    return false;
}

// Writes into dir an odbcinst.ini naming the first FreeTDS ODBC library that exists, and returns
// its path; empty when none exists or the file cannot be opened. The two fixed multiarch paths
// come first, then each /usr/lib folder matching *-linux-gnu*, then three more places.
QString registerFreeTds(const QString& dir) {
    QStringList candidates{QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"),
                           QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so")};
    for (const QString& libDir : QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs))
        candidates << QStringLiteral("/usr/lib/%1/odbc/libtdsodbc.so").arg(libDir);
    candidates << QStringLiteral("/usr/lib/odbc/libtdsodbc.so") << QStringLiteral("/usr/lib64/libtdsodbc.so")
               << QStringLiteral("/usr/local/lib/libtdsodbc.so");
    for (const QString& library : candidates) {
        if (!QFileInfo::exists(library)) continue;
        QFile ini(QDir(dir).filePath(QStringLiteral("odbcinst.ini")));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
        ini.write(QStringLiteral("[FreeTDS]\nDescription=FreeTDS\nDriver=%1\n").arg(library).toUtf8());
        return library;
    }
    return {};
}

QByteArray toCp1254(const QString& text) {
    static const QHash<char16_t, char> turkish{{u'Ğ', '\xD0'}, {u'ğ', '\xF0'}, {u'İ', '\xDD'},
                                               {u'ı', '\xFD'}, {u'Ş', '\xDE'}, {u'ş', '\xFE'}};
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // ASCII passes unchanged, the six Turkish letters get their own bytes, other Latin-1
        // characters keep their code as the byte except the six codes those letters take, and
        // anything else becomes a question mark.
        if (u < 0x80) out.append(char(u));
        else if (turkish.contains(u)) out.append(turkish.value(u));
        else if (u >= 0xA0 && u <= 0xFF && u != 0xD0 && u != 0xDD && u != 0xDE && u != 0xF0 && u != 0xFD && u != 0xFE)
            out.append(char(u));
        else out.append('?');
    }
    return out;
}

QString fromCp1254(const QByteArray& bytes) {
    QString out;
    for (char ch : bytes) {
        const quint8 b = quint8(ch);
        switch (b) {
        case 0xD0: out.append(u'Ğ'); break;
        case 0xF0: out.append(u'ğ'); break;
        case 0xDD: out.append(u'İ'); break;
        case 0xFD: out.append(u'ı'); break;
        case 0xDE: out.append(u'Ş'); break;
        case 0xFE: out.append(u'ş'); break;
        // Bytes 0x80 to 0x9F are read as a question mark; every other byte outside the six Turkish
        // ones keeps its value as a Latin-1 character.
        default: out.append(b < 0x80 || b >= 0xA0 ? QChar(b) : QChar(u'?'));
        }
    }
    return out;
}

// Used from both the owner's thread and the worker's, and every field is read or written under
// mutex. results are searched in the order they were added, so the first fragment found in a
// statement decides its answer.
struct SqlServerStandIn::Shared {
    mutable QMutex mutex;
    Options options;
    int connections = 0;
    int preLogins = 0;
    int tds50Logins = 0;
    QList<TdsLogin> logins;
    QStringList browser;
    QList<TdsRequest> requests;
    QList<QPair<QString, TdsResult>> results;
};

// Lives on the stand-in's thread with its sockets.
class SqlServerStandIn::Worker : public QObject {
public:
    explicit Worker(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    // Runs on the worker thread, called through a blocking queued invocation, and returns the
    // bound TCP port or 0. With an instance name it also binds UDP port 1434 on the same address,
    // and a failure there gives up the TCP server as well, so nothing stays listening after a 0.
    quint16 listen(const QString& host) {
        const Options o = options();
        m_tcp = new QTcpServer(this);
        if (!m_tcp->listen(QHostAddress(host), o.port)) {
            delete m_tcp;
            m_tcp = nullptr;
            return 0;
        }
        if (!o.instance.isEmpty()) {
            m_udp = new QUdpSocket(this);
            if (!m_udp->bind(QHostAddress(host), 1434)) {
                delete m_tcp;
                delete m_udp;
                m_tcp = nullptr;
                m_udp = nullptr;
                return 0;
            }
            connect(m_udp, &QUdpSocket::readyRead, this, [this] { browserRequest(); });
        }
        connect(m_tcp, &QTcpServer::newConnection, this, [this] {
            // Every pending connection is taken in a loop, since one signal can stand for several.
            while (QTcpSocket* s = m_tcp->nextPendingConnection())
                accepted(s);
        });
        return m_tcp->serverPort();
    }

private:
    // Per-connection state, held by a shared_ptr captured in the socket's readyRead handler;
    // tdsVersion stays 7.4 until a login sets it, and prepared handles are numbered from 1 on each
    // connection.
    struct Session {
        QByteArray in;      // bytes not yet framed
        QByteArray message; // payload of the message being received
        quint8 messageType = 0;
        quint8 packetId = 0;
        quint32 tdsVersion = kTds74;
        int packetSize = 4096;
        QByteArray trickle; // what is still to be sent, byte by byte
        QTimer* trickleTimer = nullptr;
        QHash<int, QString> prepared; // handle -> statement
        std::optional<TdsLogin> ntlmLogin; // a domain login waiting for its AUTHENTICATE message
    };

    Options options() const {
        QMutexLocker lock(&m_shared->mutex);
        return m_shared->options;
    }

    // Every request is recorded, with the instance asked for or an empty name for the other kinds;
    // only a unicast request naming this instance, compared ignoring case, or one of the two EX
    // kinds gets an answer, whose text carries the TCP port.
    void browserRequest() {
        while (m_udp->hasPendingDatagrams()) {
            QHostAddress from;
            quint16 fromPort = 0;
            QByteArray d(int(m_udp->pendingDatagramSize()), Qt::Uninitialized);
            d.resize(m_udp->readDatagram(d.data(), d.size(), &from, &fromPort));
            if (d.isEmpty()) continue;
            const Options o = options();
            QString asked;
            bool answer = false;
            if (quint8(d[0]) == 0x04) { // CLNT_UCAST_INST
                asked = QString::fromLatin1(d.mid(1)).section(QChar(0), 0, 0);
                answer = asked.compare(o.instance, Qt::CaseInsensitive) == 0;
            } else if (quint8(d[0]) == 0x03 || quint8(d[0]) == 0x02) { // CLNT_UCAST_EX, CLNT_BCAST_EX
                answer = true;
            }
            {
                QMutexLocker lock(&m_shared->mutex);
                m_shared->browser << asked;
            }
            if (!answer) continue; // the Browser does not answer for an instance it does not have
            const QByteArray text = QStringLiteral("ServerName;STANDIN;InstanceName;%1;IsClustered;No;"
                                                   "Version;16.0.1000.6;tcp;%2;;")
                                        .arg(o.instance)
                                        .arg(m_tcp->serverPort())
                                        .toLatin1();
            Out out;
            out.u8(0x05); // SVR_RESP
            out.u16(quint32(text.size()));
            out.bytes(text);
            m_udp->writeDatagram(out.b, from, fromPort);
        }
    }

    // Each accepted socket is counted and reparented to the worker, so it goes with the worker,
    // and it deletes itself once disconnected.
    void accepted(QTcpSocket* s) {
        {
            QMutexLocker lock(&m_shared->mutex);
            ++m_shared->connections;
        }
        s->setParent(this);
        auto session = std::make_shared<Session>();
        connect(s, &QTcpSocket::readyRead, this, [this, s, session] { received(s, *session); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }

    // Frames packets out of the byte stream: an 8-byte header gives the type, a status whose bit 0
    // marks a message's last packet, and a big-endian length that counts the header. Header bytes
    // 12 01 00 2F mean a 47-byte packet with 39 bytes of payload that ends its message. Payloads
    // collect in message until the last packet, and the whole message goes to handle with its
    // first packet's type.
    void received(QTcpSocket* s, Session& st) {
        st.in.append(s->readAll());
        while (st.in.size() >= 8) {
            const int length = (quint8(st.in[2]) << 8) | quint8(st.in[3]);
            // A length below 8 cannot hold its own header, so the connection is aborted.
            if (length < 8) { // not TDS: drop the connection
                s->abort();
                return;
            }
            if (st.in.size() < length) return;
            const quint8 type = quint8(st.in[0]);
            const bool last = quint8(st.in[1]) & 0x01;
            if (st.message.isEmpty()) st.messageType = type;
            st.message.append(st.in.mid(8, length - 8));
            st.in.remove(0, length);
            // A pre-TDS7 login is counted once, on its first packet, when message holds only that
            // packet's payload, and it is never answered.
            if (type == kPreTds7Login) {
                // the old login is counted as it comes, whatever follows
                if (st.message.size() == length - 8) {
                    QMutexLocker lock(&m_shared->mutex);
                    ++m_shared->tds50Logins;
                }
                if (last) st.message.clear();
                continue;
            }
            if (!last) continue;
            // Taking the message leaves it empty, so the next packet starts a new message and sets
            // its type.
            const QByteArray message = std::exchange(st.message, {});
            handle(s, st, st.messageType, message);
        }
    }

    // Splits the payload into packets no larger than the negotiated size, never below 512, each
    // with a header whose status is 1 only on the last, whose big-endian length counts its 8
    // header bytes and whose id counts up per connection and wraps after 255. With 4096 a
    // 5000-byte payload gives 4088 and 912 bytes; an empty payload still gives one header-only
    // packet.
    void send(QTcpSocket* s, Session& st, const QByteArray& payload) {
        QByteArray wire;
        const int room = qMax(512, st.packetSize) - 8;
        qsizetype at = 0;
        do {
            const qsizetype n = qMin<qsizetype>(room, payload.size() - at);
            const bool last = at + n >= payload.size();
            Out h;
            h.u8(kTabularResult);
            h.u8(last ? 0x01 : 0x00);
            h.be16(quint32(n + 8));
            h.be16(0x0033); // SPID
            h.u8(++st.packetId);
            h.u8(0);
            wire.append(h.b);
            wire.append(payload.mid(at, n));
            at += n;
        } while (at < payload.size());
        // In Trickle mode the packets join a queue that a timer owned by the socket writes one
        // byte per tick; later answers join the same queue, so their order holds.
        if (options().behaviour == Behaviour::Trickle) {
            st.trickle.append(wire);
            if (!st.trickleTimer) {
                st.trickleTimer = new QTimer(s);
                connect(st.trickleTimer, &QTimer::timeout, s, [s, &st] {
                    if (st.trickle.isEmpty()) return;
                    s->write(st.trickle.left(1));
                    st.trickle.remove(0, 1);
                });
                st.trickleTimer->start(options().trickleMs);
            }
            return;
        }
        s->write(wire);
    }

    // Attention is answered with a DONE carrying the attention bit, a transaction manager request
    // with a plain final DONE, and any other message type gets no answer.
    void handle(QTcpSocket* s, Session& st, quint8 type, const QByteArray& m) {
        const Options o = options();
        switch (type) {
        case kPreLogin: {
            {
                QMutexLocker lock(&m_shared->mutex);
                ++m_shared->preLogins;
            }
            // Silent suppresses only the answer; the prelogin has already been counted.
            if (o.behaviour == Behaviour::Silent) return;
            send(s, st, preLoginAnswer());
            return;
        }
        case kLogin7:
            login(s, st, m, o);
            return;
        case kSspiMessage:
            ntlmAuthenticate(s, st, m, o);
            return;
        case kSqlBatch:
            batch(s, st, m);
            return;
        case kRpc:
            rpc(s, st, m);
            return;
        case kAttention: {
            Out r;
            done(r, st, kDone, kDoneAttn, 0, 0);
            send(s, st, r.b);
            return;
        }
        case kTransactionManager: {
            Out r;
            done(r, st, kDone, kDoneFinal, 0, 0);
            send(s, st, r.b);
            return;
        }
        default:
            return;
        }
    }

    static QByteArray preLoginAnswer() {
        // VERSION, ENCRYPTION (not supported: the login stays in the clear), INSTOPT, MARS
        const int options = 4;
        // Four 5-byte option entries (token, big-endian offset, big-endian length) and the 0xFF
        // terminator come first, so data starts at byte 21 and the four options begin at 21, 27,
        // 28 and 29.
        const int dataStart = options * 5 + 1;
        Out o;
        const int lengths[options] = {6, 1, 1, 1};
        int offset = dataStart;
        for (int i = 0; i < options; ++i) {
            o.u8(quint32(i == 3 ? 4 : i));
            o.be16(quint32(offset));
            o.be16(quint32(lengths[i]));
            offset += lengths[i];
        }
        o.u8(0xFF);
        o.u8(16); // 16.0.1000.0
        o.u8(0);
        o.be16(1000);
        o.u16(0);
        o.u8(0x02); // ENCRYPT_NOT_SUP
        o.u8(0x00);
        o.u8(0x00);
        return o.b;
    }

    // Reads the fixed LOGIN7 header, then each variable field as an offset and character count
    // into the whole message; a field reaching outside the message comes out empty.
    void login(QTcpSocket* s, Session& st, const QByteArray& m, const Options& o) {
        TdsLogin l;
        In in(m);
        in.u32(); // length
        l.tdsVersion = in.u32();
        l.packetSize = in.u32();
        in.u32(); // client program version
        in.u32(); // client process id
        in.u32(); // connection id
        in.u8();
        const quint8 flags2 = in.u8();
        l.integratedSecurity = flags2 & 0x80;
        in.u8();
        in.u8();
        in.u32(); // time zone
        in.u32(); // LCID
        auto field = [&](bool password = false) {
            const quint16 offset = in.u16();
            const quint16 chars = in.u16();
            if (!password) return ucs2At(m, offset, chars);
            QByteArray d = m.mid(offset, chars * 2);
            for (char& c : d) { // MS-TDS 2.2.6.4: nibbles swapped, then XOR 0xA5
                const quint8 x = quint8(c) ^ 0xA5;
                c = char(quint8((x << 4) | (x >> 4)));
            }
            return fromUcs2(d);
        };
        l.hostName = field();
        l.userName = field();
        l.password = field(true);
        l.appName = field();
        l.serverName = field();
        in.u16(); // extension
        in.u16();
        l.library = field();
        l.language = field();
        l.database = field();
        in.bytes(6); // client id
        const quint16 sspiOffset = in.u16();
        const quint16 sspiLength = in.u16();
        l.sspi = m.mid(sspiOffset, sspiLength);
        // The session takes the client's version, or 7.4 when the client's is below 0x70000000,
        // but never above the configured one; a packet size outside 512 to 32767 leaves 4096.
        st.tdsVersion = qMin(l.tdsVersion >= 0x70000000 ? l.tdsVersion : kTds74, o.tdsVersion);
        if (l.packetSize >= 512 && l.packetSize <= 32767) st.packetSize = int(l.packetSize);
        // An SSPI blob opening with the NTLM signature starts a two-step login: the login is
        // parked in the session with a fixed challenge, and answerLogin runs only when the
        // AUTHENTICATE message arrives.
        if (l.sspi.startsWith(QByteArray("NTLMSSP\0", 8))) {
            // MS-NLMP: answer the NEGOTIATE message with a CHALLENGE, wait for AUTHENTICATE
            l.ntlmChallenge = QByteArray("\x11\x22\x33\x44\x55\x66\x77\x88", 8);
            st.ntlmLogin = l;
            const QByteArray challenge = ntlmChallenge(l.ntlmChallenge);
            Out r;
            r.u8(kSspiToken);
            r.u16(quint32(challenge.size()));
            r.bytes(challenge);
            send(s, st, r.b);
            return;
        }
        answerLogin(s, st, l, o);
    }

    // Builds the CHALLENGE message: signature, type 2, the target name's buffer, flags, the 8-byte
    // server challenge, 8 reserved zero bytes, the target info's buffer, then the target name and
    // the target info; those fixed parts take 48 bytes, so the name starts at 48 and the info
    // right after it.
    static QByteArray ntlmChallenge(const QByteArray& serverChallenge) {
        Out info; // AV pairs: NetBIOS domain and computer name, then the end
        auto av = [&](int id, const QString& v) {
            info.u16(quint32(id));
            info.u16(quint32(v.size() * 2));
            info.ucs2(v);
        };
        av(2, QStringLiteral("DOMAIN"));
        av(1, QStringLiteral("STANDIN"));
        info.u32(0);
        Out target;
        target.ucs2(QStringLiteral("DOMAIN"));
        const int header = 48;
        Out c;
        c.bytes(QByteArray("NTLMSSP\0", 8));
        c.u32(2);
        c.u16(quint32(target.b.size()));
        c.u16(quint32(target.b.size()));
        c.u32(header);
        // unicode, request target, NTLM, always sign, target type domain, extended security, target info
        c.u32(0x00000001 | 0x00000004 | 0x00000200 | 0x00008000 | 0x00010000 | 0x00080000 | 0x00800000);
        c.bytes(serverChallenge);
        c.bytes(QByteArray(8, '\0'));
        c.u16(quint32(info.b.size()));
        c.u16(quint32(info.b.size()));
        c.u32(quint32(header + target.b.size()));
        c.bytes(target.b);
        c.bytes(info.b);
        return c.b;
    }

    void ntlmAuthenticate(QTcpSocket* s, Session& st, const QByteArray& m, const Options& o) {
        // Without a parked login the message is ignored; the parked login is taken out, so a
        // second AUTHENTICATE is ignored too.
        if (!st.ntlmLogin) return;
        TdsLogin l = *std::exchange(st.ntlmLogin, std::nullopt);
        // AUTHENTICATE: the fields' (length, room, offset) after signature and type
        auto field = [&](int at) {
            In in(m, at);
            const quint16 length = in.u16();
            in.u16();
            const quint32 offset = in.u32();
            return in.bad ? QByteArray() : m.mid(offset, length);
        };
        // A message without the signature is still answered, with the NTLM fields left empty; the
        // response is only recorded here, and checking it against a password is left to
        // ntlmv2Proves.
        if (m.startsWith(QByteArray("NTLMSSP\0", 8))) {
            l.ntlmResponse = field(20);
            l.ntlmDomain = fromUcs2(field(28));
            l.ntlmUser = fromUcs2(field(36));
            l.ntlmWorkstation = fromUcs2(field(44));
        }
        answerLogin(s, st, l, o);
    }

    // Each login is recorded before the answer, refused or not. Refuse sends an ERROR token and a
    // DONE with the error bit; otherwise the answer holds the database, collation, language and
    // packet size changes, then LOGINACK with the session's TDS version written big-endian, then a
    // final DONE.
    void answerLogin(QTcpSocket* s, Session& st, const TdsLogin& l, const Options& o) {
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->logins << l;
        }
        Out r;
        if (o.behaviour == Behaviour::Refuse) {
            r.u8(kError);
            Out e;
            e.u32(18456);
            e.u8(1);
            e.u8(14);
            e.usVarchar(QStringLiteral("Login failed for user '%1'.").arg(l.userName));
            e.bVarchar(QStringLiteral("STANDIN"));
            e.bVarchar(QString());
            e.u32(1);
            r.u16(quint32(e.b.size()));
            r.bytes(e.b);
            done(r, st, kDone, kDoneError, 0, 0);
            send(s, st, r.b);
            return;
        }
        // An empty database asked for is reported as master.
        envChange(r, 1, l.database.isEmpty() ? QStringLiteral("master") : l.database, QStringLiteral("master"));
        {
            Out e; // the server's collation
            e.u8(7);
            e.u8(5);
            e.bytes(kTurkishCollation);
            e.u8(0);
            r.u8(kEnvChange);
            r.u16(quint32(e.b.size()));
            r.bytes(e.b);
        }
        envChange(r, 2, QStringLiteral("Türkçe"), QString());
        envChange(r, 4, QString::number(st.packetSize), QStringLiteral("4096"));
        {
            Out a;
            a.u8(1); // SQL_TSQL
            a.be32(st.tdsVersion);
            a.bVarchar(QStringLiteral("Microsoft SQL Server"));
            a.u8(16);
            a.u8(0);
            a.u8(0x03);
            a.u8(0xE8);
            r.u8(kLoginAck);
            r.u16(quint32(a.b.size()));
            r.bytes(a.b);
        }
        done(r, st, kDone, kDoneFinal, 0, 0);
        send(s, st, r.b);
    }

    // An ENVCHANGE token: its byte length, the change type, then the new and old values, each with
    // a one-byte character count.
    static void envChange(Out& r, int type, const QString& newValue, const QString& oldValue) {
        Out e;
        e.u8(quint32(type));
        e.bVarchar(newValue);
        e.bVarchar(oldValue);
        r.u8(kEnvChange);
        r.u16(quint32(e.b.size()));
        r.bytes(e.b);
    }

    // The row count takes 8 bytes from TDS 7.2 on and 4 bytes before.
    static void done(Out& r, const Session& st, quint8 token, quint16 status, quint16 command, quint64 rows) {
        r.u8(token);
        r.u16(status);
        r.u16(command);
        if (st.tdsVersion >= kTds72) r.u64(rows);
        else r.u32(quint32(rows));
    }

    // From TDS 7.2 a batch or RPC begins with a block whose first four bytes give its total
    // length, and the payload starts after it; an earlier version, or a total larger than the
    // message, gives offset 0.
    static qsizetype afterAllHeaders(const Session& st, const QByteArray& m) {
        if (st.tdsVersion < kTds72 || m.size() < 4) return 0;
        In in(m);
        const quint32 total = in.u32();
        return total <= quint32(m.size()) ? qsizetype(total) : 0;
    }

    // The result registered for the statement, if any.
    bool resultFor(const QString& sql, TdsResult* result) const {
        // A statement matches by containing the fragment, ignoring case; the first match in
        // registration order wins, so the constructor's sp_datatype_info entry is tried before any
        // the test adds.
        QMutexLocker lock(&m_shared->mutex);
        for (const auto& r : m_shared->results) {
            if (sql.contains(r.first, Qt::CaseInsensitive)) {
                *result = r.second;
                return true;
            }
        }
        return false;
    }

    // COLMETADATA gives each column a user type of 4 bytes from 7.2 (2 before), flags, type info
    // and name; then comes one ROW per row, a short row's missing cells written as NULL, and a
    // DONE with the count bit set and the row count.
    void writeResult(Out& r, const Session& st, const TdsResult& result, quint8 doneToken, quint16 doneStatus) {
        r.u8(kColMetadata);
        r.u16(quint32(result.columns.size()));
        for (const TdsColumn& c : result.columns) {
            if (st.tdsVersion >= kTds72) r.u32(0);
            else r.u16(0);
            r.u16(0x0009); // nullable, updatable unknown
            writeTypeInfo(r, c);
            r.bVarchar(c.name);
        }
        for (const QVariantList& row : result.rows) {
            r.u8(kRow);
            for (int i = 0; i < result.columns.size(); ++i)
                writeValue(r, result.columns[i], row.value(i));
        }
        done(r, st, doneToken, quint16(doneStatus | kDoneCount), 0xC1, quint64(result.rows.size()));
    }

    void batch(QTcpSocket* s, Session& st, const QByteArray& m) {
        const qsizetype start = afterAllHeaders(st, m);
        TdsRequest req;
        // The SQL text is everything after the headers, read as UTF-16.
        req.sql = ucs2At(m, start, (m.size() - start) / 2);
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->requests << req;
        }
        Out r;
        TdsResult result;
        // A statement with no registered result still gets a final DONE without rows.
        if (resultFor(req.sql, &result)) writeResult(r, st, result, kDone, kDoneFinal);
        else done(r, st, kDone, kDoneFinal, 0, 0);
        send(s, st, r.b);
    }

    // One message can hold several calls; each is parsed, recorded and answered in turn into a
    // single reply, only the last call's DONEPROC being final. A name length of 0xFFFF means a
    // procedure id follows instead of a name.
    void rpc(QTcpSocket* s, Session& st, const QByteArray& m) {
        In in(m, afterAllHeaders(st, m));
        Out r;
        while (!in.atEnd() && !in.bad) {
            TdsRequest req;
            const quint16 nameLength = in.u16();
            req.procedure = nameLength == 0xFFFF ? procedureName(in.u16()) : in.ucs2(nameLength);
            in.u16(); // option flags
            QList<TdsParameter> all;
            while (!in.atEnd()) {
                const quint8 next = quint8(m[in.pos]);
                if (next == 0x80 || next == 0xFF || next == 0xFE) { // the next call of the batch
                    in.u8();
                    break;
                }
                TdsParameter p;
                p.name = in.bVarchar();
                p.output = in.u8() & 0x01;
                // An unreadable parameter ends the whole message: pos jumps to the end, so no
                // later call is parsed and this call's DONEPROC is the final one.
                if (!readTypedValue(in, &p.type, &p.value)) {
                    all << p; // recorded as far as it could be read
                    in.pos = m.size();
                    break;
                }
                all << p;
            }
            int handle = 0;
            const QString& proc = req.procedure;
            // sp_executesql carries the statement first and the values after the declarations;
            // sp_prepexec and sp_prepare carry the handle first and the statement third, with
            // values from the fourth or the fifth parameter.
            if (proc == QLatin1String("sp_executesql")) {
                req.sql = all.value(0).value.toString();
                req.parameters = all.mid(2);
            } else if (proc == QLatin1String("sp_prepexec") || proc == QLatin1String("sp_prepare")) {
                req.sql = all.value(2).value.toString();
                req.parameters = all.mid(proc == QLatin1String("sp_prepexec") ? 3 : 4);
                // Handles are the count of prepared statements plus one, so 1, 2, 3 on each
                // connection; sp_execute finds its statement by its first parameter, and an
                // unknown handle gives an empty statement.
                handle = int(st.prepared.size()) + 1;
                st.prepared.insert(handle, req.sql);
            } else if (proc == QLatin1String("sp_execute")) {
                req.sql = st.prepared.value(all.value(0).value.toInt());
                req.parameters = all.mid(1);
            } else {
                req.parameters = all;
            }
            {
                QMutexLocker lock(&m_shared->mutex);
                m_shared->requests << req;
            }
            TdsResult result;
            // sp_prepare and sp_unprepare never send rows, even when a fragment matches their
            // statement.
            if (proc != QLatin1String("sp_prepare") && proc != QLatin1String("sp_unprepare") &&
                resultFor(req.sql, &result))
                writeResult(r, st, result, kDoneInProc, kDoneMore);
            r.u8(kReturnStatus);
            r.u32(0);
            if (handle) { // the handle, the output parameter of sp_prepare / sp_prepexec
                // The return value takes the first parameter's name and carries the handle as a
                // 4-byte INTN.
                r.u8(kReturnValue);
                r.u16(0);
                r.bVarchar(all.value(0).name);
                r.u8(0x01);
                if (st.tdsVersion >= kTds72) r.u32(0);
                else r.u16(0);
                r.u16(0x0009);
                r.u8(0x26);
                r.u8(4);
                r.u8(4);
                r.u32(quint32(handle));
            }
            done(r, st, kDoneProc, in.atEnd() ? kDoneFinal : kDoneMore, 0xE0, 0);
        }
        send(s, st, r.b);
    }

    std::shared_ptr<Shared> m_shared;
    QTcpServer* m_tcp = nullptr;
    QUdpSocket* m_udp = nullptr;
};

// Registers the type-info result first, starts the worker thread, then tries up to 50 random
// loopback addresses and keeps the first whose listen returns a port.
SqlServerStandIn::SqlServerStandIn(const Options& options) : m_shared(std::make_shared<Shared>()) {
    m_shared->options = options;
    // The catalogue call ODBC drivers make at connect (SQLGetTypeInfo for SQL_TIMESTAMP), answered
    // as SQL Server does: datetime first, 23 characters, so milliseconds (3 digits) go through.
    TdsResult typeInfo;
    for (const char* name : {"TYPE_NAME", "DATA_TYPE", "PRECISION", "LITERAL_PREFIX", "LITERAL_SUFFIX",
                             "CREATE_PARAMS", "NULLABLE", "CASE_SENSITIVE", "SEARCHABLE", "UNSIGNED_ATTRIBUTE",
                             "MONEY", "AUTO_INCREMENT", "LOCAL_TYPE_NAME", "MINIMUM_SCALE", "MAXIMUM_SCALE",
                             "SQL_DATA_TYPE", "SQL_DATETIME_SUB", "NUM_PREC_RADIX", "INTERVAL_PRECISION", "USERTYPE"}) {
        const QString n = QString::fromLatin1(name);
        const bool text = n == QLatin1String("TYPE_NAME") || n.startsWith(QLatin1String("LITERAL")) ||
                          n == QLatin1String("CREATE_PARAMS") || n == QLatin1String("LOCAL_TYPE_NAME");
        typeInfo.columns << TdsColumn{n, text ? TdsColumn::VarChar : TdsColumn::Int, 18, 2, 128};
    }
    typeInfo.rows << QVariantList{QStringLiteral("datetime"), 11, 23, QStringLiteral("'"), QStringLiteral("'"), QVariant(),
                                  1, 0, 3, QVariant(), 0, QVariant(), QStringLiteral("datetime"), 3, 3, 9, 3,
                                  QVariant(), QVariant(), 12};
    m_shared->results.append({QStringLiteral("sp_datatype_info"), typeInfo});
    m_worker = new Worker(m_shared);
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    for (int attempt = 0; attempt < 50 && m_port == 0; ++attempt) {
        // an address of 127.0.0.0/8 of its own, away from 127.0.0.1 and 127.0.1.1
        auto* rng = QRandomGenerator::global();
        // The octets are drawn from 10 to 249, 0 to 255 and 1 to 254, so the address never falls
        // in 127.0.x.x.
        const QString host = QStringLiteral("127.%1.%2.%3")
                                 .arg(10 + rng->bounded(240))
                                 .arg(rng->bounded(256))
                                 .arg(1 + rng->bounded(254));
        quint16 port = 0;
        // BlockingQueuedConnection runs listen on the worker thread and waits for it, so port is
        // set when the call returns.
        QMetaObject::invokeMethod(m_worker, [&] { port = m_worker->listen(host); }, Qt::BlockingQueuedConnection);
        if (port) {
            m_host = host;
            m_port = port;
        }
    }
}

SqlServerStandIn::~SqlServerStandIn() {
    // Quitting the thread emits finished, which schedules the worker's deletion; wait blocks until
    // the thread has stopped.
    m_thread.quit();
    m_thread.wait();
}

void SqlServerStandIn::addResult(const QString& sql, const TdsResult& result) {
    QMutexLocker lock(&m_shared->mutex);
    // Added after earlier entries, so an earlier fragment that also matches a statement keeps
    // precedence.
    m_shared->results.append({sql, result});
}

namespace {
// A copy of a recorded value, taken under the stand-in's lock.
template <typename S, typename T>
T copyOf(const S& shared, T S::*member) {
    // The value is copied while the lock is held, so the caller gets a snapshot that later traffic
    // cannot change.
    QMutexLocker lock(&shared.mutex);
    return shared.*member;
}
} // namespace

int SqlServerStandIn::connections() const {
    return copyOf(*m_shared, &Shared::connections);
}

QList<TdsLogin> SqlServerStandIn::logins() const {
    return copyOf(*m_shared, &Shared::logins);
}

int SqlServerStandIn::preLogins() const {
    return copyOf(*m_shared, &Shared::preLogins);
}

int SqlServerStandIn::tds50Logins() const {
    return copyOf(*m_shared, &Shared::tds50Logins);
}

QStringList SqlServerStandIn::browserRequests() const {
    return copyOf(*m_shared, &Shared::browser);
}

QList<TdsRequest> SqlServerStandIn::requests() const {
    return copyOf(*m_shared, &Shared::requests);
}

} // namespace testing
