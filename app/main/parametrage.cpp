/*
 * Applies the choices of the two setup wizards to the disk, the registry values and the INI file.
 * ValideDossiers runs the folder wizard: DeplaceFichiers transfers the ticked files first, and
 * only when that succeeds are the settings and the shared globals MonDossierJob, MonDossierVoly
 * and FichierIni changed, with ChangeIni rewriting the stored paths last. The shortcut half goes
 * from a row of ListeModules through CheminModule to the program's path, then through
 * CreateShortcut, which writes the text built by EntreeBureau. File errors go through
 * ModGestionErr, either as thrown Erreur or through its step runner.
 */
#include "app/main/parametrage.h"

#include "app/main/basefichier.h"
#include "core/app/etat.h"
#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/dao/dao.h"
#include "platform/shell/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>

#include <unistd.h>

using namespace ModVOLYRA;

namespace VolyraMain {

namespace {

// Serves two purposes: the default that reveals an absent INI key, and the answer of
// MenuProgrammes and Bureau when there is no folder to offer. It is a word and not a path, so
// callers must test for it before using the result as a folder.
const QString kAucun = QStringLiteral("AUCUN");

} // namespace

QList<FichierListe> ListeFichiers(const QString& dossier, const QStringList& masques) {
    QList<FichierListe> out;
    QDir d(dossier);
    for (const QString& masque : masques) {
        // Names are sorted within one mask only; the groups follow the order of the masks, and a
        // file that matches two masks is listed twice.
        for (const QFileInfo& f : d.entryInfoList({masque}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            if (f.fileName().toUpper() == QLatin1String("WORKINSCRIPTION.MDB")) continue;
            out.append({f.fileName(), f.lastModified(), true});
        }
    }
    return out;
}

bool CreationDir(const QString& dossier, QString* erreur) {
    // cleanPath drops a trailing separator and doubled ones, so no part after the first is empty
    // for an ordinary path. "/a/b/" becomes "", "a", "b": chemin starts as "/", then "/a" and
    // "/a/b" are tested and made in turn. The first part is taken as existing and is never
    // created.
    const QStringList parties = QDir::cleanPath(dossier).split(QLatin1Char('/'));
    QString chemin = parties.value(0) + QLatin1Char('/');
    for (int i = 1; i < parties.size(); ++i) {
        chemin += parties[i];
        if (!ModFonction::DossierExiste(chemin)) {
            ModGestionErr::EcritLog(QStringLiteral("Création Dossier : ") + chemin);
            // A failed mkdir is accepted when the folder is there afterwards, as happens when
            // another process made it between the test and the call.
            if (!QDir().mkdir(chemin) && !ModFonction::DossierExiste(chemin)) {
                if (erreur) *erreur = QStringLiteral("Impossible de créer le dossier ") + chemin;
                return false;
            }
        }
        chemin += QLatin1Char('/');
    }
    return ModFonction::DossierExiste(dossier);
}

bool DoitCopier(const FichierListe& source, const QString& destination, Existant existant) {
    const QFileInfo dest(destination);
    if (!dest.exists()) return true;
    switch (existant) {
    case Existant::NePasRemplacer:
        return false;
    case Existant::Toujours:
        return true;
    case Existant::SiPlusRecent:
        // The comparison is strict and uses the date taken when the list was built. A source
        // listed at 10:05 replaces a destination of 10:00, but not one of 10:05.
        return dest.lastModified() < source.date;
    }
    return false;
}

// Both folders are joined directly to the file name, so they must end with a separator. The files
// are handled one at a time: when the run stops at the third, the first two stay where they were
// put.
bool DeplaceFichiers(const QString& origine, const QString& destination, const QList<FichierListe>& liste,
                     Action action, Existant existant) {
    for (int i = 0; i < liste.size(); ++i) {
        const FichierListe& f = liste[i];
        const QString source = origine + f.nom, cible = destination + f.nom;
        // A file that is unticked, gone since the listing or not to be replaced is passed over
        // without an error. In a move, such a source therefore stays in its old folder.
        if (!f.coche || !ModFonction::FichierExiste(source) || !DoitCopier(f, cible, existant)) continue;
        // Set only once the copy call has returned. The second step tests it so that a source is
        // never deleted without a finished copy, and the error handler uses it to name the phase
        // that failed.
        bool copie = false;
        // A show database is copied as one moment of it; one that moves is held by the engine from
        // its copy to its deletion, so that no station has it open nor commits into it meanwhile
        // (3356 while one has it open).
        const bool base = f.nom.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive);
        const bool deplace = action == Action::Deplacer;
        const bool suite = ModGestionErr::Etapes(
            QString(),
            {[&] {
                 ModGestionErr::EcritLog(QStringLiteral("Copie ") + source + QStringLiteral(" vers ") +
                                         destination);
                 if (!base) {
                     CopieEntiere(source, cible);
                 } else {
                     if (deplace) ModGestionErr::EcritLog(QStringLiteral("Supprime ") + source);
                     // The deletion of a moved database belongs to this call, which is why its log
                     // line is written beforehand and the second step returns at once for a
                     // database.
                     CopieBase(source, cible, deplace);
                 }
                 copie = true;
             },
             [&] {
                 if (!deplace || !copie || base) return;
                 ModGestionErr::EcritLog(QStringLiteral("Supprime ") + source);
                 // QFile::remove reports failure by its result, so it is turned into an Erreur
                 // here to reach the same handler as a failed copy.
                 if (!QFile::remove(source))
                     throw ModGestionErr::Erreur(75, QStringLiteral("Impossible de supprimer ") + source);
                 dao::SyncFolder(QFileInfo(source).absolutePath());
             }},
            [&](const ModGestionErr::InfoErreur& e) {
                return ModGestionErr::GestionErreur(
                    e, QStringLiteral("frmParametrage.DeplaceObj2"),
                    QStringLiteral("Etape=") +
                        (copie ? QStringLiteral("Suppression aprés copie") : QStringLiteral("Copie")) +
                        QStringLiteral(" Objet=") + source,
                    true);
            });
        if (!suite) return false;
    }
    return true;
}

// Only the folder part of the stored path changes: "/old/B.mdb" with dossier "/new" becomes
// "/new/B.mdb". Whether that file exists is not checked. The value is written to the current
// FichierIni, so that global must be set before the call.
void ChangeIni(const QString& cle, const QString& dossier) {
    const QString ancien = APIINI::GetINIString(cle, kAucun);
    if (ancien == kAucun) return;
    const QString nouveau = ModFonction::AjouteBackslash(dossier) + ModFonction::ExtraireNomFile(ancien);
    APIINI::WriteINIString(SectionIni, cle, nouveau, FichierIni);
    ModGestionErr::EcritLog(QStringLiteral("Change Ini = ") + cle + QLatin1Char('=') + nouveau);
}

bool ValideDossiers(const ChoixDossiers& c) {
    ModGestionErr::EcritLog(QStringLiteral("Validation des paramètres suivant :"));
    ModGestionErr::EcritLog(QStringLiteral("DossierDocuments=") + c.doc);
    ModGestionErr::EcritLog(QStringLiteral("DossierJob=") + c.job);
    ModGestionErr::EcritLog(QStringLiteral("Action=") + QString::number(static_cast<int>(c.action)));
    // With Action::Rien both flags are false: the registry values and FichierIni still take the
    // chosen folders, but no file moves and no INI key is re-pointed. Folder names that differ
    // only in case count as the same folder.
    const bool bougeJob = c.action != Action::Rien && c.origineJob.toUpper() != c.job.toUpper();
    const bool bougeDoc = c.action != Action::Rien && c.origineDoc.toUpper() != c.doc.toUpper();
    // The files go before any setting, so a stop here leaves the registry and the globals as they
    // were. A stop in the second call does not bring back job files already transferred by the
    // first.
    if (bougeJob && !DeplaceFichiers(c.origineJob, c.job, c.fichiersJob, c.action, c.existant)) return false;
    if (bougeDoc && !DeplaceFichiers(c.origineDoc, c.doc, c.fichiersDoc, c.action, c.existant)) return false;

    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("Parametrage"),
                                       QStringLiteral("Oui"));
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("DossierDocuments"),
                                       c.doc);
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("DossierJob"), c.job);
    // Must come before the two blocks below: the origins are put in use first, then replaced by
    // the chosen folder for each side that really moves.
    if (c.installation) {
        MonDossierJob = c.origineJob;
        MonDossierVoly = c.origineDoc;
        ModGestionErr::EcritLog(QStringLiteral("Changement origine MonDossierJob=") + MonDossierJob);
        ModGestionErr::EcritLog(QStringLiteral("Changement origine MonDossierVoly=") + MonDossierVoly);
    }
    // Set even when the job folder does not move, and before the ChangeIni calls, which write into
    // this file. c.job needs its final separator here.
    FichierIni = c.job + QStringLiteral("Volyra.INI");
    if (bougeJob) {
        MonDossierJob = c.job;
        for (const char* cle : {"ModeleCatalogue", "ModeleJuge", "ModelePalmares"})
            ChangeIni(QString::fromLatin1(cle), MonDossierJob);
    }
    if (bougeDoc) {
        MonDossierVoly = c.doc;
        // The current show is re-pointed only when its file is no longer at its old path, as after
        // a move. After a copy the original is still there and stays the open show, while the
        // other three keys follow the new folder regardless.
        if (!ModFonction::FichierExiste(NomBase)) ChangeIni(QStringLiteral("Fichier"), MonDossierVoly);
        for (const char* cle : {"Fichier2", "Fichier3", "Fichier4"})
            ChangeIni(QString::fromLatin1(cle), MonDossierVoly);
    }
    return true;
}

