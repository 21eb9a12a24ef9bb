/*
 * Tests that BuyukHarfGirisi makes a QLineEdit upper-case each typed character by the Turkish rule
 * (i to İ, ı to I), and that KodGirisi maps every form of i to the Latin I. Each test builds its
 * own edit, installs a rule, types through yaz and compares the text. Pasted and inserted text is
 * left as it is, max length and read-only still hold, and ui::setKeyCharFilter can replace or
 * remove the filter. The last test opens the declaration window on a temporary database and checks
 * which rule each field takes.
 */
#include "support/TestSupport.h"

#include "common/Fonksiyonlar.h"
#include "operations/formAntBeyanname.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/FieldForm.h"
#include "platform/ui/KeyCharFilter.h"
#include "schema/DataModule1.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

namespace {

// QTest::keyClicks narrows every character to Latin-1 and so cannot type "ı": each
// character goes as a key press of its own carrying the character as its text.
void yaz(QWidget* w, const QString& text) {
    // Qt::Key_unknown carries no key meaning, so the edit acts on the text of the event alone.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class BuyukHarfEditTest : public QObject {
    Q_OBJECT
private slots:
    void typedCharactersAreUpperCased_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("istanbul ılıca")
            << QStringLiteral("istanbul ılıca") << QStringLiteral("İSTANBUL ILICA");
        // The â is expected to stay lower-case while the five Turkish letters before it are
        // upper-cased.
        QTest::newRow("çğöşü") << QStringLiteral("çğöşü â") << QStringLiteral("ÇĞÖŞÜ â");
    }
    void typedCharactersAreUpperCased() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QLineEdit edit;
        BuyukHarfGirisi(&edit);
        yaz(&edit, typed);
        QCOMPARE(edit.text(), expected);
    }

    void keyClicksAndEditingKeysStillWork() {
        QLineEdit edit;
        BuyukHarfGirisi(&edit);
        // Traced: "abc-12" becomes "ABC-12" because digits and the hyphen pass unchanged.
        // Backspace gives "ABC-1", Home moves the cursor to the front, and the typed "x" goes in
        // there as "X", giving "XABC-1".
        QTest::keyClicks(&edit, QStringLiteral("abc-12"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_Home);
        QTest::keyClicks(&edit, QStringLiteral("x"));
        QCOMPARE(edit.text(), QStringLiteral("XABC-1"));
    }

    void pastedAndInsertedTextIsNotConverted() {
        QLineEdit edit;
        BuyukHarfGirisi(&edit);
        QGuiApplication::clipboard()->setText(QStringLiteral("istanbul"));
        // Ctrl+V is a key event, but the text it pastes does not go through the filter.
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), QStringLiteral("istanbul"));
        // paste() and insert() put in lower-case text at the cursor, which is still unconverted.
        edit.paste();
        edit.insert(QStringLiteral(" ılıca"));
        QCOMPARE(edit.text(), QStringLiteral("istanbulistanbul ılıca"));
        // A key typed after the pasted text is still upper-cased.
        yaz(&edit, QStringLiteral("i"));
        QCOMPARE(edit.text(), QStringLiteral("istanbulistanbul ılıcaİ"));
    }

    void readOnlyAndMaxLengthAreKept() {
        QLineEdit edit;
        BuyukHarfGirisi(&edit);
        edit.setMaxLength(3);
        // Only three of the four presses fit, so the fourth is dropped rather than converted.
        yaz(&edit, QStringLiteral("iiii"));
        QCOMPARE(edit.text(), QStringLiteral("İİİ"));
        edit.setReadOnly(true);
        // clear() is programmatic and works on a read-only edit, while the typed "i" afterwards
        // adds nothing.
        edit.clear();
        yaz(&edit, QStringLiteral("i"));
        QCOMPARE(edit.text(), QString());
    }

    void filterCanBeReplacedAndRemoved() {
        QLineEdit edit;
        ui::setKeyCharFilter(&edit, [](QChar c) { return c == u'a' ? QChar(u'b') : c; });
        // BuyukHarfGirisi replaces the a-to-b filter, so the first "a" becomes "A", not "b" or
        // "B". The empty filter then removes conversion, so the second "a" stays lower-case.
        BuyukHarfGirisi(&edit);
        yaz(&edit, QStringLiteral("a"));
        ui::setKeyCharFilter(&edit, {});
        yaz(&edit, QStringLiteral("a"));
        QCOMPARE(edit.text(), QStringLiteral("Aa"));
    }

    // Customs codes and registration numbers hold A to Z and digits only: an "i" typed on a
    // Turkish keyboard is "I" there. Names and free text keep the Turkish rule.
    void codesTakeTheLatinI_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // The "im" in the middle must come out as the Latin "IM", not "İM".
        QTest::newRow("registration number")
            << QStringLiteral("26330100im999002") << QStringLiteral("26330100IM999002");
        QTest::newRow("dotless and dotted capitals") << QStringLiteral("ıİi") << QStringLiteral("III");
        QTest::newRow("other letters as before") << QStringLiteral("ab-çş") << QStringLiteral("AB-ÇŞ");
    }
    void codesTakeTheLatinI() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QLineEdit edit;
        KodGirisi(&edit);
        yaz(&edit, typed);
        QCOMPARE(edit.text(), expected);
    }

    // The windows' code and registration-number fields take the code rule, their names and
    // free text the Turkish one.
    void windowsFieldsTakeTheirRule() {
        testing::TempDb tmp;
        auto dm = tmp.openDataModule();
        // DM1 points at this module while the window uses it and is cleared before dm is destroyed
        // at the end of the test.
        DM1 = dm.get();
        testing::MessageRecorder mesajlar;
        dm->AQANT_Beyanname.open();
        TfrmAntBeyanname frm(*dm);
        frm.YeniAntBeyanname = true;
        frm.FormShow();
        frm.show();
        const QList<std::pair<const char*, const char*>> alanlar = {
            {"TESCILNO", "26330100im999002"}, {"ANTREPOKODU", "ai01"},
            {"GUMRUKKODU", "i30100"},         {"REJIMKODU", "7i00"},
            {"FIRMA", "istanbul ticaret"},    {"ANTREPOSAHIBI", "izmir"},
            {"KAPESYACINSI", "koli"}};
        QStringList gorulen;
        for (const auto& [alan, metin] : alanlar) {
            // Each field is found by name, given the focus and typed into, so its own key filter
            // acts.
            ui::DbEdit* e = frm.alanlar->edit(QLatin1String(alan));
            e->setFocus();
            yaz(e, QString::fromUtf8(metin));
            gorulen << e->text();
        }
        // The four code fields show the Latin I, and the three name fields show İ.
        QCOMPARE(gorulen, (QStringList{"26330100IM999002", "AI01", "I30100", "7I00", "İSTANBUL TİCARET",
                                       "İZMİR", "KOLİ"}));
        // reject() closes the window without the test saving anything.
        frm.reject();
        DM1 = nullptr;
    }
};

TARVO_TEST_MAIN(BuyukHarfEditTest)
#include "test_buyukharf_edit.moc"
