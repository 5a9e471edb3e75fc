/*
 * Reads, lists and changes the races of table Animaux, and keeps in step the code and order that
 * the cages in InsDet hold for their race. A Selection is turned into SQL in one place,
 * RequeteAnimaux: the flat list runs its full query, while the tree and the bulk updates take its
 * WHERE part alone, so they all reach the same races. The single-race changes check their input
 * first, then open a transaction for the checks that need the database and for the writes, with
 * Commit as the last step. A refusal comes back as a text for the user, and an empty text means
 * the change was made.
 */
#include "app/races/animaux.h"

#include "app/tables/lignes.h"
#include "core/common/gestionerr.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace VolyraRaces {

namespace {

// The order matters: raceDe pairs these columns by index with the four name fields of Race.
const QString Noms[] = {QStringLiteral("Nom"), QStringLiteral("Nom2"), QStringLiteral("Nom3"),
                        QStringLiteral("Nom4")};

// Compares with '0' to '9' rather than asking for any Unicode digit. The code stays text, so
// "010203" keeps its leading zero, which the category lookups on its first characters need.
bool sixChiffres(const QString& code) {
    if (code.size() != 6) return false;
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Reads the current row by column name, so it also serves the joined query of ArbreRaces, whose
// extra columns it ignores. A Null becomes an empty text or 0; for the names, Champion and Image,
// ChampsNuls records the column so that a Null can still be told from a real empty value.
Race raceDe(const dao::Recordset& rs) {
    Race r;
    r.CodeAni = rs.Value(QStringLiteral("CodeAni")).toString();
    QString* noms[] = {&r.Nom, &r.Nom2, &r.Nom3, &r.Nom4};
    for (int i = 0; i < 4; ++i) {
        const QVariant v = rs.Value(Noms[i]);
        if (v.isNull()) r.ChampsNuls << Noms[i];
        *noms[i] = v.toString();
    }
    r.Taille = rs.Value(QStringLiteral("Taille")).toString();
    const QVariant champion = rs.Value(QStringLiteral("Champion"));
    if (champion.isNull()) r.ChampsNuls << QStringLiteral("Champion");
    r.Champion = champion.toInt();
    r.Tri = rs.Value(QStringLiteral("Tri")).toBool();
    const QVariant image = rs.Value(QStringLiteral("Image"));
    if (image.isNull()) r.ChampsNuls << QStringLiteral("Image");
    r.Image = image.toString();
    return r;
}

// The order of the selection.
QString ordre(const Selection& sel) {
    // The group column comes first because ArbreRaces opens a group whenever that value changes
    // from one row to the next.
    return (sel.groupe == Selection::ParTaille ? QStringLiteral("Taille") : QStringLiteral("Champion")) +
           (sel.tri == Selection::ParNom ? QStringLiteral(", Nom, Nom2;") : QStringLiteral(", CodeAni;"));
}

void execute(dao::Database& db, const Requete& r) {
    db.Execute(r.sql, r.params, dao::dbFailOnError);
}

} // namespace

// For the log and messages: the values follow the SQL in brackets and are not put in place of the
// question marks, as in "... WHERE CodeAni = ? [010203]".
QString Requete::texte() const {
    QStringList valeurs;
    for (const QVariant& v : params) valeurs << v.toString();
    return valeurs.isEmpty() ? sql : sql + QStringLiteral(" [") + valeurs.join(QStringLiteral("; ")) + ']';
}

// True when the filter occurs in at least one of the four names. The same pattern is bound once
// per column, so each filter brings four parameters, and the outer parentheses keep the ORs
// together when the caller joins conditions with AND.
Requete ConditionNom(const QString& filtre) {
    const QString jet = QLatin1Char('*') + filtre + QLatin1Char('*');
    QString like;
    // A Jet class ("[a-c]") or "#" has no LIKE form: the engine's Jet match takes it.
    const bool parLike = dao::LikeFromJet(jet, like);
    QStringList termes;
    Requete r;
    for (const QString& nom : Noms) {
        termes << (parLike ? nom + QStringLiteral(" LIKE ? ESCAPE '\\'")
                           : QStringLiteral("jetlike(%1, ?)").arg(nom));
        r.params << (parLike ? like : jet);
    }
    r.sql = QLatin1Char('(') + termes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return r;
}

// With conditionSeule, returns just the WHERE part, with a space at both ends so that callers can
// glue SQL around it, or an empty text when nothing restricts the selection. Example: AleNon with
// the filters "bleu", "", "rouge" gives Tri = 0 AND one name condition with four parameters;
// "rouge" is not used.
Requete RequeteAnimaux(const Selection& sel, bool conditionSeule) {
    QStringList conditions;
    Requete r;
    if (sel.aleatoire == Selection::AleNon) conditions << QStringLiteral("Tri = 0");
    if (sel.aleatoire == Selection::AleOui) conditions << QStringLiteral("Tri <> 0");
    for (const QString& filtre : sel.filtres) {
        if (filtre.isEmpty()) break; // a filter counts only when those before it are given
        const Requete c = ConditionNom(filtre);
        conditions << c.sql;
        // Appended in the same order as the conditions, since the question marks are matched by
        // position; the Tri conditions have none.
        r.params << c.params;
    }
    const QString where = conditions.isEmpty()
                              ? QString()
                              : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")) + ' ';
    if (conditionSeule) {
        r.sql = where;
        return r;
    }
    r.sql = QStringLiteral("SELECT * FROM Animaux") + where + QStringLiteral(" ORDER BY ") + ordre(sel);
    return r;
}

// No value means that no race has this code; the callers use that to test for existence as well as
// to read.
std::optional<Race> LitRace(dao::Database& db, const QString& code) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Animaux WHERE CodeAni = ?"),
                                         dao::dbOpenSnapshot, {code});
    if (rs.Eof()) return std::nullopt;
    return raceDe(rs);
}

