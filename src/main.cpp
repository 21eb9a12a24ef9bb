/*
 * Registers the commands that can run without a window, then picks the display platform and splits
 * the arguments between Qt and the login. It builds the application and reads the command line:
 * help prints and exits 0, and a reading error shows a message and exits with a code. It then
 * creates the data module, points the global DM1 at it and reads the configuration. A named
 * command runs headless and its result becomes the exit code. Otherwise the startup sequence
 * (update check, login) runs, and the main window opens with its editor callbacks wired in. Every
 * return after DM1 is set clears it before dm is destroyed.
 */
#include "acquisition/AktarimKomutlari.h"
#include "acquisition/formTopluBeyannameGetir.h"
#include "acquisition/formVeriGetir.h"
#include "diagnostics/formHakkinda.h"
#include "history/GecmisKomutu.h"
#include "lookup/formAntSabitler.h"
#include "operations/AltPencereler.h"
#include "operations/formAntBeyanname.h"
#include "operations/formMain.h"
#include "platform/system/LocalZone.h"
#include "platform/ui/Application.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowPlacement.h"
#include "reports/DisaAktarmaKomutu.h"
#include "reports/RaporKomutu.h"
#include "reports/RaporLink.h"
#include "schema/DataModule1.h"
#include "schema/YedekPenceresi.h"
#include "schema/Yedekleme.h"
#include "startup/Baslangic.h"
#include "startup/Guncelleme.h"
#include "startup/KomutSatiri.h"
#include "startup/formLogon.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>

namespace {

// The commands that run without a window.
void KomutlariKaydet() {
    startup::KomutEkle(reports::YazdirKomutu());
    startup::KomutEkle(acquisition::IceAktarKomutu());
    startup::KomutEkle(acquisition::GetirKomutu());
    startup::KomutEkle(reports::DisaAktarmaKomutu());
    startup::KomutEkle(history::GecmisDogrulamaKomutu());
    startup::KomutEkle(schema::YedekKomutu());
    startup::KomutEkle(schema::YedekKlasoruKomutu());
    startup::KomutEkle(schema::GeriYuklemeKomutu());
}

} // namespace

int main(int argc, char* argv[]) {
    sys::resolveLocalZone();
    // Registration must come before the scan below, because KomutBul only finds registered
    // commands. Each argument is looked up by the part before its first '=', so an argument
    // carrying a value still matches its command.
    KomutlariKaydet();
    // An unattended command and the help need no screen: they run where no display exists
    // (cron, ssh, a terminal).
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (startup::KomutBul(QString::fromLocal8Bit(argv[i]).section(u'=', 0, 0)) ||
            std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "-?") == 0)
            qputenv("QT_QPA_PLATFORM", "offscreen");

    // Qt takes its own options (-reverse, -style...) out of the arguments; what follows "--"
    // belongs to the login and must reach it whole.
    int qtArgc = argc;
    QStringList ardindakiler;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            qtArgc = i;
            // The kept tail starts with the "--" itself, so the command-line reader still sees the
            // separator.
            for (int k = i; k < argc; ++k)
                ardindakiler << QString::fromLocal8Bit(argv[k]);
            break;
        }
    }
    // Qt gets the shortened count, so it sees, and may strip, only the arguments before "--".
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("TarvoAntrepo"));
    QApplication::setApplicationDisplayName(QStringLiteral("TarvoAntrepo"));
    ui::setUpApplication();

    // arguments() is read after Qt has removed its own options; mid(1) drops the program name
    // before the untouched tail is appended.
    const auto komut = startup::KomutSatiriniOku(QApplication::arguments().mid(1) + ardindakiler);
    if (komut.yardim) {
        std::fputs(startup::KomutSatiriYardimi().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!komut.hata.isEmpty()) {
        ui::ShowMessage(QStringLiteral("HATA: ") + komut.hata);
        // A reading error inside a recognised command gets a different exit code from a general
        // command-line error.
        return komut.komut ? int(startup::KomutKullanimHatasi) : int(startup::KomutSatiriHatasi);
    }

    TDM1 dm;
    // DM1 points at this stack object, so every return below resets it to nullptr before dm is
    // destroyed.
    DM1 = &dm;
    const auto ayarlar = startup::readConfig(startup::findConfigFile(komut.config));
    if (komut.komut) {
        QTextStream out(stdout);
        const int sonuc =
            startup::KomutCalistir(dm, ayarlar, *komut.komut, komut.komutArgumanlari, komut.giris, out);
        DM1 = nullptr;
        return sonuc;
    }

    startup::Adimlar adimlar;
    adimlar.guncellemeKontrol = startup::GuncellemeKontrol;
    // The login arguments are copied into the lambda rather than referenced.
    adimlar.giris = [args = komut.giris](TDM1& d) { GirisEkrani(d, args); };
    const int sonuc = startup::BaslangicSirasi(dm, ayarlar, adimlar);
    // Any result other than Devam ends the program, with that result as the exit code.
    if (sonuc != startup::Devam) {
        DM1 = nullptr;
        return sonuc;
    }
    // each user of the program finds the windows as they left them
    ui::setSettingsUser(dm.KullaniciLOGON);
    int code = 0;
    {
        // The block makes frmMain die before DM1 is cleared. The lambdas capture frmMain and dm by
        // reference, so they are valid only while exec runs inside this block.
        TfrmMain frmMain(dm);
        frmMain.AntBeyannameAc = [&frmMain, &dm](bool yeni) {
            // Each operation editor opened from the main window gets its item and guarantee
            // editors, and the data-fetch call, wired in here.
            AntBeyannameDuzenle(&frmMain, dm, yeni, [&dm](TfrmAntBeyanname& frm) {
                AltPencereleriBagla(frm, dm);
                frm.VeriGetir = [&dm](QWidget* parent, const QString& tescilNo, bool YeniAntBeyanname) {
                    return acquisition::VeriGetirAc(parent, dm, tescilNo, YeniAntBeyanname);
                };
            });
        };
        frmMain.AntSabitlerAc = [&frmMain] { AntSabitlerDuzenle(&frmMain); };
        frmMain.TopluBeyannameGetirAc = [&frmMain, &dm] { acquisition::TopluBeyannameGetirAc(&frmMain, dm); };
        frmMain.RaporSistemiAc = [] { reports::RaporSisteminiAc(); };
        frmMain.HakkindaAc = [&frmMain] { HakkindaGoster(&frmMain); };
        frmMain.VeritabaniYedekle = [&frmMain, &dm] { VeritabaniYedekle(&frmMain, dm); };
        frmMain.Goster();
        code = QApplication::exec();
    }
    DM1 = nullptr;
    return code;
}
