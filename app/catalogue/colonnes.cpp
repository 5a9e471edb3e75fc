/*
 * Loads, edits and saves the settings of the printed catalogue: its column order and general
 * options in Tables, its five heading levels in Etiq2. PrepareTableColonnes completes the column
 * rows, so it has to run before LitColonnes can find them all; the order is then edited in memory
 * as an array of positions, which the boxes and the ordered list both act on. A save of the order
 * compares what was shown, what was stored at loading and what is stored now, so that a change
 * made elsewhere is reported and not overwritten unseen. The levels follow the same pattern, with
 * their stored rows kept from LitNiveaux to SauveNiveaux.
 */
#include "app/catalogue/colonnes.h"

#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/tables.h"

#include <algorithm>

namespace VolyraCatalogue {

namespace {

const QString CodeCA = QStringLiteral("CA");
// The window's caption, which names it in what the user is told.
const QString Catalogue = QStringLiteral("Catalogue");

// The values of a level's row the window writes, with the captions of the printer panel in what
// the user is told.
const ModVOLYRA::ChampDisposition<Niveau> ValeursNiveau[] = {
    {"Constante", "Constante", [](const Niveau& n) { return QVariant(n.Constante); }},
    {"PosH", "Haut", [](const Niveau& n) { return QVariant(n.PosH); }},
    {"PosB", "Bas", [](const Niveau& n) { return QVariant(n.PosB); }},
    {"PosL", "Gauche", [](const Niveau& n) { return QVariant(n.PosL); }},
    {"Aff", "Imprimé", [](const Niveau& n) { return QVariant(n.Aff); }},
    {"Police", "Police", [](const Niveau& n) { return QVariant(n.Font.Police); }},
    {"Bold", "Gras", [](const Niveau& n) { return QVariant(n.Font.Bold); }},
    {"Italic", "Italique", [](const Niveau& n) { return QVariant(n.Font.Italic); }},
    {"Under", "Souligné", [](const Niveau& n) { return QVariant(n.Font.Under); }},
    {"Strike", "Barré", [](const Niveau& n) { return QVariant(n.Font.Strike); }},
    {"Size", "Taille", [](const Niveau& n) { return QVariant(n.Font.Size); }},
    {"Color", "Couleur", [](const Niveau& n) { return QVariant(static_cast<qlonglong>(n.Font.Color)); }},
};

// One row to seed: the column number used as Arg, its title, its printing position (99 when not
// printed) and its printed flag.
struct Semence {
    int arg;
    const char* txt;
    int nbr;
    bool on;
};
// A column not printed is not ticked either: its box shows the order that prints.
constexpr Semence Semences[NbrColonnes] = {
    {1, "Récompense", 1, true},  {2, "Prix Honneur", 99, false},
    {3, "N° Cage", 3, true},     {4, "Nom Eleveur", 4, true},
    {5, "Type Cage", 5, true},   {6, "Adulte/Jeune", 6, true},
    {7, "Prix", 7, true},        {8, "N° Bague", 99, false},
    {9, "Poids", 99, false},     {10, "Point Collec.", 99, false},
    {11, "Titre EC", 99, false},
};

// arg runs from 1 to NbrColonnes and the seeds stand in that order, so column 8 is found at index
// 7.
void seme(dao::Database& db, int arg) {
    const Semence& s = Semences[arg - 1];
    InitTableCat(db, s.arg, s.nbr, QString::fromUtf8(s.txt), s.on);
}

int compteLignes(dao::Database& db) {
    // Arg > '0' as text, as the stored rows are compared.
    return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Tables WHERE Pos = 'CA' AND Arg > '0'")).toInt();
}

// A table that stopped at `avant` rows gets the next ones; what stood at their positions leaves
// the printing order.
void complete(dao::Database& db, int avant, int position, std::initializer_list<int> ajouts) {
    // The count must match exactly, so a table that already has the rows is left alone. With 7
    // rows, whatever stood at position 9 goes to 99 and columns 8 and 9 are added, which brings
    // the count to the 9 that the next call expects.
    if (compteLignes(db) != avant) return;
    db.Execute(QStringLiteral("UPDATE Tables SET Nbr = 99 WHERE Nbr = ? AND Pos = 'CA'"), {position});
    for (int a : ajouts) seme(db, a);
}

// The rows not printed that say printed (an earlier version seeded the honour prize so): the flag
// follows the position, so that each box, its row and the print agree. The cage number has no
// box, and the collection points are printed by their flag alone.
void regularise(dao::Database& db) {
    // The same condition serves the count and the update, so both see the same rows. A null
    // position counts as not printed, as in LitColonnes. "On" is quoted because it is an SQL
    // keyword.
    const QString ou = QStringLiteral(" WHERE Pos = 'CA' AND Arg NOT IN ('3', '10') AND \"On\" <> 0 AND "
                                      "(Nbr IS NULL OR Nbr >= 99)");
    // Written only when needed: every opening reads the table, few find a row to mend.
    if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Tables") + ou).toInt() > 0)
        db.Execute(QStringLiteral("UPDATE Tables SET \"On\" = ?") + ou, {false}, dao::dbFailOnError);
}

} // namespace

// A plain insert with no search first: callers make sure the row is absent, by a lookup, a row
// count or an update that touched nothing.
void InitTableCat(dao::Database& db, int index, int pos, const QString& txt, bool ouiNon) {
    db.Execute(QStringLiteral("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('CA', ?, ?, ?, ?)"),
               {QString::number(index), txt, pos, ouiNon}, dao::dbFailOnError);
}

void PrepareTableColonnes(dao::Database& db) {
    // The row of column 1 stands for the first seven: if it is there, none of them is seeded.
    if (!ModVOLYRA::ChercheTables(QStringLiteral("CA"), QStringLiteral("1")))
        for (int a = 1; a <= 7; ++a) seme(db, a);
    // The order of these calls matters, each starting from the count the previous one leaves: 7,
    // then 9, then 10, then 11. A table that stopped at 9 passes the first call untouched and is
    // completed by the other two.
    complete(db, 7, 9, {8, 9});
    complete(db, 9, 10, {10});
    complete(db, 10, 11, {11});
    regularise(db);
}

// Gives the printed columns consecutive positions from 1 whatever the stored numbers are. Stored
// positions 1, 3 and 4 come back as 1, 2 and 3, because the rows arrive sorted by Nbr and the
// counter moves on just for those that print.
TableColonnes LitColonnes(dao::Database& db, bool ctrlCollec) {
    TableColonnes t;
    // A column with no row keeps this value, and Presente stays as it was initialised, so the two
    // cases of "not printed" can be told apart.
    t.PosColonne.fill(NonImprimee);
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT Arg, Txt, Nbr, \"On\" FROM Tables WHERE Pos = 'CA' AND Arg > '0' ORDER BY Nbr"),
        dao::dbOpenSnapshot);
    int compteur = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        bool ok = false;
        const int arg = rs.Value(0).toString().trimmed().toInt(&ok);
        if (!ok || arg < 1 || arg > NbrColonnes) continue; // a stray row has no column
        const int i = arg - 1;
        const double nbr = rs.Value(2).isNull() ? NonImprimee : rs.Value(2).toDouble();
        const bool on = rs.Value(3).toBool();
        t.TitreColonne[i] = rs.Value(1).toString();
        t.Presente[i] = true;
        // The collection points ignore their stored number when deciding whether they print: with
        // Nbr at 99 and the flag set they still get a position, after the columns with smaller
        // numbers. The other columns need both a position and the flag.
        const bool candidate = arg == 10 ? (on && ctrlCollec) : nbr < NonImprimee;
        t.PosColonne[i] = candidate && on ? ++compteur : NonImprimee;
        t.Coche[i] = t.PosColonne[i] < NonImprimee;
    }
    return t;
}