std::vector<Race> ListeRaces(dao::Database& db, const Selection& sel) {
    const Requete r = RequeteAnimaux(sel, false);
    std::vector<Race> out;
    dao::Recordset rs = db.OpenRecordset(r.sql, dao::dbOpenSnapshot, r.params);
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(raceDe(rs));
    return out;
}

// Blank names leave no empty dash: code 010203 with Nom "Canari", Nom2 blank and Nom3 "Jaune"
// gives "010203 - Canari - Jaune".
QString TexteRace(const Race& r) {
    QString t = r.CodeAni + QStringLiteral(" - ") + r.Nom.trimmed();
    for (const QString* n : {&r.Nom2, &r.Nom3, &r.Nom4})
        if (!n->trimmed().isEmpty()) t += QStringLiteral(" - ") + n->trimmed();
    return t;
}

// No value means an unknown category; an empty text means a category without a name. The first
// query gives Null in both cases, hence the second one.
std::optional<QString> NomCategorie(dao::Database& db, const QString& code) {
    const QVariant v = db.Scalar(QStringLiteral("SELECT NomCat FROM Categorie WHERE CodeCat = ?"), {code});
    if (v.isNull()) {
        // A row whose name is empty still exists.
        if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Categorie WHERE CodeCat = ?"), {code}).toInt() ==
            0)
            return std::nullopt;
    }
    return v.toString();
}

