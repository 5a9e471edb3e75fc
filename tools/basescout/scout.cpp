#include "tools/basescout/scout.h"

#include "core/common/fonction.h"
#include "platform/dao/dao.h"
#include "platform/profile/profile.h"
#include "platform/sidefile/replace.h"
#include "schema/version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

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

namespace {

bool EstBase(const QString& nom) {
    return nom.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive);
}

// The journal of a write that a station stopped in the middle of, not played back; or the log of
// a show that another program left in WAL mode, which a read-only opening does not fold back.
bool JournalEnAttente(const QString& base) {
    return QFileInfo(base + QStringLiteral("-journal")).size() > 0 ||
           QFileInfo(base + QStringLiteral("-wal")).size() > 0;
}

// The show `chemin`, which nobody else has open, brought to its last commit: opening it lets the
// engine play back the journal that a station stopped mid-write left beside it. A moved file
// without that journal would hold the pages of half a transaction. A file the engine does not
// take for a show (3343) or cannot read without its password (3031) is taken as it stands, as long
// as no journal waits beside it. The French reason it cannot move, empty when it can.
QString AuDernierCommit(const QString& chemin) {
    try {
        dao::DBEngine::OpenDatabase(chemin, false, true).Close();
    } catch (const dao::Error& e) {
        if (e.Number() != 3343 && e.Number() != 3031)
            return e.Description() + QStringLiteral(" : ") + Affiche(chemin);
    }
    if (JournalEnAttente(chemin))
        return QStringLiteral("Base de donnée gardant le journal d'une écriture interrompue, non déplacée "
                              "(ouvrez-la d'abord dans Volyra) : ") +
               Affiche(chemin);
    return {};
}