// Reduces positions to the sequence of column numbers, so that two tables compare equal when they
// print alike: positions 1, 3, 4 and 1, 2, 3 on the same columns give the same order. Empty titles
// are enough, since the captions are dropped.
Ordre OrdreDe(const Positions& pos, bool ctrlCollec) {
    Ordre o;
    for (const LigneOrdre& l : LignesOrdre(pos, {}, ctrlCollec)) o.push_back(l.colonne);
    return o;
}

// Returns the conflicts to tell the user; an empty list means the order was written or had not
// been changed. On return from a save or a conflict, charge holds the new reference for the next
// call.
QStringList EcritOrdreColonnes(dao::Database& db, const Positions& pos, const Titres& titres, bool ctrlCollec,
                               OrdreCharge& charge, QStringList* ecrits) {
    const Ordre ici = OrdreDe(pos, ctrlCollec);
    // The user has not changed the order: nothing is written, even if it was changed elsewhere in
    // the meantime.
    if (ici == OrdreDe(charge.Montrees, ctrlCollec)) return {};
    const QString libelle = QStringLiteral("Ordre des colonnes");
    const auto texte = [&](const Ordre& o) {
        QStringList t;
        for (int c : o) t << titres[c - 1];
        return t.join(QStringLiteral(", "));
    };
    dao::Transaction t(db, true);
    // Read again inside the transaction, so the comparison and the writes that depend on it belong
    // together.
    const Positions stockees = LitColonnes(db, ctrlCollec).PosColonne;
    const Ordre ailleurs = OrdreDe(stockees, ctrlCollec);
    QStringList ecarts;
    // A conflict needs two things: the stored order moved since loading, and it differs from the
    // one wanted here. If someone else stored the very same order, the save goes ahead.
    if (ailleurs != OrdreDe(charge.Stockees, ctrlCollec) && ailleurs != ici) {
        ecarts << ModVOLYRA::LigneEcart(Catalogue, libelle, texte(ailleurs), texte(ici));
        // Nothing was written, but the order just read and the positions shown become the
        // reference, so the next save is judged against what the user has now been told.
        charge = {stockees, pos};
    } else {
        for (int c = 1; c <= NbrColonnes; ++c) {
            // Hidden while collections are not managed, the collection points show no state of
            // their own: their row stays as stored for when they are managed again.
            if (c == 10 && !ctrlCollec) continue;
            const int p = pos[c - 1];
            // The cage number keeps its flag set whatever its position; regularise leaves that row
            // out for the same column.
            const bool on = c == 3 || p < NonImprimee;
            // Execute returns the number of rows touched; 0 means the column has no row yet, and
            // it is then inserted with its title. An existing row keeps its own title.
            if (db.Execute(
                    QStringLiteral("UPDATE Tables SET Nbr = ?, \"On\" = ? WHERE Pos = 'CA' AND Arg = ?"),
                    {p, on, QString::number(c)}, dao::dbFailOnError) == 0)
                InitTableCat(db, c, p, titres[c - 1], on);
        }
        if (ecrits) *ecrits << Catalogue + QStringLiteral(", ") + libelle;
        charge = {pos, pos};
    }
    t.Commit();
    return ecarts;
}

