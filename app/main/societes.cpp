/*
 * Checks, creates and renames clubs in table Societe, with names trimmed before they are checked,
 * searched or written. Creation goes through the shared recordset RsSociete, opened at first need
 * and left open. A rename uses RsSociete to look for another club of that name, then writes
 * through EcritChangements, which compares with the name loaded earlier.
 */
#include "app/main/societes.h"

#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/common/gestionerr.h"

using namespace ModVOLYRA;

namespace VolyraMain {

namespace {

constexpr int kLongueurNom = 50;

void ouvreSociete() {
    if (!RsSociete.isOpen()) RsSociete = Db.OpenRecordset(QStringLiteral("Societe"), dao::dbOpenTable);
}

// The row being edited saved, or given up when the store refuses it.
void enregistre() {
    try {
        RsSociete.Update();
    } catch (...) {
        RsSociete.CancelUpdate();
        throw;
    }
}

} // namespace

QString RefusNomSociete(const QString& nom) {
    const QString n = nom.trimmed();
    if (n.size() < 3) return QStringLiteral("Nom société obligatoire");
    if (n.size() > kLongueurNom)
        return QStringLiteral("Nom société trop long : %1 caractères au plus").arg(kLongueurNom);
    return {};
}

SocieteEnregistree CreeSociete(const QString& nom) {
    const QString n = nom.trimmed();
    ouvreSociete();
    // The index has to be chosen before Seek, which searches the current one.
    RsSociete.SetIndex(QStringLiteral("NomSoc"));
    RsSociete.Seek(QStringLiteral("="), n);
    if (!RsSociete.NoMatch())
        return {RsSociete.Value(QStringLiteral("NSoc")).toLongLong(),
                RsSociete.Value(QStringLiteral("NomSoc")).toString(), true};
    RsSociete.AddNew();
    // NSoc is read while the new row is still being edited, because after Update the recordset
    // need not stand on it.
    const long nsoc = RsSociete.Value(QStringLiteral("NSoc")).toLongLong();
    RsSociete.SetValue(QStringLiteral("NomSoc"), n);
    enregistre();
    return {nsoc, n, false};
}

SocieteEnregistree RenommeSociete(long nsoc, const QString& charge, const QString& nom, QString* avis) {
    const QString n = nom.trimmed();
    ouvreSociete();
    RsSociete.SetIndex(QStringLiteral("NomSoc"));
    RsSociete.Seek(QStringLiteral("="), n);
    // Finding the club itself is no conflict, so a name that differs just by letter case can be
    // saved.
    if (!RsSociete.NoMatch() && RsSociete.Value(QStringLiteral("NSoc")).toLongLong() != nsoc)
        throw ModGestionErr::Erreur(3022,
                                    QStringLiteral("Une autre société porte déjà le nom « %1 »").arg(n));
    // The name the breeders window showed is the one loaded: written only when changed, and only
    // over that one, so that another station's rename since is kept and told.
    const Reecriture e = EcritChangements(Db, QStringLiteral("Societe"),
                                          {{QStringLiteral("NSoc"), static_cast<qlonglong>(nsoc)}},
                                          {{QStringLiteral("NomSoc"), charge, n, charge.trimmed()}}, charge,
                                          {{QStringLiteral("NomSoc"), QStringLiteral("Nom")}});
    if (avis) *avis = e.avis;
    if (e.supprimee) return {};
    // Read again from the table, since the name kept may be another station's and not n.
    const QVariant stocke = Db.Scalar(QStringLiteral("SELECT NomSoc FROM Societe WHERE NSoc = ?"),
                                      {static_cast<qlonglong>(nsoc)});
    if (stocke.isNull()) return {};
    return {nsoc, stocke.toString(), false};
}

} // namespace VolyraMain