// --- shortcuts ---

QList<Raccourci> ListeModules() {
    const QString pf = ModFonction::AjouteBackslash(DossierProgramFiles);
    // Decides the last row: its program name is "UpwellV2" when that program is found under
    // Program Files, "Upwell" otherwise. The test runs at each call, so the list follows what is
    // installed at that moment.
    const bool v2 =
        !shell::FindProgram(pf + QStringLiteral("UpwellV2/"), QStringLiteral("UpwellV2.Exe")).isEmpty();
    return {
        {QStringLiteral("Volyra4"),
         QStringLiteral("Volyra"),
         QStringLiteral("Programme principal de Volyra"),
         {}},
        {QStringLiteral("CaseShift"),
         QStringLiteral("Changement Casse (Majuscule-Minuscule)"),
         QStringLiteral(
             "Uniformisation de la casse (Majuscule-Minuscule) sur les tables Animaux et Eleveurs"),
         {}},
        {QStringLiteral("TableDesk"),
         QStringLiteral("Outils Gestion tables"),
         QStringLiteral("Outils de dépannage sur la table des tables"),
         {}},
        {QStringLiteral("SchemaLift"),
         QStringLiteral("Mise à niveau base de donnée"),
         QStringLiteral("Application des changements de version Volyra à vos bases de données"),
         {}},
        {QStringLiteral("SQLVolyra"), QStringLiteral("Outils SQL"),
         QStringLiteral("Outils de dépannage pour appliquer des modifications à votre base de données"),
         QStringLiteral("VOLYRA")},
        {QStringLiteral("Transfert"),
         QStringLiteral("Renumérotation Race animaux"),
         QStringLiteral("Duplication d'une base de donnée en renumérotant les races d'animaux"),
         {}},
        {QStringLiteral("BaseProbe"),
         QStringLiteral("Test base de donnée"),
         QStringLiteral("Test cohérance de vos bases de données"),
         {}},
        {QStringLiteral("BaseScout"),
         QStringLiteral("Gestion Collection bases de données"),
         QStringLiteral("Gestion de votre collection de bases de données"),
         {}},
        {QStringLiteral("BaseBench"),
         QStringLiteral("Outils Base de donnée"),
         QStringLiteral(
             "Outils de gestion base de donnée ACCESS\r\nATTENTION à l'utilisation de ce programme"),
         {}},
        {QStringLiteral("TableShuttle"),
         QStringLiteral("Exportation-Importation de donnée"),
         QStringLiteral("Programme d'exportation et d'importation de table (Eleveur ou Animaux)"),
         {}},
        {v2 ? QStringLiteral("UpwellV2") : QStringLiteral("Upwell"),
         QStringLiteral("Mise à jour Volyra par Internet"),
         QStringLiteral("Mise à jour du logiciel Volyra par une connexion Internet"),
         QStringLiteral("VOLYRA")},
    };
}