// Counts what would print, leaving out the collection points while collections are not managed,
// even if they hold a position.
int NbrImprimees(const Positions& pos, bool ctrlCollec) {
    int n = 0;
    for (int c = 1; c <= NbrColonnes; ++c)
        if (pos[c - 1] < NonImprimee && (c != 10 || ctrlCollec)) ++n;
    return n;
}

// Puts the column last: with seven columns printed it gets position 8. It must not be printed
// already, or it would be counted itself and leave a gap at its old place.
void AjouteColonne(Positions& pos, int colonne) {
    const int n =
        static_cast<int>(std::count_if(pos.begin(), pos.end(), [](int p) { return p < NonImprimee; }));
    pos[colonne - 1] = n + 1;
}

void RetireColonne(Positions& pos, int colonne) {
    const int ancienne = pos[colonne - 1];
    // Set before the loop, so the removed column is not shifted with the others. Taking 2 out of
    // 1, 2, 3, 4 turns 3 into 2 and 4 into 3. A column already not printed changes nothing, as no
    // position lies between NonImprimee and itself.
    pos[colonne - 1] = NonImprimee;
    for (int& p : pos)
        if (p > ancienne && p < NonImprimee) --p;
}

std::vector<LigneOrdre> LignesOrdre(const Positions& pos, const Titres& titres, bool ctrlCollec) {
    std::vector<LigneOrdre> lignes;
    // The title is substituted last, so a "%1" inside it is shown as typed.
    for (int c = 1; c <= NbrColonnes; ++c)
        if (pos[c - 1] < NonImprimee && (c != 10 || ctrlCollec))
            lignes.push_back({c, QStringLiteral("%1 - %2").arg(pos[c - 1]).arg(titres[c - 1])});
    // A stable sort keeps columns that share a position in column number order, so the list does
    // not vary from one call to the next.
    std::stable_sort(lignes.begin(), lignes.end(), [&](const LigneOrdre& a, const LigneOrdre& b) {
        return pos[a.colonne - 1] < pos[b.colonne - 1];
    });
    return lignes;
}

