// Step 4.00: awards numbered instead of coded (RecompenseV2), each cage's award number, the
// points table ParamPoint and the label field "Prix 2" taken out of the layouts.
#include "tools/schemalift/detection.h"
#include "tools/schemalift/steps/etapes.h"

#include <QLocale>
#include <cmath>

namespace schemalift {

QString TexteNote(double note) {
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Grades go by tenths; a Single read back carries float noise below that.
    return l.toString(std::nearbyint(note * 10) / 10.0, 'g', 12);
}

namespace {

const QString kTables = QStringLiteral("Tables");

// Stage 1: settings rows that version 4 no longer has. Returns the grade handling (G, H).
std::pair<bool, bool> ReglagesObsoletes(Cadre& c) {
    bool gerer = false, demi = false;
    c.Log(QStringLiteral("Ouverture table Tables"));
    dao::Recordset rs;
    if (!c.Essaie([&] {
            rs = c.Db.OpenRecordset(kTables, dao::dbOpenTable);
            rs.SetIndex(QStringLiteral("Clef"));
        }))
        return {false, false};
    struct Ligne {
        const char *log, *pos, *arg;
    };
    static const Ligne lignes[] = {
        {"Suppression PM/GererNote dans la table Tables", "PM", "GererNote"},
        {"Desactivation Note recompense Catalogue dans la table des Tables", "CA", "2"},
        {"Suppression PM/PrintNote dans la table Tables", "PM", "PrintNote"},
        {"Suppression PM/CatChkEuro dans la table Tables", "PM", "CatChkEuro"},
        {"Suppression N°/MONNAIE1 dans la table Tables", "N°", "MONNAIE1"},
        {"Suppression N°/MONNAIE2 dans la table Tables", "N°", "MONNAIE2"},
    };
    for (const Ligne& l : lignes) {
        c.Log(QString::fromUtf8(l.log));
        c.Essaie([&] {
            rs.Seek("=", QString::fromUtf8(l.pos), QString::fromUtf8(l.arg));
            if (rs.NoMatch()) return;
            if (QLatin1String(l.pos) == QLatin1String("CA")) {
                rs.Edit();
                rs.SetValue(QStringLiteral("Nbr"), 99);
                rs.SetValue(QStringLiteral("ON"), false);
                rs.Update();
                return;
            }
            if (QLatin1String(l.arg) == QLatin1String("GererNote")) {
                gerer = rs.Value(QStringLiteral("ON")).toBool();
                demi = std::nearbyint(rs.Value(QStringLiteral("Nbr")).toDouble()) == 1;
            }
            rs.Delete();
        });
    }
    rs.Close();
    return {gerer, demi};
}

} // namespace

dao::TableDef TableRecompense(const QString& name, int codeSize) {
    dao::TableDef t(name);
    t.Fields = {Champ(QStringLiteral("NRec"), dao::dbInteger),
                Champ(QStringLiteral("CodeRec"), dao::dbText, codeSize),
                Champ(QStringLiteral("NomRec"), dao::dbText, 30),
                Champ(QStringLiteral("Montant"), dao::dbCurrency),
                Champ(QStringLiteral("ASupprimer"), dao::dbBoolean),
                Champ(QStringLiteral("Ordre"), dao::dbInteger)};
    t.Indexes = {Cle(QStringLiteral("NRec"), QStringLiteral("NRec"), true, true),
                 Cle(QStringLiteral("CodeRec"), QStringLiteral("CodeRec"), false, true)};
    return t;
}

// Stage 2 (and step 4.01): the award table, its creation logged field by field.
void CreeTableRecompense(Cadre& c, const dao::TableDef& t) {
    c.Log(QStringLiteral("Création table ") + t.Name);
    for (const dao::Field& f : t.Fields) c.Log(QStringLiteral("Ajout champs ") + f.Name);
    for (const dao::Index& i : t.Indexes) c.Log(QStringLiteral("Création index ") + i.Name);
    c.AjouteTable(t);
}

namespace {

// Stage 3: one new award per old award, or one per grade of its range when grades are handled.
// Numbers are 100 × n + k for the n-th old award, moved on to the next free number when an
// earlier award's range reached that far. An award refused for its empty code or name, or for a
// number past the field's range, is logged and left out. Returns true when no error failed the
// conversion.
bool ConvertitRecompenses(Cadre& c, bool gerer, bool demi) {
    c.Log(QStringLiteral("Debut initialisation RecompenseV2"));
    dao::Recordset old;
    if (!c.Essaie(
            [&] { old = c.Db.OpenRecordset(QStringLiteral("SELECT * FROM Recompense ORDER BY CodeRec")); }))
        return false;
    if (old.Eof()) return true;
    c.Log(QStringLiteral("Ouverture table RecompenseV2"));
    dao::Recordset neu;
    if (!c.Essaie([&] { neu = c.Db.OpenRecordset(QStringLiteral("RecompenseV2"), dao::dbOpenTable); }))
        return false;
    long base = 0;
    long dernier = 0;
    QString codeEnCours;
    // A code already taken (two awards sharing a grade): the first keeps it, as before.
    c.prioritaire = [&](const ModGestionErr::InfoErreur& e) {
        if (e.Number != 3022) return false;
        c.Log(QStringLiteral("Récompense en double : ") + codeEnCours);
        return true;
    };
    while (!old.Eof()) {
        base += 100;
        const QString code = old.Value(QStringLiteral("CodeRec")).toString().trimmed();
        const QString nom = old.Value(QStringLiteral("NomRec")).toString().trimmed();
        std::vector<int> notes; // tenths; empty = one row without grade
        const double maxi = old.Value(QStringLiteral("Maxi")).toDouble();
        bool sansNote = !gerer || maxi == 0;
        if (!sansNote) {
            const int debut =
                static_cast<int>(std::nearbyint(old.Value(QStringLiteral("Mini")).toDouble() * 10));
            const int fin = static_cast<int>(std::nearbyint(maxi * 10));
            for (int i = debut; i <= fin; i += demi ? 5 : 1) notes.push_back(i);
        }
        // The new text fields refuse an empty text: such an award gets no row, and the others go on.
        if (sansNote && (code.isEmpty() || nom.isEmpty())) {
            c.Log(QStringLiteral("Récompense « %1 » sans code ou sans nom : non reprise")
                      .arg(old.Value(QStringLiteral("CodeRec")).toString()));
            old.MoveNext();
            continue;
        }
        const int passes = sansNote ? 1 : static_cast<int>(notes.size());
        for (int k = 1; k <= passes; ++k) {
            const long numero = std::max(base + k, dernier + 1);
            QString codeRec = code, nomRec = nom;
            if (!sansNote) {
                codeRec = TexteNote(notes[k - 1] / 10.0);
                nomRec = (nom.left(30) + QStringLiteral(" / ") + codeRec).left(30);
            }
            codeEnCours = codeRec;
            // The number field is 16-bit: this award is refused, the others are converted.
            if (numero > 32767) {
                c.Log(QStringLiteral("Numéro de récompense %1 hors limite (32767 au plus) pour la "
                                     "récompense %2 : non reprise")
                          .arg(numero)
                          .arg(codeRec));
                c.journal.Bip();
                continue;
            }
            c.Essaie([&] {
                AjouteLigne(neu, {{QStringLiteral("NRec"), static_cast<int>(numero)},
                                  {QStringLiteral("CodeRec"), codeRec},
                                  {QStringLiteral("NomRec"), nomRec},
                                  {QStringLiteral("Montant"), old.Value(QStringLiteral("Montant"))},
                                  {QStringLiteral("Ordre"), old.Value(QStringLiteral("Ordre"))}});
                dernier = numero;
            });
        }
        old.MoveNext();
    }
    c.prioritaire = nullptr;
    neu.Close();
    old.Close();
    return c.Reussi();
}

// The award number of a cage: by its grade when it has one, else (or when no award carries that
// grade) by its award code.
QVariant NumeroCage(dao::Database& db, const QString& rec, const QVariant& note) {
    const QString sql = QStringLiteral("SELECT NRec FROM RecompenseV2 WHERE CodeRec = ?");
    const bool avecNote = !note.isNull() && note.toDouble() != 0;
    if (avecNote) {
        QVariant n = db.Scalar(sql, {TexteNote(note.toDouble())});
        if (!n.isNull()) return n;
    }
    return db.Scalar(sql, {rec});
}

// Stage 4: each cage's award number. A cage whose award matches none (a stale code) keeps
// NRec Null and is logged, by breeder and CageID since unnumbered cages all have NCage 0: one
// stale code must not hold back the upgrade of a show. True when the cages could be read.
bool ConvertitCages(Cadre& c) {
    c.Log(QStringLiteral("Ouverture Table InsDet"));
    c.AjouteChamp(QStringLiteral("InsDet"), Champ(QStringLiteral("NRec"), dao::dbInteger));
    c.Log(QStringLiteral("Debut initialisation InsDet"));
    return c.Essaie([&] {
        dao::Recordset rs = c.Db.OpenRecordset(QStringLiteral("InsDet"), dao::dbOpenTable);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString rec = rs.Value(QStringLiteral("Rec")).toString();
            if (rec.isEmpty()) continue;
            const QVariant n = NumeroCage(c.Db, rec, rs.Value(QStringLiteral("NoteRec")));
            if (n.isNull()) {
                c.Log(QStringLiteral("Cage de l'éleveur %1 (CageID %2, NCage %3) : la récompense %4 n'existe "
                                     "pas, la cage reste sans récompense")
                          .arg(rs.Value(QStringLiteral("CodeEle")).toString(),
                               rs.Value(QStringLiteral("CageID")).toString(),
                               rs.Value(QStringLiteral("NCage")).toString(), rec));
                continue;
            }
            rs.Edit();
            rs.SetValue(QStringLiteral("NRec"), n);
            rs.Update();
        }
    });
}

void ParamPoints(Cadre& c) {
    c.Log(QStringLiteral("Création table ParamPoint"));
    dao::TableDef t(QStringLiteral("ParamPoint"));
    t.Fields = {Champ(QStringLiteral("NRec"), dao::dbInteger),
                Champ(QStringLiteral("TypeCage"), dao::dbText, 1),
                Champ(QStringLiteral("Cat"), dao::dbText, 1), Champ(QStringLiteral("Nbr"), dao::dbInteger)};
    for (const dao::Field& f : t.Fields) c.Log(QStringLiteral("Ajout champs ") + f.Name);
    t.Indexes = {Cle(QStringLiteral("Clef"), QStringLiteral("NRec;TypeCage;Cat"), true, true)};
    c.AjouteTable(t);
    c.Log(QStringLiteral("Debut initialisation ParamPoint"));
    dao::Recordset rp;
    if (c.Essaie([&] {
            rp = c.Db.OpenRecordset(QStringLiteral("SELECT * FROM Tables WHERE Pos = 'RP' ORDER BY Arg"));
        }) &&
        !rp.Eof()) {
        c.Log(QStringLiteral("Ouverture ParamPoint"));
        dao::Recordset pp;
        if (c.Essaie([&] { pp = c.Db.OpenRecordset(QStringLiteral("ParamPoint"), dao::dbOpenTable); })) {
            for (; !rp.Eof(); rp.MoveNext()) {
                const QString arg = rp.Value(QStringLiteral("Arg")).toString();
                const QVariant nrec = c.Db.Scalar(
                    QStringLiteral("SELECT NRec FROM RecompenseV2 WHERE CodeRec = ?"), {arg.left(3)});
                if (nrec.isNull()) continue;
                // A second row for the same award, cage type and category: the first one stays.
                c.Essaie(
                    [&] {
                        AjouteLigne(
                            pp,
                            {{QStringLiteral("NRec"), nrec},
                             {QStringLiteral("TypeCage"), arg.mid(3, 1)},
                             {QStringLiteral("Cat"), arg.size() < 5 ? QStringLiteral(" ") : arg.mid(4, 1)},
                             {QStringLiteral("Nbr"),
                              static_cast<int>(std::nearbyint(rp.Value(QStringLiteral("Nbr")).toDouble()))}});
                    },
                    {3022});
            }
            pp.Close();
        }
    }
    rp.Close();
    c.Log(QStringLiteral("Suppression Param Point dans la table Tables"));
    c.Execute(QStringLiteral("DELETE FROM Tables WHERE Pos = 'RP'"));
}

} // namespace

