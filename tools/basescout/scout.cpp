#include "tools/basescout/scout.h"

#include "core/common/fonction.h"
#include "platform/dao/dao.h"
#include "platform/profile/profile.h"
#include "schema/version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace ModBaseScout {

namespace {

QFileInfoList Fichiers(const QString& dossier, const QString& motif) {
    QDir d(dossier);
    d.setNameFilters({motif});
    d.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    d.setSorting(QDir::Name | QDir::IgnoreCase);
    return d.entryInfoList();
}

bool Correspond(const QString& nom, const QString& motif) {
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(motif),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(nom).hasMatch();
}

QString Affiche(const QString& chemin) {
    return QDir::toNativeSeparators(chemin);
}

} // namespace

std::vector<LigneBase> ListeBases(const QString& dossier, const std::function<void()>& cede) {
    std::vector<LigneBase> lignes;
    for (const QFileInfo& f : Fichiers(dossier, QStringLiteral("*.mdb"))) {
        try {
            dao::Database db = dao::DBEngine::OpenDatabase(f.absoluteFilePath(), false, true);
            if (db.HasTable(QStringLiteral("InsDet"))) {
                LigneBase l;
                l.Nom = f.fileName();
                l.Date = f.lastModified();
                const QVariant version =
                    db.Scalar(QStringLiteral("SELECT Nbr FROM Tables WHERE Pos = ? AND Arg = ?"),
                              {schema::VersionRowPos, schema::VersionRowArg});
                l.Version = version.isNull() ? 0 : static_cast<int>(std::lround(version.toDouble()));
                l.Access = db.GetProperty(QStringLiteral("Version")).toString();
                const QVariant nom =
                    db.Scalar(QStringLiteral("SELECT Txt FROM Tables WHERE Pos = 'MP' AND Arg = ?"),
                              {QStringLiteral("VOLYRA")});
                l.Association = nom.isNull() ? QStringLiteral("?") : nom.toString();
                lignes.push_back(l);
            }
        } catch (const dao::Error&) {
            // A protected file (3031), a file that is not a database or not a show's: no row.
        }
        if (cede) cede();
    }
    return lignes;
}

std::vector<LigneBase> ListeLogs(const QString& dossier) {
    std::vector<LigneBase> lignes;
    for (const QFileInfo& f : Fichiers(dossier, QStringLiteral("*.txt"))) {
        LigneBase l;
        l.Nom = f.fileName();
        l.Date = f.lastModified();
        lignes.push_back(l);
    }
    return lignes;
}

QString QuestionRemplace(const QString& nom, const QString& destination) {
    return QStringLiteral("Base de donnée Existe déja\r\nBase : ") + nom +
           QStringLiteral("\r\nDossier de destination : ") + Affiche(destination) +
           QStringLiteral("\r\nVoulez vous remplacer cette base de donnée");
}

