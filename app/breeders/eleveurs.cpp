/*
 * Turns a breeder selection into SQL, reads the rows for lists and for the tree, and loads,
 * checks, saves, deletes and purges breeders in the table Eleveur. For the tree, LitArbre reads
 * the rows in the order of OrdreTri and ArbreEleveurs::Ajoute, called row after row in that order,
 * turns them into nodes. For a record, LitFiche fills a Fiche together with its stored values, and
 * EnregistreFiche takes that same Fiche back as `chargee` to write just the differences. The
 * number parts, the phone mask and the new codes come from the shared state of ModVOLYRA. Deletion
 * and purge repeat their tests inside the transaction that deletes.
 */
#include "app/breeders/eleveurs.h"

#include "core/app/compteurs.h"
#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"
#include "core/common/gestionerr.h"
#include "platform/dao/writeback.h"
#include "platform/jettext/jettext.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <tuple>

namespace VolyraBreeders {

namespace {

// A null field comes back as a null QString, so a caller that must treat null apart tests
// rs.Value() first, as LitFiche does for Ind and the phones.
QString texte(const dao::Recordset& rs, const QString& champ) {
    const QVariant v = rs.Value(champ);
    return v.isNull() ? QString() : v.toString();
}

bool egal(const QString& a, const QString& b) {
    return jet::CompareText(a, b) == 0;
}

// A Yes/No group as a term: "Non" and "Oui" filter, "Tous" adds nothing.
void terme(QStringList& termes, int bouton, const QString& champ) {
    // Yes is tested as -1, the value the INSERT of EnregistreFiche writes for a Yes field, and No
    // as 0. A button value other than these two leaves the list of terms as it was.
    if (bouton == Non) termes << QStringLiteral("(%1=0)").arg(champ);
    if (bouton == Oui) termes << QStringLiteral("(%1=-1)").arg(champ);
}

// The number of a part: the whole number nearest to it, in decimal digits, padded with zeros to
// the part's length or cut to its last digits. Only the digits are handled, so a ten-digit
// part comes back exactly.
QString chiffresPartie(const QString& t, int longueur) {
    // Spaces go and a comma counts as the decimal point, so "1 234,4" is read as 1234.4. With a
    // length of 3, "12,5" gives "012" (a half after an even digit stays) and "13,5" gives "014" (a
    // half after an odd digit goes up).
    QString s = t.trimmed();
    s.remove(QLatin1Char(' '));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    const bool negatif = s.startsWith(QLatin1Char('-'));
    if (negatif || s.startsWith(QLatin1Char('+'))) s.remove(0, 1);
    QString entier = s.section(QLatin1Char('.'), 0, 0);
    const QString fraction = s.section(QLatin1Char('.'), 1);
    if (entier.isEmpty()) entier = QStringLiteral("0");
    // Half goes to the even neighbour, as the runtime rounds.
    const QChar premier = fraction.isEmpty() ? QLatin1Char('0') : fraction[0];
    // Tells an exact half from more than a half: "12.50" has nothing but zeros after the 5 and
    // stays 12, while "12.51" goes up to 13.
    const bool auDela =
        fraction.size() > 1 && fraction.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
    const int dernier = entier.back().digitValue();
    bool monte = premier > QLatin1Char('5') || (premier == QLatin1Char('5') && (auDela || dernier % 2 == 1));
    if (monte) {
        // The carry runs leftwards through the nines: "199.6" becomes 190, then 100, then 200.
        // When all the digits were nines, i ends at -1 and a 1 goes in front, so "99.6" gives 100.
        int i = static_cast<int>(entier.size()) - 1;
        while (i >= 0 && entier[i] == QLatin1Char('9')) entier[i--] = QLatin1Char('0');
        if (i < 0)
            entier.prepend(QLatin1Char('1'));
        else
            entier[i] = QChar(entier[i].unicode() + 1);
    }
    while (entier.size() > 1 && entier.startsWith(QLatin1Char('0'))) entier.remove(0, 1);
    // The sign comes back after the leading zeros are gone and not on a zero, so "-0,4" gives
    // plain zeros.
    if (negatif && entier != QLatin1String("0")) entier.prepend(QLatin1Char('-'));
    // Keeps the last digits: with a length of 3, "12345" gives "345", and "7" falls through to the
    // padding and gives "007".
    if (entier.size() > longueur) return entier.right(longueur);
    return entier.rightJustified(longueur, QLatin1Char('0'));
}

// A text that is empty or no real date, such as "31/02/2020", gives a null QVariant and not an
// error, so the field is emptied. A valid day is taken at midnight, and dateTexte writes it back
// in the same format.
QVariant dateDe(const QString& t) {
    const QDate d = QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

QString dateTexte(const QVariant& v) {
    return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

// The phone as stored: with the mask the number read from the text, without it the text, which
// may not exceed the field (a longer text is refused, never cut).
QString telephone(const QString& t, int taille, bool videSiZero, QString& refus) {
    // `refus` is written only when the text is too long and left alone otherwise, so several calls
    // can share one string and a later good text does not wipe an earlier refusal. The value is
    // returned even when refused; the caller must look at `refus` before using it.
    if (ModVOLYRA::MasqueTelActif) {
        const QString n = ModVOLYRA::ValeurEnTete(t);
        if (n.size() > taille) refus = QStringLiteral("ATTENTION %1 caractères maximum").arg(taille);
        return videSiZero && n == QLatin1String("0") ? QString() : n;
    }
    if (t.size() > taille) refus = QStringLiteral("ATTENTION %1 caractères maximum").arg(taille);
    return t;
}

// The accents of a name taken off, so that two names that differ only by them are one.
QString sansAccents(const QString& t) {
    // Form D splits a letter such as "é" into "e" and a combining mark, and the marks are then
    // skipped. With the case folded as well, "Été" and "ETE" both give "ete".
    QString out;
    for (const QChar c : t.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out.toCaseFolded();
}

// Tables whose rows belong to a breeder by his code.
const char* const TablesDuCode[] = {"InsEnt", "InsDet", "GpeRes", "Collections", "QuiQuoi"};
// Tables that name a breeder as buyer.
const char* const TablesAcheteur[] = {"Ventes", "VenteEmballage"};

// Both placeholders take the limit date. A breeder goes when both dates are before it or both are
// null; with one date null and the other set, neither branch is true and he stays. A null Prt or
// Achat counts as No. Whoever is still named in a registration, a sale or a ring is kept, and the
// code 0 in Bague names no buyer.
const QString ConditionPurge =
    QStringLiteral("(((DerPrt < ?) AND (DerAchat < ?)) OR (DerPrt IS NULL AND DerAchat IS NULL))"
                   " AND (COALESCE(Prt, 0) = 0) AND (COALESCE(Achat, 0) = 0)"
                   " AND CodeEle NOT IN (SELECT CodeEle FROM InsEnt)"
                   " AND CodeEle NOT IN (SELECT CodeEle FROM InsDet)"
                   " AND CodeEle NOT IN (SELECT CodeAch FROM Ventes)"
                   " AND CodeEle NOT IN (SELECT CodeAch FROM VenteEmballage)"
                   " AND CodeEle NOT IN (SELECT CodeAch FROM Bague WHERE CodeAch <> 0)");

// The same day twice, once for each placeholder of ConditionPurge. EleveursAPurger and Purge both
// use this pair, so the list shown and the DELETE choose by the same rule.
QVariantList parametresPurge(const QDate& limite) {
    const QDateTime d(limite, QTime(0, 0));
    return {d, d};
}

} // namespace

namespace {

// The fields of a LigneEleveur, in its order: a selection read for the tree reads no others.
const QStringList kChampsLigne = {
    QStringLiteral("CodeEle"), QStringLiteral("Nom"),  QStringLiteral("Pol"),    QStringLiteral("NEleveur"),
    QStringLiteral("Ind"),     QStringLiteral("Tel"),  QStringLiteral("Bureau"), QStringLiteral("Portable"),
    QStringLiteral("Fax"),     QStringLiteral("Adr1"), QStringLiteral("Adr2"),   QStringLiteral("CdP"),
    QStringLiteral("Ville"),   QStringLiteral("Pays"), QStringLiteral("Mail"),   QStringLiteral("NSoc")};
// Ties a field name to the member that receives it. litChamps looks names up with at(), which
// throws on an unknown one, so a text field added to kChampsLigne must be added here too. CodeEle
// is absent because it is a number and is read by itself.
const std::map<QString, QString LigneEleveur::*> kMembres = {
    {QStringLiteral("Nom"), &LigneEleveur::Nom},           {QStringLiteral("Pol"), &LigneEleveur::Pol},
    {QStringLiteral("NEleveur"), &LigneEleveur::NEleveur}, {QStringLiteral("Ind"), &LigneEleveur::Ind},
    {QStringLiteral("Tel"), &LigneEleveur::Tel},           {QStringLiteral("Bureau"), &LigneEleveur::Bureau},
    {QStringLiteral("Portable"), &LigneEleveur::Portable}, {QStringLiteral("Fax"), &LigneEleveur::Fax},
    {QStringLiteral("Adr1"), &LigneEleveur::Adr1},         {QStringLiteral("Adr2"), &LigneEleveur::Adr2},
    {QStringLiteral("CdP"), &LigneEleveur::CdP},           {QStringLiteral("Ville"), &LigneEleveur::Ville},
    {QStringLiteral("Pays"), &LigneEleveur::Pays},         {QStringLiteral("Mail"), &LigneEleveur::Mail},
    {QStringLiteral("NSoc"), &LigneEleveur::NSoc}};

// The selection's SELECT with `colonnes` of Eleveur.
QString clause(const Selection& s, int tri, const QString& colonnes) {
    // The club sort starts from Societe with a LEFT JOIN, so a club without breeders still gives a
    // row, its breeder fields null, while a breeder whose NSoc matches no club gives none. As soon
    // as a term filters on a breeder field, the rows of empty clubs drop out, since null satisfies
    // no term.
    QString sql = tri == TriSociete
                      ? QStringLiteral("SELECT Societe.NSoc AS NSocClub, Societe.NomSoc, ") + colonnes +
                            QStringLiteral(" FROM Societe LEFT JOIN Eleveur ON Societe.NSoc = "
                                           "Eleveur.NSoc")
                      : QStringLiteral("SELECT ") + colonnes + QStringLiteral(" FROM Eleveur");
    QStringList termes;
    terme(termes, s.Membre, QStringLiteral("Mbr"));
    terme(termes, s.Participant, QStringLiteral("Prt"));
    terme(termes, s.Eleveur, QStringLiteral("Eleveur"));
    terme(termes, s.Acheteur, QStringLiteral("Acheteur"));
    terme(termes, s.Tag1, QStringLiteral("Tag1"));
    terme(termes, s.Tag2, QStringLiteral("Tag2"));
    // JouA holds a letter and not a Yes/No value, so it cannot go through terme(): "A" answers Non
    // and "J" answers Oui.
    if (s.Jeune == Non) termes << QStringLiteral("(JouA='A')");
    if (s.Jeune == Oui) termes << QStringLiteral("(JouA='J')");
    if (!termes.isEmpty())
        sql += QStringLiteral(" WHERE (") + termes.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    return sql;
}

} // namespace

// Gives the SELECT without any order or final semicolon, so that the caller can append an ORDER BY
// such as that of OrdreTri.
QString ClauseSQL(const Selection& s, int tri) {
    return clause(s, tri, QStringLiteral("Eleveur.*"));
}

// The text begins with a space and ends with a semicolon, so it must be the last piece appended to
// the SELECT. The order must follow the two levels of groups that ArbreEleveurs::Ajoute builds for
// the same sort, because that method opens a group when the value changes from one row to the
// next.
QString OrdreTri(int tri) {
    switch (tri) {
    case TriPays:
        // The first two characters of the postal code are the second-level group of the tree;
        // sorting on the whole code would break up the order of names inside that group.
        return QStringLiteral(" ORDER BY Eleveur.Pays, substr(Eleveur.CdP, 1, 2), Eleveur.Nom;");
    case TriSociete:
        return QStringLiteral(" ORDER BY Societe.NomSoc, Eleveur.Nom;");
    default:
        return QStringLiteral(" ORDER BY Eleveur.Nom;");
    }
}

// A setting that is missing, not a number or outside 0 to 2 falls back to the sort by name: a
// stored 7 gives TriNom.
int TriLu(const QVariant& stocke) {
    bool ok = false;
    const int t = stocke.toInt(&ok);
    return ok && t >= 0 && t <= 2 ? t : TriNom;
}

// Rows come by name whatever `tri` is; here `tri` decides only whether the club columns are joined
// in.
std::vector<LigneEleveur> LitListe(dao::Database& db, const Selection& s, int tri) {
    return LitSelection(db, s, tri, QStringLiteral(" ORDER BY Nom"));
}

namespace {

// The selection's rows with the fields of `champs` (after CodeEle, in kChampsLigne's names), the
// others left null.
std::vector<LigneEleveur> litChamps(dao::Database& db, const Selection& s, int tri, const QString& ordre,
                                    const QStringList& champs) {
    std::vector<LigneEleveur> out;
    const bool club = tri == TriSociete;
    // CodeEle is put first here, so `champs` must not name it, and it must hold at least one
    // field, or the column list would end in a bare "Eleveur.".
    const QString colonnes =
        QStringLiteral("Eleveur.CodeEle, Eleveur.") + champs.join(QStringLiteral(", Eleveur."));
    dao::Lignes rs(db, clause(s, tri, colonnes) + ordre);
    // By position: the club sort puts NSocClub and NomSoc before the breeder's fields.
    const int premier = club ? 2 : 0;
    std::vector<QString LigneEleveur::*> membres;
    for (const QString& c : champs) membres.push_back(kMembres.at(c));
    while (rs.Suivante()) {
        LigneEleveur l;
        l.CodeEle = static_cast<int>(rs.Entier(premier));
        // The columns follow the order of `champs`. With the club sort and the fields Nom and CdP,
        // the row is NSocClub, NomSoc, CodeEle, Nom, CdP: `premier` is 2, so CdP, with i = 1, is
        // read at position 4.
        for (size_t i = 0; i < membres.size(); ++i) l.*membres[i] = rs.Texte(premier + 1 + int(i));
        if (club) {
            // The club's own number replaces the one read from Eleveur, which is null for a club
            // without breeders; the tree needs it to make that club's node.
            l.NSoc = rs.Texte(0);
            l.NomSoc = rs.Texte(1);
        }
        out.push_back(std::move(l));
    }
    return out;
}

} // namespace

std::vector<LigneEleveur> LitSelection(dao::Database& db, const Selection& s, int tri, const QString& ordre) {
    // mid(1) skips CodeEle, the first name of kChampsLigne, since litChamps selects it by itself.
    return litChamps(db, s, tri, ordre, kChampsLigne.mid(1));
}

// The fields not listed here stay null in these rows, so code that needs an address or a phone
// must read with LitSelection instead. A field that Ajoute starts to use has to be added to this
// list.
std::vector<LigneEleveur> LitArbre(dao::Database& db, const Selection& s, int tri) {
    return litChamps(db, s, tri, OrdreTri(tri),
                     {QStringLiteral("Nom"), QStringLiteral("CdP"), QStringLiteral("Pays"),
                      QStringLiteral("Mail"), QStringLiteral("NSoc")});
}

// The current key is set even when the node already exists, so that the children that follow hang
// from the right parent. If the values come as A, B, A, the third call makes no second node but
// points back to the first.
void ArbreEleveurs::groupe(std::vector<Noeud>& out, const QString& cle, const QString& parent,
                           const QString& texte, int niveau) {
    (niveau == 1 ? cle1_ : cle2_) = cle;
    if (cles_.contains(cle)) return;
    cles_.insert(cle);
    out.push_back({cle, parent, texte, niveau, 0});
}

// Returns just the nodes that this row adds, parents before children. Sorted by name, a first row
// "Bravo" with code 12 gives "LB" under "R", "MZZZZZZZBr" under "LB" and "K12" under that; a next
// row "Brune" with code 15 gives "K15" alone. "R" is never returned, so the caller must have the
// root in place. The object remembers the last groups, so one object serves one reading with one
// sort.
std::vector<Noeud> ArbreEleveurs::Ajoute(const LigneEleveur& l) {
    std::vector<Noeud> out;
    const bool aNom = !l.Nom.isNull();
    const QString initiale = l.Nom.left(1);
    switch (tri_) {
    case TriNom: {
        // This return leaves premier_ as it was, so if the first row has no name, the next named
        // one still opens both of its groups.
        if (!aNom) return out;
        const QString deux = l.Nom.left(2);
        const bool nouveau1 = premier_ || !egal(initiale, valeur1_);
        if (nouveau1) {
            valeur1_ = initiale;
            groupe(out, QStringLiteral("L") + initiale, QStringLiteral("R"), initiale, 1);
        }
        if (nouveau1 || !egal(deux, valeur2_)) {
            valeur2_ = deux;
            groupe(out, QStringLiteral("MZZZZZZZ") + deux, cle1_, deux, 2);
        }
        break;
    }
    case TriPays: {
        const QString pays = l.Pays;
        // Padding to two characters keeps the key built from country and prefix unambiguous,
        // because its last two characters are always the prefix. A breeder without postal code
        // goes under a group of two spaces.
        const QString dep = l.CdP.left(2).leftJustified(2, QLatin1Char(' '));
        const bool nouveau1 = premier_ || !egal(pays, valeur1_);
        if (nouveau1) {
            valeur1_ = pays;
            groupe(out, QStringLiteral("P") + pays, QStringLiteral("R"),
                   pays.isEmpty() ? QStringLiteral("Pas de Pays") : pays, 1);
        }
        // Two countries can share a prefix: after "59" in one country, a first "59" in the next
        // must open a new group although the text has not changed. The key holds the country as
        // well, so the two nodes stay distinct.
        if (nouveau1 || !egal(dep, valeur2_)) {
            valeur2_ = dep;
            groupe(out, QStringLiteral("M") + pays + dep, cle1_, dep, 2);
        }
        break;
    }
    default: {
        // Clubs are told apart by number, since two may bear the same name and their rows then
        // alternate in the sort. A club row without breeder still makes the club's node, but adds
        // nothing below it.
        const bool nouveau1 = premier_ || !egal(l.NSoc, valeur1_);
        if (nouveau1) {
            valeur1_ = l.NSoc;
            valeur2_.clear();
            // Without this, the first breeder of a club would hang from the previous club's group
            // whenever both names start with the same letter.
            cle2_.clear();
            groupe(out, QStringLiteral("P") + l.NSoc, QStringLiteral("R"),
                   l.NSoc.isEmpty() ? QStringLiteral("Pas de Société") : l.NomSoc, 1);
        }
        // A club's first named breeder starts its first group of initials.
        if (aNom && (cle2_.isEmpty() || !egal(initiale, valeur2_))) {
            valeur2_ = initiale;
            groupe(out, QStringLiteral("M") + l.NSoc + initiale, cle1_, initiale, 2);
        }
        break;
    }
    }
    premier_ = false;
    if (aNom) {
        // The key rests on the code and not the name, so a breeder who comes twice gets one node.
        // His parent is the second-level group that was set last, which is why the groups are
        // handled before this step.
        const QString cle = QStringLiteral("K") + QString::number(l.CodeEle);
        if (!cles_.contains(cle)) {
            cles_.insert(cle);
            out.push_back({cle, cle2_, l.Nom, 3, l.CodeEle});
        }
    }
    return out;
}

// ChercheTables sets the shared RsTables on the row found, so the three values must be read before
// any other search moves it. A part that is not found keeps its defaults, and so do all five when
// breeder numbers are not managed.
Parties PartiesNumero() {
    Parties p;
    if (!ModVOLYRA::GestionNEleveur) return p;
    for (int i = 0; i < 5; ++i) {
        if (!ModVOLYRA::ChercheTables(QStringLiteral("NE"), i)) continue;
        p[i].Legende = ModVOLYRA::RsTables.Value(QStringLiteral("Txt")).toString();
        p[i].Longueur = ModVOLYRA::RsTables.Value(QStringLiteral("Nbr")).toInt();
        p[i].Utilisee = ModVOLYRA::RsTables.Value(QStringLiteral("On")).toBool();
    }
    return p;
}

// Cuts the stored number by the lengths of the parts in use; an unused part takes no characters
// and stays empty. With parts of 2 and 3, "07123" gives "07" and "123", "071" gives "07" and
// "001", and "07" gives "07" and "000".
std::array<QString, 5> SepareNEleveur(const QString& stocke, const Parties& parties) {
    std::array<QString, 5> out;
    int pos = 0;
    for (int i = 0; i < 5; ++i) {
        if (!parties[i].Utilisee) continue;
        const int l = std::max(0, parties[i].Longueur);
        const QString morceau = stocke.mid(pos, l);
        if (morceau.isEmpty())
            out[i] = QString(l, QLatin1Char('0'));
        else if (ModVOLYRA::EstNumerique(morceau))
            out[i] = chiffresPartie(morceau, l);
        else
            out[i] = morceau;
        pos += l;
    }
    return out;
}

// The way back from SepareNEleveur. A numeric part is padded or cut to its length, but any other
// text goes in as typed, so the result can be longer than the sum of the lengths; EnregistreFiche
// refuses it beyond 10 characters.
QString ConstruitNEleveur(const std::array<QString, 5>& textes, const Parties& parties) {
    QString out;
    for (int i = 0; i < 5; ++i) {
        if (!parties[i].Utilisee) continue;
        out +=
            ModVOLYRA::EstNumerique(textes[i]) ? chiffresPartie(textes[i], parties[i].Longueur) : textes[i];
    }
    return out;
}

// Gives nothing when no breeder has this code. `parties` should be the same set that is later
// given to EnregistreFiche, since the number is cut and rebuilt by it.
std::optional<Fiche> LitFiche(dao::Database& db, int code, const Parties& parties) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Eleveur WHERE CodeEle = ?"),
                                         dao::dbOpenSnapshot, {code});
    if (rs.Eof()) return std::nullopt;
    Fiche f;
    f.Code = code;
    // The raw values are kept beside the formatted texts: EnregistreFiche hands them to ChangeOf
    // when this Fiche comes back as `chargee`.
    f.Stocke = dao::StoredValues(rs);
    f.DerPrt = dateTexte(rs.Value(QStringLiteral("DerPrt")));
    f.DerAchat = dateTexte(rs.Value(QStringLiteral("DerAchat")));
    f.Pol = texte(rs, QStringLiteral("Pol"));
    f.Nom = texte(rs, QStringLiteral("Nom"));
    f.Adr1 = texte(rs, QStringLiteral("Adr1"));
    f.Adr2 = texte(rs, QStringLiteral("Adr2"));
    f.CdP = texte(rs, QStringLiteral("CdP"));
    f.Ville = texte(rs, QStringLiteral("Ville"));
    f.Pays = texte(rs, QStringLiteral("Pays"));
    if (!rs.Value(QStringLiteral("Ind")).isNull())
        f.Ind = ModVOLYRA::FormatTelephone(texte(rs, QStringLiteral("Ind")), QStringLiteral("## ##"));
    const char* const phones[] = {"Tel", "Bureau", "Portable", "Fax"};
    for (int i = 0; i < 4; ++i)
        if (!rs.Value(QLatin1String(phones[i])).isNull())
            f.Num[i] = ModVOLYRA::FormatTelephone(texte(rs, QLatin1String(phones[i])), ModVOLYRA::MasqueTel);
    f.Mail = texte(rs, QStringLiteral("Mail"));
    f.Memo = texte(rs, QStringLiteral("Memo"));
    f.Mbr = rs.Value(QStringLiteral("Mbr")).toBool();
    f.Prt = rs.Value(QStringLiteral("Prt")).toBool();
    f.Tag1 = rs.Value(QStringLiteral("Tag1")).toBool();
    f.Tag2 = rs.Value(QStringLiteral("Tag2")).toBool();
    f.Eleveur = rs.Value(QStringLiteral("Eleveur")).toBool();
    f.Acheteur = rs.Value(QStringLiteral("Acheteur")).toBool();
    f.Achat = rs.Value(QStringLiteral("Achat")).toBool();
    // Anything other than "A", a null included, shows the breeder as young.
    f.Jeune = texte(rs, QStringLiteral("JouA")).compare(QLatin1String("A"), Qt::CaseInsensitive) != 0;
    f.NSoc = rs.Value(QStringLiteral("NSoc"));
    f.VerrouEleveur = f.Prt && f.Eleveur;
    f.VerrouAcheteur = f.Achat;
    // Purchases are counted only for a breeder marked as buyer, which spares the query for the
    // others. Supprimable is thus a first indication; RefusSuppression also looks at the
    // registrations and counts the sales whatever the mark says.
    const bool achats =
        f.Acheteur &&
        db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Ventes WHERE CodeAch = ?"), {code}).toInt() > 0;
    f.Supprimable = !f.Prt && !achats;
    if (ModVOLYRA::GestionNEleveur && !rs.Value(QStringLiteral("NEleveur")).isNull())
        f.Parties = SepareNEleveur(texte(rs, QStringLiteral("NEleveur")), parties);
    // Grp holds the code of the group leader, 0 for none, while the Fiche carries his name;
    // ValeursFiche turns the name back into the code.
    const int grp = rs.Value(QStringLiteral("Grp")).toInt();
    if (grp > 0)
        f.Groupe = db.Scalar(QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle = ?"), {grp}).toString();
    return f;
}

namespace {

// The Eleveur fields the record frame writes, in the order of ValeursFiche().
const QStringList& ChampsFiche() {
    // The order binds this list to ValeursFiche: both ways of saving pair name and value by
    // position, so a field added or moved in one and not the other would send the following values
    // to the wrong columns.
    static const QStringList c{"Pol",     "Nom",      "Adr1",     "Adr2", "CdP",  "Ville", "Pays",    "Ind",
                               "Tel",     "Bureau",   "Portable", "Fax",  "Grp",  "Mbr",   "Tag1",    "Tag2",
                               "Eleveur", "Acheteur", "Memo",     "Mail", "JouA", "NSoc",  "NEleveur"};
    return c;
}
// Labels by field name, handed to EcritChangements. The two dates are here although ChampsFiche()
// lacks them, since they join the changes when DatesModifiees is set.
const std::map<QString, QString>& LibellesFiche() {
    static const std::map<QString, QString> l{{"Pol", "Politesse"},
                                              {"Nom", "Nom"},
                                              {"Adr1", "Adresse"},
                                              {"Adr2", "Adresse 2"},
                                              {"CdP", "Code Postal"},
                                              {"Ville", "Ville"},
                                              {"Pays", "Pays"},
                                              {"Ind", "Indicatif"},
                                              {"Tel", "Téléphone"},
                                              {"Bureau", "Bureau"},
                                              {"Portable", "Portable"},
                                              {"Fax", "Fax"},
                                              {"Grp", "Groupage"},
                                              {"Mbr", "Membre"},
                                              {"Tag1", "Tag1"},
                                              {"Tag2", "Tag2"},
                                              {"Eleveur", "Eleveur"},
                                              {"Acheteur", "Acheteur"},
                                              {"Memo", "Mémo"},
                                              {"Mail", "Mail"},
                                              {"JouA", "Jeune"},
                                              {"NSoc", "Société"},
                                              {"NEleveur", "N° Eleveur"},
                                              {"DerPrt", "Dernière participation"},
                                              {"DerAchat", "Dernier achat"}};
    return l;
}

// What the frame `f` writes into the fields of ChampsFiche(): texts trimmed, phones through the
// mask, the group leader by his name (0 for none or unknown), the breeder number from its parts.
QVariantList ValeursFiche(dao::Database& db, const Fiche& f, const Parties& parties) {
    // A text that is too long is not reported from here: `refus` is dropped, because
    // EnregistreFiche has already made the same test on the Fiche to be saved. The conversions are
    // applied alike to the loaded and the edited Fiche, so a field the user left alone gives the
    // same value on both sides.
    QString refus;
    int chef = 0;
    if (!f.Groupe.isEmpty())
        chef = db.Scalar(QStringLiteral("SELECT CodeEle FROM Eleveur WHERE Nom = ?"), {f.Groupe}).toInt();
    QVariantList v{f.Pol, f.Nom.trimmed(),   f.Adr1.trimmed(), f.Adr2.trimmed(),
                   f.CdP, f.Ville.trimmed(), f.Pays.trimmed(), telephone(f.Ind, 4, false, refus)};
    // With the mask on, a zero read from Bureau, Portable or Fax is saved as an empty text; Tel,
    // the first of the four, keeps its "0".
    for (int i = 0; i < 4; ++i) v << telephone(f.Num[i], 10, i > 0, refus);
    v << chef << f.Mbr << f.Tag1 << f.Tag2 << f.Eleveur << f.Acheteur << f.Memo << f.Mail.trimmed()
      << (f.Jeune ? QStringLiteral("J") : QStringLiteral("A")) << (f.NSoc.isNull() ? QVariant(1) : f.NSoc)
      << (ModVOLYRA::GestionNEleveur ? ConstruitNEleveur(f.Parties, parties) : QString());
    return v;
}

} // namespace

// The checks come first and the first one that fails returns its message with nothing written.
// Then there are three ways: a new breeder is inserted and completed, an existing one without
// `chargee` has all the fields of the frame written, and one with `chargee` has only his changes
// written. Code is filled in after the Commit.
Enregistrement EnregistreFiche(dao::Database& db, const Fiche& f, const Parties& parties,
                               const Fiche* chargee) {
    Enregistrement r;
    const QString nom = f.Nom.trimmed();
    const QString mail = f.Mail.trimmed();
    // The duplicate tests leave out the row with this code; otherwise saving a breeder again would
    // be refused because of his own name or number.
    const int codeAffiche = f.Nouveau ? 0 : f.Code;
    if (nom.isEmpty()) return {QStringLiteral("Nom Eleveur Obligatoire")};
    if (f.Pol.isEmpty()) return {QStringLiteral("Code Politesse Obligatoire")};
    if (mail.size() >= 2 && !ModVOLYRA::ControleMail(mail)) return {QStringLiteral("Adresse mail invalide")};

    // A name that differs only by letter case or accents is the same name.
    {
        // The key comes from sansAccents, which SQL does not know, so the names of the whole table
        // are read and compared here.
        const QString cle = sansAccents(nom);
        dao::Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT CodeEle, Nom FROM Eleveur"), dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            if (rs.Value(QStringLiteral("CodeEle")).toInt() != codeAffiche &&
                sansAccents(rs.Value(QStringLiteral("Nom")).toString()) == cle)
                return {QStringLiteral("Ce Nom Existe Déja : ") + nom};
    }

    const QString numero = ModVOLYRA::GestionNEleveur ? ConstruitNEleveur(f.Parties, parties) : QString();
    // A number for which ValeurEnTete gives "0" is not tested, so several breeders may share it.
    if (ModVOLYRA::ValeurEnTete(numero) != QLatin1String("0")) {
        dao::Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle <> ? AND NEleveur = ?"),
                             dao::dbOpenSnapshot, {codeAffiche, numero});
        if (!rs.Eof())
            return {QStringLiteral("Ce N° Eleveur (") + numero + QStringLiteral(") existe déja sur ") +
                    texte(rs, QStringLiteral("Nom")).trimmed()};
    }

