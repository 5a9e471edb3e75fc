// Steps 3.03 to 3.06: ring numbers and the letters' column rows; breeder numbers, second race names
// and their index; the categories table, new cage, race and award fields and the widened
// numbering order; the rings table filled from the cages, the veterinary services' fields.
#include "tools/schemalift/detection.h"
#include "tools/schemalift/steps/etapes.h"
#include "tools/schemalift/steps/etiquettes.h"

#include <cmath>
#include <optional>

namespace schemalift {

namespace {

const QString kInsDet = QStringLiteral("InsDet");
const QString kAnimaux = QStringLiteral("Animaux");
// Logged whenever AjouteChamp returns false, so this line in the journal means the start value was
// withheld and the rows were left as they are.
const QString kSansInit = QStringLiteral("Le code erreur n'est pas à zeros, pas d'initialisation");

// A field and its starting value, given only when this run created the field: a second run keeps
// what the rows hold.
void ChampInitialise(Cadre& c, const QString& table, const dao::Field& f, const QString& libelle,
                     const QString& ligneInit, const QString& sql) {
    if (!c.AjouteChamp(table, f, libelle)) {
        c.Log(kSansInit);
        return;
    }
    c.Log(ligneInit);
    c.Execute(sql);
}

// The default concerns rows added afterwards. The rows already in the table get their zero from
// the UPDATE that ChampInitialise runs, so a new field needs both.
dao::Field ParDefaut(const QString& name, int type, const QString& defaut) {
    dao::Field f = Champ(name, type);
    f.DefaultValue = defaut;
    return f;
}

} // namespace

void Version303(Cadre& c) {
    c.Debut();
    c.Log(QStringLiteral("Ouverture table InsDet"));
    ChampInitialise(c, kInsDet, Champ(QStringLiteral("NBague"), dao::dbText, 10, true), QString(),
                    QStringLiteral("Initialise InsDet à blancs"),
                    QStringLiteral("UPDATE InsDet SET NBague = ''"));
    // `pos` and `arg` together name a row of Tables. `txt` is the column heading and `nbr` its
    // width. `txt` is read as UTF-8 because headings such as "Race - Variété" have accents, while
    // `pos` is plain ASCII.
    struct Colonne {
        const char* pos;
        int arg;
        const char* txt;
        int nbr;
    };
    // Keep each group together and starting at arg 0: the loop below announces a group in the
    // journal when it meets that row.
    static const Colonne colonnes[] = {
        {"LC", 0, "Cage", 10},
        {"LC", 1, "Identification", 25},
        {"LC", 2, "Lots", 30},
        {"LC", 3, "A/J", 8},
        {"LC", 4, "Race - Variété", 70},
        {"LC", 5, "Prix", 25},
        {"LC", 6, "GPE", 10},
        {"LR", 0, "Cage", 10},
        {"LR", 1, "Vendu", 13},
        {"LR", 2, "Identification", 20},
        {"LR", 3, "Lots", 30},
        {"LR", 4, "A/J", 8},
        {"LR", 5, "Race - Variété", 70},
        {"LR", 6, "GPE", 10},
        {"LR", 7, "Réc", 10},
        {"LR", 8, "Prix Vente", 25},
    };
    c.Log(QStringLiteral("Ouverture Tables"));
    dao::Recordset rs;
    // The rows are tried only if the table could be opened. A failure here skips the whole list,
    // but the step still goes on to Etiq2.
    if (c.Essaie([&] { rs = c.Db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable); })) {
        for (const Colonne& col : colonnes) {
            // One journal line for each group, not for each row: the sixteen entries give two
            // lines, at LC/0 and at LR/0.
            if (col.arg == 0)
                c.Log(QStringLiteral("Ajout poste %1 dans Tables").arg(QString::fromLatin1(col.pos)));
            // A row that is there already keeps its heading and width.
            c.Essaie(
                [&] {
                    // Each row is added in an Essaie of its own, so one that is refused does not
                    // keep the rows after it from being tried.
                    AjouteLigne(rs, {{QStringLiteral("Pos"), QString::fromLatin1(col.pos)},
                                     {QStringLiteral("Arg"), QString::number(col.arg)},
                                     {QStringLiteral("Txt"), QString::fromUtf8(col.txt)},
                                     {QStringLiteral("Nbr"), col.nbr},
                                     {QStringLiteral("ON"), true}});
                },
                {3022});
        }
        rs.Close();
    }
    c.Log(QStringLiteral("Ouverture Etiq2"));
    c.Log(QStringLiteral("Modif poste VT/8 pour prix 2"));
    // By its fields rather than the index CodeSeq, which later layouts no longer have.
    int lignes = 0;
    // The count is assigned only when the statement succeeds. A failed UPDATE therefore leaves
    // `lignes` at 0 and gives the same warning as a missing VT/8 row.
    c.Essaie([&] {
        lignes =
            c.Db.Execute(QStringLiteral("UPDATE Etiq2 SET Titre = 'Prix 2' WHERE Code = 'VT' AND Seq = 8"),
                         {}, dao::dbFailOnError);
    });
    if (lignes == 0) {
        c.Log(QStringLiteral("ATTENTION Modification impossible ce poste n'existe pas ?"));
        c.journal.Bip();
    }
    c.Fin();
}