// Moves a line up (sens -1) or down (sens 1) by exchanging positions with its neighbour, and
// returns false at either end of the list. lignes must come from the same pos; after a move it is
// out of date and has to be rebuilt with LignesOrdre.
bool DeplaceColonne(Positions& pos, const std::vector<LigneOrdre>& lignes, int ligne, int sens) {
    const int voisine = ligne + sens;
    if (ligne < 0 || ligne >= static_cast<int>(lignes.size()) || voisine < 0 ||
        voisine >= static_cast<int>(lignes.size()))
        return false;
    int& moi = pos[lignes[ligne].colonne - 1];
    int& elle = pos[lignes[voisine].colonne - 1];
    moi += sens;
    // moi - sens is the position the moved column has just left. Moving position 3 up gives it 2
    // and gives its neighbour 3.
    elle = moi - sens;
    return true;
}

// Gives the column a box stands for, or 0 when it has none: boxes 3, 4 and 5 are options without a
// column, and an index out of range is treated alike.
int ColonneDeCase(int i) {
    static constexpr int Tags[13] = {1, 6, 7, 0, 0, 0, 5, 2, 8, 9, 10, 11, 4};
    return i >= 0 && i < 13 ? Tags[i] : 0;
}

// Ticks or unticks a box with all that follows from it. Boxes 1 and 5 exclude each other, as do 6
// and 3, and the recursive calls apply the same effects to the other box, including its place in
// the order.
void CocheCase(EtatInclure& e, int i, bool coche) {
    if (e.Chk[i] == coche) return;
    // Set before the recursive calls: when one of them comes back to this box, the test above
    // finds the state already reached and stops.
    e.Chk[i] = coche;
    if (coche) {
        switch (i) {
        case 1:
            CocheCase(e, 5, false);
            break;
        case 5:
            CocheCase(e, 1, false);
            ++e.Bips;
            e.Message = QStringLiteral(
                "Attention n'utiliser cette option que si vous avez trié les cages par Adulte/Jeune");
            // Ticking 5 while 6 is ticked takes box 1 off, then ticks 3, which takes 6 off. Both
            // warnings beep, so Bips rises by 2, and Message keeps the second text, about the cage
            // type.
            if (e.Chk[6]) CocheCase(e, 3, true);
            break;
        case 6:
            CocheCase(e, 3, false);
            // The reverse path: ticking 6 while 5 is ticked takes 3 off, then ticks 1, which takes
            // 5 off. Column 6 thus enters the order before column 5, which is added below once the
            // switch is done.
            if (e.Chk[5]) CocheCase(e, 1, true);
            break;
        case 3:
            CocheCase(e, 6, false);
            ++e.Bips;
            e.Message = QStringLiteral(
                "Attention n'utiliser cette option que si vous avez trié les cages par Type de Cage");
            e.ChkPrm3 = true;
            break;
        case 4:
            e.ChkPrm2 = true;
            break;
        default:
            break;
        }
    } else if (i == 3) {
        e.ChkPrm3 = false;
    } else if (i == 4) {
        e.ChkPrm2 = false;
    }
    const int c = ColonneDeCase(i);
    // With ListeActive false the boxes change but the positions do not.
    if (e.ListeActive && c > 0) {
        if (coche)
            AjouteColonne(e.PosColonne, c);
        else
            RetireColonne(e.PosColonne, c);
    }
}

