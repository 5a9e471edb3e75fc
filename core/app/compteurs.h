#pragma once
// The numbers handed out from counter rows of table Tables: breeder codes (N°/ELEVEUR) and sale
// invoices (N°/FACTURE). A number is read, increased and written back in one immediate
// transaction, so two stations sharing the show database never get the same number.
#include <cstdint>

namespace ModVOLYRA {

// The next breeder code that no Eleveur row holds; N°/ELEVEUR holds it afterwards (created
// from the highest code in use when missing). Error 6 beyond 32 767, the row left unchanged.
int16_t NouveauNumEleveur();
// Adds the row N°/FACTURE with Nbr = premier (3022 when it exists).
void CreeNumFacture(int16_t premier);

} // namespace ModVOLYRA
