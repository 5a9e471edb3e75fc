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

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace VolyraMain {

namespace {

// rename(2): the finished file takes the target's name in one step, replacing it.
void Remplace(const QString& fait, const QString& cible) {
    // A journal under the target's name belongs to the file replaced (a station killed in it): left
    // there, the engine would play it back into the new file.
    QFile::remove(cible + QStringLiteral("-journal"));
    if (std::rename(QFile::encodeName(fait).constData(), QFile::encodeName(cible).constData()) != 0) {
        const int err = errno;
        if (err == ENOSPC || err == EDQUOT) dao::Raise(3026, {cible});
        throw ModGestionErr::Erreur(75, QStringLiteral("Impossible de remplacer %1 : %2")
                                            .arg(cible, QString::fromLocal8Bit(std::strerror(err))));
    }
}

void SupprimeCopie(const QString& temp) {
    QFile::remove(temp);
    dao::RemoveSideFiles(temp);
}

} // namespace

void CompacteFichier(const QString& chemin) {
    const QString source = QFileInfo(chemin).absoluteFilePath();
    // No other station may open the file from the first read to the replacement.
    dao::ExclusiveUse seul(source);
    const QString temp = dao::TempFileBeside(source);
    try {
        ModGestionErr::EcritLog(QStringLiteral("Compact DbOld en DbNew DbOld=") + source +
                                QStringLiteral(" DbNew=") + temp);
        dao::DBEngine::CompactDatabase(source, temp);
        ModGestionErr::EcritLog(QStringLiteral("Rename DbNew en DbOld"));
        Remplace(temp, source);
        SupprimeCopie(temp);
    } catch (...) {
        SupprimeCopie(temp);
        throw;
    }
}

namespace {

void VerifieCopie(const QString& source, const QString& cible) {
    if (!QFileInfo(source).isFile())
        throw ModGestionErr::Erreur(53, QStringLiteral("Fichier introuvable : %1").arg(source));
    if (MemeFichier(source, cible))
        throw ModGestionErr::Erreur(70, QStringLiteral("Copie impossible source et cible sont identique"));
}

void CopieOctets(const QString& source, const QString& cible) {
    const QString temp = dao::TempFileBeside(cible);
    QFile entree(source), sortie(temp);
    try {
        if (!entree.open(QIODevice::ReadOnly))
            throw ModGestionErr::Erreur(
                75, QStringLiteral("Impossible de lire %1 : %2").arg(source, entree.errorString()));
        if (!sortie.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw ModGestionErr::Erreur(76, QStringLiteral("Impossible d'écrire dans le dossier de %1 : %2")
                                                .arg(cible, sortie.errorString()));
        // Written and flushed whole before it takes the target's name: a full disk or a medium
        // taken out fails here, with the earlier target still in place.
        QByteArray bloc;
        while (!(bloc = entree.read(1 << 20)).isEmpty())
            if (sortie.write(bloc) != bloc.size())
                throw ModGestionErr::Erreur(61, QStringLiteral("Disque plein : %1").arg(cible));
        if (entree.error() != QFileDevice::NoError)
            throw ModGestionErr::Erreur(
                75, QStringLiteral("Impossible de lire %1 : %2").arg(source, entree.errorString()));
        if (!sortie.flush()) throw ModGestionErr::Erreur(61, QStringLiteral("Disque plein : %1").arg(cible));
        sortie.close();
        sortie.setPermissions(entree.permissions());
        Remplace(temp, cible);
    } catch (...) {
        sortie.close();
        QFile::remove(temp);
        throw;
    }
}

} // namespace

void CopieEntiere(const QString& source, const QString& cible) {
    VerifieCopie(source, cible);
    CopieOctets(source, cible);
}

void CopieBase(const QString& source, const QString& cible) {
    VerifieCopie(source, cible);
    // Told as what it is before any lock is asked for beside the target.
    const QFileInfo dossier(QFileInfo(cible).absolutePath());
    if (!dossier.isDir() || !dossier.isWritable())
        throw ModGestionErr::Erreur(
            76, QStringLiteral("Impossible d'écrire dans le dossier de %1 : %2")
                    .arg(cible, dossier.isDir() ? QStringLiteral("le dossier est protégé en écriture")
                                                : QStringLiteral("le dossier n'existe pas")));
    dao::Database db;
    try {
        db = dao::DBEngine::OpenDatabase(source, false, true);
    } catch (const dao::Error& e) {
        if (e.Number() == 3343) {
            // Not a database: nothing writes into it in steps.
            ModGestionErr::EcritLog(
                QStringLiteral("CopieBase %1 n'est pas une base, copie du fichier").arg(source));
            CopieEntiere(source, cible);
            return;
        }
        if (e.Number() != 3031) throw;
        // Protected: unreadable here, so copied as it stands while nobody may write into it (on a
        // medium that cannot be written, nobody can).
        std::optional<dao::ExclusiveUse> seul;
        if (QFileInfo(QFileInfo(source).absolutePath()).isWritable()) seul.emplace(source);
        if (QFileInfo(source + QStringLiteral("-journal")).size() > 0)
            throw ModGestionErr::Erreur(
                3051, QStringLiteral("La base %1 est protégée par un mot de passe et garde le journal d'une "
                                     "écriture interrompue : ouvrez-la d'abord avec son mot de passe.")
                          .arg(source));
        std::optional<dao::ExclusiveUse> remplacee;
        if (QFileInfo::exists(cible)) remplacee.emplace(cible);
        CopieOctets(source, cible);
        return;
    }
    // A station working in the database replaced would go on writing into a file without a name.
    std::optional<dao::ExclusiveUse> remplacee;
    if (QFileInfo::exists(cible)) remplacee.emplace(cible);
    const dao::Snapshot moment(db, cible);
    db.Close();
    QFile::setPermissions(moment.Path(), QFileInfo(source).permissions());
    // The snapshot is whole under its temporary name before it takes the target's.
    Remplace(moment.Path(), cible);
}

bool MemeFichier(const QString& a, const QString& b) {
    if (a.compare(b, Qt::CaseInsensitive) == 0) return true;
    const QString ra = QFileInfo(a).canonicalFilePath(), rb = QFileInfo(b).canonicalFilePath();
    return !ra.isEmpty() && ra == rb;
}

bool FermeFenetresDonnees(QWidget* principale, const QString& operation) {
    const QWidgetList fenetres = QApplication::topLevelWidgets();
    for (auto it = fenetres.crbegin(); it != fenetres.crend(); ++it) {
        QWidget* w = *it;
        if (w == principale || !w->isVisible()) continue;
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

QString NomDate(const QDate& jour) {
    return ModVOLYRA::ElementNom + QLatin1Char('_') + jour.toString(QStringLiteral("yyyy_MM_dd")) +
           QLatin1Char('.') + ModVOLYRA::ElementExtension;
}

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
        rs.SetIndex(QStringLiteral("Clef"));
        rs.Seek(QStringLiteral("="), QStringLiteral("MP"), QStringLiteral("VERSION"));
        if (!rs.NoMatch()) l << QStringLiteral("Version : ") + rs.Value(QStringLiteral("Nbr")).toString();
        rs.Seek(QStringLiteral("="), QStringLiteral("MP"), QStringLiteral("VOLYRA"));
        if (!rs.NoMatch()) l << QStringLiteral("Association : ") + rs.Value(QStringLiteral("Txt")).toString();
    } catch (...) {
        l << QStringLiteral("Erreur Ouverture Tables");
    }
    return l;
}

} // namespace VolyraMain
