/*
 * Drives the operation editor TfrmAntBeyanname as a user would, through focus, key presses and
 * clicks, and checks both the form and the stored rows. init gives every test function and data
 * row a fresh temporary database with DM1 set to its module, user 2 logged in, the clock fixed at
 * 2 January 2025 10:15, and two warehouses and four firms. cleanup tears these down again. Helpers
 * insert operations, items, summary declarations and openings, and ac opens the editor on the
 * module's operation list. Dialogs are caught with ui::setModalHook and messages with
 * MessageRecorder, whose answer setting replies to questions. The form's hooks stand in for the
 * child editors and the fetch.
 */
#include "support/TestSupport.h"

#include "fixture/DemoData.h"
#include "lookup/formSecim.h"
#include "operations/formAntBeyanname.h"
#include "operations/formMain.h"
#include "platform/db/Connection.h"
#include "platform/report/Preview.h"
#include "platform/system/Clock.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/FieldForm.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Midnight of the given day, since these rows never need a time.
QDateTime gun(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// What the save reports: success, or refusal by the entry or exit rule.
const QString kKaydedildi = QStringLiteral("Antrepo bilgileri kaydedildi");
const QString kGirisDegil =
    QStringLiteral("HATA: Bu bir giriş beyannamesi değildir! Lütfen işleminizi kontrol ediniz.");
const QString kCikisDegil =
    QStringLiteral("HATA: Bu bir çıkış beyannamesi değildir! Lütfen işleminizi kontrol ediniz.");

} // namespace

class FormAntBeyannameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::TempDb> m_tmp;
    std::unique_ptr<TDM1> m_dm;
    std::unique_ptr<TfrmAntBeyanname> m_frm;
    std::unique_ptr<QTemporaryDir> m_demo;

    db::Connection& db() { return m_dm->TarvoDB; }
    // Runs a scalar query on the test's connection, outside the form.
    QVariant deger(const QString& sql, const QVariantList& p = {}) { return testing::scalar(db(), sql, p); }
    int say(const QString& sql, const QVariantList& p = {}) { return deger(sql, p).toInt(); }

    // A stored operation; the values given replace the defaults.
    int islem(const QVariantMap& more = {}) {
        // The defaults describe a stored entry (GIRISCIKIS 0) of kind AN with regime 7100, number
        // 2024/1, warehouse A01, recorded by user 1. Tests that store several rows override
        // DOSYASIRA and TESCILNO.
        QVariantMap v{{QStringLiteral("DOSYAYIL"), 2024},
                      {QStringLiteral("DOSYASIRA"), 1},
                      {QStringLiteral("GIRISCIKIS"), 0},
                      {QStringLiteral("TESCILNO"), QStringLiteral("24330100AN000001")},
                      {QStringLiteral("TESCILTARIHI"), gun(2024, 12, 2)},
                      {QStringLiteral("ANTREPOKODU"), QStringLiteral("A01")},
                      {QStringLiteral("BEYANTURU"), QStringLiteral("AN")},
                      {QStringLiteral("REJIMKODU"), QStringLiteral("7100")},
                      {QStringLiteral("KAYITZAMANI"), QDateTime(QDate(2024, 12, 28), QTime(10, 0))},
                      {QStringLiteral("KULLANICI"), 1}};
        for (auto it = more.begin(); it != more.end(); ++it)
            v[it.key()] = it.value();
        // Returns the new row's id, which the other helpers take as the parent key.
        return testing::satirEkle(db(), QStringLiteral("ANT_BEYANNAME"), v);
    }
    int kalem(int islemId, int sira) {
        // Quantities scale with the sequence number, so each item's values differ.
        return testing::satirEkle(db(), QStringLiteral("ANT_HAREKET"),
                                  {{QStringLiteral("ANTBEYANNAMEID"), islemId},
                                   {QStringLiteral("KALEMSIRANO"), sira},
                                   {QStringLiteral("GTIP"), QStringLiteral("8471.30.00.00.00")},
                                   {QStringLiteral("TICARITANIMI"), QStringLiteral("DİZÜSTÜ BİLGİSAYAR")},
                                   {QStringLiteral("KAPADEDI"), 10 * sira},
                                   {QStringLiteral("BRUTKG"), 100.5 * sira},
                                   {QStringLiteral("NETKG"), 90.25 * sira}});
    }
    int ozetBeyan(int kalemId, int n) {
        // The number is zero-padded to six digits after its prefix, so n = 3 gives OB000003 at the
        // end.
        return testing::satirEkle(
            db(), QStringLiteral("ANT_OZETBEYAN"),
            {{QStringLiteral("ANTHAREKETID"), kalemId},
             {QStringLiteral("OZETBEYANNO"), QStringLiteral("24330100OB%1").arg(n, 6, 10, QChar(u'0'))},
             {QStringLiteral("OZETBEYANTARIHI"), gun(2024, 11, 20)}});
    }
    int acma(int kalemId, int n) {
        return testing::satirEkle(db(), QStringLiteral("ANT_ACMA"),
                                  {{QStringLiteral("ANTHAREKETID"), kalemId},
                                   {QStringLiteral("ACILACAKBEYANNAMENUMARASI"),
                                    QStringLiteral("24330100AN%1").arg(n, 6, 10, QChar(u'0'))},
                                   {QStringLiteral("ACILACAKBEYANNAMETARIHI"), gun(2024, 10, 1)},
                                   {QStringLiteral("ACMAMIKTARI"), 5}});
    }

    // Opens the editor as the main window does, on a new operation or on the one given.
    void ac(bool yeni, int islemId = 0) {
        // Closed and reopened so the list includes the rows the test inserted after the module
        // opened it.
        db::Dataset& ds = m_dm->AQANT_Beyanname;
        ds.close();
        ds.setSql(QStringLiteral("SELECT * FROM ANT_BEYANNAME ORDER BY ANTBEYANNAMEID"));
        ds.open();
        // For an existing operation the list's cursor must stand on it: the form shows and edits
        // the current row.
        if (!yeni) QVERIFY(ds.locate(QStringLiteral("ANTBEYANNAMEID"), islemId));
        m_frm = std::make_unique<TfrmAntBeyanname>(*m_dm);
        // Set before FormShow, which acts on it: after ac(true) the dataset is in Insert.
        m_frm->YeniAntBeyanname = yeni;
        m_frm->FormShow();
        m_frm->show();
        m_frm->activateWindow();
        // Key presses go to the focused widget, so the test waits until the form really is the
        // active window.
        QVERIFY(QTest::qWaitForWindowActive(m_frm.get()));
    }
    ui::DbEdit* alan(const QString& ad) const { return m_frm->alanlar->edit(ad); }
    QWidget* odak() const { return QApplication::focusWidget(); }
    // Types into a field as the user does: into the field, over what it shows.
    void yaz(const QString& ad, const QString& metin) {
        m_frm->alanlar->focusField(ad);
        // Selecting first makes the typed text replace the field's content instead of being
        // inserted into it.
        alan(ad)->selectAll();
        QTest::keyClicks(alan(ad), metin);
    }
    void tab() { QTest::keyClick(odak(), Qt::Key_Tab); }
    // Fills the three fields a save requires, as the messages in klavyeIleKaydet show. The default
    // number is a 2025 one that no stored row uses.
    void zorunlular(const QString& tescilNo = QStringLiteral("25330100AN000001")) {
        yaz(QStringLiteral("TESCILNO"), tescilNo);
        yaz(QStringLiteral("TESCILTARIHI"), QStringLiteral("02.01.2025"));
        yaz(QStringLiteral("ANTREPOKODU"), QStringLiteral("A01"));
    }
    // Button 0 is entry and button 1 is exit, the values GIRISCIKIS stores.
    void yonSec(int yon) { m_frm->alanlar->choice(QStringLiteral("GIRISCIKIS"))->button(yon)->click(); }
    QList<QPushButton*> bagliKomutlar() const {
        // The commands that need a stored operation: closed on a new one, opened by the first
        // save.
        return {m_frm->btnSayimTutanagi,   m_frm->btnEtiket,     m_frm->btnTeminatYeni,
                m_frm->btnTeminatGuncelle, m_frm->btnTeminatSil, m_frm->btnYeniSatir,
                m_frm->btnSatirGuncelle,   m_frm->btnSatirSil};
    }

    // The whole first save by keyboard: each Alt+Y shows the next missing field's message with
    // the focus in that field, which the user then types.
    void klavyeIleKaydet(TfrmAntBeyanname& f, testing::MessageRecorder& rec) {
        f.show();
        f.activateWindow();
        // a window shown over its parent counts as active with it: wait for the focus itself
        QTRY_VERIFY(f.isActiveWindow());
        // Each step pairs the message a save attempt shows with the field that must then hold the
        // focus.
        const QList<std::pair<QString, QString>> adimlar = {
            {QStringLiteral("HATA: Tescil No alanı boş olamaz!"), QStringLiteral("TESCILNO")},
            {QStringLiteral("HATA: Tescil Tarihi alanı boş olamaz!"), QStringLiteral("TESCILTARIHI")},
            {QStringLiteral("HATA: Antrepo Kodu alanı boş olamaz!"), QStringLiteral("ANTREPOKODU")}};
        // Typed in lower case and in a short date form; the flow's caller later finds them stored
        // upper-case and as 2025-01-05.
        const QStringList yazilan = {QStringLiteral("25330100an000123"), QStringLiteral("5.1.2025"),
                                     QStringLiteral("a01")};
        for (int i = 0; i < adimlar.size(); ++i) {
            QTest::keyClick(odak(), Qt::Key_Y, Qt::AltModifier);
            // QTRY because the message may come only after more events are processed. Each press
            // must add exactly one message.
            QTRY_COMPARE(rec.texts().size(), i + 1);
            QCOMPARE(rec.texts().last(), adimlar[i].first);
            QCOMPARE(odak(), f.alanlar->edit(adimlar[i].second));
            QTest::keyClicks(odak(), yazilan[i]);
        }
        // The fourth press finds every required field filled and saves.
        QTest::keyClick(odak(), Qt::Key_Y, Qt::AltModifier);
        QTRY_COMPARE(rec.texts().size(), 4);
        QCOMPARE(rec.texts().last(), kKaydedildi);
        // Esc closes the dialog, and the row saved before stays stored.
        QTest::keyClick(odak(), Qt::Key_Escape);
        QVERIFY(!f.isVisible());
    }

