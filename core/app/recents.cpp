/*
 * Maintains the recent database names, the main window's title and the register of loaded windows.
 * FichiersRecents holds three names, while MnuFiles follows the menu entries and moves together
 * with NbrMenuFichiers. The register holds guarded pointers, purged of destroyed windows before it
 * is counted, extended or closed.
 */
#include "core/app/recents.h"

#include "core/app/etat.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace ModVOLYRA {

void MajFichiersRecents() {
    auto& f = FichiersRecents;
    if (NomBase == f[0]) return;
    if (NomBase == f[1]) {
        std::swap(f[0], f[1]);
    } else if (NomBase == f[2]) {
        std::swap(f[0], f[2]);
    } else {
        // Shifted from the back so that no name is overwritten before it is copied: A, B, C with a
        // new D becomes D, A, B.
        f[2] = f[1];
        f[1] = f[0];
        f[0] = NomBase;
    }
}

void AjouteFichierRecent(const QString& chemin) {
    if (Principale) Principale->AfficheSeparateurFichiers();
    for (int i = 0; i <= NbrMenuFichiers && i < MnuFiles.size(); ++i)
        if (MnuFiles[i] == chemin) return;
    ++NbrMenuFichiers;
    MnuFiles.append(chemin);
    if (Principale) Principale->AjouteMenuFichier(chemin);
}

void OublieFichierRecent(const QString& chemin) {
    // The search starts at 1, so entry 0 is never removed; a path not found gives -1 and leaves
    // the count alone.
    const qsizetype i = MnuFiles.indexOf(chemin, 1);
    if (i < 1) return;
    MnuFiles.removeAt(i);
    --NbrMenuFichiers;
}

QString TexteTitre(const QString& association, long animaux, long eleveurs, long engages, long cages) {
    return QStringList{association,
                       QString(),
                       QStringLiteral("VOLYRA"),
                       QString(),
                       QString::number(animaux) + QStringLiteral(" Animaux"),
                       QString::number(eleveurs) + QStringLiteral(" Eleveurs"),
                       QString::number(engages) + QStringLiteral(" Engagés"),
                       QString::number(cages) + QStringLiteral(" Cages")}
        .join(QLatin1Char('\n'));
}

void AfficheTitre() {
    if (!Principale) return;
    Principale->AfficheTitreBloc(TexteTitre(NomAssociation, RsAnimaux.RecordCount(), RsEleveur.RecordCount(),
                                            RsInsEnt.RecordCount(), RsInsDet.RecordCount()));
    Principale->AfficheStatut(QStringLiteral("Fichier : ") + NomBase);
}

} // namespace ModVOLYRA

namespace ModFonction {

namespace {
QList<QPointer<QWidget>>& fenetres() {
    static QList<QPointer<QWidget>> list;
    return list;
}

void oublieFermees() {
    fenetres().removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
}
} // namespace

void FenetreChargee(QWidget* fenetre) {
    oublieFermees();
    // A window already noted keeps its place in the closing order.
    if (!fenetres().contains(fenetre)) fenetres().append(fenetre);
}

int FenetresChargees() {
    oublieFermees();
    int n = 0;
    // Hidden windows stay registered but are not counted, so they do not keep FermeTout from
    // ending the process.
    for (const QPointer<QWidget>& w : fenetres())
        if (w->isVisible()) ++n;
    return n;
}

void FermeTout(bool depuisFinProgramme) {
    // Set before the first close, so that the windows' closing code can already see it.
    ModVOLYRA::FermetureEnCours = true;
    oublieFermees();
    // Works on a copy, because closing code may change the register during the loop; a window
    // destroyed meanwhile reads as null here.
    const QList<QPointer<QWidget>> list = fenetres();
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        QWidget* w = it->data();
        if (!w) continue;
        try {
            w->close();
        } catch (...) {
            // A window that fails to close stays loaded; the others still close.
        }
    }
    if (!depuisFinProgramme && FenetresChargees() <= 1) ModVOLYRA::FinProcessus();
}

} // namespace ModFonction