// Nom2 has to exist before the search for doubles and before the new index, since both use it.
// When this run has just created it, every race holds '' there, so the search comes down to races
// sharing the same Nom.
void Version304(Cadre& c) {
    c.Debut();
    c.Log(QStringLiteral("Ouverture table Eleveur"));
    ChampInitialise(c, QStringLiteral("Eleveur"), Champ(QStringLiteral("NEleveur"), dao::dbText, 10, true),
                    QStringLiteral("NEleveur a la table Eleveur"),
                    QStringLiteral("Initialise Eleveur à blancs"),
                    QStringLiteral("UPDATE Eleveur SET NEleveur = ''"));
    c.Log(QStringLiteral("Ouverture table Animaux"));
    ChampInitialise(c, kAnimaux, Champ(QStringLiteral("Nom2"), dao::dbText, 30, true),
                    QStringLiteral("Nom2 a la table Animaux"), QStringLiteral("Initialise Animaux à blancs"),
                    QStringLiteral("UPDATE Animaux SET Nom2 = ''"));

    // Races that the new unique index would refuse are named before anything is changed.
    bool doubles = false;
    // Every group of doubles is reported, not just the first, with the codes of its races, so that
    // the user can correct them all before another run. For example, two races "Géant" with an
    // empty Nom2 and codes 12 and 40 give one message naming "12, 40".
    c.Essaie([&] {
        dao::Recordset rs = c.Db.OpenRecordset(
            QStringLiteral("SELECT Nom, Nom2, group_concat(CodeAni, ', ') FROM Animaux WHERE Nom IS NOT NULL "
                           "GROUP BY Nom, Nom2 HAVING count(*) > 1"),
            dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            doubles = true;
            c.Echec(QStringLiteral("Races en double « %1 / %2 » (codes %3) : l'index Nom est conservé")
                        .arg(rs.Value(0).toString(), rs.Value(1).toString(), rs.Value(2).toString()));
        }
    });
    const dao::Index nouvel = Cle(QStringLiteral("Nom"), QStringLiteral("Nom;Nom2"), false, true);
    // `doubles` stays false when the query itself fails, so it is not enough alone to show that
    // the races are distinct. Testing c.Reussi() as well keeps the old index in that case.
    if (!doubles && c.Reussi()) {
        // A full copy of the index definition, not a pointer: index() points into the table
        // definition, which ends with the lambda. The copy is what allows the old index to be put
        // back further down.
        std::optional<dao::Index> ancien;
        c.Essaie([&] {
            const dao::TableDef t = c.Db.GetTableDef(kAnimaux);
            if (const dao::Index* i = t.index(QStringLiteral("Nom"))) ancien = *i;
        });
        // The old and new indexes are both called Nom, so the old one has to go first. On a second
        // run the index found here is already the wide one, and it is dropped and created again.
        c.Log(QStringLiteral("Supression index Nom"));
        if (!ancien)
            c.Log(QStringLiteral("Index Nom absent"));
        else
            c.Essaie([&] { c.Db.DeleteIndex(kAnimaux, QStringLiteral("Nom")); });
        c.Log(QStringLiteral("Création index Nom"));
        // If the new index is refused, the previous one is created again from the copy, so that
        // the table is not left without it. When there was none before, nothing is restored.
        if (!c.Essaie([&] { c.Db.CreateIndex(kAnimaux, nouvel); }) && ancien) {
            c.Log(QStringLiteral("Rétablissement de l'index Nom"));
            c.Essaie([&] { c.Db.CreateIndex(kAnimaux, *ancien); });
        }
    }
    // Runs whether or not the index was replaced. It works on the database and the journal
    // directly, not through the Cadre.
    AjoutEuro_Etiq2(c.Db, c.journal);
    c.Fin();
}