private slots:
    void init() {
        m_tmp = std::make_unique<testing::TempDb>();
        m_dm = m_tmp->openDataModule();
        DM1 = m_dm.get();
        m_dm->KullaniciId = 2; // AHMET
        // The fixed clock gives a new operation the year 2025 and the record time 02.01.2025
        // 10:15:00.
        sys::Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(10, 15)));
        for (const auto& [kod, ad] :
             {std::pair{"A01", "MERSİN LİMAN ANTREPOSU"}, {"A02", "TARSUS KUZEY ANTREPOSU"}})
            testing::satirEkle(db(), QStringLiteral("ANTREPOLAR"),
                               {{QStringLiteral("KODU"), QString::fromUtf8(kod)},
                                {QStringLiteral("ADI"), QString::fromUtf8(ad)}});
        // ADRESSAHIBICINSI is the category a lookup is asked for: the firms are 0 and the carrier
        // is 6. Firm 13's name is longer than the operation's FIRMA column.
        const auto firma = [&](int id, const char* ad, int tur) {
            testing::satirEkle(db(), QStringLiteral("ADRES"),
                               {{QStringLiteral("ADRESID"), id},
                                {QStringLiteral("ADI"), QString::fromUtf8(ad)},
                                {QStringLiteral("ADRESSAHIBICINSI"), tur},
                                {QStringLiteral("IPTAL"), 0}});
        };
        firma(11, "ÖRNEK GIDA A.Ş.", 0);
        firma(12, "DENİZ TEKSTİL LTD. ŞTİ.", 0);
        firma(21, "HIZLI NAKLİYAT LTD.", 6);
        firma(13, "AKDENİZ ULUSLARARASI GIDA TARIM HAYVANCILIK SANAYİ VE DIŞ TİCARET ANONİM ŞİRKETİ", 0);
    }
    void cleanup() {
        // The hook goes first because its lambdas capture locals of the finished test. The form is
        // destroyed before the data module it refers to, and DM1 is cleared before that module
        // goes.
        ui::setModalHook({});
        m_frm.reset();
        DM1 = nullptr;
        m_dm.reset();
        m_tmp.reset();
        m_demo.reset();
        sys::Clock::reset();
    }

    // The new operation as opened: provisional number of today's year, entry, kind "AN",
    // the recording user; the direction open, the child and print commands closed.
    void opensANewOperation() {
        // 2025/1 exists, so the new operation's provisional number is 2025/2.
        islem({{QStringLiteral("DOSYAYIL"), 2025}, {QStringLiteral("DOSYASIRA"), 1}});
        ac(true);
        QCOMPARE(m_frm->windowTitle(), QStringLiteral("Antrepo Giriş & Güncelleme"));
        QCOMPARE(m_dm->AQANT_Beyanname.state(), db::Dataset::State::Insert);
        QCOMPARE(alan(QStringLiteral("DOSYAYIL"))->text(), QStringLiteral("2025"));
        QCOMPARE(alan(QStringLiteral("DOSYASIRA"))->text(), QStringLiteral("2"));
        QCOMPARE(alan(QStringLiteral("BEYANTURU"))->text(), QStringLiteral("AN"));
        QCOMPARE(alan(QStringLiteral("KAYITZAMANI"))->text(), QStringLiteral("02.01.2025 10:15:00"));
        QCOMPARE(alan(QStringLiteral("KULLANICISTR"))->text(), QStringLiteral("Ahmet Yılmaz"));
        QCOMPARE(m_frm->alanlar->choice(QStringLiteral("GIRISCIKIS"))->itemIndex(), 0);
        QCOMPARE(m_frm->alanlar->choice(QStringLiteral("SAYIMTUTANAKKG"))->itemIndex(), 0);
        QVERIFY(!m_frm->alanlar->check(QStringLiteral("DEVIR"))->isEnabled());
        QVERIFY(m_frm->alanlar->choice(QStringLiteral("GIRISCIKIS"))->isEnabled());
        QVERIFY(m_frm->btnBGetir->isEnabled());
        for (QPushButton* b : bagliKomutlar())
            QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
        // The focus starts on the registration number, and Kaydet is the default button, so Enter
        // saves.
        QCOMPARE(odak(), alan(QStringLiteral("TESCILNO")));
        QVERIFY(m_frm->btnKaydet->isDefault());
        QCOMPARE(m_frm->btnKapat->text(), QStringLiteral("&Kapat"));
        // choosing the exit while no regime is typed: kind "IM", "Devir Edilen" open
        yonSec(1);
        QCOMPARE(alan(QStringLiteral("BEYANTURU"))->text(), QStringLiteral("IM"));
        QVERIFY(m_frm->alanlar->check(QStringLiteral("DEVIR"))->isEnabled());
        yonSec(0);
        QCOMPARE(alan(QStringLiteral("BEYANTURU"))->text(), QStringLiteral("AN"));
        QVERIFY(!m_frm->alanlar->check(QStringLiteral("DEVIR"))->isEnabled());
    }

    void entryAndExitRules_data() {
        QTest::addColumn<int>("yon");
        QTest::addColumn<QString>("rejim");   // typed and left with Tab
        QTest::addColumn<bool>("sonda");      // typed last: saved with the focus still in it
        QTest::addColumn<QString>("kayitli"); // kind of an operation stored so (by a fetch), edited
        QTest::addColumn<QString>("tur");     // the kind when saved
        QTest::addColumn<QString>("mesaj");
        // Each row gives the direction, the regime typed, whether the save happens with the focus
        // still in the regime field, the kind of a stored operation to edit (empty means a new
        // one), the kind expected and the message. From the rows: an entry needs kind AN, or IM
        // with regime 7171. An exit with kind AN is refused unless the regime is 7171. A typed
        // regime sets the kind, even when saved straight from its field.
        QTest::newRow("entry of kind AN") << 0 << "" << false << ""
                                          << "AN" << kKaydedildi;
        QTest::newRow("entry with regime 4000") << 0 << "4000" << false << ""
                                                << "IM" << kGirisDegil;
        QTest::newRow("entry, 4000 saved from its field") << 0 << "4000" << true << ""
                                                          << "IM" << kGirisDegil;
        QTest::newRow("entry with 7171, kind IM") << 0 << "7171" << false << "IM"
                                                  << "IM" << kKaydedildi;
        QTest::newRow("entry of kind IM, 4071") << 0 << "4071" << false << "IM"
                                                << "IM" << kGirisDegil;
        QTest::newRow("exit of kind AN") << 1 << "7100" << false << ""
                                         << "AN" << kCikisDegil;
        QTest::newRow("exit, 7100 saved from its field") << 1 << "7100" << true << ""
                                                         << "AN" << kCikisDegil;
        QTest::newRow("exit with 7171, kind AN") << 1 << "7171" << false << ""
                                                 << "AN" << kKaydedildi;
        QTest::newRow("exit of kind IM") << 1 << "4071" << false << ""
                                         << "IM" << kKaydedildi;
        QTest::newRow("exit, kind from the direction") << 1 << "" << false << ""
                                                       << "IM" << kKaydedildi;
    }
    // The entry/exit rule on kind and regime; a refusal puts the focus on the customs report
    // date and stores nothing.
    void entryAndExitRules() {
        QFETCH(int, yon);
        QFETCH(QString, rejim);
        QFETCH(bool, sonda);
        QFETCH(QString, kayitli);
        QFETCH(QString, tur);
        QFETCH(QString, mesaj);
        testing::MessageRecorder rec;
        // A stored operation is edited. ACIKLAMA is typed so that there is a change to save, and
        // the kind shown stays the stored one.
        if (!kayitli.isEmpty()) {
            ac(false, islem({{QStringLiteral("GIRISCIKIS"), yon},
                             {QStringLiteral("BEYANTURU"), kayitli},
                             {QStringLiteral("REJIMKODU"), rejim}}));
            yaz(QStringLiteral("ACIKLAMA"), QStringLiteral("kontrol"));
        } else {
            ac(true);
            zorunlular();
            yonSec(yon);
            if (!rejim.isEmpty()) {
                yaz(QStringLiteral("REJIMKODU"), rejim);
                // Tab leaves the field and sets the kind from the regime. Without it, the save
                // itself must set the kind.
                if (!sonda) tab();
            }
        }
        m_frm->btnKaydet->click();
        QCOMPARE(alan(QStringLiteral("BEYANTURU"))->text(), tur);
        QCOMPARE(rec.texts(), QStringList{mesaj});
        const bool kaydedildi = mesaj == kKaydedildi;
        QCOMPARE(m_frm->KayitBasarili, kaydedildi);
        // IFNULL lets an empty regime match a NULL column. ACIKLAMA is compared upper-case because
        // the form stores it that way.
        const QString saklanan =
            QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE GIRISCIKIS = :Y AND BEYANTURU = :T AND "
                           "IFNULL(REJIMKODU, '') = :R AND %1")
                .arg(kayitli.isEmpty() ? QStringLiteral("1 = 1") : QStringLiteral("ACIKLAMA = 'KONTROL'"));
        QCOMPARE(say(saklanan, {yon, tur, rejim}), kaydedildi ? 1 : 0);
        if (!kaydedildi) {
            // A refused save keeps the row unsaved, in Insert or Edit, with the focus on the
            // customs report date.
            QCOMPARE(odak(), alan(QStringLiteral("GUMRUKTUTANAKTARIHI")));
            QCOMPARE(m_dm->AQANT_Beyanname.state(),
                     kayitli.isEmpty() ? db::Dataset::State::Insert : db::Dataset::State::Edit);
        }
    }

    // Tabbing through an empty regime field empties the kind; the entry then fails its rule
    // until a regime is given.
    void emptyRegimeFieldEmptiesTheKind() {
        testing::MessageRecorder rec;
        ac(true);
        zorunlular();
        // Focuses the empty regime field and leaves it with Tab; the kind becomes NULL instead of
        // keeping AN.
        m_frm->alanlar->focusField(QStringLiteral("REJIMKODU"));
        tab();
        QCOMPARE(odak(), alan(QStringLiteral("CIKISTAKIARACINTIPININKODU")));
        QCOMPARE(alan(QStringLiteral("BEYANTURU"))->text(), QString());
        QVERIFY(m_dm->AQANT_Beyanname.value(QStringLiteral("BEYANTURU")).isNull());
        m_frm->btnKaydet->click();
        QCOMPARE(rec.texts(), QStringList{kGirisDegil});
        yaz(QStringLiteral("REJIMKODU"), QStringLiteral("7100"));
        tab();
        QCOMPARE(alan(QStringLiteral("BEYANTURU"))->text(), QStringLiteral("AN"));
        m_frm->btnKaydet->click();
        QCOMPARE(rec.texts().last(), kKaydedildi);
        QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE BEYANTURU = 'AN'")), 1);
    }

    // A new operation may not carry a registration number already used; an existing one that
    // is edited to carry one is not checked again.
    void duplicateRegistrationNumber() {
        testing::MessageRecorder rec;
        // The report number 4711 of this operation appears in the refusal message.
        islem({{QStringLiteral("TESCILNO"), QStringLiteral("24330100AN000009")},
               {QStringLiteral("SAYIMTUTANAKNUMARASI"), 4711}});
        const int ikinci =
            islem({{QStringLiteral("DOSYASIRA"), 2}, {QStringLiteral("TESCILNO"), QStringLiteral("X2")}});
        ac(true);
        zorunlular(QStringLiteral("24330100AN000009"));
        m_frm->btnKaydet->click();
        QCOMPARE(rec.texts(),
                 QStringList{QStringLiteral(
                     "HATA: Kaydedilmek istenen antrepo işleme ait 24330100AN000009 tescil nolu "
                     "beyanname daha önceden 4711 sayım tutanak numarası ile kaydedilmiştir! Yeniden "
                     "kayıt yapılamaz.")});
        QCOMPARE(odak(), alan(QStringLiteral("TESCILNO")));
        // Only the two stored rows remain: the refused operation was not inserted, and it is still
        // a new one.
        QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 2);
        QVERIFY(m_frm->YeniAntBeyanname);
        m_frm->close();

        rec.clear();
        // The second stored operation is given the same number. Only new operations are checked,
        // so two rows end up sharing it.
        ac(false, ikinci);
        yaz(QStringLiteral("TESCILNO"), QStringLiteral("24330100AN000009"));
        m_frm->btnKaydet->click();
        QCOMPARE(rec.texts(), QStringList{kKaydedildi});
        QCOMPARE(
            say(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE TESCILNO = '24330100AN000009'")), 2);
    }

    // Opened on 2 January 2025 the number is provisional, of 2025; saved with a registration
    // date in December 2024 the operation is filed under 2024 with that year's next number.
    void filedUnderItsRegistrationYear() {
        testing::MessageRecorder rec;
        // 2024 holds numbers 1 to 3 and 2025 holds 1. Opening gives 2025/2; saving with a 2024
        // date gives 2024/4.
        for (int n = 1; n <= 3; ++n)
            islem({{QStringLiteral("DOSYASIRA"), n},
                   {QStringLiteral("TESCILNO"), QStringLiteral("24-%1").arg(n)}});
        islem({{QStringLiteral("DOSYAYIL"), 2025},
               {QStringLiteral("DOSYASIRA"), 1},
               {QStringLiteral("TESCILNO"), QStringLiteral("25-1")}});
        ac(true);
        QCOMPARE(alan(QStringLiteral("DOSYAYIL"))->text() + u'/' + alan(QStringLiteral("DOSYASIRA"))->text(),
                 QStringLiteral("2025/2"));
        zorunlular(QStringLiteral("24330100AN000555"));
        yaz(QStringLiteral("TESCILTARIHI"), QStringLiteral("30.12.2024"));
        m_frm->btnKaydet->click();
        QCOMPARE(rec.texts(), QStringList{kKaydedildi});
        // The stored row has the new number and the logged-in user 2, and the form shows the same
        // number.
        QCOMPARE(
            deger(QStringLiteral("SELECT DOSYAYIL || '/' || DOSYASIRA || '/' || KULLANICI FROM ANT_BEYANNAME "
                                 "WHERE TESCILNO = '24330100AN000555'"))
                .toString(),
            QStringLiteral("2024/4/2"));
        QCOMPARE(alan(QStringLiteral("DOSYAYIL"))->text() + u'/' + alan(QStringLiteral("DOSYASIRA"))->text(),
                 QStringLiteral("2024/4"));
    }

    // F9 does nothing before the first save; after it the direction is locked and the child
    // and print commands open, on the stored operation's (still empty) children.
    void firstSaveLocksTheDirectionAndOpensTheCommands() {
        testing::MessageRecorder rec;
        int onizleme = 0;
        // Counts every dialog shown; returning 0 closes it at once.
        ui::setModalHook([&](QDialog&) { return ++onizleme, 0; });
        ac(true);
        zorunlular();
        // Before the first save, F9 and both print calls do nothing: no message, no preview, no
        // row.
        QTest::keyClick(odak(), Qt::Key_F9);
        m_frm->SayimTutanagi();
        m_frm->EtiketDok();
        QVERIFY(rec.texts().isEmpty());
        QCOMPARE(onizleme, 0);
        QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 0);

        m_frm->btnKaydet->click();
        QCOMPARE(rec.texts(), QStringList{kKaydedildi});
        QVERIFY(!m_frm->YeniAntBeyanname);
        QVERIFY(!m_frm->alanlar->choice(QStringLiteral("GIRISCIKIS"))->isEnabled());
        QVERIFY(!m_frm->btnBGetir->isEnabled()); // a registration date is there
        for (QPushButton* b : bagliKomutlar())
            QVERIFY2(b->isEnabled(), qPrintable(b->text()));
        // The children are reopened with the stored operation's new id as their parameter.
        const int id = m_dm->AQANT_Beyanname.value(QStringLiteral("ANTBEYANNAMEID")).toInt();
        QVERIFY(id > 0);
        QVERIFY(m_dm->AQANT_Hareket.active() && m_dm->AQANT_Teminat.active());
        QCOMPARE(m_dm->AQANT_Hareket.param(QStringLiteral("ANTBEYANNAMEID")).toInt(), id);
        QCOMPARE(m_dm->AQANT_Teminat.param(QStringLiteral("ANTBEYANNAMEID")).toInt(), id);

        // a second save of the stored operation keeps its number and time
        yaz(QStringLiteral("ACIKLAMA"), QStringLiteral("ikinci"));
        // The clock moves before the second save, yet the stored record time still shows 2
        // January, so an update does not set it again.
        sys::Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
        m_frm->btnKaydet->click();
        QCOMPARE(rec.texts().size(), 2);
        // ACIKLAMA is stored in Turkish upper case (ikinci becomes İKİNCİ), and the number 2025/1
        // from the first save is kept.
        QCOMPARE(
            deger(QStringLiteral("SELECT ACIKLAMA || '/' || DOSYAYIL || '/' || DOSYASIRA FROM ANT_BEYANNAME"))
                .toString(),
            QStringLiteral("İKİNCİ/2025/1"));
        QCOMPARE(
            say(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE KAYITZAMANI LIKE '2025-01-02%'")),
            1);
    }

    // Closing cancels what was not saved: a new operation leaves no row, an existing one
    // keeps what is stored; no question is asked.
    void closingCancelsWhatWasNotSaved() {
        testing::MessageRecorder rec;
        const int mevcut = islem({{QStringLiteral("FIRMA"), QStringLiteral("ESKİ FİRMA")}});
        ac(true);
        zorunlular();
        // Esc on the new operation cancels its insert. Only the earlier stored row is left, the
        // list is browsing and the item list is closed.
        QTest::keyClick(odak(), Qt::Key_Escape);
        QVERIFY(!m_frm->isVisible());
        QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), 1);
        QCOMPARE(m_dm->AQANT_Beyanname.state(), db::Dataset::State::Browse);
        QCOMPARE(m_dm->AQANT_Beyanname.recordCount(), 1);
        QVERIFY(!m_dm->AQANT_Hareket.active());
        m_frm.reset();

        ac(false, mevcut);
        yaz(QStringLiteral("FIRMA"), QStringLiteral("yeni firma"));
        // Kapat on an edited operation cancels the edit, so the database and the dataset both keep
        // the old firm, and nothing is asked.
        m_frm->btnKapat->click();
        QCOMPARE(deger(QStringLiteral("SELECT FIRMA FROM ANT_BEYANNAME")).toString(),
                 QStringLiteral("ESKİ FİRMA"));
        QCOMPARE(m_dm->AQANT_Beyanname.value(QStringLiteral("FIRMA")).toString(),
                 QStringLiteral("ESKİ FİRMA"));
        QVERIFY(rec.texts().isEmpty());
    }

    void aStoreThatFails_data() {
        QTest::addColumn<bool>("yeni");
        QTest::newRow("first save") << true;
        QTest::newRow("existing operation") << false;
    }
    // A store the database refuses is shown with the server's message; the row stays as typed,
    // unsaved, and saves once the cause is gone.
    void aStoreThatFails() {
        QFETCH(bool, yeni);
        testing::MessageRecorder rec;
        const int id = islem();
        // A trigger aborts INSERT for a first save or UPDATE for an existing one, with text the
        // form must pass on.
        db().execute(QStringLiteral("CREATE TRIGGER KILIT BEFORE %1 ON ANT_BEYANNAME "
                                    "BEGIN SELECT RAISE(ABORT, 'tablo kilitli'); END")
                         .arg(yeni ? QStringLiteral("INSERT") : QStringLiteral("UPDATE")));
        // For a first save the id only fills ac's parameter, and the editor starts a new row.
        ac(yeni, id);
        if (yeni) zorunlular();
        yaz(QStringLiteral("ACIKLAMA"), QStringLiteral("not"));
        m_frm->btnKaydet->click();
        QCOMPARE(rec.texts().size(), 1);
        QVERIFY2(rec.texts().first().contains(QStringLiteral("tablo kilitli")),
                 qPrintable(rec.texts().first()));
        QVERIFY(!m_frm->KayitBasarili);
        QCOMPARE(m_frm->YeniAntBeyanname, yeni);
        QCOMPARE(m_dm->AQANT_Beyanname.state(), yeni ? db::Dataset::State::Insert : db::Dataset::State::Edit);
        // The typed text stays in the field, shown upper-case.
        QCOMPARE(alan(QStringLiteral("ACIKLAMA"))->text(), QStringLiteral("NOT"));
        // A new operation that failed to save keeps its dependent commands closed.
        QCOMPARE(m_frm->btnSayimTutanagi->isEnabled(), !yeni);
        // The failed store leaves no transaction open and no row with the text.
        QVERIFY(!db().inTransaction());
        QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE ACIKLAMA = 'NOT'")), 0);

        db().execute(QStringLiteral("DROP TRIGGER KILIT"));
        m_frm->btnKaydet->click();
        QCOMPARE(rec.texts().last(), kKaydedildi);
        QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE ACIKLAMA = 'NOT'")), 1);
        // A first save adds a second row beside the one islem stored, while an existing operation
        // is updated in place.
        QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME")), yeni ? 2 : 1);
    }

    void lookups_data() {
        QTest::addColumn<QString>("dugme"); // the field whose "<" is pressed
        QTest::addColumn<QString>("tablo");
        QTest::addColumn<int>("kategori");
        QTest::addColumn<QString>("secilen"); // empty: closed without a choice
        QTest::addColumn<QString>("hedef");   // the field written
        QTest::addColumn<QString>("beklenen");
        // A firm lookup writes the firm's name. Other lookups write the chosen code into the
        // pressed field and the looked-up value into hedef. kategori is the SecimAdresTuru value
        // expected when the dialog opens.
        QTest::newRow("firm chosen") << "FIRMA"
                                     << "ADRES" << 0 << "12"
                                     << "FIRMA"
                                     << "DENİZ TEKSTİL LTD. ŞTİ.";
        // the firm's name is longer than the column: it keeps what fits
        QTest::newRow("long firm name") << "FIRMA"
                                        << "ADRES" << 0 << "13"
                                        << "FIRMA"
                                        << "AKDENİZ ULUSLARARASI GIDA TARIM HAYVANCILIK SANAYİ VE DIŞ Tİ";
        QTest::newRow("firm lookup closed") << "FIRMA"
                                            << "ADRES" << 0 << ""
                                            << "FIRMA"
                                            << "ESKİ FİRMA";
        QTest::newRow("carrier chosen") << "TASIYICIFIRMA"
                                        << "ADRES" << 6 << "21"
                                        << "TASIYICIFIRMA"
                                        << "HIZLI NAKLİYAT LTD.";
        QTest::newRow("warehouse and its owner") << "ANTREPOKODU"
                                                 << "ANTREPOLAR" << 9 << "A02"
                                                 << "ANTREPOSAHIBI"
                                                 << "TARSUS KUZEY ANTREPOSU";
        QTest::newRow("entry regime and its kind") << "REJIMKODU"
                                                   << "REJIMKODLARI" << 0 << "7100"
                                                   << "BEYANTURU"
                                                   << "AN";
        QTest::newRow("customs office and its name") << "GUMRUKKODU"
                                                     << "GUMRUKLER" << 9 << "340100"
                                                     << "GUMRUKKODUSTR"
                                                     << "İstanbul Erenköy Gümrük Müdürlüğü";
    }
    // Each "<" opens the code lookup over its table; a choice is written into the field (a
    // firm as its name), a lookup closed without one leaves the field as it was.
    void lookups() {
        QFETCH(QString, dugme);
        QFETCH(QString, tablo);
        QFETCH(int, kategori);
        QFETCH(QString, secilen);
        QFETCH(QString, hedef);
        QFETCH(QString, beklenen);
        testing::MessageRecorder rec;
        ac(true);
        // A firm and a regime are typed first, so a closed lookup has something to leave in place.
        yaz(QStringLiteral("FIRMA"), QStringLiteral("eski firma"));
        yaz(QStringLiteral("REJIMKODU"), QStringLiteral("4000"));
        tab();
        QString istenenTablo;
        int istenenKategori = -1;
        // A closed lookup needs no match, so it starts as found.
        bool bulundu = secilen.isEmpty();
        ui::setModalHook([&](QDialog& d) {
            auto* s = qobject_cast<TfrmSecim*>(&d);
            if (!s) return 0;
            // Table and category are read from the data module while the dialog is open, which is
            // where the form puts them.
            istenenTablo = m_dm->SecimTablo;
            istenenKategori = m_dm->SecimAdresTuru;
            s->show();
            if (secilen.isEmpty()) {
                s->btnKapat->click();
                return s->result();
            }
            db::Dataset& q = m_dm->QryGenel;
            // Moves QryGenel's cursor to the row whose returned field equals the wanted code, and
            // OK then takes that row.
            for (q.first(); !q.eof(); q.next())
                if (q.value(m_dm->SecimDonecekAlan).toString() == secilen) {
                    bulundu = true;
                    break;
                }
            s->btnTamam->click();
            return s->result();
        });
        m_frm->alanlar->lookupButton(dugme)->click();
        // False means the lookup's query did not offer the wanted code.
        QVERIFY(bulundu);
        QCOMPARE(istenenTablo, tablo);
        QCOMPARE(istenenKategori, kategori);
        QCOMPARE(m_dm->AQANT_Beyanname.value(hedef).toString(), beklenen);
        // Where another field is written, the pressed field still holds the chosen code.
        if (hedef != dugme && !secilen.isEmpty())
            QCOMPARE(m_dm->AQANT_Beyanname.value(dugme).toString(), secilen);
        QVERIFY(rec.texts().isEmpty());
    }

    void itemDelete_data() {
        QTest::addColumn<bool>("onay");
        QTest::addColumn<bool>("ariza");
        QTest::newRow("deleted") << true << false;
        QTest::newRow("fault in the middle") << true << true;
        QTest::newRow("cancelled") << false << false;
    }
    // An item goes with its three summary declarations and two openings in one transaction;
    // a fault in the middle removes none of them, silently.
    void itemDelete() {
        QFETCH(bool, onay);
        QFETCH(bool, ariza);
        testing::MessageRecorder rec;
        // The answer decides the delete question.
        rec.answer(onay);
        const int id = islem();
        const int k1 = kalem(id, 1);
        const int k2 = kalem(id, 2);
        for (int n = 1; n <= 3; ++n)
            ozetBeyan(k1, n);
        // Item k1 gets three summary declarations and two openings, six rows counting itself. Item
        // k2 gets one summary declaration that must survive.
        acma(k1, 1);
        const int ikinciAcma = acma(k1, 2);
        ozetBeyan(k2, 9);
        // The trigger aborts only the delete of the second opening; a count of 6 afterwards shows
        // nothing of the item was removed.
        if (ariza)
            db().execute(
                QStringLiteral("CREATE TRIGGER ARIZA BEFORE DELETE ON ANT_ACMA WHEN OLD.ANTACMAID = %1 "
                               "BEGIN SELECT RAISE(ABORT, 'silinemez'); END")
                    .arg(ikinciAcma));
        ac(false, id);
        // The item list opens on its first item, k1.
        QCOMPARE(m_frm->grdHareket->model()->rowCount(), 2);
        QCOMPARE(m_dm->AQANT_Hareket.value(QStringLiteral("ANTHAREKETID")).toInt(), k1);
        m_frm->btnSatirSil->click();
        // The only message is the question, so a fault is not reported.
        QCOMPARE(rec.texts(),
                 QStringList{QStringLiteral("Beyanname kalem (hareket) bilgisini silmek istiyor musunuz?")});
        QVERIFY(!db().inTransaction());
        const QString k1Satirlari =
            QStringLiteral("SELECT (SELECT COUNT(*) FROM ANT_HAREKET WHERE ANTHAREKETID = %1) + "
                           "(SELECT COUNT(*) FROM ANT_OZETBEYAN WHERE ANTHAREKETID = %1) + "
                           "(SELECT COUNT(*) FROM ANT_ACMA WHERE ANTHAREKETID = %1)")
                .arg(k1);
        const bool silindi = onay && !ariza;
        QCOMPARE(say(k1Satirlari), silindi ? 0 : 6);
        QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM ANT_OZETBEYAN WHERE ANTHAREKETID = %1").arg(k2)),
                 1);
        QCOMPARE(m_frm->grdHareket->model()->rowCount(), silindi ? 1 : 2);
        // After a delete the list moves to the remaining item; otherwise it stays on k1. The
        // operation itself stays in Edit.
        QCOMPARE(m_dm->AQANT_Hareket.value(QStringLiteral("ANTHAREKETID")).toInt(), silindi ? k2 : k1);
        QCOMPARE(m_dm->AQANT_Beyanname.state(), db::Dataset::State::Edit);
    }

    void guaranteeDelete_data() {
        QTest::addColumn<bool>("onay");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void guaranteeDelete() {
        QFETCH(bool, onay);
        testing::MessageRecorder rec;
        rec.answer(onay);
        const int id = islem();
        for (const char* kod : {"NK", "BM"})
            testing::satirEkle(db(), QStringLiteral("ANT_TEMINAT"),
                               {{QStringLiteral("ANTBEYANNAMEID"), id},
                                {QStringLiteral("TEMINATTURUKODU"), QString::fromLatin1(kod)},
                                {QStringLiteral("TEMINATTUTARI"), 1500.75}});
        ac(false, id);
        // Column 1 shows the name of the guarantee kind, not its code; row 1 is BM.
        QCOMPARE(m_frm->grdTeminat->model()->index(1, 1).data().toString(),
                 QStringLiteral("Banka teminat mektubu"));
        // The delete acts on the current guarantee, here the last one, BM. NK must survive either
        // way.
        m_dm->AQANT_Teminat.last();
        m_frm->btnTeminatSil->click();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("Kayıtı silmek istiyor musunuz?")});
        QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM ANT_TEMINAT")), onay ? 1 : 2);
        QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM ANT_TEMINAT WHERE TEMINATTURUKODU = 'NK'")), 1);
        QCOMPARE(m_frm->grdTeminat->model()->rowCount(), onay ? 1 : 2);
    }

    // The child editors open through their hooks with the flag of the command; without a hook
    // a short notice says the part is missing.
    void childEditorsThroughTheirHooks() {
        testing::MessageRecorder rec;
        const int id = islem();
        kalem(id, 1);
        ac(false, id);
        // With no hooks set, both commands only show a notice.
        m_frm->btnYeniSatir->click();
        m_frm->btnTeminatYeni->click();
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("BİLGİ: Bu bölüm bu derlemede henüz yok."),
                                           QStringLiteral("BİLGİ: Bu bölüm bu derlemede henüz yok.")}));
        QList<std::pair<char, bool>> acilan;
        m_frm->HareketAc = [&](bool yeni) { acilan.append({'H', yeni}); };
        m_frm->TeminatAc = [&](bool yeni) { acilan.append({'T', yeni}); };
        m_frm->btnYeniSatir->click();
        m_frm->btnSatirGuncelle->click();
        // Double-clicking an item opens it for update, as Satır Güncelle does.
        const QRect satir = m_frm->grdHareket->visualRect(m_frm->grdHareket->model()->index(0, 1));
        QTest::mouseDClick(m_frm->grdHareket->viewport(), Qt::LeftButton, {}, satir.center());
        m_frm->btnTeminatYeni->click();
        m_frm->btnTeminatGuncelle->click(); // no guarantee: nothing
        // New item, update, double-click, then new guarantee: four calls in this order, each with
        // its flag.
        QCOMPARE(acilan,
                 (QList<std::pair<char, bool>>{{'H', true}, {'H', false}, {'H', false}, {'T', true}}));
        // The hooked commands add no message.
        QCOMPARE(rec.texts().size(), 2);
    }

    void fetchFollowUp_data() {
        QTest::addColumn<int>("yil");
        QTest::addColumn<QString>("dosyaNo");
        QTest::addColumn<QString>("mesaj");
        // A declaration registered in 2024 moves the file to 2024 with that year's next number, 4,
        // and shows a notice. One of 2025 silently keeps the provisional 2025/2.
        QTest::newRow("declaration of 2024")
            << 2024 << "2024/4"
            << "Getirmek istediğiniz beyanname 2024 yılına ait bir beyannamedir. "
               "Antrepo dosyanız 2024 yılı dosyası olarak kaydedilecektir.";
        QTest::newRow("declaration of this year") << 2025 << "2025/2"
                                                  << "";
    }
    // After the fetch dialog stored the operation with its items: the child sections open and
    // an operation of another year's declaration moves to that year's numbering.
    void fetchFollowUp() {
        QFETCH(int, yil);
        QFETCH(QString, dosyaNo);
        QFETCH(QString, mesaj);
        testing::MessageRecorder rec;
        for (int n = 1; n <= 3; ++n)
            islem({{QStringLiteral("DOSYASIRA"), n},
                   {QStringLiteral("TESCILNO"), QStringLiteral("24-%1").arg(n)}});
        islem({{QStringLiteral("DOSYAYIL"), 2025},
               {QStringLiteral("DOSYASIRA"), 1},
               {QStringLiteral("TESCILNO"), QStringLiteral("25-1")}});
        ac(true);
        // Without the VeriGetir hook, the fetch only shows a notice.
        m_frm->btnBGetir->click();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("BİLGİ: Bu bölüm bu derlemede henüz yok.")});
        rec.clear();

        QString verilenNo;
        bool verilenBayrak = false;
        QWidget* verilenPencere = nullptr;
        // Stands in for the fetch dialog and records what it receives: the form as parent, the
        // typed registration number and the new-operation flag.
        m_frm->VeriGetir = [&](QWidget* parent, const QString& tescilNo, bool yeni) {
            verilenPencere = parent;
            verilenNo = tescilNo;
            verilenBayrak = yeni;
            // as the fetch does: the header filled and stored, the items created, one transaction
            db::Dataset& ds = m_dm->AQANT_Beyanname;
            // Nothing is committed before t.commit(), so the header and both items are stored
            // together.
            db::Transaction t(db());
            ds.setValue(QStringLiteral("TESCILTARIHI"), gun(yil, 12, 30));
            ds.setValue(QStringLiteral("ANTREPOKODU"), QStringLiteral("A01"));
            ds.setValue(QStringLiteral("REJIMKODU"), QStringLiteral("7100"));
            ds.post();
            const QVariant id = ds.value(QStringLiteral("ANTBEYANNAMEID"));
            db::Dataset& h = m_dm->AQANT_Hareket;
            h.close();
            h.setParam(QStringLiteral("ANTBEYANNAMEID"), id);
            h.open();
            for (int sira = 1; sira <= 2; ++sira) {
                h.append();
                h.setValue(QStringLiteral("ANTBEYANNAMEID"), id);
                h.setValue(QStringLiteral("KALEMSIRANO"), sira);
                h.post();
            }
            t.commit();
            return false;
        };
        // The number begins with the last two digits of yil.
        yaz(QStringLiteral("TESCILNO"), QStringLiteral("%1330100AN000777").arg(yil % 100));
        m_frm->btnBGetir->click();
        QCOMPARE(verilenPencere, m_frm.get());
        QCOMPARE(verilenNo, QStringLiteral("%1330100AN000777").arg(yil % 100));
        QVERIFY(verilenBayrak);
        // After the fetch the operation counts as stored.
        QVERIFY(!m_frm->YeniAntBeyanname);
        QCOMPARE(rec.texts(), mesaj.isEmpty() ? QStringList() : QStringList{mesaj});
        QCOMPARE(deger(QStringLiteral(
                           "SELECT DOSYAYIL || '/' || DOSYASIRA FROM ANT_BEYANNAME WHERE TESCILNO = :T"),
                       {verilenNo})
                     .toString(),
                 dosyaNo);
        QCOMPARE(alan(QStringLiteral("DOSYAYIL"))->text() + u'/' + alan(QStringLiteral("DOSYASIRA"))->text(),
                 dosyaNo);
        QCOMPARE(m_dm->AQANT_Beyanname.state(), db::Dataset::State::Edit);
        QCOMPARE(m_frm->grdHareket->model()->rowCount(), 2);
        QVERIFY(!m_frm->alanlar->choice(QStringLiteral("GIRISCIKIS"))->isEnabled());
        QVERIFY(!m_frm->btnBGetir->isEnabled());
        for (QPushButton* b : bagliKomutlar())
            QVERIFY2(b->isEnabled(), qPrintable(b->text()));
        // the stored operation saves as an existing one: no duplicate refusal of itself
        m_frm->btnKaydet->click();
        QCOMPARE(rec.texts().last(), kKaydedildi);
    }

    void printing_data() {
        QTest::addColumn<int>("yon");
        QTest::addColumn<bool>("etiket");
        QTest::addColumn<QString>("baslik");
        // The preview's title: the count report follows the direction, and the label has its own
        // title.
        QTest::newRow("F9 on an entry") << 0 << false << "Giriş Sayım Tutanağı";
        QTest::newRow("F9 on an exit") << 1 << false << "Çıkış Sayım Tutanağı";
        QTest::newRow("label") << 1 << true << "Etiket";
    }
    // The print commands save first, then preview the layout of the operation; the item list
    // is on the same item afterwards.
    void printing() {
        QFETCH(int, yon);
        QFETCH(bool, etiket);
        QFETCH(QString, baslik);
        testing::MessageRecorder rec;
        const int id =
            islem({{QStringLiteral("GIRISCIKIS"), yon},
                   {QStringLiteral("BEYANTURU"), yon ? QStringLiteral("IM") : QStringLiteral("AN")},
                   {QStringLiteral("REJIMKODU"), yon ? QStringLiteral("4071") : QStringLiteral("7100")}});
        QList<int> kalemler;
        for (int sira = 1; sira <= 3; ++sira)
            kalemler << kalem(id, sira);
        acma(kalemler[0], 1);
        ac(false, id);
        // The item list is put on the second item, and printing must leave it there.
        m_dm->AQANT_Hareket.moveTo(1);
        yaz(QStringLiteral("ACIKLAMA"), QStringLiteral("hasar yok"));
        QString gorulen;
        QString kayitli;
        ui::setModalHook([&](QDialog& d) {
            // Reads the stored ACIKLAMA while the preview is open, showing the save ran before the
            // preview.
            if (auto* p = qobject_cast<report::PreviewDialog*>(&d)) {
                gorulen = p->prepared().title;
                kayitli = deger(QStringLiteral("SELECT ACIKLAMA FROM ANT_BEYANNAME")).toString();
            }
            return 0;
        });
        if (etiket)
            m_frm->btnEtiket->click();
        else
            QTest::keyClick(odak(), Qt::Key_F9);
        QCOMPARE(gorulen, baslik);
        QCOMPARE(kayitli, QStringLiteral("HASAR YOK"));
        QVERIFY(m_frm->KayitBasarili);
        QVERIFY(rec.texts().isEmpty()); // the print's save does not say it saved
        QCOMPARE(m_dm->AQANT_Hareket.value(QStringLiteral("ANTHAREKETID")).toInt(), kalemler[1]);
        QCOMPARE(m_frm->grdHareket->currentIndex().row(), 1);
        // The report dataset is closed after the preview, and the operation stays in Edit.
        QVERIFY(!m_dm->AQANT_BeyannameQRP.active());
        QCOMPARE(m_dm->AQANT_Beyanname.state(), db::Dataset::State::Edit);
    }

    // A print whose save is refused shows nothing.
    void printingStopsWhenTheSaveIsRefused() {
        testing::MessageRecorder rec;
        const int id = islem();
        ac(false, id);
        m_frm->alanlar->focusField(QStringLiteral("ANTREPOKODU")); // selects what it shows
        // Delete clears the selected warehouse code, so the next save fails.
        QTest::keyClick(alan(QStringLiteral("ANTREPOKODU")), Qt::Key_Delete);
        int onizleme = 0;
        ui::setModalHook([&](QDialog&) { return ++onizleme, 0; });
        QTest::keyClick(odak(), Qt::Key_F9);
        m_frm->btnEtiket->click();
        QCOMPARE(onizleme, 0);
        // Each print command tries its save and shows the same refusal, and the stored code is
        // unchanged.
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("HATA: Antrepo Kodu alanı boş olamaz!"),
                                           QStringLiteral("HATA: Antrepo Kodu alanı boş olamaz!")}));
        QCOMPARE(deger(QStringLiteral("SELECT ANTREPOKODU FROM ANT_BEYANNAME")).toString(),
                 QStringLiteral("A01"));
    }

    // On the demo database: an operation with items and guarantees shows them all, a new one
    // its provisional number. With TARVO_EKRAN_PNG_DIR set, the new one is saved there as a
    // picture for the documentation.
    void onTheDemoDatabase() {
        testing::MessageRecorder rec;
        // The test's module is dropped and a demo database built for the fixed date is opened in
        // its place. cleanup releases m_demo.
        DM1 = nullptr;
        m_dm.reset();
        m_demo = std::make_unique<QTemporaryDir>();
        const QString yol = m_demo->filePath(QStringLiteral("demo.db"));
        fixture::createDemoDatabase(yol, sys::Clock::today());
        m_dm = std::make_unique<TDM1>();
        m_dm->TarvoDB.openSqliteFile(yol);
        DM1 = m_dm.get();
        // The demo's user ids are not fixed here, so AHMET is looked up by logon name.
        m_dm->KullaniciId = say(QStringLiteral("SELECT KULLANICIID FROM KULLANICI WHERE LOGONADI = 'AHMET'"));
        // Saves a screenshot only when the variable is set; otherwise it does nothing.
        const auto resim = [this](const char* ad) {
            const QString klasor = qEnvironmentVariable("TARVO_EKRAN_PNG_DIR");
            if (!klasor.isEmpty())
                QVERIFY(m_frm->grab().save(QDir(klasor).filePath(QString::fromLatin1(ad))));
        };

        // Picks, among operations with guarantees, a customs code and a firm, the one with the
        // most items, lowest id first on ties.
        const int id = say(QStringLiteral(
            "SELECT b.ANTBEYANNAMEID FROM ANT_BEYANNAME b "
            "WHERE EXISTS (SELECT 1 FROM ANT_TEMINAT t WHERE t.ANTBEYANNAMEID = b.ANTBEYANNAMEID) "
            "AND b.GUMRUKKODU IS NOT NULL AND b.FIRMA IS NOT NULL "
            "ORDER BY (SELECT COUNT(*) FROM ANT_HAREKET h WHERE h.ANTBEYANNAMEID = b.ANTBEYANNAMEID) DESC, "
            "b.ANTBEYANNAMEID LIMIT 1"));
        QVERIFY(id > 0);
        const QString bu = QStringLiteral(" WHERE ANTBEYANNAMEID = %1").arg(id);
        const int kalemSayisi = say(QStringLiteral("SELECT COUNT(*) FROM ANT_HAREKET") + bu);
        QVERIFY(kalemSayisi >= 2);
        ac(false, id);
        QCOMPARE(m_frm->grdHareket->model()->rowCount(), kalemSayisi);
        QCOMPARE(m_frm->grdTeminat->model()->rowCount(),
                 say(QStringLiteral("SELECT COUNT(*) FROM ANT_TEMINAT") + bu));
        QCOMPARE(alan(QStringLiteral("TESCILNO"))->text(),
                 deger(QStringLiteral("SELECT TESCILNO FROM ANT_BEYANNAME") + bu).toString());
        // The customs code's companion label shows the name joined from GUMRUKLER.
        QCOMPARE(m_frm->alanlar->companion(QStringLiteral("GUMRUKKODU"))->text(),
                 deger(QStringLiteral(
                           "SELECT g.ADI FROM ANT_BEYANNAME b JOIN GUMRUKLER g ON g.KODU = b.GUMRUKKODU "
                           "WHERE b.ANTBEYANNAMEID = %1")
                           .arg(id))
                     .toString());
        m_frm->close();
        m_frm.reset();

        ac(true);
        QCOMPARE(alan(QStringLiteral("DOSYAYIL"))->text(), QStringLiteral("2025"));
        QCOMPARE(alan(QStringLiteral("KULLANICISTR"))->text(), QStringLiteral("Ahmet Yılmaz"));
        resim("editor-yeni.png");
        QVERIFY(rec.texts().isEmpty());
    }

    // From the main window by keyboard alone: F6, then Alt+Y shows each missing field in turn
    // until the operation is saved; Esc closes and the list stands on the new row.
    void wholeFlowByKeyboardFromTheMainWindow() {
        testing::MessageRecorder rec;
        islem({{QStringLiteral("DOSYAYIL"), 2025},
               {QStringLiteral("DOSYASIRA"), 1},
               {QStringLiteral("KAYITZAMANI"), QDateTime(QDate(2024, 12, 30), QTime(9, 0))}});
        // The main window opens the editor through its AntBeyannameAc hook, which here calls
        // AntBeyannameDuzenle.
        TfrmMain main(*m_dm);
        main.AntBeyannameAc = [&](bool yeni) { AntBeyannameDuzenle(&main, *m_dm, yeni); };
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QCOMPARE(m_dm->AQANT_Beyanname.recordCount(), 1);
        bool acildi = false;
        // The editor is shown through the modal hook, so the whole keyboard flow runs inside it
        // before the key press returns.
        ui::setModalHook([&](QDialog& d) {
            auto* f = qobject_cast<TfrmAntBeyanname*>(&d);
            if (!f) return 0;
            acildi = f->YeniAntBeyanname;
            klavyeIleKaydet(*f, rec);
            return f->result();
        });
        QTest::keyClick(&main, Qt::Key_F6);
        QVERIFY(acildi);
        // A failed check inside klavyeIleKaydet returns only from that function, so the test stops
        // here if one happened.
        if (QTest::currentTestFailed()) return;
        // Stored upper-cased as typed, with 5.1.2025 read day first, user 2, entry, kind AN and
        // number 2025/2.
        QCOMPARE(deger(QStringLiteral(
                           "SELECT TESCILNO || '|' || date(TESCILTARIHI) || '|' || ANTREPOKODU || '|' || "
                           "KULLANICI || '|' || GIRISCIKIS || '|' || BEYANTURU || '|' || DOSYAYIL || '/' "
                           "|| DOSYASIRA FROM ANT_BEYANNAME WHERE TESCILNO LIKE '25330100%'"))
                     .toString(),
                 QStringLiteral("25330100AN000123|2025-01-05|A01|2|0|AN|2025/2"));
        db::Dataset& liste = m_dm->AQANT_Beyanname;
        QCOMPARE(liste.state(), db::Dataset::State::Browse);
        // The list holds both rows and stands on the new one, and so does the grid; grid column 6
        // shows the registration number.
        QCOMPARE(liste.recordCount(), 2);
        QCOMPARE(liste.value(QStringLiteral("TESCILNO")).toString(), QStringLiteral("25330100AN000123"));
        QCOMPARE(main.grid->currentIndex().row(), liste.row());
        QCOMPARE(main.grid->model()->index(liste.row(), 6).data().toString(),
                 QStringLiteral("25330100AN000123"));
    }

    void editFromTheMainWindow_data() {
        QTest::addColumn<QString>("yol");
        QTest::newRow("F2") << "F2";
        QTest::newRow("Güncelle") << "Güncelle";
        QTest::newRow("double-click") << "double-click";
    }
    // F2, "Güncelle" and a double-click open the editor on the list's current operation; after
    // it closes the list stands on the same row and shows what was saved.
    void editFromTheMainWindow() {
        QFETCH(QString, yol);
        testing::MessageRecorder rec;
        QList<int> idler;
        for (int n = 1; n <= 3; ++n)
            idler << islem({{QStringLiteral("DOSYAYIL"), 2025},
                            {QStringLiteral("DOSYASIRA"), n},
                            {QStringLiteral("TESCILNO"), QStringLiteral("25-%1").arg(n)},
                            {QStringLiteral("KAYITZAMANI"), QDateTime(QDate(2024, 12, 30), QTime(9, n))}});
        TfrmMain main(*m_dm);
        main.AntBeyannameAc = [&](bool yeni) { AntBeyannameDuzenle(&main, *m_dm, yeni); };
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        db::Dataset& liste = m_dm->AQANT_Beyanname;
        // The middle operation is made current, so that keeping the row afterwards is a real
        // check.
        QVERIFY(liste.locate(QStringLiteral("ANTBEYANNAMEID"), idler[1]));
        const int satir = liste.row();
        QString acilan;
        ui::setModalHook([&](QDialog& d) {
            auto* f = qobject_cast<TfrmAntBeyanname*>(&d);
            if (!f) return 0;
            // Records the number only for an operation opened for update. A new one would leave it
            // empty and fail the check below.
            if (!f->YeniAntBeyanname) acilan = f->alanlar->text(QStringLiteral("TESCILNO"));
            f->alanlar->focusField(QStringLiteral("ACIKLAMA"));
            QTest::keyClicks(f->alanlar->edit(QStringLiteral("ACIKLAMA")), QStringLiteral("duzeltildi"));
            f->btnKaydet->click();
            f->btnKapat->click();
            return f->result();
        });
        if (yol == QStringLiteral("F2")) {
            main.grid->setFocus();
            QTest::keyClick(main.grid, Qt::Key_F2);
        } else if (yol == QStringLiteral("Güncelle")) {
            main.btnGuncelle->click();
        } else {
            const QRect r = main.grid->visualRect(main.grid->model()->index(satir, 3));
            QTest::mouseDClick(main.grid->viewport(), Qt::LeftButton, {}, r.center());
        }
        // Each route opened the current operation, saved once and closed. The list is back on the
        // same row and shows the saved, upper-cased text.
        QCOMPARE(acilan, QStringLiteral("25-2"));
        QCOMPARE(rec.texts(), QStringList{kKaydedildi});
        QCOMPARE(liste.row(), satir);
        QCOMPARE(liste.value(QStringLiteral("ANTBEYANNAMEID")).toInt(), idler[1]);
        QCOMPARE(liste.value(QStringLiteral("ACIKLAMA")).toString(), QStringLiteral("DUZELTİLDİ"));
        QCOMPARE(main.grid->currentIndex().row(), satir);
        QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM ANT_BEYANNAME WHERE ACIKLAMA = 'DUZELTİLDİ'")), 1);
    }
};

TARVO_TEST_MAIN(FormAntBeyannameTest)
#include "test_formantbeyanname.moc"