    int chef = 0;
    if (!f.Groupe.isEmpty()) {
        // A leader's name that is not found stops the save here, whereas ValeursFiche would
        // quietly turn it into 0.
        const QVariant c = db.Scalar(QStringLiteral("SELECT CodeEle FROM Eleveur WHERE Nom = ?"), {f.Groupe});
        if (c.isNull()) return {QStringLiteral("Eleveur Groupage Inconnu")};
        chef = c.toInt();
    }

    // Values longer than their fields are refused before anything is written.
    if (numero.size() > 10)
        return {QStringLiteral("Le numéro d'éleveur (") + numero + QStringLiteral(") dépasse 10 caractères")};
    // The five texts share `refus`, so one that is too long is enough to stop the save.
    QString refus;
    const QString ind = telephone(f.Ind, 4, false, refus);
    std::array<QString, 4> num;
    for (int i = 0; i < 4; ++i) num[i] = telephone(f.Num[i], 10, i > 0, refus);
    if (!refus.isEmpty()) return {refus};

    try {
        // A new code, the recoding of linked tables and the fields themselves are written in one
        // transaction; the path with `chargee` and the other one each end with their own Commit.
        dao::Transaction t(db, true);
        int code = f.Code;
        int grpAvant = 0;
        bool prt = false;
        if (f.Nouveau) {
            code = ModVOLYRA::NouveauNumEleveur();
            // Puts in the key and starting values; the full UPDATE further down completes the row,
            // since a new breeder never takes the branch with `chargee`. The two dates must be
            // given here because ChampsFiche() does not hold them.
            db.Execute(QStringLiteral(
                           "INSERT INTO Eleveur (CodeEle, Nom, Pol, JouA, NSoc, Grp, Mbr, Prt, Tag1, Tag2, "
                           "Eleveur, Acheteur, Achat, DerPrt, DerAchat) "
                           "VALUES (?, ?, ?, 'A', ?, 0, 0, 0, 0, 0, -1, 0, 0, ?, ?)"),
                       {code, nom, f.Pol, f.NSoc.isNull() ? QVariant(1) : f.NSoc, dateDe(f.DerPrt),
                        dateDe(f.DerAchat)},
                       dao::dbFailOnError);
        } else {
            dao::Recordset rs =
                db.OpenRecordset(QStringLiteral("SELECT Grp, Prt FROM Eleveur WHERE CodeEle = ?"),
                                 dao::dbOpenSnapshot, {code});
            // The breeder was deleted after he was loaded. Error 3021 is not the one the catch
            // below turns into a message, so it goes on to the caller.
            if (rs.Eof()) throw dao::Error(3021, ModVOLYRA::AvisSupprime(nom));
            grpAvant = rs.Value(QStringLiteral("Grp")).toInt();
            prt = rs.Value(QStringLiteral("Prt")).toBool();
            rs.Close();
            // A breeder stored under code 0 gets a real one at his first save, and the rows that
            // name him by 0 must follow in the same transaction or they would lose him. From here
            // on `code` is the new one, which the later statements use, and Recode tells the
            // caller of the change.
            if (code == 0) {
                code = ModVOLYRA::NouveauNumEleveur();
                db.Execute(QStringLiteral("UPDATE Eleveur SET CodeEle = ? WHERE CodeEle = 0"), {code},
                           dao::dbFailOnError);
                for (const char* table : TablesDuCode)
                    if (db.HasTable(QLatin1String(table)))
                        db.Execute(QStringLiteral("UPDATE %1 SET CodeEle = ? WHERE CodeEle = 0")
                                       .arg(QLatin1String(table)),
                                   {code}, dao::dbFailOnError);
                for (const char* table : TablesAcheteur)
                    db.Execute(QStringLiteral("UPDATE %1 SET CodeAch = ? WHERE CodeAch = 0")
                                   .arg(QLatin1String(table)),
                               {code}, dao::dbFailOnError);
                r.Recode = true;
            }
            // With `chargee` the dates go through the list of changes instead, so that they too
            // are compared with what was loaded.
            if (f.DatesModifiees && !chargee)
                db.Execute(QStringLiteral("UPDATE Eleveur SET DerPrt = ?, DerAchat = ? WHERE CodeEle = ?"),
                           {dateDe(f.DerPrt), dateDe(f.DerAchat), code}, dao::dbFailOnError);
        }
        // The record frame owns the fields of ChampsFiche() and the two dates; a breeder loaded
        // here gets only what the user changed since the load, since another station may have saved
        // him meanwhile (its record window, the desk setting Acheteur at an invoice's end, the
        // registration setting Prt and DerPrt, which this frame never writes).
        if (chargee && !f.Nouveau) {
            // Both lists are in the order of ChampsFiche(). If the user altered just the town, the
            // pairs at index 5 differ and the others are equal.
            const QVariantList lus = ValeursFiche(db, *chargee, parties);
            const QVariantList saisis = ValeursFiche(db, f, parties);
            std::vector<dao::FieldChange> changes;
            for (int i = 0; i < ChampsFiche().size(); ++i)
                changes.push_back(dao::ChangeOf(chargee->Stocke, ChampsFiche()[i], lus[i], saisis[i]));
            if (f.DatesModifiees)
                for (const auto& [champ, lu, saisi] : {std::tuple{"DerPrt", chargee->DerPrt, f.DerPrt},
                                                       std::tuple{"DerAchat", chargee->DerAchat, f.DerAchat}})
                    changes.push_back(dao::ChangeOf(chargee->Stocke, QString::fromLatin1(champ), dateDe(lu),
                                                    dateDe(saisi)));
            const ModVOLYRA::Reecriture e = ModVOLYRA::EcritChangements(db, QStringLiteral("Eleveur"),
                                                                        {{QStringLiteral("CodeEle"), code}},
                                                                        changes, nom, LibellesFiche());
            // Thrown before the Commit, like the missing row above, so a breeder deleted meanwhile
            // is not reported as saved.
            if (e.supprimee) throw dao::Error(3021, e.avis);
            // His registration follows the group only when this save changed it.
            if (prt && e.ecrits.contains(QStringLiteral("Grp")))
                db.Execute(QStringLiteral("UPDATE InsEnt SET Grp = ? WHERE CodeEle = ?"), {chef, code},
                           dao::dbFailOnError);
            // A notice can come with a save that succeeded, so the caller has to show Avis even
            // when Code is set.
            r.Avis = e.avis;
            t.Commit();
            r.Code = code;
            return r;
        }
        // The previous group was read inside this transaction. For a new breeder `prt` is still
        // false, so no registration is touched.
        if (prt && grpAvant != chef)
            db.Execute(QStringLiteral("UPDATE InsEnt SET Grp = ? WHERE CodeEle = ?"), {chef, code},
                       dao::dbFailOnError);
        // One placeholder per field in the order of ValeursFiche, then the code last for the
        // WHERE.
        QStringList sets;
        for (const QString& c : ChampsFiche()) sets << c + QStringLiteral(" = ?");
        db.Execute(QStringLiteral("UPDATE Eleveur SET ") + sets.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE CodeEle = ?"),
                   ValeursFiche(db, f, parties) + QVariantList{code}, dao::dbFailOnError);
        t.Commit();
        r.Code = code;
    } catch (const dao::Error& e) {
        // 3022 is the DAO error for a duplicate in a unique index. The tests above ran before the
        // transaction, so another station can have taken the name or number since; the error does
        // not say which, hence a message that names both.
        if (e.Number() != 3022) throw;
        return {QStringLiteral("Ce Nom Existe Déja\r\nOU\r\nLe numéro d'éleveur existe déja")};
    }
    return r;
}

// An empty text means that deletion is allowed. InsEnt is looked at besides Prt, because a
// registration row can exist while the flag is at No.
QString RefusSuppression(dao::Database& db, int code) {
    if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Eleveur WHERE CodeEle = ? AND Prt <> 0"), {code})
            .toInt() > 0)
        return QStringLiteral("Suppression impossible : cet éleveur participe à l'exposition");
    if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM InsEnt WHERE CodeEle = ?"), {code}).toInt() > 0)
        return QStringLiteral("Suppression impossible : cet éleveur a une inscription");
    if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Ventes WHERE CodeAch = ?"), {code}).toInt() > 0)
        return QStringLiteral("Suppression impossible : cet éleveur a des achats");
    return {};
}