QString CheminModule(const Raccourci& r, const QString& dossierModules) {
    QString p = shell::FindProgram(ModFonction::AjouteBackslash(dossierModules),
                                   r.programme + QStringLiteral(".Exe"));
    // The name serves as both folder and program, so "UpwellV2" is looked for as
    // UpwellV2/UpwellV2.Exe. The prefix covers both generations; any other row keeps its empty
    // result.
    if (p.isEmpty() && r.programme.startsWith(QLatin1String("Upwell")))
        p = shell::FindProgram(ModFonction::AjouteBackslash(DossierProgramFiles) + r.programme +
                                   QLatin1Char('/'),
                               r.programme + QStringLiteral(".Exe"));
    return p;
}

namespace {

// A value of the Exec key: quoted, with the characters the desktop entry format reserves escaped.
QString argumentExec(const QString& a) {
    // Two layers of escaping, whose order matters. The loop protects characters for the quoted
    // argument, then the backslashes, including those just added, are doubled for the string
    // value: a$b becomes a\$b, then a\\$b, and a single backslash ends up as four. A percent sign
    // is doubled because Exec would otherwise read it as a field code.
    QString e;
    for (const QChar c : a) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            e += QLatin1Char('\\');
        e += c;
    }
    // In a desktop entry's string value a backslash is itself escaped once more.
    return QLatin1Char('"') +
           e.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
               .replace(QLatin1Char('%'), QStringLiteral("%%")) +
           QLatin1Char('"');
}

