#include "app/main/listes.h"

#include "core/app/etat.h"
#include "core/common/globals.h"

namespace VolyraMain {

using namespace ModVOLYRA;

namespace {

const QString Titre = QStringLiteral("VOLYRA.MnuGenLst_Click");

QString NomType(const QVariant& type) {
    if (type.isNull()) return QString();
    RsTypeCage.Seek(QStringLiteral("="), type);
    return RsTypeCage.NoMatch() ? QString() : RsTypeCage.Value(QStringLiteral("Nom")).toString();
}

QString NomTaille(const QVariant& taille) {
    if (taille.isNull()) return QString();
    RsTables.Seek(QStringLiteral("="), QStringLiteral("TC"), taille);
    return RsTables.NoMatch() ? QString() : RsTables.Value(QStringLiteral("Txt")).toString();
}

} // namespace

bool LitListeCages(std::vector<LigneCage>& lignes, const ModGestionErr::Demande& demande) {
    lignes.clear();
    dao::Recordset cages;
    if (!ModGestionErr::Etapes(Titre, {[&] {
                                   cages = Db.OpenRecordset(
                                       QStringLiteral("SELECT DISTINCT InsDet.*, Animaux.Nom FROM InsDet "
                                                      "INNER JOIN Animaux ON InsDet.CodeAni = "
                                                      "Animaux.CodeAni ORDER BY InsDet.NCage;"),
                                       dao::dbOpenSnapshot);
                                   RsTables.SetIndex(QStringLiteral("Clef"));
                               }},
                               demande))
        return false;
    for (; !cages.Eof(); cages.MoveNext()) {
        LigneCage ligne;
        const bool suite = ModGestionErr::Etapes(
            Titre, {[&] {
                ligne = LigneCage();
                ligne.NCage = cages.Value(QStringLiteral("NCage")).toLongLong();
                ligne.Type = NomType(cages.Value(QStringLiteral("Type")));
                ligne.Animal = cages.Value(QStringLiteral("Nom")).toString();
                ligne.Taille = NomTaille(cages.Value(QStringLiteral("Taille")));
                const QVariant cage = cages.Value(QStringLiteral("CageID"));
                if (!cage.isNull()) {
                    dao::Recordset bagues =
                        Db.OpenRecordset(QStringLiteral("SELECT Bague.* FROM Bague WHERE CageID = ?;"),
                                         dao::dbOpenSnapshot, {cage});
                    for (; !bagues.Eof(); bagues.MoveNext())
                        ligne.Bagues << bagues.Value(QStringLiteral("NBague")).toString();
                }
                // Only a row read whole joins the list: Ignorer leaves a failed one out.
                lignes.push_back(std::move(ligne));
            }},
            demande);
        if (!suite) return false;
    }
    return true;
}

} // namespace VolyraMain