// Sets the boxes straight from the positions without going through CocheCase, so no warning is
// raised and no position moves. Boxes without a column keep their state.
void AccordeCasesOrdre(EtatInclure& e, bool ctrlCollec) {
    for (int i = 0; i < 13; ++i)
        if (const int c = ColonneDeCase(i); c > 0)
            e.Chk[i] = e.PosColonne[c - 1] < NonImprimee && (c != 10 || ctrlCollec);
}

QString LegendeNiveau(int seq) {
    static const char* const legendes[] = {"Grande Race", "Petite Race", "Juge", "Type Cage", "Cage"};
    return seq >= 0 && seq < 5 ? QString::fromUtf8(legendes[seq]) : QString();
}

// Restores a caption cut to the stored length: "Grande Rac" has 10 characters and begins "Grande
// Race", so the full caption is shown. A title that differs from that beginning, or has another
// length, is returned unchanged.
QString TitreAffiche(int seq, const QString& titre) {
    constexpr int TailleTitre = 10; // Etiq2.Titre
    const QString legende = LegendeNiveau(seq);
    if (titre.size() == TailleTitre && legende.size() > TailleTitre && legende.left(TailleTitre) == titre)
        return legende;
    return titre;
}

// Fills the levels found and returns the number of the last one read. 0 is also the result when
// there is none, so Lu is what tells whether a level was found. A null position or font value
// leaves what the caller had put in niveaux.
int LitNiveaux(dao::Database& db, TableNiveaux& niveaux, NiveauxStockes* stockes) {
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM Etiq2 WHERE CodeEt >= 'CA' ORDER BY CodeEt, Code, Seq"),
        dao::dbOpenSnapshot);
    // From the first key at or after (CA, CA, 0), as long as Code is "CA".
    while (
        !rs.Eof() && rs.Value("CodeEt").toString().compare("CA", Qt::CaseInsensitive) == 0 &&
        (rs.Value("Code").toString().compare("CA", Qt::CaseInsensitive) < 0 || rs.Value("Seq").toInt() < 0))
        rs.MoveNext();
    int dernier = 0;
    for (; !rs.Eof() && rs.Value("Code").toString().compare("CA", Qt::CaseInsensitive) == 0; rs.MoveNext()) {
        const int s = rs.Value("Seq").toInt();
        if (s < 0 || s > 4) continue; // no control for it
        Niveau& n = niveaux[s];
        n.Lu = true;
        n.Titre = rs.Value("Titre").toString();
        n.Aff = rs.Value("Aff").toBool();
        n.Constante = rs.Value("Constante").toString();
        auto entier = [&](const char* champ, int& cible) {
            if (!rs.Value(champ).isNull()) cible = rs.Value(champ).toInt();
        };
        entier("PosH", n.PosH);
        entier("PosB", n.PosB);
        entier("PosL", n.PosL);
        if (!rs.Value("Police").isNull()) n.Font.Police = rs.Value("Police").toString();
        auto booleen = [&](const char* champ, bool& cible) {
            if (!rs.Value(champ).isNull()) cible = rs.Value(champ).toBool();
        };
        booleen("Bold", n.Font.Bold);
        booleen("Italic", n.Font.Italic);
        booleen("Under", n.Font.Under);
        booleen("Strike", n.Font.Strike);
        entier("Size", n.Font.Size);
        if (!rs.Value("Color").isNull()) n.Font.Color = static_cast<long>(rs.Value("Color").toLongLong());
        // The loop stops on Code alone, so a row with a later CodeEt can be read too; its values
        // are shown but not kept as the stored row, since SauveNiveaux writes under CA, CA.
        if (stockes && rs.Value("CodeEt").toString().compare(CodeCA, Qt::CaseInsensitive) == 0)
            (*stockes)[s] = dao::StoredValues(rs);
        dernier = s;
    }
    return dernier;
}

