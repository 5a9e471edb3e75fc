/*
 * Works out which exhibitors are owed a cheque and the texts a cheque shows. Charge_Cheque
 * computes and rounds each balance, and TexteMontant and ValeursDuCheque turn such an amount into
 * text for the list and for the cheque.
 */
#include "app/labels/cheques.h"

#include "core/app/monnaie.h"

#include <QLocale>

namespace Liste_Etiq {

dao::Currency MontantCheque(const dao::Currency& solde) {
    return solde.rounded(2);
}

std::vector<LigneCheque> Charge_Cheque(dao::Database& db, const ModVOLYRA::Valeur& v) {
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT Eleveur.Nom, ") + ModVOLYRA::ChampsMontants +
                             QStringLiteral(" FROM InsEnt INNER JOIN Eleveur ON InsEnt.CodeEle = "
                                            "Eleveur.CodeEle ORDER BY Eleveur.Nom"),
                         dao::dbOpenSnapshot);
    std::vector<LigneCheque> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        // The amounts start at column 1, after Nom. Rounding comes before the test, so a balance
        // of 0.004 becomes 0 and gives no line.
        const dao::Currency montant = MontantCheque(ModVOLYRA::Solde(ModVOLYRA::LitMontants(rs, 1), v));
        if (montant > dao::Currency{}) out.push_back({rs.Value(0).toString(), montant});
    }
    return out;
}

QString TexteMontant(const dao::Currency& montant) {
    // The shortest form drops trailing zeros: 12.50 is listed as 12.5, with the locale's decimal
    // sign.
    return QLocale().toString(montant.toDouble(), 'f', QLocale::FloatingPointShortest);
}

} // namespace Liste_Etiq

namespace Voly_Eti {

ValeursCheque ValeursDuCheque(const dao::Currency& montant, const QString& ordre, const QDate& jour,
                              const QString& lieu) {
    const QLocale l;
    ValeursCheque v;
    v.valeur[0] = ModVOLYRA::TexteMonnaie(montant, 2);
    v.valeur[1] = ModVOLYRA::MontantEnLettres(montant.toDouble());
    v.valeur[2] = ordre;
    v.valeur[3] = l.toString(jour, QLocale::ShortFormat);
    v.valeur[4] = lieu;
    return v;
}

QString TexteChamp(const QString& constante, const QString& valeur) {
    // No blank is added between the two, so the constant must carry its own; a constant of a
    // single character is dropped.
    return constante.size() > 1 ? constante + valeur : valeur;
}

} // namespace Voly_Eti
