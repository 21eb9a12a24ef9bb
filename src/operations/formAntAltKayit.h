#pragma once

#include "platform/ui/FieldForm.h"

#include <QDialog>
#include <QList>
#include <QString>

class QGroupBox;
class QPushButton;
class TDM1;

namespace db {
class Dataset;
}

// The pattern of the small editors of the rows below an operation or an item (guarantee,
// summary declaration, opening): one group of fields over the current row of a data-module
// dataset, edited in place. A new row is bound to the current row of its parent's dataset.
// "Ka&ydet" checks the required fields in their order, stores the row and closes; every
// close drops what was not stored.
class TfrmAntAltKayit : public QDialog {
    Q_OBJECT
public:
    // A field that must not be empty (its text, trimmed), and the message when it is.
    struct Zorunlu {
        QString alan;
        QString mesaj;
    };

    // New row: appended and bound to the parent; otherwise the current row goes into edit.
    // Throws db::DbError.
    void FormShow();
    void done(int result) override; // every close: what was not stored is dropped

    bool yeniKayit() const { return m_yeni; }
    db::Dataset& kayitlar() const { return m_kayitlar; }

    QGroupBox* grpBilgiler = nullptr;
    ui::FieldForm* alanlar = nullptr;
    QPushButton* btnKaydet = nullptr;
    QPushButton* btnKapat = nullptr;

protected:
    // kayitlar: the rows edited; ust and ustAnahtar: the parent's dataset and the key a new
    // row takes from its current row.
    TfrmAntAltKayit(QWidget* parent, TDM1& dm, db::Dataset& kayitlar, db::Dataset& ust,
                    const QString& ustAnahtar, bool yeni, const QString& baslik);

    // Builds the window; called once by the dialog's constructor.
    void kur(const QString& grupBasligi, const QList<ui::FieldRow>& satirlar,
             const QList<Zorunlu>& zorunlular);

    // Runs once the required fields are given, just before the row is stored. False stores
    // nothing and keeps the dialog open (the check has said why).
    virtual bool kaydetmedenOnce() { return true; }

    TDM1& m_dm;

private:
    void Kaydet();

    db::Dataset& m_kayitlar;
    db::Dataset& m_ust;
    QString m_ustAnahtar;
    bool m_yeni;
    QList<Zorunlu> m_zorunlular;
};

// Writes text into a field of the row the form edits (empty text as null) unless the field
// shows it already, e.g. the answer of a lookup. Nothing while the row is not being edited or
// inserted. Throws db::DbError.
void AlanaYaz(ui::FieldForm& form, const QString& alan, const QString& deger);

// Opens the dialog's row and shows the dialog modally; a row that cannot be opened is
// reported and the dialog is not shown.
void AltKayitAc(TfrmAntAltKayit& frm);