ModVOLYRA::AvisReecritures SauveNiveaux(dao::Database& db, const TableNiveaux& niveaux, int dernier,
                                        NiveauxCharges& charges) {
    dao::Transaction t(db, true);
    ModVOLYRA::AvisReecritures avis;
    // The new reference is built in a copy and handed over after the commit: if a write throws,
    // charges still describes what was loaded.
    NiveauxCharges ecrits = charges;
    for (int s = 0; s < 5; ++s) {
        const Niveau& montre = charges.Montres[s];
        // A level whose row the window did not find has no row to write; what was typed in it is
        // told, once.
        if (!charges.Stockes[s]) {
            if (charges.Lus)
                avis.AjouteAbsente(Catalogue + QStringLiteral(", ") + LegendeNiveau(s),
                                   ModVOLYRA::ValeursDisposition(ValeursNiveau, montre, niveaux[s]));
            ecrits.Montres[s] = niveaux[s];
            continue;
        }
        // Levels beyond the last one read are neither written nor reported.
        if (s > dernier) continue;
        const ModVOLYRA::LigneReecrite r = ModVOLYRA::EcritLigneDisposition(
            db, CodeCA, CodeCA, s, *charges.Stockes[s],
            ModVOLYRA::ValeursDisposition(ValeursNiveau, montre, niveaux[s]),
            Catalogue + QStringLiteral(", ") + TitreAffiche(s, montre.Titre));
        avis.Ajoute(r);
        ecrits.Stockes[s] = r.stockee;
        ecrits.Montres[s] = niveaux[s];
        // The title is not among ValeursNiveau and so is not written; the reference keeps the one
        // that was shown.
        ecrits.Montres[s].Titre = montre.Titre;
    }
    t.Commit();
    charges = ecrits;
    return avis;
}

// The default layout depends on the number of columns per page: a single one gets larger type and
// wider left offsets for most levels. The first level is set in 28 at offset 30 with one column,
// in 12 at offset 10 otherwise.
TableNiveaux DispositionDefaut(int colonnes) {
    TableNiveaux n;
    for (Niveau& v : n) {
        v.Aff = true;
        v.Font = PoliceNiveau{QStringLiteral("Arial"), false, false, false, false, 8, 0};
    }
    n[2].Constante = QStringLiteral("Juge : ");
    const bool une = colonnes == 1;
    auto regle = [](Niveau& v, int h, int b, int l, int taille, bool gras, bool italique, bool souligne) {
        v.PosH = h;
        v.PosB = b;
        v.PosL = l;
        v.Font.Size = taille;
        v.Font.Bold = gras;
        v.Font.Italic = italique;
        v.Font.Under = souligne;
    };
    regle(n[0], 5, 0, une ? 30 : 10, une ? 28 : 12, true, false, true);
    regle(n[1], 3, 0, une ? 10 : 5, une ? 20 : 10, false, true, false);
    regle(n[2], 5, 0, une ? 5 : 8, une ? 14 : 10, false, false, false);
    regle(n[3], 2, 2, 10, une ? 14 : 10, true, false, true);
    // The cage level gets just a size here; its positions stay as Niveau initialises them.
    n[4].Font.Size = une ? 12 : 8;
    if (colonnes == 3) n[3].Font.Police = QStringLiteral("Times New Roman");
    return n;
}

QString DescriptionPolice(const PoliceNiveau& p) {
    QString t = p.Police + QLatin1Char(' ') + QString::number(p.Size);
    if (p.Bold) t += QStringLiteral(" Gras");
    if (p.Italic) t += QStringLiteral(" Italique");
    if (p.Under) t += QStringLiteral(" Souligné");
    if (p.Strike) t += QStringLiteral(" Baré");
    return t;
}