void Version400(Cadre& c) {
    c.Debut();
    // Written for one run: a converted database has neither the old awards nor the cages' codes,
    // and its label fields have moved already.
    if (!TestTable(c.Db, QStringLiteral("Recompense")) &&
        !TestChamp(c.Db, QStringLiteral("InsDet"), QStringLiteral("Rec"))) {
        c.Log(c.Nom() + QStringLiteral(" La base de Donnée à déja été modifiée"));
        c.Fin();
        return;
    }
    const auto [gerer, demi] = ReglagesObsoletes(c);
    CreeTableRecompense(c, TableRecompense(QStringLiteral("RecompenseV2"), 5));
    const bool recompenses = ConvertitRecompenses(c, gerer, demi);
    if (recompenses) {
        c.Log(QStringLiteral("Suppression table Recompense"));
        c.Essaie([&] { c.Db.DeleteTable(QStringLiteral("Recompense")); });
    }
    if (ConvertitCages(c) && recompenses) {
        c.Log(QStringLiteral("Suppression champs InsDet/Rec"));
        c.Essaie([&] { c.Db.DeleteField(QStringLiteral("InsDet"), QStringLiteral("Rec")); });
        c.Log(QStringLiteral("Suppression champs InsDet/NoteRec"));
        c.Essaie([&] { c.Db.DeleteField(QStringLiteral("InsDet"), QStringLiteral("NoteRec")); });
    }
    c.Log(QStringLiteral("Suppression champs Categorie/GestionRec"));
    c.Essaie([&] { c.Db.DeleteField(QStringLiteral("Categorie"), QStringLiteral("GestionRec")); });
    ParamPoints(c);
    struct Requete {
        const char *log, *sql;
    };
    static const Requete etiq[] = {
        {"Suppression Prix2 (Code=1 Seq=7) dans la table Etiq2",
         "DELETE FROM Etiq2 WHERE Code = '1' AND Seq = 7"},
        {"Suppression Prix2 (Code=VT Seq=8) dans la table Etiq2",
         "DELETE FROM Etiq2 WHERE Code = 'VT' AND Seq = 8"},
        {"Change Seq 8 en 7 dans Etiq2 Code='1'", "UPDATE Etiq2 SET Seq = 7 WHERE Code = '1' AND Seq = 8"},
        {"Change Seq 9 en 8 dans Etiq2 Code='1'", "UPDATE Etiq2 SET Seq = 8 WHERE Code = '1' AND Seq = 9"},
        {nullptr, "UPDATE Etiq2 SET Seq = 9 WHERE Code = '1' AND Seq = 10"},
    };
    for (const Requete& r : etiq) {
        if (r.log) c.Log(QString::fromUtf8(r.log));
        c.Execute(QString::fromUtf8(r.sql));
    }
    c.Fin();
}

} // namespace schemalift