namespace {

// The numbering order of version 3.04 (two groups of seven criteria) widened to two groups of eight,
// criterion 8 placed in the first free place of the chosen order, unless it is there already.
QString OrdreElargi(const QString& t) {
    // Example: "34700001256000" has 14 characters and becomes "3470000012560000", a '0' being
    // added at the end of each group. The search for a free place starts at position 8, the second
    // group, and finds position 12, which gives "3470000012568000".
    QString s = t;
    if (s.size() == 14) s = s.left(7) + QLatin1Char('0') + s.right(7) + QLatin1Char('0');
    // This makes a second run harmless: an order that already holds an 8, in either group, comes
    // back without another one.
    if (s.contains(QLatin1Char('8'))) return s;
    // Position 8 is the start of the second group once the text has 16 characters. A text just
    // widened always has a free place, the '0' added at its end. A text too short to reach that
    // position, or with no '0' there, is returned without the 8.
    const int libre = s.indexOf(QLatin1Char('0'), 8);
    if (libre >= 0) s[libre] = QLatin1Char('8');
    return s;
}

void ConvertitCategories(Cadre& c) {
    c.Log(QStringLiteral("Ouverture Table DS(Table)"));
    c.Log(QStringLiteral("Ouverture Table Categorie"));
    // The whole conversion is one attempt: an error on one row ends the loop, and the CR rows not
    // yet handled stay in Tables for a later run. A row refused by the checks is only skipped with
    // `continue`.
    c.Essaie([&] {
        dao::Recordset cr = c.Db.OpenRecordset(
            QStringLiteral("SELECT Arg, Txt, Nbr, [ON] FROM Tables WHERE Pos = 'CR' ORDER BY Arg"),
            dao::dbOpenSnapshot);
        // No CR row is left, as after a complete conversion: Categorie is not even opened.
        if (cr.Eof()) return;
        c.Log(QStringLiteral("Conversion Categorie"));
        dao::Recordset cat = c.Db.OpenRecordset(QStringLiteral("Categorie"), dao::dbOpenTable);
        for (; !cr.Eof(); cr.MoveNext()) {
            // Two forms of the code are kept. The trimmed one goes into Categorie, while the
            // DELETE below uses the text exactly as stored, since a trimmed value would not match
            // a row whose Arg has spaces around it.
            const QString arg = cr.Value(QStringLiteral("Arg")).toString();
            const QString code = arg.trimmed();
            const QString nom = cr.Value(QStringLiteral("Txt")).toString().trimmed();
            // These limits are the sizes of CodeCat and NomCat in the table that Version305
            // creates. A longer value is reported and its CR row kept, so nothing is cut short.
            if (code.size() > 2 || nom.size() > 30) {
                c.Echec(QStringLiteral(
                            "Catégorie « %1 » (« %2 ») : code de 2 caractères et nom de 30 caractères au "
                            "plus attendus, la ligne CR est conservée")
                            .arg(code, nom));
                continue;
            }
            // The check also covers two CR rows whose codes differ only by outer spaces: the first
            // by Arg becomes the category, the second stays in Tables and is named in the journal.
            if (c.Db.Scalar(QStringLiteral("SELECT count(*) FROM Categorie WHERE CodeCat = ?"), {code})
                    .toInt() > 0) {
                c.Log(QStringLiteral("Catégorie %1 déjà présente : la ligne CR est conservée").arg(code));
                continue;
            }
            // Nbr may hold decimals or nothing, while Nbr1 is an integer. Null becomes 0, and in
            // the default rounding mode nearbyint sends halves to the even neighbour: 2.5 gives 2
            // and 3.5 gives 4.
            const QVariant nbr = cr.Value(QStringLiteral("Nbr"));
            AjouteLigne(cat, {{QStringLiteral("CodeCat"), code},
                              {QStringLiteral("NomCat"), nom},
                              {QStringLiteral("Nbr1"),
                               nbr.isNull() ? 0 : static_cast<int>(std::nearbyint(nbr.toDouble()))},
                              {QStringLiteral("Nbr2"), 0},
                              {QStringLiteral("GestionRec"), cr.Value(QStringLiteral("ON")).toBool()}});
            // The settings row goes only once its category is saved.
            c.Db.Execute(QStringLiteral("DELETE FROM Tables WHERE Pos = 'CR' AND Arg = ?"), {arg},
                         dao::dbFailOnError);
        }
    });
}

} // namespace

