/*
 * Sums the sales tables into a recap by payment mode with its invoice list, and builds and prints
 * a register of sold cages. For the recap, LitRecap queries the database once into a plain
 * structure, Cellules turns that into display text and TexteRecap lays the text out for export;
 * the last two touch no database. For the register, LitRegistre returns ready-made cell texts in
 * sorted order, and ImprimeRegistre prints a grid whose row 0 holds the headings. The printing
 * compares neighbouring rows to avoid repeating an address, so it depends on that sort order.
 * Within the printing class, the page head must come before the page's frame, because it sets the
 * height where the frame starts.
 */
#include "app/sales/recap.h"

#include "app/sales/impression.h"
#include "app/sales/ventes.h"
#include "core/app/etat.h"
#include "core/app/impression.h"
#include "core/common/apiini.h"
#include "core/common/globals.h"
#include "platform/print/printer.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace VolyraSales {

namespace {

// Page positions are written in millimetres and multiplied by this; bare numbers added to them,
// such as 60, 100 or 500, are twips.
constexpr double TwipsMm = print::TwipsParMillimetre;

// The position in ModesRecap is also the index in the acheteur and annexe arrays, and one less
// than the column in Cellules. Reordering that table moves the amounts to other columns. A mode
// not in the table gives -1.
int IndexMode(const QString& p) {
    for (int i = 0; i < 4; ++i)
        if (p == QLatin1String(ModesRecap[i])) return i;
    return -1;
}

// Sums by payment mode of one table: true when the query gave a group.
bool SommesParMode(dao::Database& db, const QString& sql, std::array<dao::Currency, 4>& v) {
    bool lu = false;
    for (dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot); !rs.Eof(); rs.MoveNext()) {
        lu = true;
        const int i = IndexMode(rs.Value(1).toString());
        // A mode outside the table is left out of the four amounts, yet lu is already true: the
        // table counts as read even if none of its modes was known.
        if (i >= 0) v[i] = MontantDe(rs.Value(0)); // set, not added: one group per mode
    }
    return lu;
}

// Tells "nothing recorded" from "recorded, and the sum is zero": the first shows a bare 0, the
// second a formatted amount.
QString Zero(bool lu, const dao::Currency& c) {
    return lu ? TexteMonnaie(c) : QStringLiteral("0");
}

} // namespace

dao::Currency Recap::TotalAcheteur() const {
    // Without a group read from Ventes the buyers' total falls back on the sold cages of InsDet,
    // which LitRecap computes before it reads Ventes. The four amounts by mode stay at zero in
    // that case, so they need not add up to this total.
    if (!acheteurLu) return venduesInsDet;
    dao::Currency t;
    for (const dao::Currency& c : acheteur) t += c;
    return t;
}

dao::Currency Recap::TotalAnnexe() const {
    dao::Currency t;
    for (const dao::Currency& c : annexe) t += c;
    return t;
}

dao::Currency Recap::Total() const {
    dao::Currency t;
    // Adds the totals by mode and not TotalAcheteur, so the InsDet fallback is not called on here.
    for (int i = 0; i < 4; ++i) t += Total(i);
    return t;
}

