/*
 * The login dialog and the checks behind it. The constructor builds the frameless view and sets
 * the KULLANICI query. It may fill and lock the user field from the operating-system user, then
 * copies the command-line user and password. On the first show the dialog centres itself and, when
 * both fields are filled, logs in at once. BtnTamamClick runs girisYap under ui::runCommand, and
 * girisYap calls GirisDenetle, which checks the row and fills the data module's user fields. The
 * single-shot Timer1 accepts the dialog once LogonOK is set. The operating-system calls go through
 * replaceable function slots.
 */
#include "startup/formLogon.h"

#include "common/Fonksiyonlar.h"
#include "platform/system/Logon.h"
#include "platform/ui/ErrorDisplay.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "schema/DataModule1.h"
#include "startup/Kripto.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The key handed to Scrypt together with the stored SIFRE column; the result is then compared with
// the typed password.
const QString kSifreAnahtari = QStringLiteral("517294");

// Function-local statics, so each slot exists on first use whatever the static initialisation
// order. An empty function means the sys:: call is used instead.
TfrmLogon::UserCanLoginFn& userCanLoginFn() {
    static TfrmLogon::UserCanLoginFn fn;
    return fn;
}

TfrmLogon::CurrentUserNameFn& currentUserNameFn() {
    static TfrmLogon::CurrentUserNameFn fn;
    return fn;
}

// Falls back to sys::UserCanLogin whenever no test function is set.
bool userCanLogin(const QString& domain, const QString& user, const QString& password, QString* errorText) {
    if (userCanLoginFn()) return userCanLoginFn()(domain, user, password, errorText);
    return sys::UserCanLogin(domain, user, password, errorText);
}

QString currentUserName() {
    return currentUserNameFn() ? currentUserNameFn()() : sys::GetCurrentLoginUserName();
}

// The picture on the left: a warehouse with a padlock, drawn so that no image file is needed.
QPixmap girisResmi() {
    QPixmap pm(112, 132);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 132);
    bg.setColorAt(0, QColor(0xdc, 0xe6, 0xf2));
    bg.setColorAt(1, QColor(0xa9, 0xbf, 0xd9));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(2, 2, 108, 128), 8, 8);

    const QColor koyu(0x1f, 0x3a, 0x68);
    QPainterPath cati;
    cati.moveTo(14, 58);
    cati.lineTo(56, 26);
    cati.lineTo(98, 58);
    cati.closeSubpath();
    p.setBrush(koyu);
    p.drawPath(cati);
    p.setBrush(QColor(0xf4, 0xf1, 0xea));
    p.drawRect(QRectF(22, 58, 68, 48));
    p.setBrush(QColor(0x7a, 0x8a, 0x9c));
    p.drawRect(QRectF(40, 72, 32, 34));
    p.setPen(QPen(QColor(0x5a, 0x68, 0x78), 1.5));
    // The door's slats are drawn every 6 px while y < 106, giving five lines at 78, 84, 90, 96 and
    // 102.
    for (int y = 78; y < 106; y += 6)
        p.drawLine(QPointF(40, y), QPointF(72, y));

    // padlock
    p.setPen(QPen(QColor(0xc9, 0x8e, 0x12), 4));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half circle, the
    // shackle above the lock body at y 96.
    p.drawArc(QRectF(74, 84, 22, 24), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xa8, 0x1c));
    p.drawRoundedRect(QRectF(70, 96, 30, 24), 4, 4);
    p.setBrush(koyu);
    p.drawEllipse(QRectF(82, 103, 6, 6));
    p.drawRect(QRectF(84, 107, 2, 7));
    return pm;
}

} // namespace

void TfrmLogon::setUserCanLogin(UserCanLoginFn fn) {
    userCanLoginFn() = std::move(fn);
}

void TfrmLogon::setCurrentUserName(CurrentUserNameFn fn) {
    currentUserNameFn() = std::move(fn);
}

