/*
 * Lists, counts, saves and deletes the cage sizes, which are kept in table Tables under the key TC
 * and referred to by code from Animaux and InsDet. A save or a delete opens its transaction first
 * and looks at the stored rows inside it, so the check and the write act on the same state.
 */
#include "app/tables/tailles.h"

#include "core/common/gestionerr.h"

namespace VolyraTables {

namespace {
const QString TC = QStringLiteral("TC");
} // namespace

std::vector<LigneTables> ListeTailles(dao::Database& db) {
    return ListeLignes(db, TC);
}

UsageTaille UsageDeTaille(dao::Database& db, const QString& code) {
    UsageTaille u{CompteLignes(db, "Animaux", "Taille", code), CompteLignes(db, "InsDet", "Taille", code)};
    if (u.Races > 0)
        ModGestionErr::EcritLog(
            QStringLiteral("Taille de cage (%1) utilisé par (%2) races").arg(code).arg(u.Races));
    if (u.Cages > 0)
        ModGestionErr::EcritLog(
            QStringLiteral("Taille de cage (%1) utilisé par (%2) inscriptions").arg(code).arg(u.Cages));
    return u;
}

QString EnregistreTaille(dao::Database& db, const LigneTables& taille, bool creation,
                         const LigneTables* chargee, QString* avis) {
    if (taille.Arg.isEmpty()) return QStringLiteral("Code Obligatoire");
    if (taille.Txt.isEmpty()) return QStringLiteral("Nom Obligatoire");
    dao::Transaction t(db, true);
    const bool existe = LitLigne(db, TC, taille.Arg).has_value();
    if (!creation && !existe) return RefusAbsente(chargee, taille.Arg);
    if (creation && existe) return QStringLiteral("Ce Code Existe déja");
    // A creation has no loaded row to compare with, so null is passed even when the caller gave
    // one.
    const QString refus = EcritLigne(db, TC, taille, creation ? nullptr : chargee, avis);
    t.Commit();
    return refus;
}

QString SupprimeTaille(dao::Database& db, const QString& code) {
    dao::Transaction t(db, true);
    // Counted anew here instead of through UsageDeTaille, which would log each count.
    if (CompteLignes(db, "Animaux", "Taille", code) > 0 || CompteLignes(db, "InsDet", "Taille", code) > 0)
        return QStringLiteral("Cette taille est utilisée\nSuppression impossible");
    SupprimeLigne(db, TC, code);
    t.Commit();
    return {};
}

} // namespace VolyraTables