// Whether `path` holds the very file `file` (no link followed).
bool Tient(const QByteArray& path, const struct stat& file) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// One step on one file system, of `debut` (the file the move began with, as a handle held on it
// since gives it): over the file at `vers` when `remplace` (the old one keeps its name until the
// new one takes it), else never over a file that came to stand there meanwhile; and only while
// `de` still leads to `debut`: the folder may be shared, and a link another account puts at that
// name meanwhile never takes the destination's name (`*supplante`, EEXIST). False with errno set
// otherwise (EXDEV across file systems).
bool Renomme(const QString& de, const QString& vers, bool remplace, const struct stat& debut,
             bool* supplante) {
    const QByteArray a = QFile::encodeName(de), b = QFile::encodeName(vers);
    if (remplace) return sidefile::ExchangeInto(a, b, debut, supplante);
    bool fait = ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0;
    if (!fait && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    if (!fait) {
        // A file system that cannot refuse to replace: the name was looked at just before.
        if (QFileInfo::exists(vers)) {
            errno = EEXIST;
            return false;
        }
        if (std::rename(a.constData(), b.constData()) != 0) return false;
    }
    if (Tient(b, debut)) return true;
    // Another file stood at `de` at the step: it leaves the name it was given, which was free.
    ::unlink(b.constData());
    *supplante = true;
    errno = EEXIST;
    return false;
}

// The move to another file system: the layer's one copy, on the disk under a temporary name beside
// `vers` before it takes that name, then the source deleted while it is still held. A show is
// copied through the engine at one moment, its last commit since the caller holds it; a file that
// is not a show, or a protected one, as it stands. A file at `vers` is replaced (`remplace`) only
// once the copy takes its name: a copy that fails leaves it. The French reason of a failure, empty
// when moved.
QString CopieAilleurs(const QString& de, const QString& vers, bool base, bool remplace) {
    try {
        if (base) {
            dao::CopyOptions options;
            options.replace = remplace;
            options.removeSource = true;
            dao::CopyShow(de, vers, options);
            return {};
        }
        dao::CopyPlainFile(de, vers, remplace);
    } catch (const dao::Error& e) {
        return e.Description() + QStringLiteral(" : ") + Affiche(vers);
    }
    if (!QFile::remove(de)) return QStringLiteral("Copiée, mais impossible de supprimer ") + Affiche(de);
    return {};
}

// Whether both names lead to one file (a link to the folder or to the file itself).
bool MemeFichier(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

Deplacement DeplaceFichiers(const QString& source, const QString& destination, const QStringList& noms,
                            const QString& fichierIni,
                            const std::function<bool(const QString& nom)>& remplacer) {
    Deplacement r;
    const QString section = QStringLiteral("VOLYRA"), cle = QStringLiteral("Fichier");
    const QString actuelle = QDir::cleanPath(
        profile::GetPrivateProfileString(section, cle, QStringLiteral("AUCUN"), 2048, fichierIni));
    const QString src = ModFonction::AjouteBackslash(source), dst = ModFonction::AjouteBackslash(destination);
    for (const QString& nom : noms) {
        const QString nomde = src + nom, vers = dst + nom;
        if (QDir::cleanPath(nomde).compare(QDir::cleanPath(vers), Qt::CaseInsensitive) == 0) continue;
        // A show listed through a link is kept elsewhere: the show itself moves, and the link,
        // which would lead nowhere, goes once it has.
        const bool lien = EstBase(nom) && QFileInfo(nomde).isSymLink();
        const QString de = lien ? dao::RealPath(nomde) : nomde;
        // The destination reached through a link is the file's own folder: nothing to move, and a
        // move would delete the file it was to keep.
        if (MemeFichier(de, vers)) {
            r.Refus << QStringLiteral(
                           "Non déplacé : le dossier de destination est le dossier même du fichier, "
                           "atteint par un autre chemin (un lien) ; ") +
                           Affiche(vers) + QStringLiteral(" et ") + Affiche(de) +
                           QStringLiteral(" sont le même fichier.");
            continue;
        }
        // Nobody may open a database while it changes folder: a station that has it open keeps
        // it. The database it would replace is held the same way, since a station working in it
        // would go on writing into a file that no longer has a name. Other files (the log mode)
        // have no presence lock.
        // The file the move begins with, held by a handle that reads nothing and whose closing
        // ends no lock: it alone takes the new name.
        const int tenu = ::open(QFile::encodeName(de).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        const auto lache = qScopeGuard([tenu] {
            if (tenu >= 0) ::close(tenu);
        });
        struct stat debut {};
        const int pasTenu = tenu < 0 || ::fstat(tenu, &debut) != 0 ? errno : S_ISREG(debut.st_mode) ? 0 : -1;
        const bool base = EstBase(nom);
        std::optional<dao::ExclusiveUse> seul, remplacee;
        bool destination = false;
        try {
            if (base) {
                seul.emplace(de);
                destination = true;
                // A second name of the file replaced (a backup kept as hard-link snapshots) keeps
                // the old file, as meant.
                remplacee.emplace(vers, QString(), dao::ExclusiveUse::Replaced::ByCopy);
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
        if (base) {
            const QString refus = AuDernierCommit(de);
            if (!refus.isEmpty()) {
                r.Refus << refus;
                continue;
            }
        }
        // The file at the destination keeps its name until the moved one takes it.
        const bool remplace = QFileInfo::exists(vers);
        if (remplace && (!remplacer || !remplacer(nom))) continue;
        // A journal left under the destination name belongs to another file: the engine would
        // play it back into the moved show.
        const QString journal = vers + QStringLiteral("-journal");
        if (base && QFileInfo::exists(journal) && !QFile::remove(journal)) {
            r.Refus << QStringLiteral("Impossible de supprimer ") + Affiche(journal);
            continue;
        }
        bool supplante = false;
        if (pasTenu != 0) {
            r.Refus << QStringLiteral("Impossible de déplacer ") + Affiche(de) + QStringLiteral(" : ") +
                           (pasTenu < 0 ? QStringLiteral("ce n'est pas un fichier ordinaire")
                                        : QString::fromLocal8Bit(std::strerror(pasTenu)));
            continue;
        }
        if (Renomme(de, vers, remplace, debut, &supplante)) {
            try {
                // The new name on the disk before anything else is removed.
                dao::SyncFolder(QFileInfo(vers).absolutePath());
                dao::SyncFolder(QFileInfo(de).absolutePath());
            } catch (const dao::Error& e) {
                r.Refus << e.Description() + QStringLiteral(" : ") + Affiche(vers);
            }
        } else {
            const int err = errno;
            const QString refus =
                err == EXDEV
                    ? CopieAilleurs(de, vers, base, remplace)
                    : QStringLiteral("Impossible de déplacer ") + Affiche(de) + QStringLiteral(" : ") +
                          (supplante ? QStringLiteral("un autre fichier a été mis à son nom pendant le "
                                                      "déplacement (un lien ou un fichier mis par un "
                                                      "autre programme ou un autre compte), rien n'a été "
                                                      "déplacé")
                                     : QString::fromLocal8Bit(std::strerror(err)));
            if (!refus.isEmpty()) {
                r.Refus << refus;
                continue;
            }
        }
        // The source's journal, presence and queue files go while it is still held.
        if (base) dao::RemoveSideFiles(de);
        if (lien && !QFile::remove(nomde))
            r.Refus << QStringLiteral("Déplacée, mais impossible de supprimer le lien ") + Affiche(nomde);
        r.Deplaces << nom;
        if (QDir::cleanPath(nomde).compare(actuelle, Qt::CaseInsensitive) == 0 ||
            QDir::cleanPath(de).compare(actuelle, Qt::CaseInsensitive) == 0) {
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

QString SupprimeSource(const QString& chemin) {
    std::optional<dao::ExclusiveUse> seul;
    if (EstBase(chemin)) {
        try {
            seul.emplace(chemin);
        } catch (const dao::Error& e) {
            if (e.Number() == 3356)
                return QStringLiteral("Base de donnée ouverte sur un autre poste, non supprimée : ") +
                       Affiche(chemin);
            return e.Description() + QStringLiteral(" : ") + Affiche(chemin);
        }
    }
    if (!QFile::remove(chemin)) return QStringLiteral("Impossible de supprimer ") + Affiche(chemin);
    if (seul) dao::RemoveSideFiles(chemin);
    return {};
}

QStringList Supprime(const QStringList& fichiers) {
    QStringList restent;
    for (const QString& f : fichiers)
        if (!QFile::remove(f)) restent << f;
    return restent;
}

} // namespace ModBaseScout