TfrmLogon::TfrmLogon(TDM1& dm, const QStringList& args, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      DsKullanici(&dm.TarvoDB, QStringLiteral("DsKullanici"), this), m_dm(dm) {
    kurGorunum();
    // The statement must be set before windowsKullanicisiniOner opens the dataset.
    KullaniciSorgusu(DsKullanici);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TfrmLogon::Timer1Timer);

    // This runs before the arguments are copied, so a user name given in args replaces the
    // suggested one, even when the field has been made read-only.
    windowsKullanicisiniOner();
    LblLokasyon->setText(m_dm.LOKASYONADI);
    TryCount = 0;
    if (args.size() > 0) EdKullanici->setText(args.at(0));
    if (args.size() > 1) EdSifre->setText(args.at(1));
    // The timer starts before the dialog is shown. Timer1Timer accepts only while the dialog is
    // visible, so an earlier tick just stops it.
    Timer1->start();
}

void TfrmLogon::kurGorunum() {
    setObjectName(QStringLiteral("frmLogon"));
    setWindowTitle(QStringLiteral("Velkora Tarvo Peltra Kullanıcı Girişi"));
    setModal(true);

    // Without a window frame the dialog draws its own border.
    auto* cerceve = new QFrame(this);
    cerceve->setFrameShape(QFrame::Box);
    cerceve->setFrameShadow(QFrame::Plain);
    cerceve->setLineWidth(1);
    auto* dis = new QVBoxLayout(this);
    dis->setContentsMargins(0, 0, 0, 0);
    dis->addWidget(cerceve);

    LblBaslik = new QLabel(QStringLiteral(" Velkora TarvoAntrepo Kullanıcı Girişi"), cerceve);
    LblBaslik->setAutoFillBackground(true);
    QPalette baslikRengi = LblBaslik->palette();
    baslikRengi.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x68));
    baslikRengi.setColor(QPalette::WindowText, Qt::white);
    LblBaslik->setPalette(baslikRengi);
    QFont baslikYazisi = LblBaslik->font();
    baslikYazisi.setBold(true);
    baslikYazisi.setPointSizeF(baslikYazisi.pointSizeF() * 1.15);
    LblBaslik->setFont(baslikYazisi);
    LblBaslik->setMinimumHeight(30);
    LblBaslik->setContentsMargins(4, 0, 4, 0);

    LblResim = new QLabel(cerceve);
    LblResim->setPixmap(girisResmi());
    LblResim->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    LblLokasyon = new QLabel(QStringLiteral("- - - - -"), cerceve);
    LblLokasyon->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QFont lokasyonYazisi = LblLokasyon->font();
    lokasyonYazisi.setBold(true);
    LblLokasyon->setFont(lokasyonYazisi);

    EdKullanici = new QLineEdit(cerceve);
    EdKullanici->setObjectName(QStringLiteral("EdKullanici"));
    BuyukHarfGirisi(EdKullanici);
    EdSifre = new QLineEdit(cerceve);
    EdSifre->setObjectName(QStringLiteral("EdSifre"));
    EdSifre->setEchoMode(QLineEdit::Password);
    // "*" as the mask, whatever the style would choose
    EdSifre->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));

    auto* lblKullanici = new QLabel(QStringLiteral("Kullanıcı"), cerceve);
    lblKullanici->setBuddy(EdKullanici);
    auto* lblSifre = new QLabel(QStringLiteral("Şifre"), cerceve);
    lblSifre->setBuddy(EdSifre);

    BtnTamam = new QPushButton(QStringLiteral("&Tamam"), cerceve);
    BtnTamam->setDefault(true);
    BtnVazgec = new QPushButton(QStringLiteral("&Vazgeç"), cerceve);
    connect(BtnTamam, &QPushButton::clicked, this, &TfrmLogon::BtnTamamClick);
    connect(BtnVazgec, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(10);
    form->addWidget(lblKullanici, 0, 0);
    form->addWidget(EdKullanici, 0, 1);
    form->addWidget(lblSifre, 1, 0);
    form->addWidget(EdSifre, 1, 1);
    form->setColumnMinimumWidth(1, 190);

    auto* dugmeler = new QHBoxLayout;
    dugmeler->addStretch();
    dugmeler->addWidget(BtnTamam);
    dugmeler->addWidget(BtnVazgec);

    auto* sag = new QVBoxLayout;
    sag->addWidget(LblLokasyon);
    sag->addSpacing(6);
    sag->addLayout(form);
    sag->addStretch();
    sag->addLayout(dugmeler);

    auto* govde = new QHBoxLayout;
    govde->setContentsMargins(10, 10, 12, 12);
    govde->setSpacing(14);
    govde->addWidget(LblResim);
    govde->addLayout(sag, 1);

    auto* ic = new QVBoxLayout(cerceve);
    ic->setContentsMargins(1, 1, 1, 1);
    ic->setSpacing(0);
    ic->addWidget(LblBaslik);
    ic->addLayout(govde);

    setTabOrder(EdKullanici, EdSifre);
    setTabOrder(EdSifre, BtnTamam);
    setTabOrder(BtnTamam, BtnVazgec);

    // Ctrl+Alt+U does something only while windowsKullanicisiniOner has locked the user field.
    auto* kisayol = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U), this);
    connect(kisayol, &QShortcut::activated, this, [this] {
        if (m_kilitli) kilidiAc();
    });
}

