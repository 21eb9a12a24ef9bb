/*
 * Describes the ITarvoWS SOAP service to the soap layer and provides a client for it.
 * messageTypes, arrayTypes and operations are static tables, each built once on first call.
 * ITarvoWSSozlesmesi combines them with the service namespace, port name and action template into
 * one soap::Contract. TarvoWSIstemcisi implements each ITarvoWS method by packing Kullanici, Sifre
 * and one named third argument into a struct and passing it to soap::Client::call with that
 * contract. GetITarvoWS picks the endpoint address, makes or reuses a client, sets its endpoint
 * and wraps it.
 */
#include "acquisition/ITarvoWS1.h"

#include "schema/DataModule1.h"

namespace acquisition {

namespace {

using soap::Value;

// The message types, each with its elements in wire order. Scalars are "string", "int"
// (int32), "double", "boolean", "date"; other names are message or array types.
const QList<soap::StructDef>& messageTypes() {
    // A function-local static, built once and thread-safely under C++11 rules, so the returned
    // reference stays valid for the program's life. Element order within each type is the wire
    // order. A non-scalar element type names a message type here or an array type in arrayTypes.
    // For example, TBeyanname's Kalemler is arrayOfKalem, whose items are TKalem. Each array
    // element is preceded by an int element carrying its count.
    static const QList<soap::StructDef> types = {
        // the declaration
        {"TBeyanname",
         {{"TescilNo", "string"},
          {"TescilTarihi", "date"},
          {"TarvoDosyaYil", "int"},
          {"TarvoDosyaNo", "int"},
          {"EvrakTarihi", "date"},
          {"EvrakNo", "string"},
          {"BeyanTuru", "string"},
          {"GonderilenGumrukKodu", "string"},
          {"GonderilenGumrukAdi", "string"},
          {"RejimKodu", "string"},
          {"BasitUsulKodu", "string"},
          {"TescilGumrukKodu", "string"},
          {"TescilGumrukAdi", "string"},
          {"SinirGumrukKodu", "string"},
          {"SinirGumrukAdi", "string"},
          {"EsyaninBulunduguYer", "string"},
          {"YuklemeBosaltmaGumrukKodu", "string"},
          {"YuklemeBosaltmaGumrukAdi", "string"},
          {"YuklemeBosaltmaYeri", "string"},
          {"CikisUlkeKodu", "string"},
          {"CikisUlkeAdi", "string"},
          {"TicaretYapilanUlkeKodu", "string"},
          {"TicaretYapilanUlkeAdi", "string"},
          {"GidecegiUlkeKodu", "string"},
          {"GidecegiUlkeAdi", "string"},
          {"TransitGuzergahi", "string"},
          {"VarisGumrukKodu", "string"},
          {"VarisGumrukAdi", "string"},
          {"AntrepoKodu", "string"},
          {"AntrepoAdi", "string"},
          {"AntrepoBeyannameTescilNo", "string"},
          {"AntrepoBeyannameTescilNo2", "string"},
          {"AntrepoBeyannameTarihi", "date"},
          {"AntrepoBeyannameTarihi2", "date"},
          {"ReferansTarihi", "date"},
          {"SozlesmeTuruKodu", "string"},
          {"SozlesmeTuruAdi", "string"},
          {"BankaKodu", "string"},
          {"BankaAdi", "string"},
          {"OdemeSekliKodu", "string"},
          {"OdemeSekliAdi", "string"},
          {"AliciSaticiIliskisiKodu", "string"},
          {"AliciSaticiIliskisiAdi", "string"},
          {"Konteyner", "string"},
          {"BeyansahibiAciklamasi", "string"},
          {"SinirdakiTasimaSekliKodu", "string"},
          {"SinirdakiTasimaSekliAdi", "string"},
          {"DahiliTasimaSekliKodu", "string"},
          {"DahiliTasimaSekliAdi", "string"},
          {"CikistakiAracinTipininKodu", "string"},
          {"CikistakiAracinTipininAdi", "string"},
          {"CikistakiAracinKimligi", "string"},
          {"CikistakiAracinUlkeKodu", "string"},
          {"CikistakiAracinUlkeAdi", "string"},
          {"SinirdakiAracinTipininKodu", "string"},
          {"SinirdakiAracinTipininAdi", "string"},
          {"SinirdakiAracinKimligi", "string"},
          {"SinirdakiAracinUlkeKodu", "string"},
          {"SinirdakiAracinUlkeAdi", "string"},
          {"GondericiFirmaAdresTarvoKodu", "string"},
          {"GondericiFirmaAdi", "string"},
          {"GondericiFirmaAdresi", "string"},
          {"GondericiFirmaVergiNo", "string"},
          {"AliciFirmaAdresTarvoKodu", "string"},
          {"AliciFirmaAdi", "string"},
          {"AliciFirmaAdresi", "string"},
          {"AliciFirmaVergiNo", "string"},
          {"BeyanSahibiAdresTarvoKodu", "string"},
          {"BeyanSahibiAdi", "string"},
          {"BeyanSahibiAdresi", "string"},
          {"BeyanSahibiVergiNo", "string"},
          {"MaliMusavirAdresTarvoKodu", "string"},
          {"MaliMusavirAdi", "string"},
          {"MaliMusavirAdresi", "string"},
          {"MaliMusavirVergiNo", "string"},
          {"SorumluAdresTarvoKodu", "string"},
          {"SorumluAdi", "string"},
          {"SorumluAdresi", "string"},
          {"SorumluVergiNo", "string"},
          {"TeslimSekli", "string"},
          {"TeslimYeri", "string"},
          {"ReferansNumarasi", "string"},
          {"FaturaTutari", "double"},
          {"FaturaDK", "string"},
          {"FaturaTLKarsiligi", "double"},
          {"FaturaFobDolar", "double"},
          {"FaturaFobDolarTLKarsiligi", "double"},
          {"NavlunTutari", "double"},
          {"NavlunDK", "string"},
          {"NavlunTLkarsiligi", "double"},
          {"SigortaTutari", "double"},
          {"SigortaDK", "string"},
          {"SigortaTLKarsiligi", "double"},
          {"YurtdisiHarcamalarTutari", "double"},
          {"YurtdisiHarcamalarDK", "string"},
          {"YurtdisiHarcamalarTLKarsiligi", "double"},
          {"YurticiHarcamalarTutari", "double"},
          {"KapAdedi", "int"},
          {"YukBelgeleriSayisi", "int"},
          {"KalemSayisi", "int"},
          {"VergiOdemeSekli", "string"},
          {"OdemeAraciKodu", "string"},
          {"BrutAgirlik", "double"},
          {"NetAgirlik", "double"},
          {"GIN_MuhurSayisi", "string"},
          {"GIN_MuhurNo", "string"},
          {"GIN_CikisSuresi", "string"},
          {"GIN_GumrukAciklamalar", "string"},
          {"TescilSonuc", "TTescilSonuc"},
          {"Firma_Bilgi_count", "int"},
          {"Firma_Bilgiler", "arrayofTFirma_Bilgi"},
          {"Teminat_count", "int"},
          {"Teminatlar", "arrayofTTeminat"},
          {"OzetBeyan_count", "int"},
          {"OzetBeyanlar", "arrayOfOzetBeyan"},
          {"GumrukKiymet_count", "int"},
          {"GumrukKiymetler", "arrayOfGumrukKiymet"},
          {"Kalem_count", "int"},
          {"Kalemler", "arrayOfKalem"},
          {"Soru_Cevap_count", "int"},
          {"Sorular_Cevaplar", "arrayOfSoru_Cevap"},
          {"Dokuman_count", "int"},
          {"Dokumanlar", "arrayOfDokuman"},
          {"GidenVergi_count", "int"},
          {"GidenVergiler", "arrayOfVergi"}}},
        // an item of the declaration
        {"TKalem",
         {{"Gtip", "string"},
          {"Imalatci_Firma_Bilgisi", "string"},
          {"Kalem_Sira_No", "int"},
          {"Mensei_Ulke", "string"},
          {"Mensei_UlkeAdi", "string"},
          {"Brut_Agirlik", "double"},
          {"Net_Agirlik", "double"},
          {"Tamamlayici_Olcu_Birimi", "string"},
          {"Tamamlayici_Olcu_BirimiAdi", "string"},
          {"Istatistiki_Miktar", "double"},
          {"Uluslararasi_Anlasma", "string"},
          {"Uluslararasi_AnlasmaAdi", "string"},
          {"Algilama_Birimi_1", "string"},
          {"Algilama_Birimi_1_Adi", "string"},
          {"Algilama_Miktari_1", "double"},
          {"Algilama_Birimi_2", "string"},
          {"Algilama_Birimi_2_Adi", "string"},
          {"Algilama_Miktari_2", "double"},
          {"Algilama_Birimi_3", "string"},
          {"Algilama_Birimi_3_Adi", "string"},
          {"Algilama_Miktari_3", "double"},
          {"Muafiyetler_1", "string"},
          {"Muafiyetler_1_Adi", "string"},
          {"Muafiyetler_2", "string"},
          {"Muafiyetler_2_Adi", "string"},
          {"Muafiyetler_3", "string"},
          {"Muafiyetler_3_Adi", "string"},
          {"Muafiyetler_4", "string"},
          {"Muafiyetler_4_Adi", "string"},
          {"Teslim_Sekli", "string"},
          {"Ek_Kod", "string"},
          {"Ozellik", "string"},
          {"Fatura_Miktari", "double"},
          {"Fatura_Miktarinin_Dovizi", "string"},
          {"Navlun_Miktari", "double"},
          {"Navlun_Miktarinin_Dovizi", "string"},
          {"Sigorta_Miktari", "double"},
          {"Sigorta_Miktarinin_Dovizi", "string"},
          {"Sinir_Gecis_Ucreti", "double"},
          {"Istatistiki_Kiymet", "double"},
          {"Yurt_Disi_Harcamalar_Miktari", "double"},
          {"Yurt_Disi_Harcamalar_Miktarinin_Dovizi", "string"},
          {"Yurt_Ici_Harcamalar", "double"},
          {"Tarifedeki_Tanimi", "string"},
          {"Ticari_Tanimi", "string"},
          {"Marka", "string"},
          {"Numara", "string"},
          {"Cinsi", "string"},
          {"Adedi", "double"},
          {"Miktar_Birimi", "string"},
          {"Miktar_Birimi_Adi", "string"},
          {"Mahrece_Iade", "string"},
          {"Ikincil_Islem", "string"},
          {"Satir_No", "string"},
          {"Miktar", "double"},
          {"Kdv_Orani", "string"},
          {"Kullanilmis_Esya", "string"},
          {"Aciklama_44", "string"},
          {"Imalatci_VergiNo", "string"},
          {"Yurtici_Diger", "double"},
          {"Yurtici_Banka", "double"},
          {"Yurtici_Depolama", "double"},
          {"Yurtici_Tahliye", "double"},
          {"Yurtici_Liman", "double"},
          {"Yurtici_Kultur", "double"},
          {"Yurtici_Kkdf", "double"},
          {"Yurtici_Cevre", "double"},
          {"Yurtici_Diger_Aciklama", "string"},
          {"Muafiyet_Aciklamasi", "string"},
          {"Referans_Tarihi", "date"},
          {"Yurtdisi_Komisyon", "double"},
          {"Yurtdisi_Demuraj", "double"},
          {"Yurtdisi_Royalti", "double"},
          {"Yurtdisi_Faiz", "double"},
          {"Yurtdisi_Diger", "double"},
          {"Yurtdisi_Komisyon_dovizi", "string"},
          {"Yurtdisi_Demuraj_dovizi", "string"},
          {"Yurtdisi_Royalti_dovizi", "string"},
          {"Yurtdisi_Faiz_Dovizi", "string"},
          {"Yurtdisi_Diger_Dovizi", "string"},
          {"Yurtdisi_Diger_Aciklama", "string"},
          {"Kalem_Islem_Niteligi", "string"},
          {"Giris_Cikis_Amaci", "string"},
          {"Giris_Cikis_Amaci_Aciklama", "string"},
          {"Stm_Ilkodu", "string"},
          {"Tamamlayici_count", "int"},
          {"Tamamlayicilar", "arrayOfTamamlayici"},
          {"TCGBAcmaKapatma_count", "int"},
          {"TCGBAcmaKapatmalar", "arrayOfTCGBAcmaKapatma"},
          {"Marka_count", "int"},
          {"Markalar", "arrayOfMarka"},
          {"Konteyner_count", "int"},
          {"Konteynerler", "arrayOfKonteyner"},
          {"VergiMuafiyeti_count", "int"},
          {"VergiMuafiyetleri", "arrayOfVergiMuafiyeti"},
          {"HavacilikYakitTuru_count", "int"},
          {"HavacilikYakitTurleri", "arrayOfHavacilikYakitTuru"}}},
        // summary declaration
        {"TOzetBeyan",
         {{"OzetBeyanNo", "string"},
          {"OzetBeyanTarihi", "date"},
          {"OzetBeyanIslemKapsami", "string"},
          {"AmbarIci", "string"},
          {"BaskaRejim", "string"},
          {"Aciklama", "string"},
          {"TasimaSenet_Count", "int"},
          {"TasimaSenetleri", "arrayOfTasimaSenet"}}},
        // customs value declaration
        {"TGumrukKiymet",
         {{"TeslimSekli", "string"},
          {"FaturaTarihiSayisi", "string"},
          {"SozlesmeTarihiSayisi", "string"},
          {"GumrukIdaresiKarari", "string"},
          {"AliciSatici", "string"},
          {"Munasebet", "string"},
          {"Emsal", "string"},
          {"AliciSaticiAyrintilar", "string"},
          {"Kisitlamalar", "string"},
          {"Edim", "string"},
          {"KisitlamalarAyrintilar", "string"},
          {"Royalti", "string"},
          {"RoyaltiKosullar", "string"},
          {"SaticiyaIntikal", "string"},
          {"SaticiyaIntikalKosullar", "string"},
          {"SehirYer", "string"},
          {"Taahutname", "string"},
          {"GumrukKiymetKalem_Count", "int"},
          {"GumrukKiymetKalemler", "arrayOfGumrukKiymetKalem"}}},
        // transport document of a summary declaration
        {"TTasimaSenet",
         {{"TasimaSenediNo", "string"},
          {"TasimaSatir_Count", "int"},
          {"TasimaSatirlari", "arrayOfTasimaSatir"}}},
        // document
        {"TDokuman",
         {{"Kalem_No", "int"},
          {"Kod", "string"},
          {"Dogrulama", "string"},
          {"Belge_Tarihi", "date"},
          {"Referans", "string"},
          {"Vize_Tarihi", "date"}}},
        // registration result totals
        {"TTescilSonuc",
         {{"PesinToplamVergiTutari", "double"},
          {"TeminataBaglanacakToplamVergiTutari", "double"},
          {"SonradanOdenecekToplamVergiTutari", "double"},
          {"ToplamVergi", "double"},
          {"ToplamYurtdisiHarcamalarTutari", "double"},
          {"ToplamYurticiHarcamalarTutari", "double"},
          {"ToplamGumrukVergisiTutari", "double"},
          {"ToplamCIFDegeriTutari", "double"},
          {"ToplamKDVMatrahiTutari", "double"},
          {"FaturaninDovizAlisi", "double"},
          {"FaturaninDovizSatisi", "double"},
          {"TCGBCiktiKontrolKodu", "string"},
          {"ToplamFaturaTutari", "double"},
          {"ToplamGumrukVergisiMatrahiTutari", "double"},
          {"ToplamNavlunTutari", "double"},
          {"ToplamSigortaTutari", "double"},
          {"DosyaVergi_count", "int"},
          {"DosyaVergiler", "arrayOFDosyaVergi"},
          {"KalemSonuc_count", "int"},
          {"KalemSonuclar", "arrayOfKalemSonuc"}}},
        // registration result of an item
        {"TKalemSonuc",
         {{"KalemSiraNo", "int"},
          {"ToplamVergiTutari", "double"},
          {"TeminataBaglanacakToplamVergiTutari", "double"},
          {"PesinOdenecekToplamVergiTutari", "double"},
          {"SonradanOdenecekToplamVergiTutari", "double"},
          {"IstatistikiKiymeti", "double"},
          {"GumrukKiymeti", "double"},
          {"KalemVergi_count", "int"},
          {"KalemVergiler", "arrayOfKalemVergi"}}},
        // result of a request for one declaration
        {"TSonuc", {{"Beyanname", "TBeyanname"}, {"HataKodu", "string"}, {"Bilgi", "string"}}},
        // result of a request by instruction number, which may hold several declarations
        {"TSonuc2",
         {{"Beyanname_Count", "int"},
          {"Beyannameler", "arrayofTBeyanname"},
          {"HataKodu", "string"},
          {"Bilgi", "string"}}},
        // result of a list request
        {"TLSonuc", {{"BeyannameList", "TBeyannameList"}, {"HataKodu", "string"}, {"Bilgi", "string"}}},
        // instruction
        {"TTalimat",
         {{"TalimatNo", "string"},
          {"Sureli", "boolean"},
          {"TamamlamaZamani", "date"},
          {"Aciklama", "string"},
          {"RejimKodu", "string"},
          {"GonderilenGumrukKodu", "string"}}},
        // result of sending or reading an instruction
        {"TTalimatSonuc",
         {{"HataKodu", "string"}, {"Bilgi", "string"}, {"GUID", "string"}, {"Talimat", "TTalimat"}}},
        // aviation fuel record
        {"THavacilikYakitTuru",
         {{"VergiNumarasi", "string"},
          {"TicariUnvan", "string"},
          {"FaturaTarihi", "date"},
          {"FaturaNumarasi", "string"},
          {"ToplamFaturaMiktar", "double"},
          {"YakitTuru", "string"}}},
        // list of declarations
        {"TBeyannameList", {{"count", "int"}, {"items", "arrayofTBeyannameListItem"}}},
        // one declaration in a list
        {"TBeyannameListItem",
         {{"TescilNo", "string"},
          {"TescilTarihi", "date"},
          {"ReferansNo", "string"},
          {"TarvoDosyaNo", "string"},
          {"GonderilenGumrukKodu", "string"},
          {"GondericiFirma", "string"},
          {"GondericiFirmaVergiNo", "string"},
          {"AliciFirma", "string"},
          {"AliciFirmaVergiNo", "string"},
          {"BeyanTuru", "string"},
          {"RejimKodu", "string"},
          {"TeslimSekli", "string"},
          {"KapAdedi", "int"},
          {"KalemSayisi", "int"}}},
        // tax exemption
        {"TVergiMuafiyeti", {{"VergiMuafiyetKodu", "string"}}},
        // container
        {"TKonteyner", {{"Konteyner_No", "string"}, {"Ulke_Kodu", "string"}, {"Ulke_Adi", "string"}}},
        // complementary information
        {"TTamamlayici", {{"Tamamlayici_Bilgi", "string"}, {"Tamamlayici_Bilgi_Orani", "string"}}},
        // brand
        {"TMarka",
         {{"Marka_Turu", "string"},
          {"Marka_Tescil_No", "string"},
          {"Marka_Adi", "string"},
          {"Marka_Kiymeti", "double"},
          {"Referans_No", "string"},
          {"Model_Yili", "string"},
          {"Model", "string"},
          {"Motor_Hacmi", "string"},
          {"Silindir_Adedi", "string"},
          {"Renk", "string"}}},
        // line of a transport document
        {"TTasimaSatir",
         {{"Tasimasatirno", "string"}, {"Ambarkodu", "string"}, {"Acilacakmiktar", "double"}}},
        // item of the customs value declaration
        {"TGumrukKiymetKalem",
         {{"KiymetKalemNo", "string"},
          {"BeyannameKalemNo", "string"},
          {"DolayliOdeme", "double"},
          {"Komisyon", "double"},
          {"Tellaliye", "double"},
          {"KapAmbalajBedeli", "double"},
          {"IthalaKatilanMalzeme", "double"},
          {"IthalaUretimAraclar", "double"},
          {"IthalaUretimTuketimMalzemesi", "double"},
          {"Plantaslak", "double"},
          {"RoyaltiLisans", "double"},
          {"DolayliIntikal", "double"},
          {"Nakliye", "double"},
          {"Sigorta", "double"},
          {"GirisSonrasiNakliye", "double"},
          {"TeknikYardim", "double"},
          {"DigerOdemeler", "double"},
          {"DigerOdemelerNiteligi", "string"},
          {"VergiHarcFon", "double"}}},
        // tax of an item
        {"TKalemVergi",
         {{"Tipi", "string"},
          {"VergiKodu", "string"},
          {"Tanimi", "string"},
          {"VergininOrani", "double"},
          {"Tutari", "double"},
          {"VergininOraniStr", "string"},
          {"VergiMatrahi", "double"}}},
        // an earlier declaration item that this item opens or closes
        {"TTCGBAcmaKapatma",
         {{"Kapatilan_Beyanname_No", "string"},
          {"Kapatilan_Kalem_No", "int"},
          {"Kapatilan_Miktar", "double"},
          {"Aciklama", "string"}}},
        // question and answer
        {"TSoru_Cevap", {{"Kalem_No", "int"}, {"Soru_No", "string"}, {"Cevap", "string"}}},
        // tax line
        {"TVergi",
         {{"Kalem_No", "int"},
          {"Kod", "string"},
          {"Aciklama", "string"},
          {"Miktar", "double"},
          {"Oran", "string"},
          {"Odeme_Sekli", "string"},
          {"Vergi_Matrahi", "double"}}},
        // tax total of the file
        {"TDosyaVergi",
         {{"Tipi", "string"}, {"VergiKodu", "string"}, {"Tanimi", "string"}, {"Tutari", "double"}}},
        // guarantee
        {"TTeminat",
         {{"TeminatTuru", "string"},
          {"TeminatOrani", "double"},
          {"BankaMektubuTutari", "double"},
          {"NakdiTeminatTutari", "double"},
          {"DigerTutar", "double"},
          {"GlobalTeminatNo", "string"},
          {"Aciklama", "string"},
          {"DigerTutarReferansi", "string"},
          {"ToplamTeminatTutari", "double"}}},
        // firm
        {"TFirma_Bilgi",
         {{"TarvoAdresKodu", "string"},
          {"Tip", "string"},
          {"Adi", "string"},
          {"Adres", "string"},
          {"VergiNo", "string"}}},
    };
    // Returns the same list on every call, so the contract can hold on to it.
    return types;
}

// Array types; their names keep the capitals the service uses.
const QList<soap::ArrayDef>& arrayTypes() {
    // Each name here is the type that some element in messageTypes declares, spelled the same way.
    // Examples are arrayOFDosyaVergi for TTescilSonuc's DosyaVergiler and arrayofTTeminat for
    // TBeyanname's Teminatlar. Renaming an entry on one side only leaves that element's type
    // without a match.
    static const QList<soap::ArrayDef> arrays = {
        {"arrayOfMarka", "TMarka"},
        {"arrayOfTCGBAcmaKapatma", "TTCGBAcmaKapatma"},
        {"arrayOfTamamlayici", "TTamamlayici"},
        {"arrayOfKonteyner", "TKonteyner"},
        {"arrayOfHavacilikYakitTuru", "THavacilikYakitTuru"},
        {"arrayOfVergiMuafiyeti", "TVergiMuafiyeti"},
        {"arrayOfTasimaSenet", "TTasimaSenet"},
        {"arrayOfTasimaSatir", "TTasimaSatir"},
        {"arrayOfGumrukKiymetKalem", "TGumrukKiymetKalem"},
        {"arrayofTBeyannameListItem", "TBeyannameListItem"},
        {"arrayofTBeyanname", "TBeyanname"},
        {"arrayOfOzetBeyan", "TOzetBeyan"},
        {"arrayofTTeminat", "TTeminat"},
        {"arrayofTFirma_Bilgi", "TFirma_Bilgi"},
        {"arrayOfGumrukKiymet", "TGumrukKiymet"},
        {"arrayOfDokuman", "TDokuman"},
        {"arrayOfSoru_Cevap", "TSoru_Cevap"},
        {"arrayOfKalem", "TKalem"},
        {"arrayOfKalemVergi", "TKalemVergi"},
        {"arrayOfKalemSonuc", "TKalemSonuc"},
        {"arrayOFDosyaVergi", "TDosyaVergi"},
        {"arrayOfVergi", "TVergi"},
    };
    return arrays;
}
// Each operation lists its parameters in order and names its result type. All six take Kullanici
// and Sifre first and one more parameter third. That third parameter is a date for
// GetBeyannameList and a TTalimat struct for SendTalimatV1. GetBeyannameWithTalimatNo answers with
// TSonuc2, which can hold several declarations, while the two single-declaration lookups answer
// with TSonuc.
const QList<soap::OperationDef>& operations() {
    static const QList<soap::OperationDef> ops = {
        {"GetBeyannameWithReferansNo",
         {{"Kullanici", "string"}, {"Sifre", "string"}, {"ReferansNo", "string"}},
         "TSonuc"},
        {"GetBeyannameWithTescilNo",
         {{"Kullanici", "string"}, {"Sifre", "string"}, {"TescilNo", "string"}},
         "TSonuc"},
        {"GetBeyannameWithTalimatNo",
         {{"Kullanici", "string"}, {"Sifre", "string"}, {"TalimatNo", "string"}},
         "TSonuc2"},
        {"GetBeyannameList", {{"Kullanici", "string"}, {"Sifre", "string"}, {"Tarih", "date"}}, "TLSonuc"},
        {"SendTalimatV1",
         {{"Kullanici", "string"}, {"Sifre", "string"}, {"Talimat", "TTalimat"}},
         "TTalimatSonuc"},
        {"GetTalimat",
         {{"Kullanici", "string"}, {"Sifre", "string"}, {"TalimatNo", "string"}},
         "TTalimatSonuc"},
    };
    return ops;
}

// Each method passes its operation's name and third parameter's name as text. Both must equal the
// entries in operations(), since nothing else ties a method to its operation.
class TarvoWSIstemcisi : public ITarvoWS {
public:
    // The client is shared with whoever created it; its endpoint is set by GetITarvoWS before this
    // object is made.
    explicit TarvoWSIstemcisi(std::shared_ptr<soap::Client> client) : m_client(std::move(client)) {}