// Categorie has to be created before ConvertitCategories, which opens it and counts its rows. The
// label rows, the new fields and the numbering order that follow do not depend on the conversion.
void Version305(Cadre& c) {
    c.Debut();
    dao::TableDef t(QStringLiteral("Categorie"));
    t.Fields = {Champ(QStringLiteral("CodeCat"), dao::dbText, 2),
                Champ(QStringLiteral("NomCat"), dao::dbText, 30),
                Champ(QStringLiteral("Nbr1"), dao::dbInteger), Champ(QStringLiteral("Nbr2"), dao::dbInteger),
                Champ(QStringLiteral("GestionRec"), dao::dbBoolean)};
    t.Indexes = {Cle(QStringLiteral("CodeCat"), QStringLiteral("CodeCat"), true, true)};
    CreeTableJournal(c, t, QStringLiteral("Création Table Categorie"),
                     {QStringLiteral("Création Index CodeCat")}, QStringLiteral("Ajout table Categorie"));
    ConvertitCategories(c);

    c.Log(QStringLiteral("Ouverture table Etiq2"));
    // `test` serves only the journal line, `titre` and `constante` go into the label row. They
    // differ for row 10, logged as "NBague" but titled "N° Bague".
    struct Ligne {
        int seq;
        const char* titre;
        const char* test;
        const char* constante;
        int posH;
    };
    static const Ligne lignes[] = {{8, "Jugement", "Jugement", "Jugement 01/01/2004", 20},
                                   {9, "Poids", "Poids", "Poids", 25},
                                   {10, "N° Bague", "NBague", "N° Bague", 30}};
    for (const Ligne& l : lignes) {
        c.Log(QStringLiteral("Test CodeSeq 1/%1 pour %2").arg(l.seq).arg(QString::fromUtf8(l.test)));
        c.Essaie([&] {
            // A label row already present keeps its settings. The `return` leaves only the lambda,
            // so the loop goes on with the next row.
            if (c.Db.Scalar(QStringLiteral("SELECT count(*) FROM Etiq2 WHERE Code = '1' AND Seq = ?"),
                            {l.seq})
                    .toInt() > 0)
                return;
            c.Log(QStringLiteral("Ajout CodeSeq 1/%1").arg(l.seq));
            // The values are given by position, so their order must follow the members of
            // schema::LabelRow. Only the number, title, constant text and horizontal position vary
            // between the three rows.
            const schema::LabelRow row{"1", l.seq, l.titre, false, l.constante, l.posH, 0,
                                       10,  true,  false,   false, 12,          255};
            dao::Recordset rs = c.Db.OpenRecordset(QStringLiteral("Etiq2"), dao::dbOpenTable);
            AjouteLigne(rs, schema::LabelRowValues(row, QString()));
        });
    }

    struct Bloc {
        const char* ouverture; // null: same table as the block before
        const char* table;
        dao::Field field;
        const char* libelle;
        const char* init;
    };
    dao::Field image = Champ(QStringLiteral("Image"), dao::dbMemo, 0, true);
    // Order matters here: a block with a null `ouverture` logs no opening line, so it must
    // directly follow a block for the same table or the journal would place its field under the
    // wrong one.
    const Bloc blocs[] = {
        {"Ouverture table InsDet", "InsDet",
         ParDefaut(QStringLiteral("Poids"), dao::dbSingle, QStringLiteral("0")), "Poids a la table InsDet",
         "Initialise Poids à zéros"},
        {nullptr, "InsDet", ParDefaut(QStringLiteral("Champion"), dao::dbInteger, QStringLiteral("0")),
         "Champion a la table InsDet", "Initialise Champion à zéros"},
        {"Ouverture table InsEnt", "InsEnt",
         ParDefaut(QStringLiteral("Achat"), dao::dbCurrency, QStringLiteral("0")),
         "Achat a la table InsEnt (dbCurrency)", "Initialise Achat à zéros"},
        {"Ouverture table Animaux", "Animaux",
         ParDefaut(QStringLiteral("Champion"), dao::dbInteger, QStringLiteral("0")),
         "Champion a la table Animaux", "Initialise Champion à zéros"},
        {nullptr, "Animaux", image, "Image a la table Animaux", "Initialise Image à Blancs"},
        {"Ouverture table GpeRes", "GpeRes",
         ParDefaut(QStringLiteral("Nbr5"), dao::dbSingle, QStringLiteral("0")), "Nbr5 a la table GpeRes",
         "Initialise Nbr5 à Zeros"},
        {"Ouverture table Recompense", "Recompense",
         ParDefaut(QStringLiteral("Ordre"), dao::dbInteger, QStringLiteral("0")),
         "Ordre a la table Recompense", "Initialise Ordre à Zeros"},
    };
    for (const Bloc& b : blocs) {
        const QString table = QString::fromLatin1(b.table);
        if (b.ouverture) c.Log(QString::fromLatin1(b.ouverture));
        if (!TestTable(c.Db, table)) {
            // Recompense is gone once step 4.00 ran.
            c.Log(QStringLiteral("Table %1 absente : pas de modification").arg(table));
            continue;
        }
        // The start value is written straight into the UPDATE text, so it must be a literal that
        // suits the type: empty quotes for the memo field Image, 0 for the numeric ones.
        const QString valeur = b.field.Type == dao::dbMemo ? QStringLiteral("''") : QStringLiteral("0");
        // The UPDATE has no WHERE and touches every row. That is acceptable only because
        // ChampInitialise runs it just after creating the field, when there is no value to lose.
        ChampInitialise(c, table, b.field, QString::fromLatin1(b.libelle), QString::fromUtf8(b.init),
                        QStringLiteral("UPDATE %1 SET %2 = %3").arg(table, b.field.Name, valeur));
    }

    c.Log(QStringLiteral("Modifie poste N°/ORDRENUMER pour ordre numérotation"));
    c.Essaie([&] {
        const QString sql = QStringLiteral("SELECT Txt FROM Tables WHERE Pos = 'N°' AND Arg = 'ORDRENUMER'");
        // The row is counted apart from reading its text, because a row with a null Txt and a
        // missing row need different treatment: the first is left alone, the second is added.
        const bool existe =
            c.Db.Scalar(QStringLiteral("SELECT count(*) FROM Tables WHERE Pos = 'N°' AND Arg = 'ORDRENUMER'"))
                .toInt() > 0;
        // The order given to a database without this row, already in the wide form: "34700000"
        // then "12568000", with criterion 8 in the second group.
        QString txt = QStringLiteral("3470000012568000");
        if (existe) {
            const QVariant avant = c.Db.Scalar(sql);
            c.Log(QStringLiteral("Poste existant = ") + avant.toString());
            // A null order is logged as it is and left null. Passing it to OrdreElargi would turn
            // it into text and overwrite it.
            if (avant.isNull()) {
                c.Log(QStringLiteral("Nouveau poste = "));
                return;
            }
            txt = OrdreElargi(avant.toString());
            c.Log(QStringLiteral("Nouveau poste = ") + txt);
            c.Db.Execute(QStringLiteral("UPDATE Tables SET Txt = ? WHERE Pos = 'N°' AND Arg = 'ORDRENUMER'"),
                         {txt}, dao::dbFailOnError);
            return;
        }
        c.Log(QStringLiteral("Poste non trouvé"));
        c.Log(QStringLiteral("Nouveau poste = ") + txt);
        dao::Recordset rs = c.Db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
        AjouteLigne(rs, {{QStringLiteral("Pos"), QStringLiteral("N°")},
                         {QStringLiteral("Arg"), QStringLiteral("ORDRENUMER")},
                         {QStringLiteral("Txt"), txt},
                         {QStringLiteral("Nbr"), 0},
                         {QStringLiteral("ON"), false}});
    });
    c.Fin();
}

