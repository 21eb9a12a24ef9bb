#include "support/TestSupport.h"

#include "fixture/CustomsTables.h"
#include "platform/db/Connection.h"
#include "platform/system/LocalZone.h"
#include "schema/DataModule1.h"
#include "startup/Baslangic.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace testing {

void initTestEnvironment() {
    // offscreen unless the test runs on a screen of its own (scripts/with-screen.sh)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // what the program remembers per user (window sizes, column widths) goes to a folder of the
    // test's, never to the real home; a test that restarts itself hands its own folder on
    static QTemporaryDir config;
    const QByteArray given = qgetenv("TARVO_TEST_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", given.isEmpty() ? QFile::encodeName(config.path()) : given);
    // Europe/Istanbul, unless the run asks for the machine's own zone as users have it (TZ
    // unset); either way resolved as the program resolves it.
    if (qEnvironmentVariableIsEmpty("TARVO_TEST_LOCAL_ZONE")) qputenv("TZ", "Europe/Istanbul");
    sys::resolveLocalZone();
    qputenv("LANG", "tr_TR.UTF-8");
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}

TempDb::TempDb(Content content) {
    if (!m_dir.isValid()) qFatal("no temporary folder");
    m_path = m_dir.filePath(QStringLiteral("tarvo.db"));
    {
        db::Connection c;
        c.openSqliteFile(m_path, true);
        fixture::createCustomsTables(c);
        fixture::seedBasics(c);
    }
    if (content == Prepared) {
        TDM1 dm;
        dm.TarvoDB.openSqliteFile(m_path);
        dm.Derleme = QStringLiteral("28");
        startup::VeritabaniniHazirla(dm);
    }
}

std::unique_ptr<TDM1> TempDb::openDataModule() const {
    auto dm = std::make_unique<TDM1>();
    dm->Uyarlama = QStringLiteral("1.0");
    dm->Derleme = QStringLiteral("28");
    dm->TarvoDB.openSqliteFile(m_path);
    return dm;
}

QString TempDb::writeConfig() const {
    const QString p = m_dir.filePath(QStringLiteral("TarvoAntrepo.ini"));
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write config");
    f.write("[Baglanti]\nSurucu=sqlite\nSunucuAdi=tarvo.db\n");
    return p;
}

QVariant scalar(db::Connection& c, const QString& sql, const QVariantList& params) {
    return c.scalar(sql, params);
}

int satirEkle(db::Connection& c, const QString& table, const QVariantMap& values) {
    QStringList cols, marks;
    QVariantList vals;
    for (auto it = values.begin(); it != values.end(); ++it) {
        cols << it.key();
        marks << u':' + it.key();
        vals << it.value();
    }
    c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), marks.join(u',')),
              vals);
    return scalar(c, QStringLiteral("SELECT last_insert_rowid()")).toInt();
}

MessageRecorder::MessageRecorder() {
    ui::setMessageSink([this](ui::MessageKind kind, const QString& text) {
        m_entries.append({kind, text});
        if (kind == ui::MessageKind::Plain) return true;
        return m_answers.isEmpty() ? true : m_answers.takeFirst();
    });
}

MessageRecorder::~MessageRecorder() {
    ui::setMessageSink({});
}

QStringList MessageRecorder::texts() const {
    QStringList t;
    for (const auto& e : m_entries)
        t << e.text;
    return t;
}

} // namespace testing