    Value GetBeyannameWithReferansNo(const QString& Kullanici, const QString& Sifre,
                                     const QString& ReferansNo) override {
        // Looks up one declaration by its reference number; the answer is a TSonuc value.
        return cagir(QStringLiteral("GetBeyannameWithReferansNo"), Kullanici, Sifre,
                     QStringLiteral("ReferansNo"), ReferansNo);
    }
    Value GetBeyannameWithTescilNo(const QString& Kullanici, const QString& Sifre,
                                   const QString& TescilNo) override {
        // The lookup by registration number, also answered with a TSonuc.
        return cagir(QStringLiteral("GetBeyannameWithTescilNo"), Kullanici, Sifre, QStringLiteral("TescilNo"),
                     TescilNo);
    }
    Value GetBeyannameWithTalimatNo(const QString& Kullanici, const QString& Sifre,
                                    const QString& TalimatNo) override {
        // The lookup by instruction number, answered with a TSonuc2 that may hold several
        // declarations.
        return cagir(QStringLiteral("GetBeyannameWithTalimatNo"), Kullanici, Sifre,
                     QStringLiteral("TalimatNo"), TalimatNo);
    }
    Value GetBeyannameList(const QString& Kullanici, const QString& Sifre, const QDate& Tarih) override {
        // The date is converted to a soap::Value at the call of cagir, matching the "date"
        // parameter of GetBeyannameList.
        return cagir(QStringLiteral("GetBeyannameList"), Kullanici, Sifre, QStringLiteral("Tarih"), Tarih);
    }
    Value SendTalimatV1(const QString& Kullanici, const QString& Sifre, const Value& Talimat) override {
        // The instruction struct is passed on as it is; its members are expected to follow
        // TTalimat.
        return cagir(QStringLiteral("SendTalimatV1"), Kullanici, Sifre, QStringLiteral("Talimat"), Talimat);
    }
    Value GetTalimat(const QString& Kullanici, const QString& Sifre, const QString& TalimatNo) override {
        // Reads back an instruction by its number, answered with a TTalimatSonuc.
        return cagir(QStringLiteral("GetTalimat"), Kullanici, Sifre, QStringLiteral("TalimatNo"), TalimatNo);
    }

private:
    // Shared by every method, so the three-parameter shape lives in one place.
    Value cagir(const QString& islem, const QString& kullanici, const QString& sifre,
                const QString& ucuncuAdi, const Value& ucuncu) {
        // Members are set in the order Kullanici, Sifre, third, the same order the operation's
        // parameters are declared in operations().
        const Value parametreler = Value::structure()
                                       .set(QStringLiteral("Kullanici"), kullanici)
                                       .set(QStringLiteral("Sifre"), sifre)
                                       .set(ucuncuAdi, ucuncu);
        // The static contract is passed on every call, so each call resolves its operation and
        // types from the same tables.
        return m_client->call(ITarvoWSSozlesmesi(), islem, parametreler);
    }

