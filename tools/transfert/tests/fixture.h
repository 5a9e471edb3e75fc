/*
 * Builds a new show database in an isolated home for each test and fills it with a few linked rows
 * whose codes and numbers the tests expect literally. SetUp creates the source and RemplitShow
 * inserts through Sql, while Valeur and Colonne read results back as one value or one column. The
 * target path is just a name at this point: a test or the wizard has to create that database.
 * Changing a row here changes expected codes, counts and cage numbers in both test suites.
 */
#pragma once
// A small show for the transfer: categories 1 and 2 with race groups 10, 11 and 20, races in
// them, a club, breeders, a judge, registrations with cages and rings, and the category codes
// of the other tables.
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <gtest/gtest.h>

namespace transfert_test {

// dbFailOnError turns a refused statement into an error, so a bad insert stops the test at once
// instead of leaving a row out.
inline void Sql(dao::Database& db, const QString& sql, const QVariantList& params = {}) {
    db.Execute(sql, params, dao::dbFailOnError);
}

inline void RemplitShow(dao::Database& db) {
    for (const auto& [code, nom] : std::vector<std::pair<QString, QString>>{
             {"1", "Grandes races"}, {"10", "Coqs"}, {"11", "Poules"}, {"2", "Naines"}, {"20", "Pigeons"}})
        Sql(db,
            "INSERT INTO Categorie (CodeCat, NomCat, Nbr1, Nbr2, NbrByCol, NumeroteNCol, NbrMini, PointMini, "
            "ReducMbr, NomSerVet) VALUES (?, ?, 1, 2, 3, -1, 4, 5, -1, 'Volailles')",
            {code, nom});
    // Group 10 has three races whose code order differs from their name order, so sorting by name
    // visibly moves them; groups 11 and 20 have one race each.
    for (const auto& [code, nom, nom2] :
         std::vector<std::tuple<QString, QString, QString>>{{"100012", "Wyandotte", "blanche"},
                                                            {"100500", "Brahma", ""},
                                                            {"101000", "Ardennaise", ""},
                                                            {"110001", "Sussex", ""},
                                                            {"200007", "Carneau", ""}})
        Sql(db, "INSERT INTO Animaux (CodeAni, Nom, Nom2, Tri, Taille, Champion) VALUES (?, ?, ?, 0, 'A', 0)",
            {code, nom, nom2});
    Sql(db, "INSERT INTO Societe (NomSoc) VALUES ('Club avicole')");
    // NSoc is an autonumber, so the club's value is read back rather than assumed before a breeder
    // refers to it.
    const int club = db.Scalar("SELECT NSoc FROM Societe WHERE NomSoc = 'Club avicole'").toInt();
    Sql(db, "INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (5, 'Martin', ?)", {club});
    Sql(db, "INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (9, 'Durand', 1)");
    // The O stands at position 1 counted from 0, so this judge has category 1 alone.
    Sql(db, "INSERT INTO Juge (CodeJuge, Nom, Spe, Actif) VALUES (3, 'Bernard', 'NONNNNNNNN', -1)");
    Sql(db, "INSERT INTO InsEnt (CodeEle) VALUES (5)");
    // CageID is set to 47, 54 and 61, away from the Seq values 1 to 3, so a copy that renumbered
    // the cages would be noticed. The first two rings hang on 47 and 54.
    for (int seq = 1; seq <= 3; ++seq)
        Sql(db,
            "INSERT INTO InsDet (CodeEle, CodeAni, Taille, Type, Seq, NCage, CageID) VALUES (5, ?, 'A', 'S', "
            "?, ?, ?)",
            {seq == 3 ? QString("200007") : QString("100012"), seq, seq, 40 + seq * 7});
    Sql(db, "INSERT INTO Bague (CageID, BagueID, NBague, Poids) VALUES (47, 300, 'FR12', 2.5)");
    Sql(db, "INSERT INTO Bague (CageID, BagueID, NBague, Poids) VALUES (54, 301, 'FR13', 1.5)");
    Sql(db, "INSERT INTO TriByCat (CodeCat, Ordre, Numero) VALUES ('1', 1, 3)");
    Sql(db, "INSERT INTO Cat_TypeCage (Cat, TypeCage, Mini, Maxi) VALUES ('1', 'S', 1, 4)");
    Sql(db, "INSERT INTO ParamPoint (NRec, TypeCage, Cat, Nbr) VALUES (1, 'S', '1', 10)");
    Sql(db, "INSERT INTO GpeRes (CodeEle, CodeAni) VALUES (5, '100012')");
    // The blanks around the text and the Null in the next row exercise the trimming and the Null
    // conversion of the settings copy.
    Sql(db, "INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('N°', 'CAGE', '  garde  ', 57, 0)");
    Sql(db, "INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('PM', 'NUL', NULL, 1, -1)");
}

class TransfertShow : public ::testing::Test {
protected:
    IsolatedHome home;
    // The order of these members matters: folder is built from home, and both paths from folder.
    QString folder = home.folder("Expo");
    QString source = folder + "Expo2025.mdb";
    QString cible = folder + "Expo2026.mdb";
    ui::ScriptedDialogs dialogs;

    // The database handle ends with SetUp, so each test opens the show in the mode it needs.
    void SetUp() override {
        dao::Database db = schema::CreateDatabase(source, schema::ShowDatabase());
        RemplitShow(db);
    }
    static QVariant Valeur(dao::Database& db, const QString& sql, const QVariantList& params = {}) {
        return db.Scalar(sql, params);
    }
    // Takes the first field of each row in query order; a Null comes out as an empty text.
    static QStringList Colonne(dao::Database& db, const QString& sql) {
        QStringList out;
        dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) out << rs.Value(0).toString();
        return out;
    }
};

} // namespace transfert_test
