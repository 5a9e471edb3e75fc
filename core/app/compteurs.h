#pragma once
// The numbers handed out from counter rows of table Tables: breeder codes (N°/ELEVEUR) and sale
// invoices (N°/FACTURE). A number is read, increased and written back in one immediate
// transaction, so two stations sharing the show database never get the same number.
#include <cstdint>

namespace dao {
class Database;
}

namespace ModVOLYRA {

// The next breeder code that no Eleveur row holds; N°/ELEVEUR holds it afterwards (created
// from the highest code in use when missing). Error 6 beyond 32 767, the row left unchanged.
int16_t NouveauNumEleveur();
// Adds the row N°/FACTURE with Nbr = premier (3022 when it exists).
void CreeNumFacture(int16_t premier);
// The highest invoice number that a sale line, an annex line or a ring carries (0 when none).
int16_t DerniereFacture(dao::Database& db);
// The next invoice number of N°/FACTURE, read, increased and written back in one immediate
// transaction (a savepoint inside the caller's). A row missing at that moment is made again from
// the highest number in use, so a number already printed is never handed out twice. 0 when the
// counter stands at 32 767: invoice numbers are 16-bit and never wrap.
int16_t NouveauNumFacture(dao::Database& db);

} // namespace ModVOLYRA