    std::shared_ptr<soap::Client> m_client;
};

} // namespace

// Built on first use from the three tables; every later call returns the same object.
const soap::Contract& ITarvoWSSozlesmesi() {
    // The action template carries %operationName% in the place of the operation's name.
    static const soap::Contract contract(QStringLiteral("urn:TarvoWSIntf"),
                                         QStringLiteral("urn:TarvoWSIntf-ITarvoWS"),
                                         QStringLiteral("urn:TarvoWSIntf-ITarvoWS#%operationName%"),
                                         messageTypes(), arrayTypes(), operations());
    return contract;
}

QString ITarvoWSAdresi(const QString& wsUrl) {
    // Plain concatenation with no separator added, so the end of wsUrl and the start of
    // kITarvoWSYolu must fit together. An empty wsUrl gives the path alone.
    return wsUrl + kITarvoWSYolu;
}

std::shared_ptr<ITarvoWS> GetITarvoWS(bool UseWSDL, const QString& Addr,
                                      std::shared_ptr<soap::Client> HTTPRIO) {
    // With UseWSDL set, an empty pointer is returned and no client is made, so callers must check
    // the result.
    if (UseWSDL) return {};
    // An empty Addr falls back to DM1's WSUrl when DM1 is set, and otherwise to the service path
    // alone.
    const QString adres = Addr.isEmpty() ? ITarvoWSAdresi(DM1 ? DM1->WSUrl : QString()) : Addr;
    // A client is created only when none is passed in.
    if (!HTTPRIO) HTTPRIO = std::make_shared<soap::Client>();
    // The endpoint is set on the passed client itself, so every other holder of that shared client
    // sees the new address.
    HTTPRIO->setEndpoint(adres);
    return std::make_shared<TarvoWSIstemcisi>(std::move(HTTPRIO));
}

} // namespace acquisition
