#include "app/main/listes.h"

#include "core/app/etat.h"
#include "core/common/globals.h"

#include <algorithm>
#include <numeric>

namespace VolyraMain {

using namespace ModVOLYRA;

namespace {

const QString Titre = QStringLiteral("VOLYRA.MnuGenLst_Click");

} // namespace

bool LitListeCages(std::vector<LigneCage>& lignes, const ModGestionErr::Demande& demande) {
    lignes.clear();
    // Two statements instead of two seeks and a ring query per cage: the cages with their type's
    // name, race and size's text joined, in cage-number order, and every ring in cage order, so
    // that a ring's row does not carry its cage's names again.
    dao::Recordset rangs, bagues;
    if (!ModGestionErr::Etapes(
            Titre,
            {[&] {
                 rangs = Db.OpenRecordset(
                     QStringLiteral(
                         "SELECT InsDet.CageID, InsDet.NCage, TypeCage.Nom AS NomType, Animaux.Nom, "
                         "Tables.Txt AS NomTaille FROM InsDet "
                         "INNER JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni "
                         "LEFT JOIN TypeCage ON TypeCage.Type = InsDet.Type "
                         "LEFT JOIN Tables ON Tables.Pos = 'TC' AND Tables.Arg = InsDet.Taille "
                         "ORDER BY InsDet.NCage, InsDet.CageID;"),
                     dao::dbOpenSnapshot);
             },
             [&] {
                 bagues = Db.OpenRecordset(
                     QStringLiteral("SELECT CageID, NBague FROM Bague WHERE CageID IS NOT NULL "
                                    "ORDER BY CageID, BagueID;"),
                     dao::dbOpenSnapshot);
             }},
            demande))
        return false;
    enum { CageID, NCage, NomType, Nom, NomTaille };
    const size_t nombre = static_cast<size_t>(rangs.RecordCount());
    lignes.reserve(nombre);
    std::vector<qint64> ids; // the CageID of each line
    ids.reserve(nombre);
    for (; !rangs.Eof(); rangs.MoveNext()) {
        const bool suite = ModGestionErr::Etapes(Titre, {[&] {
                                                     LigneCage ligne;
                                                     ligne.NCage = rangs.Value(NCage).toLongLong();
                                                     ligne.Type = rangs.Value(NomType).toString();
                                                     ligne.Animal = rangs.Value(Nom).toString();
                                                     ligne.Taille = rangs.Value(NomTaille).toString();
                                                     const qint64 id = rangs.Value(CageID).toLongLong();
                                                     // Only a row read whole joins the list: Ignorer
                                                     // leaves a failed one out.
                                                     lignes.push_back(std::move(ligne));
                                                     ids.push_back(id);
                                                 }},
                                                 demande);
        if (!suite) return false;
    }
    // The rings go to their cages, both taken in CageID order; rings of cages not listed (no race
    // row) are passed over.
    std::vector<size_t> parId(lignes.size());
    std::iota(parId.begin(), parId.end(), size_t{0});
    std::sort(parId.begin(), parId.end(), [&](size_t a, size_t b) { return ids[a] < ids[b]; });
    auto cage = parId.cbegin();
    return ModGestionErr::Etapes(Titre, {[&] {
                                     for (; !bagues.Eof(); bagues.MoveNext()) {
                                         const qint64 id = bagues.Value(0).toLongLong();
                                         while (cage != parId.cend() && ids[*cage] < id) ++cage;
                                         if (cage != parId.cend() && ids[*cage] == id)
                                             lignes[*cage].Bagues << bagues.Value(1).toString();
                                     }
                                 }},
                                 demande);
}

} // namespace VolyraMain