// Builds four levels under the root: order or size, first character, first two characters, race.
// Parents are added before their children. With order 3 and code 010203, sorted by code, the keys
// are N3, P30, P3001 and K010203. On return nombre holds the count of rows handled.
std::vector<Noeud> ArbreRaces(dao::Database& db, const Selection& sel, int& nombre,
                              const std::function<bool(int, int)>& parRace) {
    std::vector<Noeud> arbre;
    QSet<QString> cles;
    auto ajoute = [&](const QString& cle, const QString& parent, const QString& texte, bool deplie,
                      const QColor& couleur = QColor()) {
        // The first node with a key wins. Sorted by name in order 3, a race with an empty Nom
        // gives the key P3 for both character levels; the second is dropped and the race hangs
        // under the first.
        if (cles.contains(cle)) return;
        cles.insert(cle);
        arbre.push_back({cle, parent, texte, deplie, couleur});
    };
    ajoute(QStringLiteral("R"), QString(), QStringLiteral("Animaux"), true);
    nombre = 0;
    // One query: each race with the categories of its first one and two characters and the text of
    // its size, which the groups it opens show.
    const Requete condition = RequeteAnimaux(sel, true);
    // LEFT JOINs keep a race whose category or size is missing from its table; an inner join would
    // drop it from the tree.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Animaux.*, c1.CodeCat AS Cat1, c1.NomCat AS NomCat1, c2.CodeCat AS Cat2, "
                       "c2.NomCat AS NomCat2, tc.Arg AS ArgTaille, tc.Txt AS TxtTaille FROM Animaux "
                       "LEFT JOIN Categorie c1 ON c1.CodeCat = substr(Animaux.CodeAni, 1, 1) "
                       "LEFT JOIN Categorie c2 ON c2.CodeCat = substr(Animaux.CodeAni, 1, 2) "
                       "LEFT JOIN Tables tc ON tc.Pos = 'TC' AND tc.Arg = COALESCE(Animaux.Taille, '')") +
            condition.sql + QStringLiteral(" ORDER BY ") + ordre(sel),
        dao::dbOpenSnapshot, condition.params);
    // Tests the code column, which is Null only when the join found no category; a category with a
    // Null name still gives a value, an empty text.
    const auto categorie = [&rs](const char* code, const char* nom) -> std::optional<QString> {
        if (rs.Value(QLatin1String(code)).isNull()) return std::nullopt;
        return rs.Value(QLatin1String(nom)).toString();
    };
    const int total = static_cast<int>(rs.RecordCount());
    const bool parCode = sel.tri == Selection::ParCode;
    std::optional<QString> groupe, p1, p2;
    for (; !rs.Eof(); rs.MoveNext()) {
        const Race r = raceDe(rs);
        ++nombre;
        const QString valeur = sel.groupe == Selection::ParOrdre ? QString::number(r.Champion) : r.Taille;
        if (!groupe || *groupe != valeur) {
            groupe = valeur;
            ajoute(QLatin1Char('N') + valeur, QStringLiteral("R"),
                   sel.groupe == Selection::ParOrdre
                       ? QStringLiteral("Ordre : ") + valeur
                       : QStringLiteral("Taille : ") + valeur + ' ' +
                             (rs.Value(QStringLiteral("ArgTaille")).isNull()
                                  ? QStringLiteral("ERREUR Taille non trouvé")
                                  : rs.Value(QStringLiteral("TxtTaille")).toString()),
                   true);
            // Forces the next level to open again in the new group. If order 3 ends with 010203
            // and order 4 starts with 010300, the first character is the same, and without the
            // reset the nodes P40 and P4001 would not be created for the race to hang on.
            // Resetting p1 leads to the reset of p2 below.
            p1.reset();
        }
        const QString tri = parCode ? r.CodeAni : r.Nom;
        if (!p1 || dao::CompareText(*p1, tri.left(1)) != 0) {
            p1 = tri.left(1);
            QString texte = *p1;
            // Category names are shown only when sorting by code, because the joins match the
            // characters of the code, not those of the name.
            if (parCode)
                if (const auto nom = categorie("Cat1", "NomCat1")) texte += QStringLiteral(" - ") + *nom;
            ajoute(QLatin1Char('P') + *groupe + *p1, QLatin1Char('N') + *groupe, texte, false);
            p2.reset();
        }
        if (!p2 || dao::CompareText(*p2, tri.left(2)) != 0) {
            p2 = tri.left(2);
            QString texte = *p2;
            if (parCode)
                if (const auto nom = categorie("Cat2", "NomCat2")) texte += QStringLiteral(" - ") + *nom;
            ajoute(QLatin1Char('P') + *groupe + *p1 + *p2, QLatin1Char('P') + *groupe + *p1, texte, false);
        }
        ajoute(QLatin1Char('K') + r.CodeAni, QLatin1Char('P') + *groupe + *p1 + *p2, TexteRace(r), false,
               r.Tri ? CouleurTri : CouleurSansTri);
        // The caller can stop the loading by returning false; the tree built so far is returned,
        // with the current race included in it and in nombre.
        if (parRace && !parRace(nombre, total)) break;
    }
    return arbre;
}

