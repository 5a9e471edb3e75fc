/*
 * Turns a position in the Modules menu into a Lancement, which says what to start, and starts
 * nothing itself. Items 0 to 8 take their name from a table and are looked up in the program
 * folder; items 9 and 10 share one search for the update program and differ only in their
 * argument. An empty chemin tells the caller that no program was found, and attendu then holds the
 * path for the message.
 */
#include "app/main/outils.h"

#include "core/app/etat.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/shell/shell.h"

namespace VolyraMain {

namespace {

// Indexed directly by the menu item, so the order must stay that of the first nine captions in
// LegendesModules, and the bound 9 in LancementModule must follow the length of this table.
const char* const Fichiers[] = {"CaseShift.Exe", "TableDesk.Exe", "SchemaLift.Exe",
                                "SQLVolyra.Exe", "Transfert.Exe", "BaseProbe.Exe",
                                "BaseScout.Exe", "BaseBench.Exe", "TableShuttle.Exe"};

// The program `nom` of that folder, found without regard to case and to a ".Exe" ending.
QString trouve(const QString& dossier, const QString& nom) {
    return shell::FindProgram(ModFonction::AjouteBackslash(dossier), nom);
}

} // namespace

const QStringList& LegendesModules() {
    static const QStringList l = {QStringLiteral("Changement Casse"),
                                  QStringLiteral("Outils Gestion tables"),
                                  QStringLiteral("Mise à niveau base de donnée"),
                                  QStringLiteral("Outils SQL"),
                                  QStringLiteral("Renumérotation Race animaux"),
                                  QStringLiteral("Test base de donnée"),
                                  QStringLiteral("Gestion Collection bases de données"),
                                  QStringLiteral("Outils Base de donnée"),
                                  QStringLiteral("Exportation-Importation de donnée"),
                                  QStringLiteral("Mise à jour Volyra par Internet"),
                                  QStringLiteral("Mise à jour PostRunner par Internet")};
    return l;
}

// attendu is the plain joined path and is filled even when the search fails; chemin is what the
// search returned and can differ from it in case or ending.
Lancement ProgrammeDuDossier(const QString& nom, const QStringList& arguments) {
    Lancement l;
    l.attendu = ModFonction::AjouteBackslash(DossierPgm) + nom;
    l.chemin = trouve(DossierPgm, nom);
    l.arguments = arguments;
    return l;
}

Lancement LancementModule(int index) {
    if (index >= 0 && index < 9) return ProgrammeDuDossier(QString::fromLatin1(Fichiers[index]));
    Lancement l;
    // An index outside 0 to 10 gives an empty Lancement, without even an attendu.
    if (index != 9 && index != 10) return l;
    l.arguments = {index == 9 ? QStringLiteral("VOLYRA") : QStringLiteral("POSTRUNNER")};
    const QString pf = ModFonction::AjouteBackslash(ModVOLYRA::DossierProgramFiles);
    const struct {
        QString dossier, nom;
    } essais[] = {{pf + QStringLiteral("UpwellV2"), QStringLiteral("UpwellV2.Exe")},
                  {pf + QStringLiteral("Upwell"), QStringLiteral("Upwell.Exe")}};
    // The second generation is tried first, so it wins when both are installed. Each miss leaves a
    // line in journal, which is kept even when the next try succeeds.
    for (int i = 0; i < 2; ++i) {
        const QString chemin = trouve(essais[i].dossier, essais[i].nom);
        if (!chemin.isEmpty()) {
            l.chemin = chemin;
            l.attendu = chemin;
            l.secondeGeneration = i == 0;
            return l;
        }
        l.journal << QStringLiteral("N existe pas (") + ModFonction::AjouteBackslash(essais[i].dossier) +
                         essais[i].nom + QStringLiteral(")");
    }
    // Last resort after two misses. Only the two paths are taken over, so that l keeps its two
    // journal lines and secondeGeneration stays false.
    const Lancement dossier = ProgrammeDuDossier(QStringLiteral("Upwell.Exe"), l.arguments);
    l.chemin = dossier.chemin;
    l.attendu = dossier.attendu;
    return l;
}

} // namespace VolyraMain
