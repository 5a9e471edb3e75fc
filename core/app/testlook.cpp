#include "core/app/testlook.h"

#include "core/app/creation.h"
#include "core/app/etat.h"
#include "core/common/fonction.h"
#include "schema/work_lock.h"

#include <QFile>

namespace ModVOLYRA {

void Creation_Base_TestLook(const QString& chemin) {
    CreeDepuisCatalogue(chemin, schema::LockDatabase(), QStringLiteral("Creation_Base_TestLook"), false);
}

void OuvreTestLook() {
    if (!ModFonction::FichierExiste(NomTestLook)) Creation_Base_TestLook(NomTestLook);
    // A file of a later layout is replaced once; one that is still later afterwards is used as it is.
    for (int essai = 0;; ++essai) {
        dao::Database db = dao::DBEngine::OpenDatabase(NomTestLook);
        if (db.GetProperty(QStringLiteral("VersionBD")).toInt() > schema::LockVersion && essai == 0) {
            db.Close();
            QFile::remove(NomTestLook);
            QFile::remove(NomTestLook + QStringLiteral("-journal"));
            Creation_Base_TestLook(NomTestLook);
            continue;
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
