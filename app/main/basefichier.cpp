/*
 * Compacts and copies files around the show database, closes windows ahead of such work, and
 * builds the names and descriptions used for backups. Compaction and copying report failure by
 * exception, so a caller needs a handler, while DetailsSauvegarde turns failures into text lines.
 * Both copy functions run the same two checks, on the source and then on the target folder, before
 * handing the work to the dao layer.
 */
#include "app/main/basefichier.h"

#include "core/app/etat.h"
#include "core/common/gestionerr.h"
#include "platform/dao/dao.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace VolyraMain {

namespace {

// The result of the remove is ignored, so a temporary file that is already gone is no error;
// success and failure can share this cleanup.
void SupprimeCopie(const QString& temp) {
    QFile::remove(temp);
    dao::RemoveSideFiles(temp);
}

} // namespace

void CompacteFichier(const QString& chemin) {
    // The show itself, when the name is a link to it: the link stays a link.
    const QString source = dao::RealPath(chemin);
    // No other station may open the file, nor commit into it, from the first read to the
    // replacement: the engine's own lock is held meanwhile.
    dao::ExclusiveUse seul(source);
    const QString temp = dao::TempFileBeside(source);
    try {
        ModGestionErr::EcritLog(QStringLiteral("Compact DbOld en DbNew DbOld=") + source +
                                QStringLiteral(" DbNew=") + temp);
        dao::DBEngine::CompactDatabase(source, temp);
        ModGestionErr::EcritLog(QStringLiteral("Rename DbNew en DbOld"));
        dao::ReplaceWith(temp, source);
        SupprimeCopie(temp);
    } catch (...) {
        // Catches whatever was thrown, only to clean up; the rethrow passes the same error on to
        // the caller.
        SupprimeCopie(temp);
        throw;
    }
}

namespace {

// Throws 53 for a source that is not an existing regular file, then 70 when both paths name one
// file. A missing source is therefore reported as missing even if the paths are equal.
void VerifieCopie(const QString& source, const QString& cible) {
    if (!QFileInfo(source).isFile())
        throw ModGestionErr::Erreur(53, QStringLiteral("Fichier introuvable : %1").arg(source));
    if (MemeFichier(source, cible))
        throw ModGestionErr::Erreur(70, QStringLiteral("Copie impossible source et cible sont identique"));
}

// Told as what it is before any lock is asked for beside the target.
void VerifieDossier(const QString& cible) {
    // Only the parent folder is examined, so the target itself need not exist: for "/a/b.mdb" this
    // is "/a".
    const QFileInfo dossier(QFileInfo(cible).absolutePath());
    if (!dossier.isDir() || !dossier.isWritable())
        throw ModGestionErr::Erreur(
            76, QStringLiteral("Impossible d'écrire dans le dossier de %1 : %2")
                    .arg(cible, dossier.isDir() ? QStringLiteral("le dossier est protégé en écriture")
                                                : QStringLiteral("le dossier n'existe pas")));
}

} // namespace

void CopieEntiere(const QString& source, const QString& cible) {
    VerifieCopie(source, cible);
    VerifieDossier(cible);
    // Whole and on the disk under a temporary name before it takes the target's: a full disk or a
    // medium taken out fails there, with the earlier target still in place.
    dao::CopyPlainFile(source, cible, true);
}

void CopieBase(const QString& source, const QString& cible, bool deplace) {
    VerifieCopie(source, cible);
    VerifieDossier(cible);
    dao::CopyOptions options;
    options.replace = true;
    options.removeSource = deplace;
    dao::CopyShow(source, cible, options);
}

bool MemeFichier(const QString& a, const QString& b) {
    if (a.compare(b, Qt::CaseInsensitive) == 0) return true;
    const QString ra = QFileInfo(a).canonicalFilePath(), rb = QFileInfo(b).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist; without the first test two
    // missing files would count as the same one.
    return !ra.isEmpty() && ra == rb;
}

bool FermeFenetresDonnees(QWidget* principale, const QString& operation) {
    const QWidgetList fenetres = QApplication::topLevelWidgets();
    for (auto it = fenetres.crbegin(); it != fenetres.crend(); ++it) {
        QWidget* w = *it;
        if (w == principale || !w->isVisible()) continue;
        // A window's own close handling can refuse this, and the result is not looked at here.
        w->close();
    }
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == principale || !w->isVisible() || w->isWindowType() == false) continue;
        if (w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup) continue;
        ui::dialogs().MsgBox(QStringLiteral("Fermez d'abord la fenêtre « %1 » : ").arg(w->windowTitle()) +
                                 operation + QStringLiteral(" impossible tant qu'elle est ouverte."),
                             ui::vbOKOnly | ui::vbExclamation, ModVOLYRA::TitreApplication());
        return false;
    }
    return true;
}

} // namespace VolyraMain

namespace VolyraMain {

// Year first and zero-padded, so copies of one show sort by date: "Expo", "Mdb" and 5 March 2024
// give "Expo_2024_03_05.Mdb".
QString NomDate(const QDate& jour) {
    return ModVOLYRA::ElementNom + QLatin1Char('_') + jour.toString(QStringLiteral("yyyy_MM_dd")) +
           QLatin1Char('.') + ModVOLYRA::ElementExtension;
}

// The list has at least two lines, and a line starting with "Erreur" comes last:
// FrmAsstCopie::File1_Click tests the last line for that word, so keep both the wording and the
// position.
QStringList DetailsSauvegarde(const QString& chemin) {
    const QFileInfo f(chemin);
    if (!f.isFile()) return {f.fileName(), QStringLiteral("Fichier introuvable")};
    QStringList l = {f.fileName(),
                     QStringLiteral("Date : ") +
                         f.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                     QStringLiteral("Taille : ") + QString::number(f.size())};
    dao::Database db;
    try {
        db = dao::DBEngine::OpenDatabase(chemin, false, true);
    } catch (...) {
        l << QStringLiteral("Erreur Ouverture base de donnée");
        return l;
    }
    try {
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
        // Seek works through the current index, so the index is chosen before the first search. A
        // key that is not found simply adds no line.
        rs.SetIndex(QStringLiteral("Clef"));
        rs.Seek(QStringLiteral("="), QStringLiteral("MP"), QStringLiteral("VERSION"));
        if (!rs.NoMatch()) l << QStringLiteral("Version : ") + rs.Value(QStringLiteral("Nbr")).toString();
        rs.Seek(QStringLiteral("="), QStringLiteral("MP"), QStringLiteral("VOLYRA"));
        if (!rs.NoMatch()) l << QStringLiteral("Association : ") + rs.Value(QStringLiteral("Txt")).toString();
    } catch (...) {
        // Lines gathered before the failure are kept, so a version may stand above this one.
        l << QStringLiteral("Erreur Ouverture Tables");
    }
    return l;
}

} // namespace VolyraMain