// The order matters: the amounts for sale are read first because they are shown even without
// registrations, and everything after the InsEnt test is left at its initial value when that table
// is empty. Cellules tests the same flag before it uses those fields.
Recap LitRecap(dao::Database& db, bool avecAnnulations) {
    Recap r;
    dao::LecteurCedant lecteur(db);
    {
        // A null price fails the test as a zero one does, so neither enters the count.
        dao::Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT Sum(Pve), Count(Pve) FROM InsDet WHERE Pve > 0"), dao::dbOpenSnapshot);
        r.montantAVendre = MontantDe(rs.Value(0));
        r.nbrAVendre = rs.Value(1).toInt();
    }
    r.inscriptions = db.Scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM InsEnt)")).toBool();
    if (!r.inscriptions) return r;
    r.cuv = MontantDe(db.ScalarCurrency(QStringLiteral("SELECT Sum(CUV) FROM InsEnt")));
    // Per cage, as each row gives it: NbrVente × PVe in Currency arithmetic.
    for (dao::Recordset rs = db.OpenRecordset(
             QStringLiteral("SELECT NbrVente, Pve FROM InsDet WHERE Vendu <> 0"), dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        r.venduesInsDet += MontantDe(rs.Value(1)) * static_cast<int64_t>(rs.Value(0).toInt());
    // Set only when the sum of CUV is strictly above the sold cages' value; equal amounts, or a
    // lower sum, leave it false.
    r.ecart = r.cuv > r.venduesInsDet;
    // With cancellations the filter is empty and the rows of every TypeVente are summed. It
    // applies to the two sums by mode; the invoice query further down does not use it.
    const QString filtre = avecAnnulations ? QString() : QStringLiteral(" WHERE TypeVente = 'Ve'");
    r.annexeLue = SommesParMode(
        db, QStringLiteral("SELECT Sum(Valeur), Paiment FROM VenteEmballage%1 GROUP BY Paiment").arg(filtre),
        r.annexe);
    r.acheteurLu = SommesParMode(
        db, QStringLiteral("SELECT Sum(Pve), Paiment FROM Ventes%1 GROUP BY Paiment").arg(filtre),
        r.acheteur);
    // The annex sum is a subquery because a join would repeat the cage lines: an invoice with two
    // cages at 10 and three annex lines would then sum to 60 and not 20. The left join keeps
    // invoices whose buyer is not in Eleveur. Grouping by name as well means that one invoice
    // number with two buyers gives two lines.
    for (dao::Recordset rs = db.OpenRecordset(
             QStringLiteral(
                 "SELECT v.NFacture, Eleveur.Nom, Sum(v.Pve), (SELECT Sum(Valeur) FROM "
                 "VenteEmballage WHERE VenteEmballage.NFacture = v.NFacture) FROM Ventes AS v "
                 "LEFT JOIN Eleveur ON v.CodeAch = Eleveur.CodeEle GROUP BY v.NFacture, Eleveur.Nom "
                 "ORDER BY v.NFacture, Eleveur.Nom"),
             dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext()) {
        FactureRecap f;
        f.nfacture = rs.Value(0).toInt();
        f.acheteur = rs.Value(1).toString();
        f.montant = MontantDe(rs.Value(2));
        // Left unset when the invoice has no annex amount, so that CellulesFacture can show an
        // empty cell and not a zero amount.
        if (!rs.Value(3).isNull()) f.annexe = MontantDe(rs.Value(3));
        r.factures.push_back(f);
        lecteur.Tick();
    }
    return r;
}

// In the five-cell rows, cell 0 is the total and cells 1 to 4 are the payment modes, hence the i +
// 1. Everything starts as "0", which is what remains on screen when there are no registrations.
CellulesRecap Cellules(const Recap& r) {
    CellulesRecap c;
    c.nbr = QLocale().toString(r.nbrAVendre);
    c.montant = r.montantAVendre == dao::Currency() ? QStringLiteral("0") : TexteMonnaie(r.montantAVendre);
    c.acheteur.fill(QStringLiteral("0"));
    c.annexe.fill(QStringLiteral("0"));
    c.total.fill(QStringLiteral("0"));
    c.cuv = QStringLiteral("0");
    if (!r.inscriptions) return c;
    c.cuv = TexteMonnaie(r.cuv);
    c.acheteur[0] = TexteMonnaie(r.TotalAcheteur());
    for (int i = 0; i < 4; ++i) {
        c.acheteur[i + 1] = Zero(r.acheteurLu, r.acheteur[i]);
        c.annexe[i + 1] = Zero(r.annexeLue, r.annexe[i]);
        c.total[i + 1] = TexteMonnaie(r.Total(i));
    }
    c.annexe[0] = Zero(r.annexeLue, r.TotalAnnexe());
    c.total[0] = TexteMonnaie(r.Total());
    return c;
}

std::array<QString, 4> CellulesFacture(const FactureRecap& f) {
    return {QString::number(f.nfacture), f.acheteur, TexteMonnaie(f.montant),
            f.annexe ? TexteMonnaie(*f.annexe) : QString()};
}

// The heading line starts with a tab so that its five titles stand above the five values, which
// follow the row title in column 0. An invoice line has four cells, and its annex cell may be
// empty but keeps its tab.
QString TexteRecap(const CellulesRecap& c, const std::vector<std::array<QString, 4>>& factures) {
    const QString tab = QStringLiteral("\t"), fin = QStringLiteral("\r\n");
    const auto ligne = [&](const char* titre, const std::array<QString, 5>& v) {
        QString t = QString::fromUtf8(titre);
        for (const QString& s : v) t += tab + s;
        return t + fin;
    };
    QString t = QStringLiteral("Cumul Prix Eleveur") + tab + c.cuv + fin;
    t += tab + QStringLiteral("Total\tEspece\tCheques\tAutres\tRetenue") + fin;
    t += ligne("Cumul prix Acheteur", c.acheteur);
    t += ligne("Cumul prix annexe", c.annexe);
    t += ligne("Total des ventes", c.total);
    t += fin;
    t += QStringLiteral("Nombre à vendre") + tab + c.nbr + fin;
    t += QStringLiteral("Montant à vendre") + tab + c.montant + fin;
    t += fin;
    for (const auto& f : factures) t += f[0] + tab + f[1] + tab + f[2] + tab + f[3] + fin;
    return t;
}

// ---- the register

QString Compose_Adresse(const QString& nom, const QString& adr1, const QString& adr2, const QString& cdp,
                        const QString& ville, const QString& pays, const QString& numero) {
    const QLatin1StringView crlf("\r\n");
    // A number of a single character counts as none, and the setting can switch the numbers off
    // altogether.
    const bool avecNumero = numero.size() > 1 && ModVOLYRA::GestionNEleveur;
    QString t;
    // The 11 extra characters are the most the separators can take: five line breaks of two
    // characters and the blank between postcode and town.
    t.reserve(numero.size() + nom.size() + adr1.size() + adr2.size() + cdp.size() + ville.size() +
              pays.size() + 11);
    if (avecNumero) t.append(numero).append(crlf);
    t.append(nom).append(crlf);
    // Only a truly empty part drops its line; a part holding one blank keeps it. The text ends
    // without a line break.
    if (!adr1.isEmpty()) t.append(adr1).append(crlf);
    if (!adr2.isEmpty()) t.append(adr2).append(crlf);
    t.append(cdp).append(QLatin1Char(' ')).append(ville);
    if (!pays.isEmpty()) t.append(crlf).append(pays);
    return t;
}

QString TitreRegistre() {
    return QStringLiteral("Registre de Vente (annexe 10) ") +
           QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
}

std::vector<LigneRegistre> LitRegistre(dao::Database& db, bool parAcheteur) {
    std::vector<LigneRegistre> v;
    // The rings and the lines are printed together: both are read in one read transaction, never
    // across a yield, or a sale made in between would print without its ring.
    dao::LecteurCedant unInstant(db);
    // The left joins keep a sale whose cage, buyer, seller or animal is missing; the loop then
    // prints a message in place of a missing party or cage. Sorting by both names brings equal
    // addresses together, which lets the printing show them once. The column numbers used below
    // follow this SELECT, so a column added in the middle shifts them.
    const QString sql =
        QStringLiteral(
            "SELECT Ventes.NCage, Ventes.Date, Ventes.BagueID, InsDet.CageID, Acheteur.Nom, Acheteur.Adr1, "
            "Acheteur.Adr2, Acheteur.CdP, Acheteur.Ville, Acheteur.Pays, Vendeur.Nom, Vendeur.NEleveur, "
            "Vendeur.Adr1, Vendeur.Adr2, Vendeur.CdP, Vendeur.Ville, Vendeur.Pays, Animaux.Nom, Animaux.Nom2 "
            "FROM Ventes LEFT JOIN InsDet ON InsDet.NCage = Ventes.NCage LEFT JOIN Eleveur AS Acheteur ON "
            "Acheteur.CodeEle = Ventes.CodeAch LEFT JOIN Eleveur AS Vendeur ON Vendeur.CodeEle = "
            "InsDet.CodeEle LEFT JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni WHERE Ventes.TypeVente = "
            "'Ve' ORDER BY ") +
        (parAcheteur ? QStringLiteral("Acheteur.Nom, Vendeur.Nom")
                     : QStringLiteral("Vendeur.Nom, Acheteur.Nom")) +
        QStringLiteral(", Ventes.Date");
    const QLatin1StringView crlf("\r\n");
    // The rings of the sold cages in one statement, by cage and ring, rather than one per line;
    // a cage's rings are found by a binary search on the cage.
    struct Bague {
        qint64 cage;
        int32_t id;
        QString numero;
    };
    std::vector<Bague> bagues;
    {
        // The sort by CageID is a condition of the binary search below, not just a matter of
        // presentation.
        dao::Lignes bg(
            db,
            QStringLiteral("SELECT CageID, BagueID, NBague FROM Bague WHERE CageID IN (SELECT InsDet.CageID "
                           "FROM Ventes INNER JOIN InsDet ON InsDet.NCage = Ventes.NCage WHERE "
                           "Ventes.TypeVente = 'Ve') ORDER BY CageID, BagueID"));
        while (bg.Suivante())
            bagues.push_back({bg.Entier(0), static_cast<int32_t>(bg.Entier(1)), bg.Texte(2)});
    }
    // Read straight from the statement, in the same moment as the rings.
    dao::Lignes r(db, sql);
    // Each day's text made once.
    QHash<qint64, QString> jours;
    const QString format = QStringLiteral("dd/MM/yyyy");
    const QString blanc = QStringLiteral(" ");
    // The single blanks are not empty, so Compose_Adresse keeps their lines and the text has five
    // lines, as a full address without a number would.
    const QString sansAcheteur =
        Compose_Adresse(QStringLiteral("Manque nom acheteur"), blanc, blanc, blanc, blanc, blanc, QString());
    while (r.Suivante()) {
        LigneRegistre l;
        const QDateTime d = r.Date(1);
        // A sale without a valid date leaves its date cell empty.
        if (d.isValid()) {
            auto j = jours.constFind(d.date().toJulianDay());
            if (j == jours.cend()) j = jours.insert(d.date().toJulianDay(), d.toString(format));
            l[0] = *j;
        }
        // Only the seller is given his breeder number; the buyer's call passes an empty one.
        l[1] = r.Nul(10) ? QStringLiteral("Erreur Manque vendeur")
                         : Compose_Adresse(r.Texte(10), r.Texte(12), r.Texte(13), r.Texte(14), r.Texte(15),
                                           r.Texte(16), r.Texte(11));
        l[2] = r.Nul(4) ? sansAcheteur
                        : Compose_Adresse(r.Texte(4), r.Texte(5), r.Texte(6), r.Texte(7), r.Texte(8),
                                          r.Texte(9), QString());
        QString& a = l[3];
        const QString race = r.Texte(17), race2 = r.Texte(18);
        a.reserve(race.size() + race2.size() + 40);
        a.append(race).append(crlf).append(race2);
        if (r.Nul(3)) {
            a.append(QLatin1StringView("Erreur Manque Cage"));
        } else {
            // The ring sold, or every ring of the cage when the sale names none.
            const qint64 cage = r.Entier(3);
            const int32_t bagueId = static_cast<int32_t>(r.Entier(2));
            // lower_bound stops at the cage's first ring and the loop runs on while the cage is
            // the same. With rings (5,1), (7,1), (7,2) and cage 7 it starts at the second entry;
            // BagueID 2 then keeps only the third, and 0 keeps both.
            auto b = std::lower_bound(bagues.cbegin(), bagues.cend(), cage,
                                      [](const Bague& x, qint64 c) { return x.cage < c; });
            for (; b != bagues.cend() && b->cage == cage; ++b)
                if ((bagueId == 0 || b->id == bagueId) && !b->numero.isEmpty())
                    a.append(crlf).append(QStringLiteral("Identification : ")).append(b->numero);
        }
        a.append(crlf).append(QStringLiteral("N° Cage : ")).append(QString::number(r.Entier(0)));
        v.push_back(std::move(l));
    }
    return v;
}

namespace {

class ImpressionRegistre {
public:
    ImpressionRegistre(const QString& titre, int taille, const QString& texteLT, const QStringList& entetes)
        : p_(print::printer()), titre_(titre), taille_(taille), texteLT_(texteLT), entetes_(entetes) {}

    // Row 0 holds the headings, so printing starts at row 1 and each row is compared with the one
    // above. The first row is compared with the headings, which normally makes both its addresses
    // print.
    void Imprime(const std::vector<LigneRegistre>& g) {
        m_ = ArrondiTwips(ModVOLYRA::MargeGauche * TwipsMm);
        long reserveMm =
            APIINI::GetINIString(QStringLiteral("MargeHautRegistre"), QStringLiteral("0")).toLong();
        // Absent, zero and unreadable values all come out as 0; they are replaced by 25 mm, which
        // is also written back to the settings.
        if (reserveMm == 0) {
            reserveMm = 25;
            APIINI::WriteINIString(::SectionIni, QStringLiteral("MargeHautRegistre"), QStringLiteral("25"),
                                   ::FichierIni);
        }
        const long reserve = ArrondiTwips(reserveMm * TwipsMm);
        bool saut = true;
        p_.Print();
        p_.SetCurrentY(0);
        double basPrecedent = 0;
        for (size_t i = 1; i < g.size(); ++i) {
            // A seller or buyer equal to the row above is not printed again and gets no line above
            // it, so a run of equal addresses looks like one tall cell.
            const bool vendeur = g[i][1] != g[i - 1][1], acheteur = g[i][2] != g[i - 1][2];
            // Tested before the row is drawn, when its height is not yet known: a row starting
            // just above the limit runs into the reserve, which must therefore be high enough for
            // a whole row.
            if (p_.CurrentY() > p_.ScaleHeight() - reserve) {
                saut = true;
                FermePage();
            } else if (basPrecedent > 0) {
                // The separator is drawn at the bottom of the previous row, once it is known
                // whether the addresses change. After a page break none is needed, as FermePage
                // has just drawn the frame's lower edge there.
                p_.Line(m_, basPrecedent, m_ + 19 * TwipsMm, basPrecedent);
                if (vendeur) p_.Line(m_ + 19 * TwipsMm, basPrecedent, m_ + 79 * TwipsMm, basPrecedent);
                if (acheteur) p_.Line(m_ + 79 * TwipsMm, basPrecedent, m_ + 139 * TwipsMm, basPrecedent);
                p_.Line(m_ + 139 * TwipsMm, basPrecedent, m_ + 190 * TwipsMm, basPrecedent);
            }
            if (saut) {
                saut = false;
                Entete();
            }
            const double haut = p_.CurrentY();
            double bas = haut;
            // Each cell in the body's size, or smaller when that would run past its band.
            p_.SetFontSize(taille_);
            ModVOLYRA::ImprimeCellule(p_, g[i][0], m_ + 100, Bandes[1] * TwipsMm - 100 - Jeu, taille_);
            if (vendeur) {
                // Each cell leaves the print position below its own text, so the row's top is
                // restored before the next one. The row ends at the lowest of its cells, and a
                // cell that printed nothing returns 0 and does not count.
                p_.SetCurrentY(haut);
                bas = std::max<double>(bas, memo(g[i][1], 1));
            }
            if (acheteur) {
                p_.SetCurrentY(haut);
                bas = std::max<double>(bas, memo(g[i][2], 2));
            }
            p_.SetCurrentY(haut);
            bas = std::max<double>(bas, memo(g[i][3], 3));
            p_.SetCurrentY(bas);
            basPrecedent = bas;
        }
        FermePage();
        p_.EndDoc();
    }

private:
    // The left edges of the bands, in millimetres from the margin, and the frame's right edge.
    static constexpr double Bandes[] = {0, 19, 79, 139, 190};
    // In twips, about 1 mm, kept free at the right of a cell.
    static constexpr double Jeu = 60;
    // The text of band b, 1 mm inside it; the y position after it (0 when nothing printed).
    long memo(const QString& t, int b) {
        const double x = m_ + (Bandes[b] + 1) * TwipsMm;
        return ModVOLYRA::ImprimeMemoCellule(p_, t, ArrondiTwips(x), m_ + Bandes[b + 1] * TwipsMm - Jeu - x,
                                             taille_);
    }

    // Leaves the print position, font size and weight ready for the first row, and yHaut_ at the
    // frame's top for the FermePage that ends this page.
    void Entete() {
        // The show name ends before the page number.
        const double basNom = EnteteAssociation(p_, 140 * TwipsMm - Jeu);
        // Read at once, because the page number moves the print position back up; the maximum
        // below still needs this height.
        const double basAssociation = p_.CurrentY();
        p_.SetCurrentY(5 * TwipsMm);
        p_.SetCurrentX(140 * TwipsMm);
        p_.Print(QStringLiteral("Page : ") + QString::number(p_.Page()));
        // The letterhead below the page number, and below the show name, whose 18 points end
        // lower than the page number's line: its first line would run into the name.
        p_.SetCurrentY(std::max(p_.CurrentY(), basNom));
        yHaut_ =
            ModVOLYRA::ImprimeMemoCellule(p_, texteLT_, m_ + 60, p_.ScaleWidth() - m_ - 60, p_.FontSize()) +
            500;
        p_.SetCurrentY(15 * TwipsMm);
        ModVOLYRA::ImprimeCellule(p_, titre_, m_ + 70 * TwipsMm, p_.ScaleWidth() - m_ - 70 * TwipsMm,
                                  p_.FontSize());
        p_.Print();
        p_.Print();
        // The frame starts below the whole page head (association, page number, letterhead,
        // title), so that none of its lines runs through them, and the headings a little under it.
        yHaut_ = std::max<double>({yHaut_, p_.CurrentY(), basAssociation});
        p_.SetCurrentY(yHaut_ + 60);
        p_.SetFontBold(true);
        // The last three headings start 6 mm inside their bands, while the texts below them start
        // at 1 mm; the width is taken from the heading's own start.
        const double xs[] = {m_ + 150.0, m_ + 25 * TwipsMm, m_ + 85 * TwipsMm, m_ + 145 * TwipsMm};
        for (int c = 0; c < 4; ++c)
            ModVOLYRA::ImprimeCellule(p_, entetes_.value(c), xs[c],
                                      m_ + Bandes[c + 1] * TwipsMm - Jeu - xs[c], p_.FontSize());
        p_.Print();
        p_.SetFontBold(false);
        p_.SetDrawWidth(4);
        p_.Line(m_ + 5, p_.CurrentY(), m_ + 190 * TwipsMm, p_.CurrentY());
        p_.SetCurrentY(p_.CurrentY() + 120);
        p_.SetDrawWidth(2);
        p_.SetFontSize(taille_);
    }

    void FermePage() {
        // The bottom edge goes through 16 bits, so it must not exceed 32767 twips, about 578 mm
        // down the page.
        const double bas = static_cast<int16_t>(ArrondiTwips(p_.CurrentY() + 100));
        const double droite = m_ + 190 * TwipsMm;
        p_.SetDrawWidth(5);
        p_.Line(m_ + 5, yHaut_, m_ + 5, bas);
        p_.Line(droite, yHaut_, droite, bas);
        p_.Line(m_ + 5, yHaut_, droite, yHaut_);
        p_.Line(m_ + 5, bas, droite, bas);
        p_.SetDrawWidth(2);
        // The inner uprights are drawn here in one stroke from top to bottom, since the page's
        // height in use is known only now.
        for (const double mm : {19.0, 79.0, 139.0})
            p_.Line(m_ + mm * TwipsMm, yHaut_, m_ + mm * TwipsMm, bas);
        p_.NewPage();
    }

    print::Printer& p_;
    QString titre_;
    int taille_;
    QString texteLT_;
    QStringList entetes_;
    long m_ = 0;
    double yHaut_ = 0;
};

} // namespace

void ImprimeRegistre(const std::vector<LigneRegistre>& grille, const QString& titre, int taille,
                     const QString& texteLT) {
    // The headings are taken from the first row, so an empty grid must leave before front() is
    // called.
    if (grille.empty()) return;
    QStringList entetes;
    for (const QString& e : grille.front()) entetes << e;
    // Declared before the printing so that it lives until Imprime has returned.
    const ModVOLYRA::TravailImpression travail;
    ImpressionRegistre(titre, taille, texteLT, entetes).Imprime(grille);
}

} // namespace VolyraSales
