/*
 * Reads the sales from the show database and prepares what the sales windows show, copy or print:
 * the sales of an exhibitor, the list of sales between two moments, the count by race, and the
 * cages and pages of the hall board. The reading functions run their queries through Lecture and
 * return plain structures; other functions turn these into text or printed pages. In the sold list
 * and the count, amounts pass through MontantAffiche before they are added, so a total equals the
 * sum of the figures shown above it.
 */
#include "app/sales/listes.h"

#include "app/sales/impression.h"
#include "app/sales/ventes.h"
#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/formats.h"
#include "core/app/impression.h"
#include "core/app/monnaie.h"
#include "core/app/tables.h"
#include "platform/print/printer.h"

#include <QLocale>
#include <cmath>
#include <map>

namespace VolyraSales {

namespace {

dao::Recordset Lecture(dao::Database& db, const QString& sql, const QVariantList& p = {}) {
    return db.OpenRecordset(sql, dao::dbOpenSnapshot, p);
}

// The result is the index in ListeVendue's totaux, and its order is that of the labels E, C, A, R
// written at the end of LitListeVendue. A code outside these four gives -1.
int IndexMode(const QString& p) {
    static const QString modes[] = {QStringLiteral("E"), QStringLiteral("C"), QStringLiteral("A"),
                                    QStringLiteral("R")};
    for (int i = 0; i < 4; ++i)
        if (p == modes[i]) return i;
    return -1;
}

QString Nombre(int n) {
    return QLocale().toString(n);
}

// Rounds to the nearest whole number, halves to even: 12.5 gives 12 and 13.5 gives 14.
int Pair(double v) {
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

dao::Currency MontantAffiche(const dao::Currency& c) {
    // A setting outside 0 to 2 decimals is brought back to the nearest of these bounds.
    return c.rounded(std::clamp(ModVOLYRA::NbrDecimal, 0, 2));
}

QString TexteDateHeure(const QDateTime& d) {
    // The cache lives for this single call; a loop over many rows should keep one TextesDateHeure
    // instead, as LitListeVendue does.
    return TextesDateHeure()(d);
}

// The locale's text of a day is made once per object and kept under the day's Julian number; the
// time is written afresh at each call. The blank between them is written in any case, so a null
// moment gives a single blank.
QString TextesDateHeure::operator()(const QDateTime& d) {
    const QDate jour = d.date();
    const QTime heure = d.time();
    QString t;
    if (jour.isValid()) {
        auto it = jours_.constFind(jour.toJulianDay());
        if (it == jours_.cend())
            it = jours_.insert(jour.toJulianDay(), locale_.toString(jour, QLocale::ShortFormat));
        // Nine more characters: the blank and the eight of "HH:mm:ss".
        t.reserve(it->size() + 9);
        t += *it;
    }
    t += QLatin1Char(' ');
    if (heure.isValid()) {
        // "HH:mm:ss", written digit by digit.
        const auto deux = [&t](int n) {
            // Gives two digits with a leading zero, 7 becoming "07"; n must lie between 0 and 99.
            t += QLatin1Char(static_cast<char>('0' + n / 10));
            t += QLatin1Char(static_cast<char>('0' + n % 10));
        };
        deux(heure.hour());
        t += QLatin1Char(':');
        deux(heure.minute());
        t += QLatin1Char(':');
        deux(heure.second());
    }
    return t;
}

// ---- sales per exhibitor

std::vector<Participant> ListeParticipants(dao::Database& db) {
    // A null Prt fails the comparison in SQL, so such a breeder is left out like one with 0.
    std::vector<Participant> v;
    for (dao::Recordset rs =
             Lecture(db, QStringLiteral("SELECT CodeEle, Nom FROM Eleveur WHERE Prt <> 0 ORDER BY Nom"));
         !rs.Eof(); rs.MoveNext())
        v.push_back({rs.Value(0).toInt(), rs.Value(1).toString()});
    return v;
}

// Lists all the exhibitor's cages, sold or not, but adds only the sold ones to the total. The
// cumulative amount and the currency come from the InsEnt row instead; without that row,
// inscription is false and the currency is Euros.
VentesEleveur LitVentesEleveur(dao::Database& db, int32_t codeEle) {
    VentesEleveur v;
    dao::LecteurCedant lecteur(db);
    for (dao::Recordset rs = Lecture(
             db,
             QStringLiteral(
                 "SELECT InsDet.NCage, InsDet.Vendu, InsDet.Prv, InsDet.NbrVente, Animaux.Nom, "
                 "Animaux.Nom2, Animaux.CodeAni, TypeCage.Nom, RecompenseV3.NomRec FROM ((InsDet LEFT "
                 "JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni) LEFT JOIN TypeCage ON InsDet.Type = "
                 "TypeCage.Type) LEFT JOIN RecompenseV3 ON InsDet.NRec = RecompenseV3.NRec WHERE "
                 "InsDet.CodeEle = ? ORDER BY InsDet.NCage"),
             {codeEle});
         !rs.Eof(); rs.MoveNext()) {
        CageEleveur c;
        c.ncage = rs.Value(0).toInt();
        c.vendu = rs.Value(1).toBool();
        c.prv = MontantDe(rs.Value(2));
        c.nbrVente = rs.Value(3).toInt();
        // A null CodeAni on the Animaux side means that the left join found no animal; the race
        // then stays empty instead of holding a lone blank.
        if (!rs.Value(6).isNull())
            c.race = rs.Value(4).toString().trimmed() + QLatin1Char(' ') + rs.Value(5).toString().trimmed();
        c.lot = rs.Value(7).toString();
        c.recompense = rs.Value(8).toString();
        // The price counts once per sale of the cage: 12.50 with nbrVente 2 adds 25.
        if (c.vendu) v.total += c.prv * static_cast<int64_t>(c.nbrVente);
        v.cages.push_back(c);
    }
    dao::Recordset ins =
        Lecture(db, QStringLiteral("SELECT CUV, CDV FROM InsEnt WHERE CodeEle = ?"), {codeEle});
    v.inscription = !ins.Eof();
    if (v.inscription) {
        v.cuv = MontantDe(ins.Value(0));
        const QString cdv = ins.Value(1).toString();
        v.devise = cdv.isEmpty() ? QStringLiteral("Euros") : ModVOLYRA::NomDevise(cdv);
    } else {
        v.devise = QStringLiteral("Euros");
    }
    return v;
}

QString TexteCumulVente(const dao::Currency& cuv) {
    return QStringLiteral("Cumul Vente ") + TextePrix(cuv) + QStringLiteral(" Euros");
}

// ---- the sold list

BornesListe LitBornes(const QString& dateDebut, const QString& heureDebut, const QString& dateFin,
                      const QString& heureFin) {
    // On bad input only refus is filled and the bounds stay unset, so the caller must test it
    // first. The dates are checked before the hours, so when both are wrong the date is the one
    // reported.
    BornesListe b;
    const QLocale l;
    const auto date = [&](const QString& t) {
        QDate d = l.toDate(t.trimmed(), QLocale::ShortFormat);
        // Second try, for a date typed as day/month/year with four digits where the locale's short
        // format differs.
        if (!d.isValid()) d = l.toDate(t.trimmed(), QStringLiteral("d/M/yyyy"));
        return d;
    };
    const auto heure = [&](const QString& t) {
        // The minutes may be left out: "14" is read as 14:00. Seconds are accepted, but the bounds
        // below replace them.
        for (const char* f : {"H:mm", "H:mm:ss", "H"}) {
            const QTime h = QTime::fromString(t.trimmed(), QString::fromLatin1(f));
            if (h.isValid()) return h;
        }
        return QTime();
    };
    const QDate d0 = date(dateDebut), d1 = date(dateFin);
    if (!d0.isValid() || !d1.isValid()) {
        b.refus = QStringLiteral("Date Invalide");
        return b;
    }
    const QTime h0 = heure(heureDebut), h1 = heure(heureFin);
    if (!h0.isValid() || !h1.isValid()) {
        b.refus = QStringLiteral("Heure Invalide");
        return b;
    }
    // Both minutes typed are covered in full: 8:00 to 12:30 gives 08:00:00 to 12:30:59.
    b.debut = QDateTime(d0, QTime(h0.hour(), h0.minute(), 0));
    b.fin = QDateTime(d1, QTime(h1.hour(), h1.minute(), 59));
    return b;
}

// Returns the cage lines, then the annex lines, then four total lines, one per payment mode. The
// sort applies within the cage lines and within the annex lines, never across the two.
ListeVendue LitListeVendue(dao::Database& db, const QDateTime& debut, const QDateTime& fin,
                           FiltreListe filtre, TriListe tri) {
    ListeVendue r;
    dao::LecteurCedant lecteur(db);
    // Any type other than 'Ve' counts as a cancellation; the remaining filter adds no condition.
    // The text starts with AND because it is appended to the date condition of both statements.
    const QString type = filtre == FiltreListe::Ventes        ? QStringLiteral(" AND v.TypeVente = 'Ve'")
                         : filtre == FiltreListe::Annulations ? QStringLiteral(" AND v.TypeVente <> 'Ve'")
                                                              : QString();
    // The two tables name their number column differently, NCage and CodeEmb, so the caller passes
    // the name. Lines that tie on the chosen key follow by date.
    const auto ordre = [&](const char* numero) {
        switch (tri) {
        case TriListe::Acheteur:
            return QStringLiteral("Eleveur.Nom, v.Date");
        case TriListe::Cage:
            return QStringLiteral("v.%1, v.Date").arg(QString::fromLatin1(numero));
        case TriListe::Date:
            return QStringLiteral("v.Date");
        case TriListe::Facture:
            return QStringLiteral("v.NFacture, v.Date");
        }
        return QStringLiteral("v.Date");
    };
    // The cells straight from the rows; a day's text and an amount's text are made once each.
    TextesDateHeure texteDate;
    // Keyed by the raw value of the amount after rounding, so equal amounts share one text.
    QHash<int64_t, QString> montants;
    const auto texteMontant = [&](const dao::Currency& m) {
        auto it = montants.constFind(m.raw());
        if (it == montants.cend()) it = montants.insert(m.raw(), TexteMonnaie(m));
        return *it;
    };
    // From column p on, both statements give the payment, the type, the amount, the moment and
    // the invoice.
    const auto ajoute = [&](LigneVendue::Sorte sorte, const dao::Recordset& rs, QString nom, int p) {
        LigneVendue lv;
        lv.sorte = sorte;
        const QString paiement = rs.Value(p).toString();
        lv.type = rs.Value(p + 1).toString();
        // Rounded before it is both shown and added; adding the unrounded amounts could give a
        // total that differs from the column above it.
        const dao::Currency montant = MontantAffiche(MontantDe(rs.Value(p + 2)));
        lv.cellules = {rs.Value(0).toString(),
                       rs.Value(1).toString(),
                       std::move(nom),
                       paiement,
                       lv.type,
                       texteMontant(montant),
                       texteDate(rs.Value(p + 3).toDateTime()),
                       rs.Value(p + 4).toString()};
        // A line with an unknown payment code is listed but enters no total.
        const int m = IndexMode(paiement);
        if (m >= 0) r.totaux[m] += montant;
        r.lignes.push_back(std::move(lv));
        lecteur.Tick();
    };
    // The cage and annex lines are listed and totalled together: both read in one moment, before
    // the reader may yield while the cells are made.
    // A cage line whose cage or race row is gone is not listed; its buyer may be.
    dao::Recordset cages =
        Lecture(db,
                QStringLiteral(
                    "SELECT v.NCage, Eleveur.Nom, Animaux.Nom, Animaux.Nom2, v.Paiment, v.TypeVente, v.Pve, "
                    "v.Date, v.NFacture FROM ((Ventes AS v INNER JOIN InsDet ON v.NCage = InsDet.NCage) "
                    "INNER JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni) LEFT JOIN Eleveur ON "
                    "v.CodeAch = Eleveur.CodeEle WHERE v.Date BETWEEN ? AND ?%1 ORDER BY %2")
                    .arg(type, ordre("NCage")),
                {debut, fin});
    // Both joins are inner here, so an annex line whose buyer or article row is gone is not
    // listed, whereas a cage line survives a missing buyer. There is a single name column, hence
    // the payment at column 3 instead of 4.
    dao::Recordset annexes = Lecture(
        db,
        QStringLiteral("SELECT v.CodeEmb, Eleveur.Nom, Emballage.NomEmb, v.Paiment, v.TypeVente, v.Valeur, "
                       "v.Date, v.NFacture FROM (VenteEmballage AS v INNER JOIN Eleveur ON v.CodeAch = "
                       "Eleveur.CodeEle) INNER JOIN Emballage ON v.CodeEmb = Emballage.CodeEmb WHERE v.Date "
                       "BETWEEN ? AND ?%1 ORDER BY %2")
            .arg(type, ordre("CodeEmb")),
        {debut, fin});
    r.lignes.reserve(static_cast<size_t>(cages.RecordCount()) + 4);
    for (; !cages.Eof(); cages.MoveNext())
        ajoute(LigneVendue::Cage, cages,
               cages.Value(2).toString().trimmed() + QLatin1Char(' ') + cages.Value(3).toString().trimmed(),
               4);
    cages.Close();
    // Must be read between the two loops: it tells that no cage line was found, even if annex
    // lines follow.
    r.aucuneCage = r.lignes.empty();
    // The extra four places are for the total lines added below.
    r.lignes.reserve(r.lignes.size() + static_cast<size_t>(annexes.RecordCount()) + 4);
    for (; !annexes.Eof(); annexes.MoveNext())
        ajoute(LigneVendue::Annexe, annexes, annexes.Value(2).toString(), 3);
    const QDateTime maintenant = QDateTime::currentDateTime();
    const QString quand = texteDate(maintenant);
    const char* libelles[] = {"Espece", "Cheque", "Autres", "Retenue"};
    // These lines are added even when the list is empty, with zero amounts. The first alone
    // carries the title; all four carry the same moment of reading.
    for (int i = 0; i < 4; ++i) {
        LigneVendue t;
        t.sorte = LigneVendue::Total;
        t.cellules[1] = i == 0 ? QStringLiteral("Montant des Ventes") : QString();
        t.cellules[2] = QString::fromLatin1(libelles[i]);
        t.cellules[5] = TexteMonnaie(r.totaux[i]);
        t.cellules[6] = quand;
        r.lignes.push_back(t);
    }
    return r;
}

// Each column passes its own default width to LitTables and rounds what comes back to a whole
// number.
std::array<long, 8> LargeursListe() {
    const long defauts[8] = {600, 2800, 2800, 650, 700, 1200, 2000, 800};
    std::array<long, 8> v{};
    for (int i = 0; i < 8; ++i)
        v[i] = std::lround(ModVOLYRA::LitTables(QStringLiteral("PG"), QStringLiteral("LSTVCOL%1").arg(i), 1,
                                                double(defauts[i]))
                               .toDouble());
    return v;
}

// The keys count from 0 and the labels from 1: LSTVCOL0 is "Largeur colonne 1".
std::vector<ModVOLYRA::ReglageTables> LignesLargeursListe(const std::array<long, 8>& largeurs) {
    std::vector<ModVOLYRA::ReglageTables> l;
    for (int i = 0; i < 8; ++i)
        l.push_back({QStringLiteral("PG"), QStringLiteral("LSTVCOL%1").arg(i), QString(), double(largeurs[i]),
                     false, QStringLiteral("Largeur colonne %1").arg(i + 1)});
    return l;
}

QString EcritLargeursListe(ModVOLYRA::ReglagesCharges& charges, const std::array<long, 8>& largeurs) {
    return ModVOLYRA::AvisEcarts(
        charges.Ecrit(QStringLiteral("Liste cages vendues"), LignesLargeursListe(largeurs)));
}

QString TexteListeVendue(const std::vector<std::array<QString, 8>>& lignes) {
    QString t;
    // Every line ends in CR LF, the last one included, whereas TexteComptage puts a CR between
    // lines only.
    for (const auto& l : lignes)
        t += QStringList(l.begin(), l.end()).join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    return t;
}

namespace {

// The header of every page: the show name centred at 18 points, the moment of printing centred,
// the column headings in bold at the left edges of their columns, each line of a heading under
// its first. A heading wider than nine tenths of its column is brought to that width, so that it
// never runs into the next one ("Cage" in bold fills its 600 twips).
void Entete_ListeVendue(print::Printer& p, const std::array<QString, 8>& entetes,
                        const std::vector<double>& largeurs) {
    p.Print();
    p.SetCurrentY(0);
    p.SetFontName(ModVOLYRA::NomPolice);
    // A line centred on the page, brought down to fit its width.
    const auto centre = [&p](const QString& t, double taille) {
        p.SetFontSize(taille);
        ModVOLYRA::ImprimeAjustee(p, t, 0, p.ScaleWidth(), {ModVOLYRA::Alignement::Centre, 0, true});
        p.Print();
    };
    centre(ModVOLYRA::NomAssociation, 18);
    p.Print();
    p.SetFontSize(12);
    const QLocale l;
    centre(QStringLiteral("Liste des Cages vendues le : ") +
               l.toString(QDate::currentDate(), QLocale::ShortFormat) + QStringLiteral(" à ") +
               ModVOLYRA::HeureTexte(QTime::currentTime(), l),
           12);
    p.Print();
    p.SetFontBold(true);
    double x = ArrondiTwips(ModVOLYRA::MargeGauche * print::TwipsParMillimetre);
    // Kept once and set again for each heading, since a heading of several lines moves the
    // position down.
    const double y = std::nearbyint(p.CurrentY());
    for (int c = 0; c < 8; ++c) {
        p.SetCurrentY(y);
        const QString lignes = PrtMemo::LignesMemo(entetes[c]);
        ModVOLYRA::ImprimeMemoCellule(p, lignes, std::lround(x), largeurs[c] * 0.9, 12);
        x += largeurs[c];
    }
    p.SetFontSize(12);
    // Turned off again so that the lines of the list print in normal weight.
    p.SetFontBold(false);
    p.Print();
}

} // namespace

// Row 0 of the grid holds the headings, printed again on each page; the data start at row 1. An
// empty grid opens no job, while a grid with headings alone prints one page with just its header.
void ImprimeListeVendue(const std::vector<std::array<QString, 8>>& grille,
                        const std::array<long, 8>& largeurs) {
    if (grille.empty()) return;
    const ModVOLYRA::TravailImpression travail;
    print::Printer& p = print::printer();
    const double gauche = ArrondiTwips(ModVOLYRA::MargeGauche * print::TwipsParMillimetre);
    // The header and the lines use these same adjusted widths and the same left edge, which keeps
    // each heading over its column.
    const std::vector<double> colonnes =
        ModVOLYRA::LargeursAuPapier({largeurs.begin(), largeurs.end()}, gauche, p.ScaleWidth());
    Entete_ListeVendue(p, grille[0], colonnes);
    for (size_t r = 1; r < grille.size(); ++r) {
        // Tested before each row: once the position is within 20 mm of the bottom, the row goes to
        // a new page under a fresh header.
        if (p.CurrentY() > p.ScaleHeight() - 20 * print::TwipsParMillimetre) {
            p.NewPage();
            Entete_ListeVendue(p, grille[0], colonnes);
        }
        double x = gauche;
        for (int c = 0; c < 8; ++c) {
            ModVOLYRA::ImprimeCellule(p, grille[r][c], x, colonnes[c], 12);
            x += colonnes[c];
        }
        p.Print();
    }
    p.EndDoc();
}

// ---- the sales count by race

std::array<QString, 9> LigneComptage::Cellules() const {
    // The order is that of ColonnesComptage, whose three "Valeur" columns are told apart only by
    // their place: offered, sold, left.
    return {code,
            nom,
            Nombre(nbr),
            Nombre(nbrAVendre),
            TexteMonnaie(valeurAVendre),
            Nombre(nbrVendu),
            TexteMonnaie(valeurVendu),
            Nombre(Reste()),
            TexteMonnaie(ValeurReste())};
}

// Counts the cages by group, the first two characters of CodeAni, and by category, its first
// character. A line is closed when its prefix changes, so the ORDER BY is essential: codes with
// the same prefix must follow each other. Codes AB1, AB2, AC1 and BA1 give the lines AB, AC, A,
// BA, B and the total, each category after its groups.
std::vector<LigneComptage> ComptageVentes(dao::Database& db) {
    std::vector<LigneComptage> v;
    dao::LecteurCedant lecteur(db);
    std::map<QString, QString> noms;
    for (dao::Recordset rs = Lecture(db, QStringLiteral("SELECT CodeCat, NomCat FROM Categorie")); !rs.Eof();
         rs.MoveNext())
        noms[rs.Value(0).toString().toUpper()] = rs.Value(1).toString();
    const auto nom = [&](const QString& code) {
        // Codes are compared in capitals on both sides; one without a row in Categorie is named
        // "*****".
        const auto it = noms.find(code.toUpper());
        return it == noms.end() ? QStringLiteral("*****") : it->second;
    };
    LigneComptage groupe, categorie, total;
    total.sorte = LigneComptage::Total;
    total.nom = QStringLiteral("Total");
    bool premier = true;
    const auto somme = [](LigneComptage& a, const LigneComptage& b) {
        a.nbr += b.nbr;
        a.nbrAVendre += b.nbrAVendre;
        a.nbrVendu += b.nbrVendu;
        a.valeurAVendre += b.valeurAVendre;
        a.valeurVendu += b.valeurVendu;
    };
    // The amounts are added as shown: every line's figures are rounded to the show's decimals.
    const auto fermeGroupe = [&] {
        groupe.nom = nom(groupe.code);
        // The group enters its category as it closes, and the category enters the total in the
        // same way, so a group must be closed before its category.
        somme(categorie, groupe);
        v.push_back(groupe);
    };
    const auto fermeCategorie = [&] {
        categorie.nom = nom(categorie.code);
        somme(total, categorie);
        v.push_back(categorie);
    };
    for (dao::Recordset rs =
             Lecture(db, QStringLiteral("SELECT CodeAni, Vendu, Sum(Pve), Count(*), Prv FROM InsDet "
                                        "GROUP BY CodeAni, Vendu, Prv ORDER BY CodeAni"));
         !rs.Eof(); rs.MoveNext()) {
        const QString ani = rs.Value(0).toString();
        const QString g = ani.left(2), c = ani.left(1);
        // A change of first character also changes the two-character prefix, so this test closes
        // the last group before the next test closes the category.
        if (premier || g != groupe.code) {
            if (!premier) fermeGroupe();
            groupe = LigneComptage{};
            groupe.code = g;
        }
        if (premier || c != categorie.code) {
            if (!premier) fermeCategorie();
            categorie = LigneComptage{};
            categorie.sorte = LigneComptage::Categorie;
            categorie.code = c;
        }
        premier = false;
        const int n = rs.Value(3).toInt();
        const dao::Currency valeur = MontantAffiche(MontantDe(rs.Value(2)));
        groupe.nbr += n;
        // The query groups by Prv, so the price holds for all n cages of the row. Cages priced at
        // zero count in nbr alone. A sold row of 3 cages with a price and a Pve sum of 30 adds 3
        // to all three counts and 30 to both values.
        if (MontantDe(rs.Value(4)) != dao::Currency()) {
            groupe.nbrAVendre += n;
            groupe.valeurAVendre += valeur;
            if (rs.Value(1).toBool()) {
                groupe.nbrVendu += n;
                groupe.valeurVendu += valeur;
            }
        }
        lecteur.Tick();
    }
    // The last group and category are still open when the rows run out. If no row was read,
    // neither exists and the total line stands alone.
    if (!premier) {
        fermeGroupe();
        fermeCategorie();
    }
    v.push_back(total);
    return v;
}

QString TexteComptage(const std::vector<LigneComptage>& lignes) {
    QStringList t;
    for (const LigneComptage& l : lignes) {
        const auto c = l.Cellules();
        t << QStringList(c.begin(), c.end()).join(QLatin1Char('\t'));
    }
    return t.join(QLatin1Char('\r'));
}

// ---- the hall board

TailleTableau TailleOption(int index) {
    static const TailleTableau tailles[] = {
        {8.25, 5, 10}, {12, 8, 15}, {16, 10, 20}, {24, 15, 30}, {48, 20, 60}};
    // An index out of range takes the nearest size: -1 gives the first, 9 the last.
    return tailles[std::clamp(index, 0, 4)];
}

// A null Vendu counts as unsold through COALESCE, while a null or zero price keeps the cage off
// the board.
std::vector<int32_t> CagesAVendre(dao::Database& db) {
    std::vector<int32_t> v;
    dao::LecteurCedant lecteur(db);
    for (dao::Recordset rs = Lecture(
             db, QStringLiteral(
                     "SELECT NCage FROM InsDet WHERE Prv > 0 AND COALESCE(Vendu, 0) = 0 ORDER BY NCage"));
         !rs.Eof(); rs.MoveNext())
        v.push_back(rs.Value(0).toInt());
    return v;
}

int IntervalleAffichage(int unite, int valeur) {
    // The result is in milliseconds: unit 60 with value 5 gives 300000, five minutes. With that
    // unit, an int holds values up to 35791.
    return unite * valeur * 1000;
}

// Works out how many cages fit on a page and how many pages n cages need. For a height of 11336, a
// width of 11500 and cells of 10 by 20 mm, it finds 20 lines and 10 columns, so 190 cages a page:
// 190 cages take one page and 200 take two.
PlanTableau PlanifieTableau(double hauteur, double largeur, const TailleTableau& t, int n) {
    PlanTableau p;
    constexpr double TwipsMm = 56.68;
    p.lignes = Pair(hauteur / (t.hauteurMm * TwipsMm));
    p.colonnes = Pair(largeur * 0.99 / (t.largeurMm * TwipsMm));
    // One line of the grid is not counted for cages; the lower bound of 0 covers an area with no
    // line at all.
    p.parPage = std::max(0, (p.lignes - 1) * p.colonnes);
    // The division rounds up. No cage still gives one page, and so does an area too small for a
    // single cage, which would otherwise divide by zero.
    p.pages = p.parPage > 0 ? std::max(1, (n + p.parPage - 1) / p.parPage) : 1;
    return p;
}

} // namespace VolyraSales
