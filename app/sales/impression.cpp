/*
 * Prints an invoice as one job, and checks and stores the widths of its four columns.
 * ImprimeFacture reads the lines and, when there are some, hands them to an Impression object:
 * Entete opens a page, LigneCage or LigneAnnexe adds each line, FinPage closes the page. Two
 * fields link these steps: saut_ says that a header is due, and yHaut_ keeps the top of the frame
 * until FinPage can draw it. The horizontal positions come from CalculeGeometrie, with text starts
 * in millimetres and separators in twips.
 */
#include "app/sales/impression.h"

#include "app/sales/ventes.h"
#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/impression.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"
#include "core/common/chaines.h"
#include "platform/print/printer.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <vector>

namespace VolyraSales {

namespace {

constexpr double TwipsMm = print::TwipsParMillimetre;

// The leading number of a text: blanks skipped, digits with an optional decimal point; a comma
// ends it ("15,5" gives 15), nothing gives 0.
double NombreEnTete(const QString& t) {
    qsizetype i = 0;
    while (i < t.size() && t[i] == QLatin1Char(' ')) ++i;
    const qsizetype debut = i;
    // A second point ends the number: "12.5.3" gives 12.5. A sign is not read, so "-5" gives 0.
    bool point = false;
    while (i < t.size() && (t[i].isDigit() || (t[i] == QLatin1Char('.') && !point))) {
        point = point || t[i] == QLatin1Char('.');
        ++i;
    }
    return t.mid(debut, i - debut).toDouble();
}

// Text that LitMontant cannot read gives 0, a width that SauveColonnes refuses.
double Decimal(const QString& t) {
    const std::optional<dao::Currency> c = LitMontant(t);
    return c ? c->toDouble() : 0;
}

// One line to print. A cage sale fills ncage and bagueId; an annex line has cage false and fills
// nbr and nom; the amount and the payment code serve both.
struct Ligne {
    bool cage = true;
    int32_t ncage = 0;
    QString nbr, nom;
    dao::Currency montant;
    QString paiement;
    int32_t bagueId = 0;
};

// Cage sales come first, then annex lines, each set by date, and only rows of type 'Ve' are kept.
// The cage itself is not looked up here, so a line returned can still be dropped by LigneCage at
// printing.
std::vector<Ligne> LignesFacture(dao::Database& db, int16_t n) {
    std::vector<Ligne> v;
    for (dao::Recordset rs =
             db.OpenRecordset(QStringLiteral("SELECT NCage, Pve, Paiment, BagueID FROM Ventes WHERE "
                                             "NFacture = ? AND TypeVente = 'Ve' ORDER BY Date"),
                              dao::dbOpenSnapshot, {n});
         !rs.Eof(); rs.MoveNext()) {
        Ligne l;
        l.ncage = rs.Value(0).toInt();
        l.montant = MontantDe(rs.Value(1));
        l.paiement = rs.Value(2).toString();
        l.bagueId = rs.Value(3).toInt();
        v.push_back(l);
    }
    for (dao::Recordset rs = db.OpenRecordset(
             QStringLiteral(
                 "SELECT VenteEmballage.NbrEmb, Emballage.NomEmb, VenteEmballage.Valeur, "
                 "VenteEmballage.Paiment FROM VenteEmballage INNER JOIN Emballage ON "
                 "VenteEmballage.CodeEmb = Emballage.CodeEmb WHERE VenteEmballage.NFacture = ? AND "
                 "VenteEmballage.TypeVente = 'Ve' ORDER BY VenteEmballage.Date"),
             dao::dbOpenSnapshot, {n});
         !rs.Eof(); rs.MoveNext()) {
        Ligne l;
        l.cage = false;
        l.nbr = rs.Value(0).toString();
        l.nom = rs.Value(1).toString();
        l.montant = MontantDe(rs.Value(2));
        l.paiement = rs.Value(3).toString();
        v.push_back(l);
    }
    return v;
}

// Serves one invoice: the payment totals add up in the object and are never reset. It keeps
// references to the database and to the page settings, so both must outlive it.
class Impression {
public:
    Impression(dao::Database& db, int16_t n, const MiseEnPage& mise)
        : db_(db), n_(n), mise_(mise), g_(CalculeGeometrie(mise.colonnes, ModVOLYRA::MargeGauche)),
          p_(print::printer()) {}

