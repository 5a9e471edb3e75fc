// Step 4.04: the tables of the category limits, collections, honour prizes and numbering orders,
// a label model code in every layout row with the new key, wider cage numbers, new fields; and
// its conversions: layout rows per label model, the sort criteria, the numbering order.
#include "schema/labels.h"
#include "schema/showdb.h"
#include "tools/schemalift/steps/etapes.h"

namespace schemalift {

namespace {

// One column in plain literals. Size is 0 for the number and boolean types, whose width the type
// fixes, and counts characters for dbText.
struct Col {
    const char* name;
    int type;
    int size;
    bool zeroLength;
};
// One index: log is the line written to the journal, fields lists the field names in key order,
// separated by semicolons, as in "Cat;TypeCage".
struct Idx {
    const char* log;
    const char* name;
    const char* fields;
    bool primary, unique;
};

// Builds the whole definition in memory, columns in the order given, and hands it to AjouteTable
// in one call at the end. The journal lines for fields and indexes are therefore written before
// the database is touched.
void CreeTable(Cadre& c, const char* name, std::initializer_list<Col> cols, std::initializer_list<Idx> idxs) {
    const QString n = QString::fromLatin1(name);
    c.Log(QStringLiteral("Création table ") + n);
    dao::TableDef t(n);
    for (const Col& col : cols) {
        QString field = QString::fromLatin1(col.name);
        // Only the journal says Champion; the field itself is created as ChampionEM, the name that
        // later SQL has to use.
        c.Log(QStringLiteral("Ajout champs ") +
              (field == QLatin1String("ChampionEM") ? QStringLiteral("Champion") : field));
        t.Fields.push_back(Champ(field, col.type, col.size, col.zeroLength));
    }
    for (const Idx& i : idxs) {
        // The journal texts hold accents, so they are read as UTF-8; table, field and index names
        // are plain ASCII, for which Latin-1 gives the same result.
        c.Log(QString::fromUtf8(i.log));
        t.Indexes.push_back(
            Cle(QString::fromLatin1(i.name), QString::fromLatin1(i.fields), i.primary, i.unique));
    }
    c.Log(QStringLiteral("Ajout table ") + n);
    c.AjouteTable(t);
}

// The model that the layout rows take: the first stored model other than the return cheques;
// when there is none, the step's own first model is created.
QString PremierModele(Cadre& c) {
    // Ordering by rowid takes the models in the order of the table, the same order in which
    // LignesEtiquettes reads its list, so both agree on which model comes first.
    QVariant m =
        c.Db.Scalar(QStringLiteral("SELECT Code FROM Etiq WHERE Code <> 'CHEQU' ORDER BY rowid LIMIT 1"));
    if (!m.isNull()) return m.toString();
    // The seeds also serve other tables, so only the rows meant for Etiq are written. The code
    // returned below is the constant, not a value read back.
    for (const schema::SeedRow& r : schema::LabelSeeds()) {
        if (r.table != QLatin1String("Etiq")) continue;
        dao::Recordset rs = c.Db.OpenRecordset(QStringLiteral("Etiq"), dao::dbOpenTable);
        AjouteLigne(rs, r.values);
    }
    c.Log(QStringLiteral("Aucun modèle d'étiquette : création du modèle ") + schema::FirstLabelModel);
    return schema::FirstLabelModel;
}

// Gives each layout row a model code, then copies the rows for every further model. With models A,
// B and C, the rows without a code go to A, A's rows are copied to B, and B's to C. It must run
// after CodeEt is added and before the key that contains CodeEt is created.
void LignesEtiquettes(Cadre& c) {
    c.Log(QStringLiteral("Début initialisation table Etiq2"));
    QStringList modeles;
    c.Essaie([&] {
        dao::Recordset rs = c.Db.OpenRecordset(QStringLiteral("SELECT Code FROM Etiq ORDER BY rowid"));
        for (; !rs.Eof(); rs.MoveNext()) modeles << rs.Value(0).toString();
    });
    // The return cheques are no target for the copies: their rows have Code '6' and get the code
    // CHEQU below.
    modeles.removeIf(
        [](const QString& m) { return m.compare(QLatin1String("CHEQU"), Qt::CaseInsensitive) == 0; });
    QString premier;
    // Without a first model there is nothing to put into CodeEt, so the layout rows are left
    // untouched.
    if (!c.Essaie([&] { premier = PremierModele(c); })) return;
    // The list was read before PremierModele could create a model, so it is still empty in that
    // case and takes the new code here.
    if (modeles.isEmpty()) modeles << premier;
    // The CA and VT rows carry their own code as model. This has to come before the general
    // update, which takes every row whose CodeEt is still null, except Code '6', and would give
    // them the first model.
    c.Execute(QStringLiteral("UPDATE Etiq2 SET CodeEt = 'CA' WHERE Code = 'CA'"), {}, true);
    c.Execute(QStringLiteral("UPDATE Etiq2 SET CodeEt = 'VT' WHERE Code = 'VT'"), {}, true);
    // The null test leaves alone the rows that already belong to a model, so copies made by an
    // earlier run are not pulled back to the first one.
    c.Execute(QStringLiteral("UPDATE Etiq2 SET CodeEt = ? WHERE Code <> '6' AND CodeEt IS NULL"), {premier},
              true);
    c.Execute(QStringLiteral("UPDATE Etiq2 SET CodeEt = 'CHEQU' WHERE Code = '6' AND CodeEt IS NULL"), {},
              true);
    // The columns carried over into a copy. CodeEt is absent because the copy gets the new model
    // there; a layout field not listed here is not copied.
    static const char* const fields[] = {"Code",   "Seq",   "Titre",  "Aff",    "Constante",
                                         "PosH",   "PosB",  "PosL",   "Police", "Bold",
                                         "Italic", "Under", "Strike", "Size",   "Color"};
    QString precedent = premier;
    // Starts at 1 because the first model received its rows through the updates above. Each round
    // reads the rows of the model before it, so precedent has to move on at the end of the round.
    for (int i = 1; i < modeles.size(); ++i) {
        const QString modele = modeles[i];
        c.Log(QStringLiteral("Duplication Etiq2 pour le CodeEt=") + modele);
        c.Essaie([&] {
            // Read as a snapshot, since the loop adds rows to the same table. CA and VT rows are
            // not met here unless a model bears that code, as their CodeEt is their own.
            dao::Recordset sel =
                c.Db.OpenRecordset(QStringLiteral("SELECT * FROM Etiq2 WHERE CodeEt = ? AND Code <> '6'"),
                                   dao::dbOpenSnapshot, {precedent});
            dao::Recordset out = c.Db.OpenRecordset(QStringLiteral("Etiq2"), dao::dbOpenTable);
            for (; !sel.Eof(); sel.MoveNext()) {
                // Each row has its own attempt, so one that is refused does not end the copying of
                // the rest. 3022 is the DAO error for a duplicate key, met when the model already
                // has that Code and Seq.
                c.Essaie(
                    [&] {
                        Valeurs v{{QStringLiteral("CodeEt"), modele}};
                        for (const char* f : fields)
                            v.emplace_back(QString::fromLatin1(f), sel.Value(QString::fromLatin1(f)));
                        AjouteLigne(out, v);
                    },
                    {3022});
            }
        });
        precedent = modele;
    }
}

} // namespace

// Makes no check of its own: the unique index on Numero refuses a number already present, and the
// caller has to allow for error 3022.
void AjouteTriCage(dao::Recordset& rs, int numero, const QString& texte, const QString& zone) {
    AjouteLigne(rs, {{QStringLiteral("Numero"), numero},
                     {QStringLiteral("Texte"), texte},
                     {QStringLiteral("Zone"), zone}});
}

// Reads positions 9 to 16 of the order text, counted from 1, and returns pairs of rank and
// criterion. "3470000012568000" has 12568000 there and gives (1,1), (2,2), (3,5), (4,6) and (5,8).
QList<std::pair<int, int>> OrdreNumerotation(const QString& txt) {
    QList<std::pair<int, int>> out;
    // A text under 16 characters has no complete second half and gives no pairs; this also keeps
    // at(15) within bounds.
    if (txt.size() <= 15) return out;
    for (int p = 9; p <= 16; ++p) {
        const QChar ch = txt.at(p - 1);
        // Anything but a digit counts as 0, and a 0 is skipped without closing the gap: 10200000
        // gives ranks 1 and 3.
        const int d = ch.isDigit() ? ch.digitValue() : 0;
        if (d > 0) out.append({p - 8, d});
    }
    return out;
}

// The order matters in the Etiq2 part: field, old index, rows, then key. A field added to an
// existing table gets its starting value only when AjouteChamp reports it as new, so a second run
// keeps what users have entered since.
void Version404(Cadre& c) {
    c.Debut();
    CreeTable(c, "Cat_TypeCage",
              {{"Cat", dao::dbText, 1, true},
               {"TypeCage", dao::dbText, 1, true},
               {"Mini", dao::dbInteger, 0, false},
               {"Maxi", dao::dbInteger, 0, false}},
              {{"Création Index Clef", "Clef", "Cat;TypeCage", true, true}});

    c.Log(QStringLiteral("Ouverture Table Etiq2"));
    // No starting value is written here: a null CodeEt is how LignesEtiquettes recognises the rows
    // still to be assigned.
    c.AjouteChamp(QStringLiteral("Etiq2"), Champ(QStringLiteral("CodeEt"), dao::dbText, 6, true));
    c.Log(QStringLiteral("Delete Index CodeSeq"));
    // Dropped before the copies are made, because they repeat the Code and Seq of the rows they
    // come from. 3265 is the DAO error for an item not found, so an index already gone is allowed
    // for.
    c.Essaie([&] { c.Db.DeleteIndex(QStringLiteral("Etiq2"), QStringLiteral("CodeSeq")); }, {3265});
    LignesEtiquettes(c);
    c.Log(QStringLiteral("Création Index Clef"));
    // The key can only be made once the rows have their model. With CodeEt in front, two models
    // may hold the same Code and Seq.
    c.Essaie([&] {
        c.Db.CreateIndex(QStringLiteral("Etiq2"),
                         Cle(QStringLiteral("Clef"), QStringLiteral("CodeEt;Code;Seq"), true, true));
    });

    c.Log(QStringLiteral("Ouverture table Juge"));
    if (c.AjouteChamp(QStringLiteral("Juge"), Champ(QStringLiteral("Mail"), dao::dbText, 255, true)))
        c.Execute(QStringLiteral("UPDATE Juge SET Mail = ''"), {}, true);

    CreeTable(c, "Collections",
              {{"CodeAni", dao::dbText, 6, false},
               {"CodeEle", dao::dbInteger, 0, false},
               {"ChampionEM", dao::dbText, 4, true},
               {"NCollec", dao::dbInteger, 0, false},
               {"Points", dao::dbLong, 0, false}},
              {{"Création Index Clef", "Clef", "CodeAni;CodeEle;NCollec", true, true}});

    c.Log(QStringLiteral("Ouverture Table Categorie"));
    // All four fields start at 0, which for the boolean NumeroteNCol means false.
    for (const auto& [name, type] :
         {std::pair{"NumeroteNCol", dao::dbBoolean}, std::pair{"NbrByCol", dao::dbInteger},
          std::pair{"NbrMini", dao::dbInteger}, std::pair{"PointMini", dao::dbInteger}}) {
        const QString f = QString::fromLatin1(name);
        if (c.AjouteChamp(QStringLiteral("Categorie"), Champ(f, type)))
            c.Execute(QStringLiteral("UPDATE Categorie SET %1 = 0").arg(f), {}, true);
    }

    // Cage numbers become Long: a new field takes the values, then the old one's name and index.
    auto elargit = [&](const QString& table, const QString& index, const QStringList& fields, bool primary,
                       bool unique, const QString& logIndex) {
        // The order protects the values: they are copied first, the index goes before the field it
        // covers, and only when the old field is gone can NCage2 take its name. The index is then
        // rebuilt on the new field.
        c.Suite({
            [&] {
                c.Log(QStringLiteral("Ajout champs NCage2"));
                c.Db.AppendField(table, Champ(QStringLiteral("NCage2"), dao::dbLong));
            },
            [&] {
                const QString sql = QStringLiteral("UPDATE %1 SET NCage2 = NCage").arg(table);
                c.Log(QStringLiteral("Requete de mise à jour : ") + sql);
                c.Db.Execute(sql, {}, dao::dbFailOnError);
            },
            [&] {
                c.Log(QStringLiteral("Suppression index ") + index);
                c.Db.DeleteIndex(table, index);
            },
            [&] {
                c.Log(QStringLiteral("Suppression Champs NCage"));
                c.Db.DeleteField(table, QStringLiteral("NCage"));
            },
            [&] {
                c.Log(QStringLiteral("Renome NCage2 en NCage"));
                c.Db.RenameField(table, QStringLiteral("NCage2"), QStringLiteral("NCage"));
            },
            [&] {
                c.Log(logIndex);
                c.Db.CreateIndex(table, dao::Index(index, fields, primary, unique));
            },
        });
    };
    c.Log(QStringLiteral("Ouverture Table Ventes"));
    // The sale lines are keyed by cage, sale type and date, so the primary key has to be rebuilt
    // with all three fields.
    elargit(QStringLiteral("Ventes"), QStringLiteral("Clef"),
            {QStringLiteral("NCage"), QStringLiteral("TypeVente"), QStringLiteral("Date")}, true, true,
            QStringLiteral("Création Index Clef"));

    c.Log(QStringLiteral("Ouverture Table InsDet"));
    const QString insdet = QStringLiteral("InsDet");
    // Here NCage is a plain index, neither primary nor unique, and stays so.
    elargit(insdet, QStringLiteral("NCage"), {QStringLiteral("NCage")}, false, false,
            QStringLiteral("ReCréation Index NCage"));
    // A field to add with its starting value; value is an SQL literal placed unquoted in the
    // UPDATE, so the empty text is written as ''.
    struct Init {
        const char* name;
        int type, size;
        bool zeroLength;
        const char* value;
    };
    static const Init inits[] = {{"NumeroPH", dao::dbInteger, 0, false, "0"},
                                 {"ChampionEC", dao::dbText, 2, true, "''"},
                                 {"NCollec", dao::dbInteger, 0, false, "0"}};
    c.Log(QStringLiteral("Mis a jour NCage2"));
    for (const Init& i : inits) {
        const QString f = QString::fromLatin1(i.name);
        if (c.AjouteChamp(insdet, Champ(f, i.type, i.size, i.zeroLength)))
            c.Execute(QStringLiteral("UPDATE InsDet SET %1 = %2").arg(f, QString::fromLatin1(i.value)), {},
                      true);
    }

    // The honour prizes' code is an index without uniqueness, as the main program expects it.
    CreeTable(c, "PrixH",
              {{"NumeroPH", dao::dbInteger, 0, false},
               {"CodePH", dao::dbText, 5, false},
               {"NomPH", dao::dbText, 50, false},
               {"Fait", dao::dbBoolean, 0, false}},
              {{"Création Index NumeroPH", "NumeroPH", "NumeroPH", true, true},
               {"Création Index CodePH", "CodePH", "CodePH", false, false}});
    CreeTable(c, "TriByCat",
              {{"CodeCat", dao::dbText, 1, false},
               {"Ordre", dao::dbInteger, 0, false},
               {"Numero", dao::dbInteger, 0, false}},
              {{"Création Index Clef", "Clef", "CodeCat;Ordre", true, true}});
    CreeTable(c, "TriCage",
              {{"Numero", dao::dbInteger, 0, false},
               {"Texte", dao::dbText, 20, false},
               {"Zone", dao::dbText, 20, false}},
              {{"Création Index Numero", "Numero", "Numero", true, true}});

    // The sort criteria, the same as a new show database holds.
    c.Essaie([&] {
        dao::Recordset rs = c.Db.OpenRecordset(QStringLiteral("TriCage"), dao::dbOpenTable);
        // The seeds cover the whole show database; only the TriCage rows are taken. Their values
        // are read by position, so the seed must list Numero, Texte and Zone in that order.
        for (const schema::SeedRow& r : schema::ShowDatabase().seeds) {
            if (r.table != QLatin1String("TriCage")) continue;
            c.Essaie(
                [&] {
                    AjouteTriCage(rs, r.values.at(0).second.toInt(), r.values.at(1).second.toString(),
                                  r.values.at(2).second.toString());
                },
                {3022});
        }
    });

    c.Log(QStringLiteral("Conversion Ordre de tri N° De cage"));
    c.Essaie([&] {
        dao::Recordset tables = c.Db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
        // Seek works on the current index, so it has to be set first; the values given to Seek
        // then follow the key, Pos before Arg.
        tables.SetIndex(QStringLiteral("Clef"));
        tables.Seek("=", QStringLiteral("N°"), QStringLiteral("ORDRENUMER"));
        if (!tables.NoMatch()) {
            dao::Recordset tri = c.Db.OpenRecordset(QStringLiteral("TriByCat"), dao::dbOpenTable);
            // Each pair becomes one row under category A. A rank already stored raises 3022 and
            // keeps its present criterion, so a second run does not overwrite it.
            for (const auto& [ordre, numero] :
                 OrdreNumerotation(tables.Value(QStringLiteral("Txt")).toString()))
                c.Essaie(
                    [&] {
                        AjouteLigne(tri, {{QStringLiteral("CodeCat"), QStringLiteral("A")},
                                          {QStringLiteral("Ordre"), ordre},
                                          {QStringLiteral("Numero"), numero}});
                    },
                    {3022});
        }
        c.Log(QStringLiteral("Mise à jour Tables CA/2 pour Prix Honneur"));
        tables.Seek("=", QStringLiteral("CA"), QStringLiteral("2"));
        // Only an existing CA/2 row is renamed; none is created when it is missing.
        if (!tables.NoMatch()) {
            tables.Edit();
            tables.SetValue(QStringLiteral("Txt"), QStringLiteral("Prix Honneur"));
            tables.Update();
        }
        tables.Seek("=", QStringLiteral("LC"), QStringLiteral("7"));
        // LC/7 is added only when missing, so a row already there keeps its text and number.
        if (tables.NoMatch()) {
            AjouteLigne(tables, {{QStringLiteral("Pos"), QStringLiteral("LC")},
                                 {QStringLiteral("Arg"), QStringLiteral("7")},
                                 {QStringLiteral("Nbr"), 12},
                                 {QStringLiteral("Txt"), QStringLiteral("N° Col")},
                                 {QStringLiteral("ON"), false}});
        }
    });

    c.Log(QStringLiteral("Ouverture Table TypeCage"));
    // The short name starts as the first letter of the name, so a type named Grande gets G; the
    // field has room for 5 characters.
    if (c.AjouteChamp(QStringLiteral("TypeCage"), Champ(QStringLiteral("NomCourt"), dao::dbText, 5)))
        c.Execute(QStringLiteral("UPDATE TypeCage SET NomCourt = substr(Nom, 1, 1)"), {}, true);
    c.Log(QStringLiteral("Ouverture Table Eleveur"));
    if (c.AjouteChamp(QStringLiteral("Eleveur"), Champ(QStringLiteral("JouA"), dao::dbText, 1)))
        c.Execute(QStringLiteral("UPDATE Eleveur SET JouA = 'A'"), {}, true);
}

} // namespace schemalift
