#pragma once

#include "startup/Komutlar.h"

namespace reports {

// --print count|label --operation YYYY/NNNNNN --pdf FILE: the operation's count report (the
// layout of its direction) or label written to a PDF file without a window.
startup::Komut YazdirKomutu();

} // namespace reports