// The test is made again inside the transaction, whatever Supprimable said when the record was
// loaded, since a sale or registration may have been added meanwhile.
QString SupprimeEleveur(dao::Database& db, int code) {
    dao::Transaction t(db, true);
    const QString refus = RefusSuppression(db, code);
    if (!refus.isEmpty()) return refus;
    db.Execute(QStringLiteral("DELETE FROM Eleveur WHERE CodeEle = ?"), {code}, dao::dbFailOnError);
    t.Commit();
    return {};
}

std::vector<int> EleveursAPurger(dao::Database& db, const QDate& limite) {
    std::vector<int> out;
    // The order by code matters: Purge compares this list with the one it is given element by
    // element.
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT CodeEle FROM Eleveur WHERE ") +
                                             ConditionPurge + QStringLiteral(" ORDER BY CodeEle"),
                                         dao::dbOpenSnapshot, parametresPurge(limite));
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs.Value(0).toInt());
    return out;
}

// `liste` is what EleveursAPurger gave earlier for the same limit. If it has changed, nothing is
// deleted and -1 comes back: with {4, 9} given and breeder 9 now a buyer, the new list is {4} and
// the purge stops. The caller must then list again.
int Purge(dao::Database& db, const QDate& limite, const std::vector<int>& liste) {
    dao::Transaction t(db, true);
    if (EleveursAPurger(db, limite) != liste) return -1;
    const QString sql = QStringLiteral("DELETE FROM Eleveur WHERE ") + ConditionPurge;
    ModGestionErr::EcritLog(QStringLiteral("Epuration Eleveur ") + QString::number(liste.size()));
    ModGestionErr::EcritLog(sql + QStringLiteral(" [") + limite.toString(Qt::ISODate) + QLatin1Char(']'));
    const int n = db.Execute(sql, parametresPurge(limite), dao::dbFailOnError);
    // A second guard: a number of deleted rows that differs from the list leaves without Commit.
    if (n != static_cast<int>(liste.size())) return -1;
    t.Commit();
    return n;
}