// This acts only when the data module asks for domain users and the system reports a name. The row
// of that name is read just for SUPERUSER. A missing row counts as 0, so even a name absent from
// KULLANICI gets a locked field; only a super user keeps it editable. The password field takes the
// focus either way.
void TfrmLogon::windowsKullanicisiniOner() {
    if (!m_dm.DOMAINUSERKULLANILACAK) return;
    const QString ad = currentUserName();
    if (ad.isEmpty()) return;
    DsKullanici.close();
    DsKullanici.setParam(QStringLiteral("LOGONADI"), ad);
    DsKullanici.open();
    const int superKullanici =
        DsKullanici.isEmpty() ? 0 : DsKullanici.value(QStringLiteral("SUPERUSER")).toInt();
    DsKullanici.close();
    EdKullanici->setText(ad);
    if (superKullanici == 0) {
        EdKullanici->setReadOnly(true);
        QPalette p = EdKullanici->palette();
        // The tooltip background colour marks the field as not editable.
        p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
        EdKullanici->setPalette(p);
        EdKullanici->setFocusPolicy(Qt::ClickFocus);
        m_kilitli = true;
    }
    EdSifre->setFocus();
}

void TfrmLogon::kilidiAc() {
    EdKullanici->setReadOnly(false);
    // Restores the normal look by copying the palette of the password field, which is never
    // recoloured.
    EdKullanici->setPalette(EdSifre->palette());
    EdKullanici->setFocusPolicy(Qt::StrongFocus);
    EdKullanici->setFocus();
    m_kilitli = false;
}

void TfrmLogon::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // m_gosterildi limits centring and the automatic login to the first show; later shows only run
    // QDialog's handling.
    if (m_gosterildi) return;
    m_gosterildi = true;
    // Centres on the dialog's own screen, or on the primary screen when it has none yet.
    if (QScreen* ekran = screen() ? screen() : QGuiApplication::primaryScreen())
        move(ekran->availableGeometry().center() - rect().center());
    // Closing a dialog while it is still being shown would leave exec() waiting, so the
    // command-line login runs as soon as the dialog's event loop does.
    QTimer::singleShot(0, this, [this] {
        // The dialog may already have been closed before this queued call runs.
        if (!isVisible()) return;
        // A failed automatic login leaves the dialog open for typing. After a successful one the
        // dialog is already accepted, so the timer's tick finds it invisible and does nothing.
        if (!EdKullanici->text().isEmpty() && !EdSifre->text().isEmpty()) BtnTamamClick();
        Timer1->start();
    });
}

void TfrmLogon::Timer1Timer() {
    Timer1->stop();
    // This also covers a LogonOK that was set before the dialog opened; the dialog then closes by
    // itself after 500 ms.
    if (m_dm.LogonOK && isVisible()) accept();
}

void TfrmLogon::BtnTamamClick() {
    // A database error ends the press with the server's message; the dialog stays open.
    if (!ui::runCommand([this] { girisYap(); })) DsKullanici.close();
}

void TfrmLogon::girisYap() {
    // Every press counts, including one with an empty user name. Presses 1 to 5 are checked; the
    // sixth shows the message and rejects, so the quint8 never comes near wrapping.
    ++TryCount;
    if (TryCount > 5) {
        ui::ShowMessage(QStringLiteral("HATA: Kullanıcı adı ve şifre deneme hakkınız dolmuştur..."));
        reject();
        return;
    }
    const GirisSonucu sonuc = GirisDenetle(m_dm, DsKullanici, EdKullanici->text(), EdSifre->text());
    if (!sonuc.mesaj.isEmpty()) {
        ui::ShowMessage(sonuc.mesaj);
        (sonuc.alan == GirisSonucu::Sifre ? EdSifre : EdKullanici)->setFocus();
        return;
    }
    accept();
}