// One line value: no line break inside.
QString ligne(QString v) {
    // A line break would end the value and make the rest read as a new line of the entry. The pair
    // is replaced first so that it gives one space.
    return v.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

QByteArray EntreeBureau(const Raccourci& r, const QString& programme) {
    QString exec = argumentExec(programme);
    // Arguments are separated by spaces and each is quoted on its own, so a single argument cannot
    // contain a space. Repeated spaces add no empty argument.
    if (!r.arguments.isEmpty())
        for (const QString& a : r.arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            exec += QLatin1Char(' ') + argumentExec(a);
    const QString texte = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=") +
                          ligne(r.nom) + QStringLiteral("\nComment=") + ligne(r.description) +
                          QStringLiteral("\nExec=") + exec + QStringLiteral("\nPath=") +
                          ligne(QFileInfo(programme).absolutePath()) +
                          QStringLiteral("\nTerminal=false\nCategories=Office;\n");
    return texte.toUtf8();
}

// Throws 76 when the folder cannot be made and 75 when writing or reading back fails. r.nom is
// used unchanged as the file name, so two rows with the same name would share one entry.
QString CreateShortcut(const QString& dossier, const Raccourci& r, const QString& programme) {
    // A user may have no desktop or menu folder yet: the one the system names is made.
    QString erreur;
    if (!CreationDir(dossier, &erreur)) throw ModGestionErr::Erreur(76, erreur);
    const QString fichier = ModFonction::AjouteBackslash(dossier) + r.nom + QStringLiteral(".desktop");
    QSaveFile f(fichier);
    const QByteArray contenu = EntreeBureau(r, programme);
    // QSaveFile writes to a temporary file and puts it in place only at commit. The tests run from
    // left to right, so a failed open or a short write never reaches commit and an earlier entry
    // stays intact.
    if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size() || !f.flush() || !f.commit())
        throw ModGestionErr::Erreur(75, QStringLiteral("Impossible d'écrire ") + fichier +
                                            QStringLiteral(" : ") + f.errorString());
    // Done after commit, once the final name holds the new file. The rights amount to 0744: the
    // owner may run it, the others only read it.
    QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile relu(fichier);
    if (!relu.open(QIODevice::ReadOnly) || relu.readAll() != contenu)
        throw ModGestionErr::Erreur(75, QStringLiteral("Le raccourci n'a pas été créé : ") + fichier);
    return fichier;
}

QString MenuProgrammes(bool tous) {
    // The shared folder is offered only when the effective user is root, so a program started by
    // an ordinary user but running with root's identity gets it too.
    if (tous) return ::geteuid() == 0 ? QStringLiteral("/usr/share/applications") : kAucun;
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QString Bureau(bool tous) {
    if (tous) return kAucun;
    // An empty answer from the system becomes "AUCUN", so callers have one value to test for no
    // desktop, whichever the reason.
    const QString b = shell::DossierSpecial(shell::CSIDL_DESKTOPDIRECTORY);
    return b.isEmpty() ? kAucun : b;
}

} // namespace VolyraMain
