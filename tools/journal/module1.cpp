/*
 * Opens the show database named on the command line, reads each exhibitor's amounts from it and
 * lays them out as a balance sheet. Demarre comes first: it fills the globals that the window
 * later passes to LitInscriptions and RemplitJournal. Amounts get their sign when they are read,
 * so a balance is a plain sum from then on. The sheet receives formulas together with the totals
 * computed here.
 */
#include "tools/journal/module1.h"

namespace Module1 {

QString NomBase;
// Opened by Demarre, used by the window during an export and closed by main after the event loop.
dao::Database Db;
QString ValeurTexte;
bool ValeurAjoute = false;

namespace {

// A stored amount as a number: Null (old rows) counts as 0.
double montant(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return 0;
    // A dao::Currency is a type of its own inside the QVariant, so it is taken out as such before
    // its conversion to double.
    if (v.metaType() == QMetaType::fromType<dao::Currency>()) return v.value<dao::Currency>().toDouble();
    return v.toDouble();
}

// Two sections, positive and negative: 1234.5 shows as 1,234.50 and -1234.5 as -1,234.50 in red.
// The "_ " leaves the width of a space after positive amounts, to line up with the space that ends
// the negative ones.
const QString kFormatMontant = QStringLiteral("#,##0.00_ ;[Red]-#,##0.00 ");

} // namespace

// A path with spaces given without quotes arrives in pieces: "C:/My" and "show.mdb" become "C:/My
// show.mdb" again. One pair of surrounding quotes is removed; the length test keeps a lone quote
// from counting as both ends.
QString NomBaseDeLaLigne(const QStringList& arguments) {
    QString nom = arguments.join(QLatin1Char(' '));
    if (nom.size() >= 2 && nom.startsWith(QLatin1Char('"')) && nom.endsWith(QLatin1Char('"')))
        nom = nom.mid(1, nom.size() - 2);
    return nom;
}

// Without the TX/Valeur row the default Valeur is returned, and a Null "On" counts as false.
Valeur LitValeur(dao::Database& db) {
    Valeur out;
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
    rs.SetIndex(QStringLiteral("Clef"));
    rs.Seek(QStringLiteral("="), QStringLiteral("TX"), QStringLiteral("Valeur"));
    if (rs.NoMatch()) return out;
    out.Texte = rs.Value(QStringLiteral("Txt")).toString();
    const QVariant on = rs.Value(QStringLiteral("On"));
    out.Ajoute = !on.isNull() && on.toBool();
    return out;
}

// A plain sum, because LitInscriptions has already made the deductions negative: 50 received and
// 30 due are stored as 50 and -30 and give 20.
double Ligne::Solde() const {
    double s = 0;
    for (double m : Montants) s += m;
    return s;
}

std::vector<Ligne> LitInscriptions(dao::Database& db, bool valeurAjoute) {
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT DISTINCT Eleveur.Nom, InsEnt.Prp, InsEnt.PrD, InsEnt.Don, InsEnt.Valeur, "
                       "InsEnt.CUV, InsEnt.Recompense, InsEnt.Achat "
                       "FROM InsEnt INNER JOIN Eleveur ON InsEnt.CodeEle = Eleveur.CodeEle "
                       "ORDER BY Eleveur.Nom"),
        dao::dbOpenSnapshot);
    std::vector<Ligne> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        Ligne l;
        l.Nom = rs.Value(0).toString();
        // Fields are read by position, so these numbers follow the order of the SELECT list. Du,
        // Don and Retenue are stored negated; the sign of Valeur_ depends on valeurAjoute, which
        // makes it a deduction when true.
        l.Montants[Percu] = montant(rs.Value(1));
        l.Montants[Du] = -montant(rs.Value(2));
        l.Montants[Don] = -montant(rs.Value(3));
        l.Montants[Valeur_] = valeurAjoute ? -montant(rs.Value(4)) : montant(rs.Value(4));
        l.Montants[Vente] = montant(rs.Value(5));
        l.Montants[Recompense] = montant(rs.Value(6));
        l.Montants[Retenue] = -montant(rs.Value(7));
        // Negating a zero amount gives -0.0, which compares equal to 0 and is replaced here.
        for (double& m : l.Montants)
            if (m == 0) m = 0; // no "-0" in the sheet
        out.push_back(std::move(l));
    }
    return out;
}

