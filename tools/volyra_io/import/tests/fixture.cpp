/*
 * Builds the database and the files that the import tests and the fuzz bench work on, and checks
 * the links between the registration tables. NouvelleShow comes first; AjouteEleveur and
 * Incoherences then work on the database it returns, and EcritFichier puts the XML where the
 * import can read it.
 */
#include "tools/volyra_io/import/tests/fixture.h"

#include "schema/create.h"
#include "schema/showdb.h"

#include <QDateTime>
#include <QFile>

namespace VolyraIO::TestImport {

dao::Database NouvelleShow(const QString& path) {
    dao::Database db = schema::CreateDatabase(path, schema::ShowDatabase());
    // The deletes run first, so that the prices and codes the tests expect depend on the rows
    // below alone. With the N° rows gone, the breeder counter starts out absent.
    for (const char* sql :
         {"DELETE FROM TypeCage", "DELETE FROM Categorie", "DELETE FROM Animaux",
          "DELETE FROM Tables WHERE Pos = 'FR' OR Pos = 'N°'",
          "INSERT INTO Societe (NSoc, NomSoc) VALUES (1, 'Aucune')",
          "INSERT INTO Societe (NSoc, NomSoc) VALUES (2, 'Club avicole')",
          "INSERT INTO TypeCage (Type, Nom, Prix, NbrA, VteM, NomCourt) VALUES ('S', 'Sujet', 5, 1, 0, 'S')",
          "INSERT INTO TypeCage (Type, Nom, Prix, NbrA, VteM, NomCourt) VALUES ('G', 'Grande', 8, 1, 0, 'G')",
          "INSERT INTO Categorie (CodeCat, NomCat, Nbr1, Nbr2, NbrByCol, NumeroteNCol, NbrMini, PointMini, "
          "ReducMbr) VALUES ('10', 'Grandes races', 0, 0, 0, 0, 0, 0, -1)",
          "INSERT INTO Categorie (CodeCat, NomCat, Nbr1, Nbr2, NbrByCol, NumeroteNCol, NbrMini, PointMini, "
          "ReducMbr) VALUES ('20', 'Naines', 0, 0, 0, 0, 0, 0, 0)",
          "INSERT INTO Animaux (CodeAni, Nom, Tri, Taille) VALUES ('101001', 'Brahma', 0, 'G')",
          "INSERT INTO Animaux (CodeAni, Nom, Tri, Taille) VALUES ('201001', 'Pékin', 0, 'N')",
          "INSERT INTO Tables (Pos, Arg, Nbr) VALUES ('FR', 'REDUC', 10)",
          "INSERT INTO Tables (Pos, Arg, Nbr) VALUES ('FR', 'REDUC2', 2)",
          "INSERT INTO Tables (Pos, Arg, Nbr) VALUES ('FR', 'FIXE', 3)"})
        db.Execute(QString::fromUtf8(sql));
    return db;
}

// Mbr and Tag1 are stored true (-1), and both dates lie well before the start time the tests give,
// so a test can tell a kept value from a default or a new one.
void AjouteEleveur(dao::Database& db, int code, const QString& nom) {
    db.Execute(
        QStringLiteral("INSERT INTO Eleveur (CodeEle, Nom, Adr1, Adr2, Ville, Pays, CdP, Ind, Tel, Prt, Mbr, "
                       "Grp, DerPrt, Pol, Fax, Portable, Bureau, Tag1, Tag2, Memo, Eleveur, Acheteur, Achat, "
                       "DerAchat, NEleveur, Mail, NSoc, JouA) VALUES (?, ?, 'Rue des Lilas', '', 'Colmar', "
                       "'France', '68000', '33', '0389000000', 0, -1, 3, ?, 'Mme', '', '', '', -1, 0, "
                       "'Fidèle', -1, 0, 0, ?, 'N12', 'a@b.fr', 2, 'A')"),
        {code, nom, QDateTime(QDate(2020, 11, 7), QTime(9, 0)), QDateTime(QDate(2019, 1, 1), QTime(0, 0))},
        dao::dbFailOnError);
}

// Empty when sound. A header without lines is not reported, since a registration may have none.
QStringList Incoherences(dao::Database& db) {
    QStringList out;
    dao::Recordset a =
        db.OpenRecordset(QStringLiteral("SELECT d.CodeEle, d.Seq FROM InsDet d WHERE NOT EXISTS (SELECT 1 "
                                        "FROM InsEnt e WHERE e.CodeEle = d.CodeEle)"));
    for (; !a.Eof(); a.MoveNext())
        out << QStringLiteral("InsDet %1/%2 sans InsEnt").arg(a.Value(0).toString(), a.Value(1).toString());
    // A ring hangs on its line by CageID, not by breeder and Seq.
    dao::Recordset b = db.OpenRecordset(QStringLiteral(
        "SELECT b.CageID FROM Bague b WHERE NOT EXISTS (SELECT 1 FROM InsDet d WHERE d.CageID = b.CageID)"));
    for (; !b.Eof(); b.MoveNext())
        out << QStringLiteral("Bague de la cage %1 sans InsDet").arg(b.Value(0).toString());
    return out;
}

QString EcritFichier(const QString& path, const QByteArray& contenu) {
    QFile f(path);
    // A former file of that name is replaced whole, as the tests write the same name again for
    // each import.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(contenu);
    return path;
}

} // namespace VolyraIO::TestImport