void KullaniciSorgusu(db::Dataset& ds) {
    // :LOGONADI is bound with setParam before each open; the dataset is closed first so the new
    // value takes effect.
    ds.setSql(
        QStringList{QStringLiteral("SELECT * FROM KULLANICI"), QStringLiteral("WHERE LOGONADI = :LOGONADI")});
}

GirisSonucu GirisDenetle(TDM1& dm, const QString& kullanici, const QString& sifre) {
    // This dataset lives only for the call; past the open, every return path closes it.
    db::Dataset ds(&dm.TarvoDB, QStringLiteral("DsKullanici"));
    KullaniciSorgusu(ds);
    return GirisDenetle(dm, ds, kullanici, sifre);
}

GirisSonucu GirisDenetle(TDM1& dm, db::Dataset& dsKullanici, const QString& kullanici, const QString& sifre) {
    // A blank or whitespace-only name is refused before any query, and the dataset is not touched.
    if (kullanici.trimmed().isEmpty())
        return {QStringLiteral("HATA: Kullanıcı adı boş geçilemez!"), GirisSonucu::Kullanici};

    dsKullanici.close();
    dsKullanici.setParam(QStringLiteral("LOGONADI"), kullanici);
    dsKullanici.open();
    // reddet closes the dataset before each rejection, so no refused login leaves it open.
    const auto reddet = [&dsKullanici](const QString& mesaj, GirisSonucu::Alan alan) {
        dsKullanici.close();
        return GirisSonucu{mesaj, alan};
    };
    if (dsKullanici.isEmpty())
        return reddet(QStringLiteral("HATA: Bu isimde bir kullanıcı tanımlı değil!"), GirisSonucu::Kullanici);

    // The stored password is checked unless WINDOWSYETKILENDIRME is true; in that case the domain
    // named by DOMAINADI decides.
    if (!dsKullanici.value(QStringLiteral("WINDOWSYETKILENDIRME")).toBool()) {
        const QString sakli =
            Scrypt(dsKullanici.value(QStringLiteral("SIFRE")).toString(), kSifreAnahtari, false);
        // The Scrypt result of the stored value must equal TurkceKelimeBuyut of the typed
        // password.
        if (sakli != TurkceKelimeBuyut(sifre))
            return reddet(QStringLiteral("HATA: Hatalı şifre girişi!"), GirisSonucu::Sifre);
    } else {
        const QString alan = dsKullanici.value(QStringLiteral("DOMAINADI")).toString();
        QString hata;
        // The domain check is given the user name as typed, not the row's LOGONADI.
        if (!userCanLogin(alan, kullanici, sifre, &hata))
            return reddet(QStringLiteral("HATA: ") + hata + QStringLiteral(" (Windows Etki Alanı: ") + alan +
                              u')',
                          GirisSonucu::Sifre);
    }

    // The right is checked only after the password, so a wrong password is reported first even to
    // a user without the right.
    if (!dsKullanici.value(QStringLiteral("TARVOANTREPOYETKI")).toBool())
        return reddet(
            QStringLiteral("HATA: ") + kullanici +
                QStringLiteral(" Kullanıcısı TarvoAntrepo uygulamasını kullanmaya yetkili değildir!"),
            GirisSonucu::Kullanici);

    // The user fields are written only here, after every check has passed. No path of this
    // function sets LogonOK back to false.
    dm.KullaniciId = dsKullanici.value(QStringLiteral("KULLANICIID")).toInt();
    dm.KullaniciLOGON = dsKullanici.value(QStringLiteral("LOGONADI")).toString();
    dm.KullaniciADI = dsKullanici.value(QStringLiteral("ADISOYADI")).toString();
    dm.SuperKullanici = dsKullanici.value(QStringLiteral("SUPERUSER")).toInt() != 0;
    dm.LogonOK = true;
    dsKullanici.close();
    return {};
}

// The result of execModal is not used; the caller reads dm.LogonOK instead.
void GirisEkrani(TDM1& dm, const QStringList& args) {
    TfrmLogon frmLogon(dm, args);
    ui::execModal(frmLogon);
}