void RemplitJournal(sheet::Worksheet& ws, const QString& valeurTexte, const std::vector<Ligne>& lignes,
                    const Avancement& avancement) {
    const int n = static_cast<int>(lignes.size());
    // With no rows the total would land in row 2 and its SUM would refer to itself and the header.
    if (n == 0) throw sheet::Error(sheet::ErrBadAddress, QStringLiteral("Pas d'inscription"));
    if (n + 2 > sheet::MaxRows)
        throw sheet::Error(sheet::ErrBadAddress,
                           QStringLiteral("Trop d'inscriptions pour une feuille : %1").arg(n));
    // Row 1 holds the headings, rows 2 to n + 1 the exhibitors and row n + 2 the totals: 3
    // exhibitors put the total in row 5.
    const int total = n + 2;
    constexpr int colI = 9;
    const QStringList entetes{QStringLiteral("Eleveur"),
                              QStringLiteral("Perçu"),
                              QStringLiteral("Du"),
                              QStringLiteral("Don"),
                              valeurTexte,
                              QStringLiteral("Vente"),
                              QStringLiteral("Récompense"),
                              QStringLiteral("Retenue"),
                              QStringLiteral("Solde")};
    for (int c = 0; c < entetes.size(); ++c) ws.SetText(1, c + 1, entetes[c]);

    std::array<int, NbColonnes> nonNuls{};
    std::array<double, NbColonnes> sommes{};
    double sommeSoldes = 0;
    for (int i = 0; i < n; ++i) {
        const Ligne& l = lignes[i];
        const int r = i + 2;
        ws.SetText(r, 1, l.Nom);
        for (int c = 0; c < NbColonnes; ++c) {
            ws.SetNumber(r, c + 2, l.Montants[c]);
            if (l.Montants[c] != 0) ++nonNuls[c];
            sommes[c] += l.Montants[c];
        }
        const QString rs = QString::number(r);
        // arg() replaces each %1 with the row number, so row 2 gets =B2+C2 and so on to H2. The
        // computed balance goes along with the formula.
        ws.SetFormula(r, colI, QStringLiteral("=B%1+C%1+D%1+E%1+F%1+G%1+H%1").arg(rs), l.Solde());
        sommeSoldes += l.Solde();
        if (avancement) avancement(i + 1, n, l.Nom);
    }

    ws.SetColumnWidth(1, 25);
    // The offsets are relative to the total row, so one text serves each column: with n = 3 in row
    // 5 it covers rows 2 to 4.
    const QString somme = QStringLiteral("=SUM(R[-%1]C:R[-1]C)").arg(n);
    for (int c = 0; c < NbColonnes; ++c) ws.SetFormulaR1C1(total, c + 2, somme, sommes[c]);
    ws.SetFormulaR1C1(total, colI, somme, sommeSoldes);
    ws.SetText(total, 1, QStringLiteral("Total"));

    ws.SetNumberFormat({2, 2, total, 8}, kFormatMontant);
    sheet::Font titre;
    titre.Name = QStringLiteral("Arial");
    titre.Size = 14;
    titre.Bold = true;
    for (const sheet::Range& r : {sheet::Range::Cell(total, 1), sheet::Range{1, 1, 1, colI}}) {
        ws.SetFont(r, titre);
        ws.SetAlignment(r, sheet::HAlign::Center, sheet::VAlign::Top, false);
    }
    // A column is hidden when it holds no amount other than 0. The count decides and not the sum,
    // since 5 and -5 add up to 0 but must stay visible. Hiding leaves the balances right, because
    // the hidden cells are zeros.
    for (int c = 0; c < NbColonnes; ++c)
        if (nonNuls[c] == 0) ws.SetColumnHidden(c + 2, true);
    ws.FreezePanes(2, 2);
    ws.SetActiveCell(1, 1);
    ws.SetDisplayZeros(false);
}

} // namespace Module1

#include "core/common/boiteoutil.h"
#include "core/common/fonction.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>

namespace Module1 {

// Returns true when the steps finished and the database is open; main ends the program otherwise.
// The file is checked first, so a wrong path gets a plain message before an open is tried. The
// second step reads through the Db that the first one opened.
bool Demarre(const QStringList& arguments) {
    NomBase = NomBaseDeLaLigne(arguments);
    if (!ModFonction::FichierExiste(NomBase)) {
        ui::dialogs().MsgBox(QStringLiteral("Base de donnée n'existe pas"), ui::vbOKOnly,
                             QCoreApplication::applicationName());
        return false;
    }
    ValeurTexte.clear();
    ValeurAjoute = false;
    const bool fini =
        ModGestionErr::Etapes(QStringLiteral("RudazaVode"),
                              {[] { Db = dao::DBEngine::OpenDatabase(NomBase); },
                               [] {
                                   const Valeur v = LitValeur(Db);
                                   ValeurTexte = v.Texte;
                                   ValeurAjoute = v.Ajoute;
                               }},
                              ModGestionErr::DemandeOutil(QStringLiteral("RudazaVode"), true, 0,
                                                          QStringLiteral("\n\nNom Fichier = ") + NomBase));
    return fini && Db.isOpen();
}

} // namespace Module1
