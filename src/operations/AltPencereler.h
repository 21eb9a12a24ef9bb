#pragma once

class TDM1;
class TfrmAntBeyanname;

// Ties the operation editor's item commands to the item editor and its guarantee commands to
// the guarantee editor.
void AltPencereleriBagla(TfrmAntBeyanname& frm, TDM1& dm);