    void Imprime(const std::vector<Ligne>& lignes) {
        const auto on = [](const char* arg) {
            return ModVOLYRA::LitTables(QStringLiteral("PG"), QString::fromLatin1(arg), 2, false).toBool();
        };
        vendeur_ = on("FACT_VEND");
        if (vendeur_) {
            // The row FACT_VEND is read twice: its field 2 switches the seller line on, its field
            // 0 is the text put before the seller's name. When it is off, the three flags below
            // stay false.
            texteVendeur_ =
                ModVOLYRA::LitTables(QStringLiteral("PG"), QStringLiteral("FACT_VEND"), 0, QString())
                    .toString();
            adresse_ = on("FACT_VADR");
            mail_ = on("FACT_VMAI");
            tel_ = on("FACT_VTEL");
        }
        const ModVOLYRA::TravailImpression travail(p_, QStringLiteral("Facture ") + QString::number(n_));
        p_.SetFontName(ModVOLYRA::NomPolice);
        p_.Print();
        p_.SetCurrentY(0);
        // Makes the first line of the invoice draw the page header.
        saut_ = true;
        for (const Ligne& l : lignes) {
            // The room is tested before each line: once the position is within 20 mm of the
            // bottom, the page is closed. saut_ must be set before FinPage, which otherwise takes
            // this for the end of the invoice and prints the totals.
            if (p_.CurrentY() > p_.ScaleHeight() - 20 * TwipsMm) {
                saut_ = true;
                FinPage();
            }
            if (saut_) {
                saut_ = false;
                Entete();
            }
            // A cage line whose cage is gone is skipped, and counted in no total.
            if (l.cage && !LigneCage(l)) continue;
            if (!l.cage) LigneAnnexe(l);
            // A line with another payment code is printed but enters none of the four totals.
            if (l.paiement == QLatin1String("C"))
                cheques_ += l.montant;
            else if (l.paiement == QLatin1String("E"))
                especes_ += l.montant;
            else if (l.paiement == QLatin1String("A"))
                autres_ += l.montant;
            else if (l.paiement == QLatin1String("R"))
                retenue_ += l.montant;
        }
        // The caller passes at least one line, and each pass of the loop leaves saut_ false, so
        // this last call prints the totals.
        FinPage();
        p_.EndDoc();
    }

private:
    // Turns millimetres counted from the left margin into twips on the page; the margin is already
    // in g_.m, so callers must not add it.
    double X(long mm) const { return g_.m + mm * TwipsMm; }
    // A cell from x that ends 55 twips before the separator at `fin`, brought down to fit.
    void Cellule(const QString& t, double x, double fin) {
        ModVOLYRA::ImprimeCellule(p_, t, x, fin - Jeu - x, p_.FontSize());
    }
    // An amount ending 55 twips before the frame's right edge, clear of the third separator; the
    // line ends.
    void Droite(const QString& montant) {
        ModVOLYRA::ImprimeCelluleADroite(p_, montant, g_.xDroite - Jeu, g_.xDroite - g_.s3 - 2 * Jeu,
                                         p_.FontSize());
        p_.Print();
    }
    static constexpr double Jeu = 55;
    // A text of several lines from x, within the printable width.
    void Memo(const QString& t, long x) {
        ModVOLYRA::ImprimeMemoCellule(p_, t, x, p_.ScaleWidth() - x, p_.FontSize());
    }