// Creates or updates a race from the form. Each refusal returns before Commit with its message
// set; an empty message means saved. The checks go from the form alone to those that read the
// database.
ResultatSauve EnregistreRace(dao::Database& db, const Fiche& f, bool creation) {
    ResultatSauve res;
    auto refus = [&](const QString& m) {
        res.message = m;
        return res;
    };
    if (!sixChiffres(f.CodeAni)) return refus(QStringLiteral("Le Code DOIT être de 6 chiffres"));
    std::array<QString, 4> noms;
    for (int i = 0; i < 4; ++i) noms[static_cast<size_t>(i)] = f.Noms[static_cast<size_t>(i)].trimmed();
    if (noms[0].isEmpty()) return refus(QStringLiteral("Nom Animal Obligatoire"));
    dao::Transaction t(db, true);
    // Only the first character is the size code, so a form text such as "M moyen" is looked up and
    // stored as "M".
    const QString taille = f.Taille.left(1);
    const auto ligne = VolyraTables::LitLigne(db, QStringLiteral("TC"), taille);
    if (taille.isEmpty() || !ligne)
        return refus(QStringLiteral("Taille n'existe pas.\r\nVoir Maintenance Tables Taille"));
    if (ligne->On)
        return refus(QStringLiteral("Taille en cours de suppression.\r\nVoir Maintenance Tables Taille"));
    bool numerique = false;
    // Spaces around the number are accepted. The range is that of a 16-bit integer: "40000" is
    // refused although it converts, and so are "3.5" and an empty text, which do not.
    const int champion = f.Champion.trimmed().toInt(&numerique);
    if (!numerique || champion < -32768 || champion > 32767)
        return refus(QStringLiteral("Ordre n'est pas numérique"));
    // Nom and Nom2 together identify a race; Nom3 and Nom4 do not count. An empty Nom2 also
    // matches a stored Null, which is why its value is bound twice. The code is then compared so
    // that a race saved again is not refused because of its own row.
    const QVariant autre = db.Scalar(
        QStringLiteral(
            "SELECT CodeAni FROM Animaux WHERE Nom = ? AND (Nom2 = ? OR (Nom2 IS NULL AND ? = ''))"),
        {noms[0], noms[1], noms[1]});
    if (!autre.isNull() && dao::CompareText(autre.toString(), f.CodeAni) != 0)
        return refus(QStringLiteral("Ce Nom Existe Déja"));
    const std::optional<Race> stockee = LitRace(db, f.CodeAni);
    // One list serves both statements: CodeAni is last because it closes the INSERT columns and is
    // also the WHERE value of the UPDATE. Keep the three orders identical.
    const QVariantList valeurs{noms[0],  noms[1], noms[2], noms[3],  taille,
                               champion, f.Tri,   f.Image, f.CodeAni};
    if (creation) {
        if (stockee) return refus(QStringLiteral("Ce Code Existe Déja"));
        db.Execute(QStringLiteral("INSERT INTO Animaux (Nom, Nom2, Nom3, Nom4, Taille, Champion, Tri, Image, "
                                  "CodeAni) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   valeurs, dao::dbFailOnError);
    } else {
        // Another station may have deleted it meanwhile.
        if (!stockee) return refus(QStringLiteral("Animal n'existe plus"));
        // The cages carry their own Champion, so a new order is passed on to them in the same
        // transaction as the race.
        if (dao::CompareText(QString::number(stockee->Champion), f.Champion) != 0) {
            MajChampion(db, stockee->CodeAni, champion);
            res.championChange = true;
        }
        db.Execute(QStringLiteral("UPDATE Animaux SET Nom = ?, Nom2 = ?, Nom3 = ?, Nom4 = ?, Taille = ?, "
                                  "Champion = ?, Tri = ?, Image = ? WHERE CodeAni = ?"),
                   valeurs, dao::dbFailOnError);
    }
    t.Commit();
    return res;
}

int CagesDeRace(dao::Database& db, const QString& code) {
    return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM InsDet WHERE CodeAni = ?"), {code}).toInt();
}

QString SupprimeRace(dao::Database& db, const QString& code) {
    dao::Transaction t(db, true);
    // Checked again now: another station may have registered a cage since the race was shown.
    if (CagesDeRace(db, code) > 0)
        return QStringLiteral("Des cages inscrites utilisent cette race.\nSuppression impossible");
    // No row deleted means that the race was already gone, which is reported rather than taken as
    // success.
    if (db.Execute(QStringLiteral("DELETE FROM Animaux WHERE CodeAni = ?"), {code}, dao::dbFailOnError) == 0)
        return QStringLiteral("Animal n'existe plus");
    t.Commit();
    return {};
}

// Replaces the start of the code by at most two characters of the prefix and keeps the rest. For
// 010203, prefix "45" or "456" gives 450203 and prefix "4" gives 410203. A short code can give a
// short result, which ChangeCode refuses.
QString CodePropose(const QString& code, const QString& prefixe) {
    if (prefixe.isEmpty()) return code;
    return prefixe.left(2) + code.right(6 - static_cast<int>(prefixe.left(2).size()));
}

// Moves a race to a free code and carries the change to the tables that refer to it, all in one
// transaction. The length is tested first to give a short code its own message; a code of seven
// digits gets the second one.
QString ChangeCode(dao::Database& db, const QString& ancien, const QString& nouveau) {
    if (nouveau.size() < 6) return QStringLiteral("Code trop court. (6 chiffres minimum)");
    if (!sixChiffres(nouveau)) return QStringLiteral("Le Code DOIT être de 6 chiffres");
    dao::Transaction t(db, true);
    // Also stops a change to the same code, since the race then finds itself.
    if (const auto autre = LitRace(db, nouveau))
        return QStringLiteral("Code animal existe déja\n") + autre->Nom + QStringLiteral(" - ") + autre->Nom2;
    const QVariantList codes{nouveau, ancien};
    // Comes before the other tables so that an unknown old code ends the work with no cage or
    // result touched.
    if (db.Execute(QStringLiteral("UPDATE Animaux SET CodeAni = ? WHERE CodeAni = ?"), codes,
                   dao::dbFailOnError) == 0)
        return QStringLiteral("Animal n'existe plus");
    db.Execute(QStringLiteral("UPDATE GpeRes SET CodeAni = ? WHERE CodeAni = ?"), codes, dao::dbFailOnError);
    db.Execute(QStringLiteral("UPDATE InsDet SET CodeAni = ? WHERE CodeAni = ?"), codes, dao::dbFailOnError);
    // The legacy table of older databases: its absence or a refusal there does not stop the change.
    if (db.HasTable(QStringLiteral("QuiQuoi"))) {
        try {
            db.Execute(QStringLiteral("UPDATE QuiQuoi SET CodeAni = ? WHERE CodeAni = ?"), codes,
                       dao::dbFailOnError);
        } catch (const dao::Error& e) {
            ModGestionErr::EcritLog(QStringLiteral("Voly_Ani.CmdCode_Click QuiQuoi non modifié ") +
                                    e.Description());
        }
    }
    t.Commit();
    return {};
}

// Passes a race's order on to its cages and returns how many were changed; the last condition
// leaves out those that already have the value. It opens no transaction, so the callers here run
// it inside theirs, together with the update of the race.
int MajChampion(dao::Database& db, const QString& code, int champion) {
    const Requete r{QStringLiteral("UPDATE InsDet SET Champion = ? WHERE CodeAni = ? AND Champion <> ?"),
                    {champion, code, champion}};
    ModGestionErr::EcritLog(QStringLiteral("Mise a jour champion 1 race Requete=") + r.texte());
    return db.Execute(r.sql, r.params, dao::dbFailOnError);
}

// Marks or unmarks for the random draw every race of the selection in one statement; a selection
// without conditions covers the whole table.
void TrieAleatoire(dao::Database& db, const Selection& sel, bool tri) {
    const Requete condition = RequeteAnimaux(sel, true);
    Requete r{QStringLiteral("UPDATE Animaux SET Tri = ?") + condition.sql, {tri}};
    // The SET value is already first in the list, so the values of the WHERE part must follow it.
    r.params << condition.params;
    ModGestionErr::EcritLog(QStringLiteral("Change Aleatoire Requete=") + r.texte());
    execute(db, r);
}

// Gives one order to the races of the selection that do not have it yet. The cages decide the way:
// if any are registered, the work goes race by race so that they follow; otherwise one UPDATE is
// enough, and progression is not called.
QString DonneChampion(dao::Database& db, const Selection& sel, int champion,
                      const std::function<void(int)>& progression) {
    Requete condition = RequeteAnimaux(sel, true);
    // An empty condition needs its own WHERE; otherwise the text from RequeteAnimaux already ends
    // with a space and AND can follow directly. The new question mark is the last one, so its
    // value is added last.
    condition.sql = condition.sql.isEmpty() ? QStringLiteral(" WHERE Champion <> ? ")
                                            : condition.sql + QStringLiteral("AND Champion <> ? ");
    condition.params << champion;
    dao::Transaction t(db, true);
    if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM InsDet")).toInt() > 0) {
        const Requete choix{QStringLiteral("SELECT CodeAni, Champion FROM Animaux") + condition.sql,
                            condition.params};
        // The codes are collected before any update, so the loop below works from a fixed list
        // while it changes the column the query filters on.
        std::vector<QString> codes;
        for (dao::Recordset rs = db.OpenRecordset(choix.sql, dao::dbOpenSnapshot, choix.params); !rs.Eof();
             rs.MoveNext())
            codes.push_back(rs.Value(0).toString());
        if (codes.empty()) return QStringLiteral("Aucune race dans cette selection\n") + choix.texte();
        for (size_t i = 0; i < codes.size(); ++i) {
            MajChampion(db, codes[i], champion);
            db.Execute(QStringLiteral("UPDATE Animaux SET Champion = ? WHERE CodeAni = ?"),
                       {champion, codes[i]}, dao::dbFailOnError);
            // Reports the rounded percentage after each race: with three races, 33, 67 and 100.
            if (progression)
                progression(static_cast<int>(std::lround(100.0 * double(i + 1) / double(codes.size()))));
        }
    } else {
        Requete r{QStringLiteral("UPDATE Animaux SET Champion = ?") + condition.sql, {champion}};
        r.params << condition.params;
        ModGestionErr::EcritLog(QStringLiteral("Change Champion Requete=") + r.texte());
        execute(db, r);
    }
    t.Commit();
    return {};
}

} // namespace VolyraRaces
