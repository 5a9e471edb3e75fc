/*
 * Reads a registration's amounts, turns them into the lines and balance of the letter's money box,
 * and checks the recorded prize money against the awards. LitInscription supplies the Inscription
 * that CalculeTotaux works on without a database of its own. For the prize check,
 * RecompenseCalculee gives the sum, RecompenseDiffere compares it with the stored value,
 * QuestionRecompense words the question and RetientRecompense stores the sum.
 */
#include "app/letters/totaux.h"

#include "core/app/ecarts.h"
#include "core/common/chaines.h"
#include "core/common/gestionerr.h"

#include <QLocale>

namespace VolyraLetters {

using dao::Currency;

std::optional<Inscription> LitInscription(dao::Database& db, int codeEle) {
    // Indexes 7 and 8 below hold only while ChampsMontants lists exactly seven columns: a column
    // added there shifts Recompense and CuVDev.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT ") + ModVOLYRA::ChampsMontants +
            QStringLiteral(", InsEnt.Recompense, InsEnt.CuVDev FROM InsEnt WHERE CodeEle = ?"),
        dao::dbOpenSnapshot, {codeEle});
    if (rs.Eof()) return std::nullopt;
    return Inscription{ModVOLYRA::LitMontants(rs, 0), rs.Value(7), rs.Value(8).toFloat()};
}

Totaux CalculeTotaux(const Inscription& ins, const ModVOLYRA::Valeur& valeur, const QString& valeurTexte,
                     Devise devise) {
    if (devise.avec && devise.taux == 0) {
        // A rate of 0 would divide by zero: the amounts are shown as if in the show's currency.
        ModGestionErr::EcritLog(QStringLiteral("Taux de devise nul, pris pour 1"));
        devise.taux = 1;
    }
    const ModVOLYRA::Montants& m = ins.montants;
    Totaux t;
    // The amount is divided by the rate: 50.00 at a rate of 2 gives 25 in his currency.
    auto ligne = [&](const QString& libelle, Currency montant) {
        std::optional<float> etranger;
        if (devise.avec) etranger = static_cast<float>(montant.toDouble() / devise.taux);
        t.lignes.push_back({libelle, montant, etranger});
    };
    ligne(ModChaines::Chaine(402), m.CuV);
    if (devise.avec) t.lignes.back().devise = ins.cuvDev; // his sales credit as recorded
    ligne(ModChaines::Chaine(403), m.PrD);
    ligne(ModChaines::Chaine(404), m.PrP);
    ligne(ModChaines::Chaine(405), m.Don);
    if (valeur.active) ligne(valeurTexte, m.Valeur);
    if (m.Recompense != Currency{}) ligne(ModChaines::Chaine(406), m.Recompense);
    if (m.Achat > Currency{}) ligne(QStringLiteral("Retenue Achat"), m.Achat);
    t.solde = ModVOLYRA::Solde(m, valeur);
    // Starts from the recorded sales credit and converts only the rest, so the balance agrees with
    // the first line: a credit of 50 recorded as 24, a balance of 70 and a rate of 2 give 24 + 20
    // / 2 = 34, not 35.
    if (devise.avec)
        t.soldeDevise = static_cast<float>(ins.cuvDev + (t.solde - m.CuV).toDouble() / devise.taux);
    if (t.solde != Currency{}) {
        // The sign picks the wording, and the amount keeps its sign.
        t.lignes.push_back({ModChaines::Chaine(t.solde > Currency{} ? 407 : 408), t.solde, std::nullopt});
        if (devise.avec) t.lignes.back().devise = t.soldeDevise;
    }
    return t;
}

Currency RecompenseCalculee(dao::Database& db, int codeEle) {
    const QVariant v = db.ScalarCurrency(
        QStringLiteral("SELECT SUM(RecompenseV3.Montant) FROM InsDet INNER JOIN RecompenseV3 "
                       "ON InsDet.NRec = RecompenseV3.NRec WHERE InsDet.CodeEle = ? AND InsDet.NRec > 0"),
        {codeEle});
    // SUM over no rows is Null, which counts as no prize money.
    return v.isNull() ? Currency{} : v.value<Currency>();
}

bool RecompenseDiffere(const QVariant& enregistree, Currency calculee) {
    if (enregistree.isNull()) return false;
    return ModVOLYRA::MontantDe(enregistree) != calculee;
}

QString QuestionRecompense(Currency enregistree, Currency calculee) {
    const QLocale l;
    // Up to 15 significant digits without trailing zeros or grouping: 1234.50 reads 1234.5 with
    // the locale's decimal sign.
    auto texte = [&](Currency c) { return l.toString(c.toDouble(), 'g', 15).remove(l.groupSeparator()); };
    return QStringLiteral("Montant des récompenses enregistré ") + texte(enregistree) +
           QStringLiteral(" différent de montant calculé ") + texte(calculee) +
           QStringLiteral("\r\nCliquez sur Oui pour retenir le montant calculé");
}

Retenue RetientRecompense(dao::Database& db, int codeEle, const QVariant& enregistree, Currency montant,
                          const QString& ou) {
    const ModVOLYRA::Reecriture e = ModVOLYRA::EcritChangements(
        db, QStringLiteral("InsEnt"), {{QStringLiteral("CodeEle"), codeEle}},
        {{QStringLiteral("Recompense"), enregistree, QVariant::fromValue(montant)}}, ou,
        {{QStringLiteral("Recompense"), QStringLiteral("Montant des récompenses")}});
    Retenue r;
    r.avis = e.avis;
    if (e.supprimee) return r;
    // Read back, since the conditional write may have left another station's amount in place.
    const QVariant stocke =
        db.ScalarCurrency(QStringLiteral("SELECT Recompense FROM InsEnt WHERE CodeEle = ?"), {codeEle});
    r.montant = ModVOLYRA::MontantDe(stocke);
    return r;
}

QString FormatMontant(double montant) {
    return QLocale().toString(montant, 'f', 2);
}

} // namespace VolyraLetters