Deplacement DeplaceFichiers(const QString& source, const QString& destination, const QStringList& noms,
                            const QString& fichierIni,
                            const std::function<bool(const QString& nom)>& remplacer) {
    Deplacement r;
    const QString section = QStringLiteral("VOLYRA"), cle = QStringLiteral("Fichier");
    const QString actuelle = QDir::cleanPath(
        profile::GetPrivateProfileString(section, cle, QStringLiteral("AUCUN"), 2048, fichierIni));
    const QString src = ModFonction::AjouteBackslash(source), dst = ModFonction::AjouteBackslash(destination);
    for (const QString& nom : noms) {
        const QString de = src + nom, vers = dst + nom;
        if (QDir::cleanPath(de).compare(QDir::cleanPath(vers), Qt::CaseInsensitive) == 0) continue;
        // Nobody may open a database while it changes folder: a station that has it open keeps
        // it. The database it would replace is held the same way, since a station working in it
        // would go on writing into a file that no longer has a name. Other files (the log mode)
        // have no presence lock.
        std::optional<dao::ExclusiveUse> seul, remplacee;
        bool destination = false;
        try {
            if (nom.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive)) {
                seul.emplace(de);
                destination = true;
                remplacee.emplace(vers);
            }
        } catch (const dao::Error& e) {
            if (e.Number() != 3356)
                r.Refus << e.Description() + QStringLiteral(" : ") + Affiche(destination ? vers : de);
            else if (destination)
                r.Refus << QStringLiteral("Base de donnée de destination ouverte sur un autre poste, non "
                                          "remplacée : ") +
                               Affiche(vers);
            else
                r.Refus << QStringLiteral("Base de donnée ouverte sur un autre poste, non déplacée : ") +
                               Affiche(de);
            continue;
        }
        if (QFileInfo::exists(vers)) {
            if (!remplacer || !remplacer(nom)) continue;
            if (!QFile::remove(vers)) {
                r.Refus << QStringLiteral("Impossible de supprimer ") + Affiche(vers);
                continue;
            }
        }
        if (!QFile::rename(de, vers)) {
            r.Refus << QStringLiteral("Impossible de déplacer ") + Affiche(de);
            continue;
        }
        r.Deplaces << nom;
        if (QDir::cleanPath(de).compare(actuelle, Qt::CaseInsensitive) == 0) {
            if (profile::WritePrivateProfileString(section, cle, vers, fichierIni))
                r.IniReecrit = true;
            else
                r.Refus << QStringLiteral("Fichier ") + Affiche(fichierIni) +
                               QStringLiteral(" non mis à jour avec ") + Affiche(vers);
        }
    }
    return r;
}

qint64 FindFile(const QString& dossier, const QString& motif, const Recherche& r) {
    const QString chemin = ModFonction::AjouteBackslash(dossier);
    if (r.Entre) r.Entre(QDir::cleanPath(dossier));
    if (!r.Exclu.isEmpty() &&
        chemin.compare(ModFonction::AjouteBackslash(r.Exclu), Qt::CaseInsensitive) == 0) {
        if (r.Refuse) r.Refuse(QDir::cleanPath(dossier));
        return 0;
    }
    qint64 total = 0;
    QDir d(chemin);
    d.setFilter(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    d.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : d.entryInfoList()) {
        if (!Correspond(f.fileName(), motif) || (r.Executables && !f.isExecutable())) continue;
        total += f.size();
        if (r.Fichier)
            r.Fichier(Trouve{QDir::cleanPath(f.absolutePath()), f.fileName(), QString(), f.birthTime(),
                             f.lastRead(), f.lastModified()});
        if (r.Annule && r.Annule()) return total;
    }
    d.setFilter(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& sous : d.entryInfoList()) {
        total += FindFile(sous.absoluteFilePath(), motif, r);
        if (r.Annule && r.Annule()) break;
    }
    return total;
}

QString MotifType(int type) {
    switch (type) {
    case 0:
        return QStringLiteral("Volyra*");
    case 1:
        return QStringLiteral("*.Mdb");
    case 2:
        return QStringLiteral("Log_*.Txt");
    case 3:
        return QStringLiteral("*.XML");
    default:
        return {};
    }
}

QStringList APurger(const std::vector<Trouve>& lignes, int annee) {
    const QDateTime limite(QDate(annee, 1, 1), QTime(0, 0));
    QStringList fichiers;
    for (const Trouve& t : lignes) {
        if (!t.Creation.isValid() || !(t.Creation < limite)) continue;
        if (!Correspond(t.Nom, QStringLiteral("Log_*.Txt")) &&
            !Correspond(t.Nom, QStringLiteral("Mail*.XML")))
            continue;
        fichiers << ModFonction::AjouteBackslash(t.Chemin) + t.Nom;
    }
    return fichiers;
}

QStringList Supprime(const QStringList& fichiers) {
    QStringList restent;
    for (const QString& f : fichiers)
        if (!QFile::remove(f)) restent << f;
    return restent;
}

} // namespace ModBaseScout
