#include "tools/schemalift/fichiers.h"

#include "core/common/gestionerr.h"
#include "platform/dao/dao.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace schemalift {

Elements ExtraireElement(const QString& chemin) {
    Elements e;
    e.lecteur = chemin.left(2);
    const int sep = std::max(chemin.lastIndexOf(QLatin1Char('/')), chemin.lastIndexOf(QLatin1Char('\\')));
    e.dossier = chemin.left(sep + 1);
    e.nom = chemin.mid(sep + 1);
    const int dot = e.nom.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        e.extension = QStringLiteral("0");
    } else {
        e.extension = e.nom.mid(dot + 1);
        e.nom = e.nom.left(dot);
    }
    return e;
}

QString NomSauvegarde(const QString& chemin, int version) {
    const Elements e = ExtraireElement(chemin);
    return e.dossier + e.nom + QStringLiteral("-V") + QString::number(version) + QLatin1Char('.') +
           e.extension;
}

QString NomTemporaire(const QString& cible) {
    return dao::TempFileBeside(cible);
}

namespace {

// On the disk with its folder before it takes the name, the folder after.
template <typename F> void Remplace(const QString& cible, F&& remplace) {
    try {
        remplace();
    } catch (const dao::Error& e) {
        throw ModGestionErr::Erreur(
            75, QStringLiteral("Impossible de remplacer %1 : %2").arg(cible, e.Description()));
    }
}

} // namespace

void RemplaceFichier(const QString& fait, const QString& cible) {
    Remplace(cible, [&] { dao::ReplaceWith(fait, cible); });
}

void RemplaceFichier(dao::NewDatabase& fait, const QString& cible) {
    Remplace(cible, [&] { fait.Replace(); });
}

void RetireTemporaire(const QString& tmp) {
    QFile::remove(tmp);
    dao::RemoveSideFiles(tmp);
}

void CopieFichier(const QString& source, const QString& cible) {
    if (!QFileInfo(source).isFile())
        throw ModGestionErr::Erreur(53, QStringLiteral("Fichier introuvable : %1").arg(source));
    try {
        // The layer's one copy of a show: read through the engine (through the connection of this
        // run's sole use of the show, when it holds it), on the disk before it takes its name.
        dao::CopyOptions options;
        options.replace = true;
        dao::CopyShow(source, cible, options);
    } catch (const dao::Error& e) {
        throw ModGestionErr::Erreur(
            75, QStringLiteral("Impossible de copier %1 vers %2 : %3").arg(source, cible, e.Description()));
    }
}

int FormatCompactage(int code) {
    switch (code) {
    case 10:
        return 1;
    case 11:
        return 8;
    case 20:
        return 16;
    case 30:
        return 32;
    case 40:
        return 64;
    default:
        return 0;
    }
}

void Compacter_BD(const QString& chemin, int code) {
    if (!QFileInfo(chemin).isFile())
        throw ModGestionErr::Erreur(53, QStringLiteral("Fichier introuvable : %1").arg(chemin));
    if (FormatCompactage(code) == 0)
        throw ModGestionErr::Erreur(5, QStringLiteral("Format de base inconnu : %1").arg(code));
    // Our engine writes one file format; the code only says that a compaction was asked for.
    // The show held for this run alone from the first read to the rename, and decided once: every
    // step given its name works on the file it led to here, wherever a link leads meanwhile.
    std::optional<dao::ExclusiveUse> seul;
    try {
        seul.emplace(chemin);
    } catch (const dao::Error& e) {
        throw ModGestionErr::Erreur(
            75, QStringLiteral("Impossible de compacter %1 : %2").arg(chemin, e.Description()));
    }
    const QString tmp = NomTemporaire(chemin);
    try {
        dao::ExclusiveUse enCours(tmp);
        dao::DBEngine::CompactDatabase(chemin, tmp);
        RemplaceFichier(tmp, chemin);
    } catch (...) {
        RetireTemporaire(tmp);
        throw;
    }
    RetireTemporaire(tmp);
}

} // namespace schemalift