// Five years back; from 29 February Qt goes to the 28th, so 29/02/2024 gives 28/02/2019.
QDate LimiteProposee(const QDate& aujourdhui) {
    return aujourdhui.addYears(-5);
}

void RemiseAZero(dao::Database& db, int item) {
    static const char* const champs[] = {"Mbr", "Tag1", "Tag2"};
    // An index out of range is brought to the nearest field: -1 resets Mbr and 5 resets Tag2. The
    // column name thus comes from this fixed list, as a placeholder cannot stand for a column.
    const QString c = QLatin1String(champs[std::clamp(item, 0, 2)]);
    db.Execute(QStringLiteral("UPDATE Eleveur SET %1 = 0 WHERE (%1=-1);").arg(c), {}, dao::dbFailOnError);
}

// ---- Lists of the window -----------------------------------------------------------------------

std::vector<Club> LitClubs(dao::Database& db) {
    // NSoc stays a QVariant, the type in which the Fiche carries its club.
    std::vector<Club> v;
    for (dao::Recordset rs = db.OpenRecordset(
             QStringLiteral("SELECT NSoc, NomSoc FROM Societe ORDER BY NomSoc"), dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        v.push_back({rs.Value(0), rs.Value(1).toString()});
    return v;
}

int NombreEleveurs(dao::Database& db) {
    return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Eleveur")).toInt();
}

// Finds the breeder whom EnregistreFiche would give a new code at his next save. A null name gives
// the same answer as no such breeder.
std::optional<QString> NomEleveurCodeZero(dao::Database& db) {
    const QVariant nom = db.Scalar(QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle = 0"));
    if (nom.isNull()) return std::nullopt;
    return nom.toString();
}

} // namespace VolyraBreeders