    void Entete() {
        EnteteAssociation(p_, p_.ScaleWidth());
        Memo(mise_.texteLT, g_.m + 60);
        p_.SetCurrentX(X(140));
        // The date, the number and the buyer stand at fixed heights of 30, 35 and 50 mm, so the
        // number of lines in texteLT does not move them.
        p_.SetCurrentY(30 * TwipsMm);
        p_.Print(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        p_.SetCurrentX(X(140));
        p_.SetCurrentY(35 * TwipsMm);
        p_.Print(QStringLiteral("Facture N° ") + QString::number(n_));
        p_.SetCurrentY(50 * TwipsMm);
        Memo(mise_.acheteur, ArrondiTwips(X(105)));
        p_.SetCurrentY(p_.ScaleHeight() / 3);
        p_.SetCurrentX(p_.ScaleWidth() - 100);
        p_.Print(QStringLiteral("-"));
        Memo(mise_.texteF1, g_.m + 60);
        p_.Print();
        // The frame starts below texteF1, whose height varies with its text, so its top is noted
        // here and used by FinPage.
        yHaut_ = ArrondiTwips(p_.CurrentY());
        const int items[] = {701, 702, 703, 706};
        // Each heading ends at the separator that closes its column, the last one at the frame's
        // right edge, as the cells below do.
        const long fins[] = {g_.s1, g_.s2, g_.s3, g_.xDroite};
        for (int i = 0; i < 4; ++i) Cellule(ModChaines::Chaine(items[i]), X(g_.c[i]), fins[i]);
        p_.Print();
        p_.SetCurrentY(p_.CurrentY() + 100);
        p_.SetDrawWidth(2);
        p_.Line(g_.m + 5, p_.CurrentY(), g_.xDroite, p_.CurrentY());
        p_.SetCurrentY(p_.CurrentY() + 120);
    }

    // Returns false before anything is printed when no InsDet row has this cage number, so that
    // Imprime can skip the line and its amount together. The left joins keep a cage whose animal
    // or type row is missing, with blank text in its place. If several rows share the number, the
    // lowest CageID is the one printed.
    bool LigneCage(const Ligne& l) {
        dao::Recordset c =
            db_.OpenRecordset(QStringLiteral("SELECT InsDet.CodeAni, InsDet.Type, InsDet.CodeEle, "
                                             "Animaux.Nom, Animaux.Nom2, TypeCage.Nom FROM (InsDet "
                                             "LEFT JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni) "
                                             "LEFT JOIN TypeCage ON InsDet.Type = TypeCage.Type WHERE "
                                             "InsDet.NCage = ? ORDER BY InsDet.CageID"),
                              dao::dbOpenSnapshot, {l.ncage});
        if (c.Eof()) return false;
        p_.SetFontSize(12);
        Cellule(QString::number(l.ncage), X(g_.c[0]), g_.s1);
        const QString race =
            c.Value(3).toString().trimmed() + QLatin1Char(' ') + c.Value(4).toString().trimmed();
        Cellule(race, X(g_.c[1]), g_.s2);
        Cellule(c.Value(5).toString(), X(g_.c[2]), g_.s3);
        Droite(TexteMonnaie(l.montant));
        // Droite has ended the cage's line, so the seller and then the rings go on lines of their
        // own below it.
        if (vendeur_) Vendeur(static_cast<int16_t>(c.Value(2).toInt()));
        Bagues(l);
        return true;
    }

    // Joins the seller's details into a single cell, in the order name, address, telephone, mail,
    // the last three according to their flags. A breeder code that is not in Eleveur prints no
    // line.
    void Vendeur(int16_t code) {
        dao::Recordset e = db_.OpenRecordset(
            QStringLiteral("SELECT Nom, Adr1, Adr2, CdP, Ville, Tel, Mail FROM Eleveur WHERE CodeEle = ?"),
            dao::dbOpenSnapshot, {code});
        if (e.Eof()) return;
        QString t = texteVendeur_ + QLatin1Char(' ') + e.Value(0).toString();
        if (adresse_) {
            t = t.trimmed();
            for (int i = 1; i <= 4; ++i) t += QLatin1Char(' ') + e.Value(i).toString().trimmed();
        }
        bool nombre = false;
        const double tel = e.Value(5).toString().toDouble(&nombre);
        // The telephone is added only when its whole text reads as a number above 0: an empty
        // field, or digits split by blanks such as "06 12", leaves it out.
        if (tel_ && nombre && tel > 0)
            t = t.trimmed() + QLatin1Char(' ') +
                ModVOLYRA::FormatTelephone(e.Value(5).toString(), ModVOLYRA::MasqueTel).trimmed();
        // A mail of five characters or fewer is left out.
        if (mail_ && e.Value(6).toString().size() > 5)
            t = t.trimmed() + QLatin1Char(' ') + e.Value(6).toString().trimmed();
        p_.SetFontSize(12);
        // This is the text start of the second column, since c[1] is also w[0] + 2 rounded: with a
        // first column of 15 mm, both give 17.
        Cellule(t, X(ArrondiTwips(g_.w[0] + 2)), g_.s2);
        p_.Print();
    }

    // With bagueId 0, which a null BagueID also gives, the line lists the rings of the cage that
    // carry this invoice number; otherwise it prints just the ring named. Both queries test
    // NFacture, so a ring recorded on another invoice does not appear.
    void Bagues(const Ligne& l) {
        dao::Recordset b =
            l.bagueId == 0
                ? db_.OpenRecordset(
                      QStringLiteral("SELECT Bague.NBague FROM InsDet INNER JOIN Bague ON InsDet.CageID "
                                     "= Bague.CageID WHERE InsDet.NCage = ? AND Bague.NFacture = ? "
                                     "ORDER BY Bague.BagueID"),
                      dao::dbOpenSnapshot, {l.ncage, n_})
                : db_.OpenRecordset(
                      QStringLiteral("SELECT NBague FROM Bague WHERE BagueID = ? AND NFacture = ?"),
                      dao::dbOpenSnapshot, {l.bagueId, n_});
        for (; !b.Eof(); b.MoveNext()) {
            const QString t = QStringLiteral("Identification : ") + b.Value(0).toString();
            p_.SetFontSize(10);
            // The text gets at most 4000 twips, or less when the second separator comes sooner.
            // Cellule takes Jeu off the end it is given, which is why Jeu is added here.
            Cellule(t, g_.m + 950, std::min<double>(g_.s2, g_.m + 950 + 4000 + Jeu));
            p_.Print();
        }
    }

    void LigneAnnexe(const Ligne& l) {
        p_.SetFontSize(12);
        Cellule(l.nbr, X(g_.c[0]), g_.s1);
        Cellule(l.nom, X(g_.c[1]), g_.s2);
        Droite(TexteMonnaie(l.montant));
    }

    // Closes the page: the totals at the end of the invoice, invoice text 2, the frame, a new page.
    void FinPage() {
        // saut_ is true when Imprime closes a full page in mid-invoice; the totals are then left
        // for the last page.
        if (!saut_) {
            p_.Print();
            p_.Line(g_.m + 1, p_.CurrentY(), g_.xDroite, p_.CurrentY());
            p_.SetCurrentY(p_.CurrentY() + 100);
            p_.SetFontBold(true);
            p_.SetFontSize(12);
            // At the text start of the third column, as its cells: the separator before it stands
            // at W0 + W1, where a label would start on the line.
            const double x = X(g_.c[2]);
            const std::pair<const char*, dao::Currency> totaux[] = {
                {" Cheques", cheques_}, {" Especes", especes_}, {" Retenue", retenue_}, {" Autres", autres_}};
            for (const auto& [libelle, total] : totaux) {
                // A payment mode whose total is zero or negative gets no line.
                if (total <= dao::Currency()) continue;
                Cellule(ModChaines::Chaine(707) + QString::fromLatin1(libelle), x, g_.s3);
                Droite(TexteMonnaie(total));
            }
            p_.SetFontBold(false);
        }
        // The bottom of the frame is fixed before texteF2 is printed, so that text falls below the
        // frame.
        const long yBas = ArrondiTwips(p_.CurrentY() + 100);
        p_.Print();
        Memo(mise_.texteF2, g_.m + 60);
        // The frame is drawn last, because its height depends on the lines printed: the border at
        // width 5, then the three separators at width 2.
        p_.SetDrawWidth(5);
        p_.Line(g_.m + 5, yHaut_, g_.m + 5, yBas);
        p_.Line(g_.xDroite, yHaut_, g_.xDroite, yBas);
        p_.Line(g_.m + 5, yHaut_, g_.xDroite, yHaut_);
        p_.Line(g_.m + 5, yBas, g_.xDroite, yBas);
        p_.SetDrawWidth(2);
        for (const long s : {g_.s1, g_.s2, g_.s3}) p_.Line(s, yHaut_, s, yBas);
        p_.NewPage();
    }

    dao::Database& db_;
    int16_t n_;
    const MiseEnPage& mise_;
    Geometrie g_;
    print::Printer& p_;
    bool saut_ = true;
    long yHaut_ = 0;
    bool vendeur_ = false, adresse_ = false, mail_ = false, tel_ = false;
    QString texteVendeur_;
    dao::Currency cheques_, especes_, autres_, retenue_;
};

} // namespace

double EnteteAssociation(print::Printer& p, double fin) {
    p.SetFontName(ModVOLYRA::NomPolice);
    p.Print();
    p.SetFontSize(18);
    // Measured once the font and the 18 points are set, since the width of the five characters
    // depends on both.
    const double x = p.TextWidth(QStringLiteral("00000"));
    ModVOLYRA::ImprimeCellule(p, ModVOLYRA::NomAssociation, x, fin - x, 18);
    p.Print();
    // Taken before the empty line that follows, so the height returned is that of the name's line
    // and not the current position.
    const double bas = p.CurrentY();
    p.Print();
    p.SetFontSize(12);
    return bas;
}

// Text starts (c) are whole millimetres from the margin; separators (s) are twips from the page
// edge, margin included. With widths 15, 72, 50 and 30, the texts start at 2, 17, 89 and 139 mm,
// each 2 mm after the start of its column. Each value builds on the one before it, already
// rounded, so the order of these lines matters.
Geometrie CalculeGeometrie(const std::array<QString, 4>& colonnes, int margeGauche) {
    Geometrie g;
    for (int i = 0; i < 4; ++i) g.w[i] = NombreEnTete(colonnes[static_cast<size_t>(i)]);
    g.m = ArrondiTwips(margeGauche * TwipsMm);
    g.xDroite = ArrondiTwips((g.w[0] + g.w[1] + g.w[2] + g.w[3]) * TwipsMm + g.m);
    g.c[0] = 2;
    g.c[1] = ArrondiTwips(g.c[0] + g.w[0]);
    g.c[2] = ArrondiTwips(g.c[1] + g.w[1]);
    g.c[3] = ArrondiTwips(g.c[2] + g.w[2]);
    g.l2 = ArrondiTwips(g.w[1] * TwipsMm);
    g.s1 = ArrondiTwips(g.w[0] * TwipsMm + g.m);
    g.s2 = ArrondiTwips(g.w[1] * TwipsMm + g.s1);
    g.s3 = ArrondiTwips(g.w[2] * TwipsMm + g.s2);
    return g;
}

bool ImprimeFacture(dao::Database& db, int16_t nfacture, const MiseEnPage& mise) {
    const std::vector<Ligne> lignes = LignesFacture(db, nfacture);
    // Tested before an Impression exists, so an invoice without lines opens no print job.
    if (lignes.empty()) return false;
    Impression(db, nfacture, mise).Imprime(lignes);
    return true;
}

// Each copy reads the invoice again. The loop stops at the first copy that finds no line and
// returns the number printed before it, so 0 means that nothing was printed.
int ImprimeCopies(dao::Database& db, int16_t nfacture, const MiseEnPage& mise, int copies) {
    const int n = std::max(1, copies);
    for (int i = 0; i < n; ++i)
        if (!ImprimeFacture(db, nfacture, mise)) return i;
    return n;
}

QString TexteFactureVide(int16_t nfacture) {
    return QStringLiteral("Aucune cage encore en vente sur cette facture : ") + QString::number(nfacture);
}

long TotalColonnes(const std::array<QString, 5>& boites) {
    long total = 0;
    // The running sum is rounded at each step, halves to even: 10.5 and 10.5 give 10, then 20.5,
    // which becomes 20.
    for (const QString& b : boites) total = ArrondiTwips(total + Decimal(b));
    return total;
}

// The keys are numbered from 0, LARCOLFAC0 to LARCOLFAC3, in the order of the printed columns.
std::vector<ModVOLYRA::ReglageTables> LignesColonnes(const std::array<QString, 4>& colonnes) {
    const char* libelles[] = {"N° Cage", "Race", "Lot", "Prix"};
    std::vector<ModVOLYRA::ReglageTables> l;
    for (int i = 0; i < 4; ++i)
        l.push_back({QStringLiteral("PM"), QStringLiteral("LARCOLFAC%1").arg(i),
                     QStringLiteral("Largeur Colonne facture"), Decimal(colonnes[static_cast<size_t>(i)]),
                     true, QString::fromUtf8(libelles[i])});
    return l;
}

// Both refusals return before the transaction opens, so they leave the stored widths as they were.
// A text that is not empty does not by itself mean a refusal: after the commit, the function
// returns the notice made by AvisEcarts.
QString SauveColonnes(ModVOLYRA::ReglagesCharges& charges, std::array<QString, 4>& colonnes, int margeGauche,
                      double largeurPage) {
    long somme = 0;
    for (int i = 0; i < 4; ++i) {
        QString& t = colonnes[static_cast<size_t>(i)];
        // The caller's own text is replaced, even though the test against 10 then refuses the
        // column.
        if (!ModVOLYRA::EstNumerique(t)) t = QStringLiteral("0");
        const double v = Decimal(t);
        if (v < 10)
            return QStringLiteral("La colonne ") + QString::number(i + 1) +
                   QStringLiteral(" est trop petite");
        somme = ArrondiTwips(somme + v);
    }
    // The margin and the sum are in mm, the page width in twips: a margin of 10 and columns
    // totalling 190 need 200 mm of paper.
    if (largeurPage < (margeGauche + somme) * TwipsMm)
        return QStringLiteral("Le total ") + QString::number(margeGauche + somme) +
               QStringLiteral(" est plus grand que la largeur de la feuille ") +
               QString::number(ArrondiTwips(largeurPage / TwipsMm));
    // The four rows as one write, for one disk sync.
    dao::Transaction t(ModVOLYRA::Db, true);
    const QStringList ecarts =
        charges.Ecrit(QStringLiteral("Largeur Colonnes Facture"), LignesColonnes(colonnes));
    t.Commit();
    return ModVOLYRA::AvisEcarts(ecarts);
}

} // namespace VolyraSales
