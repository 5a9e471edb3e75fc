/*
 * Checks, stores and deletes the password kept in row SC/MP of Tables, and sets the On flag of the
 * option rows SC/n. Writes go through the shared recordset RsTables, which ChercheTables must
 * place on the row first, and a refused Update is cancelled and thrown on to the caller.
 * MotPasseSecurite holds the same password in memory and changes once the table has taken the
 * write.
 */
#include "app/main/securite.h"

#include "core/app/etat.h"
#include "core/app/protection.h"
#include "core/app/tables.h"

using namespace ModVOLYRA;

namespace VolyraMain {

QString RefusMotPasse(const QString& saisie, bool nouveau) {
    if (saisie.isEmpty())
        return nouveau ? QStringLiteral("Nouveau Mot de passe Obligatoire")
                       : QStringLiteral("Mot de passe Obligatoire");
    // Texts compare by character code: " mot" passes because "m" sorts after the second blank,
    // while a tab before "abc" is refused since a tab sorts before a blank.
    if (saisie.trimmed().isEmpty() || !(saisie > QString(10, QLatin1Char(' '))))
        return nouveau ? QStringLiteral("Espace Interdit pour le nouveau Mot de passe")
                       : QStringLiteral("Espace Interdit");
    return {};
}

bool ControleMotPasse(const QString& saisie) {
    return VerifieMotPasseSecurite(saisie);
}

namespace {

void ecrit(const QString& motPasse, const bool* on) {
    const QString forme = CodeMotPasseSecurite(motPasse);
    if (ChercheTables(QStringLiteral("SC"), QStringLiteral("MP"))) {
        RsTables.Edit();
    } else {
        RsTables.AddNew();
        RsTables.SetValue(QStringLiteral("Pos"), QStringLiteral("SC"));
        RsTables.SetValue(QStringLiteral("Arg"), QStringLiteral("MP"));
        RsTables.SetValue(QStringLiteral("On"), false);
    }
    RsTables.SetValue(QStringLiteral("Txt"), forme);
    RsTables.SetValue(QStringLiteral("Nbr"), 1);
    // A null pointer keeps On as stored, or false in a row just added.
    if (on) RsTables.SetValue(QStringLiteral("On"), *on);
    try {
        RsTables.Update();
    } catch (...) {
        RsTables.CancelUpdate();
        throw;
    }
    MotPasseSecurite = {forme, 1};
}

} // namespace

void RenforceMotPasse(const QString& saisie) {
    ecrit(saisie, nullptr);
}

void ConfirmeMotPasse(const QString& motPasse) {
    const bool on = true;
    ecrit(motPasse, &on);
}

void SupprimeMotPasse() {
    if (ChercheTables(QStringLiteral("SC"), QStringLiteral("MP"))) RsTables.Delete();
    MotPasseSecurite = {};
}

void ProtegeOption(int n, bool protegee) {
    if (!ChercheTables(QStringLiteral("SC"), QString::number(n))) return;
    RsTables.Edit();
    RsTables.SetValue(QStringLiteral("On"), protegee);
    try {
        RsTables.Update();
    } catch (...) {
        RsTables.CancelUpdate();
        throw;
    }
}

} // namespace VolyraMain
