/*
 * Gives each operation editor its item and guarantee commands, each of which opens the matching
 * editor over the same data module.
 */
#include "operations/AltPencereler.h"

#include "operations/formAntBeyanname.h"
#include "operations/formAntHareket.h"
#include "operations/formAntTeminat.h"

void AltPencereleriBagla(TfrmAntBeyanname& frm, TDM1& dm) {
    frm.HareketAc = [&frm, &dm](bool YeniHareket) { AntHareketDuzenle(&frm, dm, YeniHareket); };
    frm.TeminatAc = [&frm, &dm](bool YeniTeminat) { AntTeminatDuzenle(&frm, dm, YeniTeminat); };
}