namespace {

// Changes a field's type by copy and swap (a temporary name, the new field, the values, the
// temporary one dropped), stopping at the first failure so that no value is dropped before its
// copy. A field of the new type already is left. `copie` is the statement that fills the new
// field from the temporary one.
bool ChangeType(Cadre& c, const QString& table, const QString& champ, const dao::Field& nouveau,
                const QString& renomme, const QString& ajout, const QString& copieLigne, const QString& copie,
                const QString& suppression) {
    // Stays at -1 when the table has no such field, which lets the test below tell a missing field
    // from one that still has the old type.
    int type = -1;
    if (!c.Essaie([&] {
            // The definition is held while its field is read: field() points into it.
            const dao::TableDef def = c.Db.GetTableDef(table);
            if (const dao::Field* f = def.field(champ)) type = f->Type;
        }))
        return false;
    // A missing field counts as nothing to do, and true is returned, so the caller carries on just
    // as after a conversion.
    if (type < 0 || type == nouveau.Type) {
        c.Log(QStringLiteral("Champ %1.%2 déjà converti").arg(table, champ));
        return true;
    }
    // The suffix is a contract with the callers: their `copie` statements name the temporary field
    // themselves, such as Mini2 or NoteRec2. Changing it here alone would make the copy fail.
    const QString temp = champ + QLatin1Char('2');
    return c.Suite({
        [&] {
            c.Log(renomme);
            c.Db.RenameField(table, champ, temp);
        },
        [&] {
            c.Log(ajout);
            c.Db.AppendField(table, nouveau);
        },
        [&] {
            if (!copieLigne.isEmpty()) c.Log(copieLigne);
            c.Db.Execute(copie, {}, dao::dbFailOnError);
        },
        [&] {
            c.Log(suppression);
            c.Db.DeleteField(table, temp);
        },
    });
}

// The department codes of the veterinary services as two-character texts ("05").
void CodesDepartement(Cadre& c) {
    const QString servet = QStringLiteral("SerVet");
    c.Log(QStringLiteral("Ouverture table SerVet"));
    // Set once, before any change, and tested three times below. It must not be read again later,
    // since CodeDep is a text field as soon as the new one has been added.
    bool texte = false;
    if (!c.Essaie(
            [&] { texte = c.Db.GetTableDef(servet).field(QStringLiteral("CodeDep"))->Type == dao::dbText; }))
        return;
    if (!texte) {
        // A code of three digits or more has no place in two characters: named, nothing changed.
        c.Essaie([&] {
            dao::Recordset rs = c.Db.OpenRecordset(
                QStringLiteral("SELECT Nom, CodeDep FROM SerVet WHERE CodeDep > 99 OR CodeDep < 0"),
                dao::dbOpenSnapshot);
            for (; !rs.Eof(); rs.MoveNext())
                c.Echec(
                    QStringLiteral("Service vétérinaire « %1 » : le code département %2 ne tient pas en deux "
                                   "caractères")
                        .arg(rs.Value(0).toString(), rs.Value(1).toString()));
        });
        if (!c.Reussi()) return;
    }
    // First half of the conversion: the old codes are set aside in CodeDep2 and an empty text
    // field takes the name. The values are copied only in the Suite at the end, so a failure here
    // returns with the codes still in place.
    if (!texte) {
        c.Log(QStringLiteral("Renome type champs CodeDep"));
        if (!c.Essaie(
                [&] { c.Db.RenameField(servet, QStringLiteral("CodeDep"), QStringLiteral("CodeDep2")); }))
            return;
        c.Log(QStringLiteral("Ajout champs CodeDep"));
        if (!c.Essaie(
                [&] { c.Db.AppendField(servet, Champ(QStringLiteral("CodeDep"), dao::dbText, 2, true)); }))
            return;
    }
    // These three fields are added in both cases, whether CodeDep was already text or is being
    // converted, which is why the early return for text comes after them.
    c.AjouteChamp(servet, Champ(QStringLiteral("Adr3"), dao::dbText, 30, true));
    c.AjouteChamp(servet, Champ(QStringLiteral("Fax"), dao::dbText, 10, true));
    c.AjouteChamp(servet, Champ(QStringLiteral("Mail"), dao::dbText, 50, true));
    if (texte) return;
    c.Suite({
        [&] {
            c.Log(QStringLiteral("Ouverture Table SerVet pour changement Type CodeDep"));
            // A '0' is put in front and the last two characters kept: 5 gives "05" and stays "05",
            // 75 gives "075" and then "75". A code of 100 would end as "00", which is why the
            // codes above 99 were refused earlier. Null codes stay null.
            c.Db.Execute(QStringLiteral("UPDATE SerVet SET CodeDep = substr('0' || CodeDep2, -2, 2) "
                                        "WHERE CodeDep2 IS NOT NULL"),
                         {}, dao::dbFailOnError);
        },
        [&] {
            // The index name has to be free for the next step, which creates CodeDep on the new
            // text field. A table without that index simply passes on.
            if (c.Db.GetTableDef(servet).index(QStringLiteral("CodeDep")))
                c.Db.DeleteIndex(servet, QStringLiteral("CodeDep"));
        },
        [&] {
            c.Log(QStringLiteral("Création Index CodeDep"));
            // The index is unique, so two services with the same code make this step fail. It
            // comes before the removal of CodeDep2, so the original codes are then still there.
            c.Db.CreateIndex(servet, Cle(QStringLiteral("CodeDep"), QStringLiteral("CodeDep"), true, true));
        },
        [&] {
            c.Log(QStringLiteral("Suppression type champs CodeDep2"));
            c.Db.DeleteField(servet, QStringLiteral("CodeDep2"));
        },
    });
}

// The ring number and weight of each cage become a row of Bague, with the buyer and invoice of a
// sold cage. True when every cage was moved (the source fields may then go). A cage that has a ring
// row already (a second run) is left.
bool DeplaceBagues(Cadre& c) {
    c.Log(QStringLiteral("Ouverture Table InsDet pour changement Type NoteRec"));
    // Both source fields are needed, as the query below selects them. The false result tells
    // Version306 that there is nothing to remove from InsDet.
    if (!TestChamp(c.Db, kInsDet, QStringLiteral("NBague")) ||
        !TestChamp(c.Db, kInsDet, QStringLiteral("Poids"))) {
        c.Log(QStringLiteral("Numéros de bague et poids déjà repris dans la table Bague"));
        return false;
    }
    return c.Essaie([&] {
        dao::Recordset cages = c.Db.OpenRecordset(
            QStringLiteral("SELECT CageId, NCage, NBague, Poids, Vendu FROM InsDet ORDER BY CageId"),
            dao::dbOpenSnapshot);
        // With no cage at all the attempt still succeeds, so the function returns true and the two
        // empty source fields may be dropped.
        if (cages.Eof()) return;
        c.Log(QStringLiteral("Ouverture Table Bague pour changement NumeroBague et Poids"));
        dao::Recordset bague = c.Db.OpenRecordset(QStringLiteral("Bague"), dao::dbOpenTable);
        c.Log(QStringLiteral("Conversion NoteRec, NBague et Poids"));
        for (; !cages.Eof(); cages.MoveNext()) {
            const QVariant id = cages.Value(QStringLiteral("CageId"));
            const QString numero = cages.Value(QStringLiteral("NBague")).toString();
            const QVariant poids = cages.Value(QStringLiteral("Poids"));
            // A weight of 0 counts as none, since 0 is what step 3.05 gave to every cage when it
            // added the field.
            const bool aPoids = !poids.isNull() && poids.toDouble() != 0;
            // A single character is not enough to make a ring row by itself, but it is kept if
            // there is a weight. "7" with weight 0 is only logged, "7" with weight 3.5 gives a row
            // with both, and an empty number with weight 0 is passed over silently.
            const bool aNumero = numero.size() > 1;
            if (!aNumero && !aPoids) {
                if (numero.size() == 1)
                    c.Log(QStringLiteral(
                              "Cage %1 : numéro de bague « %2 » d'un caractère sans poids, non repris")
                              .arg(cages.Value(QStringLiteral("NCage")).toString(), numero));
                continue;
            }
            if (c.Db.Scalar(QStringLiteral("SELECT count(*) FROM Bague WHERE CageId = ?"), {id}).toInt() > 0)
                continue;
            Valeurs v{{QStringLiteral("CageId"), id},
                      // An empty ring number is no number: the weight is kept without one.
                      {QStringLiteral("NBague"), numero.isEmpty() ? QVariant() : QVariant(numero)},
                      {QStringLiteral("Poids"), poids}};
            if (cages.Value(QStringLiteral("Vendu")).toBool()) {
                // Ventes is searched by cage number, and if several sales match, the one with the
                // lowest rowid is taken. Without a sale, or where a value is null, CodeAch and
                // NFacture are left out of the row and not set to null.
                dao::Recordset vente = c.Db.OpenRecordset(
                    QStringLiteral(
                        "SELECT CodeAch, NFacture FROM Ventes WHERE NCage = ? ORDER BY rowid LIMIT 1"),
                    dao::dbOpenSnapshot, {cages.Value(QStringLiteral("NCage"))});
                if (!vente.Eof())
                    for (const QString& f : {QStringLiteral("CodeAch"), QStringLiteral("NFacture")})
                        if (!vente.Value(f).isNull()) v.emplace_back(f, vente.Value(f));
            }
            // An error here ends the loop and makes the function return false, so the source
            // fields stay in InsDet. The rows already added are recognised by their CageId on the
            // next run.
            AjouteLigne(bague, v);
        }
    });
}

} // namespace