// Lists the rows of Tables that hold the options. The COLONNE row carries two settings, the number
// of columns and the Trais flag. The CatChk rows hold their state in the flag beside a fixed
// number, while the ChkNomRac rows hold it in the number, with the flag false.
std::vector<ModVOLYRA::ReglageTables> LignesOptions(const OptionsStockees& o) {
    const QString no = QStringLiteral("N°"), pm = QStringLiteral("PM");
    std::vector<ModVOLYRA::ReglageTables> l{
        {no, QStringLiteral("COLONNE"), QStringLiteral("Nombre de colonne dans le catalogue"),
         double(o.NbrColonne), o.Trais, QStringLiteral("Nombre de colonnes")},
        {no, QStringLiteral("CatMrgHaut"), QStringLiteral("Marge Haut du catalogue"), o.MargeHaut, false,
         QStringLiteral("Marge Haut")},
        {no, QStringLiteral("CatMrgBas"), QStringLiteral("Marge Bas du catalogue"), o.MargeBas, false,
         QStringLiteral("Marge Bas")},
        {no, QStringLiteral("CatMrgGau"), QStringLiteral("Marge Gauche du catalogue"), o.MargeGauche, false,
         QStringLiteral("Marge Gauche")},
        {pm, QStringLiteral("CatChk3"), o.LegendeChk3, 3, o.Chk3, o.LegendeChk3},
        {pm, QStringLiteral("CatChk4"), o.LegendeChk4, 4, o.Chk4, o.LegendeChk4},
        {pm, QStringLiteral("CatChk5"), o.LegendeChk5, 5, o.Chk5, o.LegendeChk5},
        {pm, QStringLiteral("CatChkNom"), QStringLiteral("Titre race séparé"), 0, o.ChkNom,
         QStringLiteral("Titre race séparé")}};
    // k runs from 0 to 2 and the keys from ChkNomRac2 to ChkNomRac4; LitOptions builds the same
    // keys, so the two must change together.
    for (int k = 0; k < 3; ++k)
        l.push_back({pm, QStringLiteral("ChkNomRac%1").arg(k + 2),
                     QStringLiteral("Ligne %1 Nom race du catalogue").arg(k + 2), double(o.NomRace[k]), false,
                     QStringLiteral("Nom %1").arg(k + 2)});
    return l;
}

// Saves the settings first, then the column order in its own transaction. The conflicts of both
// come back in one list, and both add what they wrote to ecrits.
QStringList SauveOptions(OptionsChargees& charges, const OptionsStockees& o, bool ctrlCollec,
                         QStringList* ecrits) {
    QStringList ecarts = charges.Reglages.Ecrit(Catalogue, LignesOptions(o), ecrits);
    ecarts << EcritOrdreColonnes(ModVOLYRA::Db, o.PosColonne, o.TitreColonne, ctrlCollec, charges.Ordre,
                                 ecrits);
    return ecarts;
}

OptionsLues LitOptions() {
    using ModVOLYRA::LitTables;
    // The search leaves RsTables on the row found, so the value is read at once, before another
    // search moves it. A missing row gives an invalid QVariant, which the caller can tell from a
    // stored 0.
    const auto nombre = [](const char* arg) {
        return ModVOLYRA::ChercheTables(QStringLiteral("N°"), QString::fromLatin1(arg))
                   ? ModVOLYRA::RsTables.Value(QStringLiteral("Nbr"))
                   : QVariant();
    };
    OptionsLues o;
    o.derniereCage = nombre("CAGE");
    // One search serves both values of the row; without the row, both keep what OptionsLues starts
    // with.
    if (ModVOLYRA::ChercheTables(QStringLiteral("N°"), QStringLiteral("COLONNE"))) {
        o.nbrColonne = ModVOLYRA::RsTables.Value(QStringLiteral("Nbr"));
        o.trais = ModVOLYRA::RsTables.Value(QStringLiteral("On")).toBool();
    }
    o.margeBas = nombre("CatMrgBas");
    o.margeHaut = nombre("CatMrgHaut");
    o.margeGauche = nombre("CatMrgGau");
    o.gpeDiv10 = LitTables("PM", "GPEDIV10", 2, false).toBool();
    o.chk3 = LitTables("PM", "CatChk3", 2, true).toBool();
    o.chk4 = LitTables("PM", "CatChk4", 2, false).toBool();
    o.chk5 = LitTables("PM", "CatChk5", 2, false).toBool();
    o.chkNom = LitTables("PM", "CatChkNom", 2, false).toBool();
    for (int k = 0; k < 3; ++k)
        o.NomRace[k] = LitTables("PM", QStringLiteral("ChkNomRac%1").arg(k + 2), 1, 1).toInt() != 0;
    return o;
}

} // namespace VolyraCatalogue
