#include "core/app/testlook.h"

#include "core/app/creation.h"
#include "core/app/etat.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "schema/work_lock.h"

#include <QFile>

namespace ModVOLYRA {

namespace {

void creeLook(const QString& chemin, bool partagee) {
    CreeDepuisCatalogue(chemin, schema::LockDatabase(), QStringLiteral("Creation_Base_TestLook"), false,
                        partagee);
}

// Replaces the lock database with a new one, only while no other station has it open: a station
// that still works on the old file would no longer see the locks of the others. False when
// another station holds it.
bool Remplace() {
    try {
        dao::ExclusiveUse seul(NomTestLook);
        QFile::remove(NomTestLook);
        QFile::remove(NomTestLook + QStringLiteral("-journal"));
        Creation_Base_TestLook(NomTestLook);
        return true;
    } catch (const dao::Error& e) {
        if (e.Number() == 3356) return false;
        throw;
    }
}

// The five fields of table Look that the sale desk uses.
bool LookUtilisable(dao::Database& db) {
    if (!db.HasTable(QStringLiteral("Look"))) return false;
    const dao::TableDef look = db.GetTableDef(QStringLiteral("Look"));
    for (const char* champ : {"NCage", "Look", "TypeLook", "Texte", "DateLook"})
        if (!look.field(QString::fromLatin1(champ))) return false;
    return look.index(QStringLiteral("NCage")) != nullptr;
}

} // namespace

void Creation_Base_TestLook(const QString& chemin) {
    creeLook(chemin, false);
}

void OuvreTestLook() {
    // Stations opening the show together may each find no file: the one that comes second meets
    // the file the first made, and goes on with it without a word.
    if (!ModFonction::FichierExiste(NomTestLook)) creeLook(NomTestLook, true);
    // One replacement at most: a file that is still wrong afterwards is reported.
    bool refait = false;
    for (;;) {
        dao::Database db;
        try {
            db = dao::DBEngine::OpenDatabase(NomTestLook);
        } catch (const dao::Error& e) {
            // Empty or unreadable (the program makes it without a password): it only holds locks.
            if (refait || (e.Number() != 3343 && e.Number() != 3031)) throw;
            ModGestionErr::EcritLog(QStringLiteral("TestLook.Exp illisible (Erreur %1), reconstruction %2")
                                        .arg(e.Number())
                                        .arg(NomTestLook));
            refait = true;
            if (!Remplace()) throw;
            continue;
        }
        if (db.GetProperty(QStringLiteral("VersionBD")).toInt() > schema::LockVersion && !refait) {
            db.Close();
            refait = true;
            if (Remplace()) continue;
            // Another station works on it: it is kept, and used when the sale desk can.
            db = dao::DBEngine::OpenDatabase(NomTestLook);
            if (!LookUtilisable(db))
                throw dao::Error(3265,
                                 QStringLiteral("La base de verrouillage « %1 » vient d'une version plus "
                                                "récente et un autre poste l'utilise : fermez le "
                                                "programme sur les autres postes et recommencez.")
                                     .arg(NomTestLook));
        }
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Look"), dao::dbOpenTable);
        rs.SetIndex(QStringLiteral("NCage"));
        if (RsLook.isOpen()) RsLook.Close();
        if (DbLook.isOpen()) DbLook.Close();
        DbLook = std::move(db);
        RsLook = std::move(rs);
        return;
    }
}

} // namespace ModVOLYRA