// The order of the parts is binding: Bague and InsDet.CageId must exist before the rings are
// moved, the move comes before the relation, and the old ring fields are removed after both.
void Version306(Cadre& c) {
    c.Debut();
    c.Log(QStringLiteral("Ouverture Table Categorie pour élimination valeur NULL"));
    c.Execute(QStringLiteral("UPDATE Categorie SET Nbr1 = 0, Nbr2 = 0 WHERE Nbr1 IS NULL OR Nbr2 IS NULL"));
    c.Log(QStringLiteral("Fermeture Categorie"));
    CodesDepartement(c);
    c.Log(QStringLiteral("Ouverture table Eleveur"));
    c.AjouteChamp(QStringLiteral("Eleveur"), Champ(QStringLiteral("Mail"), dao::dbText, 255, true));

    const QString recompense = QStringLiteral("Recompense");
    c.Log(QStringLiteral("Ouverture table Recompense"));
    if (!TestTable(c.Db, recompense)) {
        c.Log(QStringLiteral("Table Recompense absente : pas de modification"));
    } else {
        // Mini comes first and carries the journal line for both fields. If its conversion fails,
        // the loop stops and Maxi keeps its old type.
        for (const QString& f : {QStringLiteral("Mini"), QStringLiteral("Maxi")})
            if (!ChangeType(c, recompense, f, Champ(f, dao::dbSingle),
                            QStringLiteral("Renome type champs ") + f, QStringLiteral("Ajout champs ") + f,
                            f == QLatin1String("Mini")
                                ? QStringLiteral("Ouverture Table Recompense pour changement Type Maxi/Mini")
                                : QString(),
                            QStringLiteral("UPDATE Recompense SET ") + f + QStringLiteral(" = ") + f +
                                QLatin1Char('2'),
                            QStringLiteral("Suppression type champs ") + f + QLatin1Char('2')))
                break;
    }

    dao::TableDef bague(QStringLiteral("Bague"));
    dao::Field bagueId = Champ(QStringLiteral("BagueId"), dao::dbLong);
    bagueId.Attributes = dao::dbAutoIncrField;
    bague.Fields = {Champ(QStringLiteral("CageId"), dao::dbLong),
                    bagueId,
                    Champ(QStringLiteral("NBague"), dao::dbText, 10),
                    Champ(QStringLiteral("Poids"), dao::dbSingle),
                    ParDefaut(QStringLiteral("CodeAch"), dao::dbInteger, QStringLiteral("0")),
                    ParDefaut(QStringLiteral("NFacture"), dao::dbInteger, QStringLiteral("0"))};
    // The key joins the cage with the ring's own automatic number, so one cage can have several
    // rings.
    bague.Indexes = {Cle(QStringLiteral("Clef"), QStringLiteral("CageId;BagueId"), true, true)};
    CreeTableJournal(c, bague, QStringLiteral("Création Table Bague"),
                     {QStringLiteral("Création Index CageId")}, QStringLiteral("Ajout table Bague"));

    c.Log(QStringLiteral("Ouverture table Ventes"));
    const bool bagueVente =
        c.AjouteChamp(QStringLiteral("Ventes"), Champ(QStringLiteral("BagueID"), dao::dbLong));
    c.Log(QStringLiteral("Initialise champs BagueID à 0"));
    // Only a field this run created: a ring named by a sale since stays.
    if (bagueVente) c.Execute(QStringLiteral("UPDATE Ventes SET BagueID = 0"));

    c.Log(QStringLiteral("Ouverture table InsDet"));
    const bool notes =
        ChangeType(c, kInsDet, QStringLiteral("NoteRec"), Champ(QStringLiteral("NoteRec"), dao::dbSingle),
                   QStringLiteral("Change type champs NoteRec"), QStringLiteral("Ajout champs NoteRec"),
                   QString(), QStringLiteral("UPDATE InsDet SET NoteRec = NoteRec2"),
                   QStringLiteral("Suppression type champs NoteRec"));
    // DeplaceBagues selects and sorts the cages by this number and writes it into Bague, so it
    // must be in place before the move.
    dao::Field cageId = Champ(QStringLiteral("CageId"), dao::dbLong);
    cageId.Attributes = dao::dbAutoIncrField;
    c.AjouteChamp(kInsDet, cageId);
    c.Log(QStringLiteral("Création Index CageId"));
    // CageId must be unique in InsDet: it is the parent side of the relation RelBague created
    // below, and each ring row has to point to one cage.
    c.Essaie([&] {
        c.Db.CreateIndex(kInsDet, Cle(QStringLiteral("CageId"), QStringLiteral("CageId"), false, true));
    });
    // The conditions are tested from left to right, so no ring is moved if the conversion of
    // NoteRec or anything else recorded as a failure went wrong. `deplace` then stays false and
    // protects NBague and Poids below.
    const bool deplace = notes && c.Reussi() && DeplaceBagues(c);

    c.Log(QStringLiteral("Création Relation"));
    dao::Relation r;
    r.Name = QStringLiteral("RelBague");
    r.Table = kInsDet;
    r.ForeignTable = QStringLiteral("Bague");
    // With the cascade, deleting a cage also deletes its rows in Bague. The link goes from InsDet
    // to Bague by CageId on both sides.
    r.Attributes = dao::dbRelationDeleteCascade | dao::dbRelationLeft;
    r.Fields = {{QStringLiteral("CageId"), QStringLiteral("CageId")}};
    c.Log(QStringLiteral("Ajout Relation"));
    c.Essaie([&] { c.Db.CreateRelation(r); });

    // The cages' ring numbers and weights go only once every one is in Bague.
    for (const QString& f : {QStringLiteral("NBague"), QStringLiteral("Poids")}) {
        c.Log(QStringLiteral("Suppression type champs ") + f);
        // c.Reussi() is tested again for each field, so a failure in creating the relation, or in
        // removing NBague, keeps what has not yet been dropped. The journal line above is written
        // even when the field stays.
        if (deplace && c.Reussi()) c.Essaie([&] { c.Db.DeleteField(kInsDet, f); });
    }
    c.Log(QStringLiteral("Création Propriétés VersionVoly"));
    c.Essaie([&] {
        // An existing property keeps its value: the 0 is given only when VersionVoly is created.
        if (!c.Db.HasProperty(QStringLiteral("VersionVoly")))
            c.Db.CreateProperty(QStringLiteral("VersionVoly"), dao::dbLong, 0);
    });
    c.Fin();
}

} // namespace schemalift
