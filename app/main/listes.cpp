#include "app/main/listes.h"

#include "core/app/etat.h"
#include "core/common/globals.h"

namespace VolyraMain {

using namespace ModVOLYRA;

namespace {

const QString Titre = QStringLiteral("VOLYRA.MnuGenLst_Click");

} // namespace

bool LitListeCages(std::vector<LigneCage>& lignes, const ModGestionErr::Demande& demande) {
    lignes.clear();
    // One statement with its joins: a cage and its rings come as consecutive rows, its type's name
    // and its size's text beside them, instead of two seeks and a ring query per cage.
    dao::Recordset rangs;
    if (!ModGestionErr::Etapes(
            Titre, {[&] {
                rangs = Db.OpenRecordset(
                    QStringLiteral(
                        "SELECT InsDet.CageID, InsDet.NCage, TypeCage.Nom AS NomType, Animaux.Nom, "
                        "Tables.Txt AS NomTaille, Bague.BagueID, Bague.NBague FROM InsDet "
                        "INNER JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni "
                        "LEFT JOIN TypeCage ON TypeCage.Type = InsDet.Type "
                        "LEFT JOIN Tables ON Tables.Pos = 'TC' AND Tables.Arg = InsDet.Taille "
                        "LEFT JOIN Bague ON Bague.CageID = InsDet.CageID "
                        "ORDER BY InsDet.NCage, InsDet.CageID, Bague.BagueID;"),
                    dao::dbOpenSnapshot);
            }},
            demande))
        return false;
    enum { CageID, NCage, NomType, Nom, NomTaille, BagueID, NBague };
    lignes.reserve(static_cast<size_t>(rangs.RecordCount()));
    while (!rangs.Eof()) {
        LigneCage ligne;
        const QVariant cage = rangs.Value(CageID);
        bool lue = false;
        const bool suite =
            ModGestionErr::Etapes(Titre, {[&] {
                                      ligne = LigneCage();
                                      ligne.NCage = rangs.Value(NCage).toLongLong();
                                      ligne.Type = rangs.Value(NomType).toString();
                                      ligne.Animal = rangs.Value(Nom).toString();
                                      ligne.Taille = rangs.Value(NomTaille).toString();
                                      for (; !rangs.Eof() && rangs.Value(CageID) == cage; rangs.MoveNext())
                                          if (!rangs.Value(BagueID).isNull())
                                              ligne.Bagues << rangs.Value(NBague).toString();
                                      // Only a row read whole joins the list: Ignorer leaves a failed one
                                      // out.
                                      lignes.push_back(std::move(ligne));
                                      lue = true;
                                  }},
                                  demande);
        if (!suite) return false;
        // An ignored cage leaves its rows behind.
        while (!lue && !rangs.Eof() && rangs.Value(CageID) == cage) rangs.MoveNext();
    }
    return true;
}

} // namespace VolyraMain
