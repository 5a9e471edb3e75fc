/*
 * Lets the user open a database, brings the program to its end and reports the progress of long
 * runs. Both ways out meet in FinProgramme, which saves settings, closes the windows, then ends
 * the log and the process. FinSurDemande first clears the modal boxes and keeps an event filter in
 * place for those that appear meanwhile. MessageSave sends one text to the status bar and to
 * NumFichierMessage, with the log as fallback.
 */
#include "core/app/fin.h"

#include "core/app/etat.h"
#include "core/app/geometrie.h"
#include "core/app/ouverture.h"
#include "core/app/recents.h"
#include "core/app/testlook.h"
#include "core/common/apiini.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QWidget>

namespace ModVOLYRA {

QFile NumFichierMessage;

void Ouvre() {
    ui::FileRequest local;
    ui::FileRequest& d = Principale ? Principale->CmDial : local;
    d.filter = QStringLiteral("Base de Donnée (*.MDB)|*.MDB|Tous fichiers (*.*)|*.*");
    d.defaultExt = QStringLiteral("*.MDB");
    // When d is CmDial it outlives this call, so a name left in it by an earlier use is cleared.
    d.fileName.clear();
    d.title = QStringLiteral("Ouvre Base de Donnée");
    d.flags = ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST;
    QString choisi;
    bool annule = false;
    const bool fini =
        ModGestionErr::Etapes(QStringLiteral("Ouvre"), {
                                                           [&] {
                                                               // This return leaves only the first step; the later
                                                               // ones still run, and annule is what keeps them from
                                                               // acting on an empty choice.
                                                               if (ui::dialogs().OpenFile(d, choisi)) return;
                                                               // Cancelling is no error: the lock database
                                                               // closed by the menu comes back.
                                                               annule = true;
                                                               ui::PointeurNormal();
                                                               if (MultiUtilisateur) OuvreTestLook();
                                                           },
                                                           [&] {
                                                               if (!annule) NomBase = choisi;
                                                           },
                                                           [&] {
                                                               if (!annule) Init_Files();
                                                           },
                                                       });
    if (!fini) ui::PointeurNormal();
}

void FinProgramme() {
    // Without the main window nothing was read from these keys: writing them would replace the
    // first pass's "no database yet" by an empty slot.
    if (Principale) {
        const QString fichier = QStringLiteral("Fichier");
        // The first slot goes under the bare key even when it holds "NON"; the others are numbered
        // from 2, so i = 1 writes "Fichier2". A "NON" there leaves the key's former value in the
        // file.
        APIINI::WriteINIString(SectionIni, fichier, FichiersRecents[0], FichierIni);
        for (int i = 1; i < 3; ++i)
            if (FichiersRecents[i] != QLatin1String("NON"))
                APIINI::WriteINIString(SectionIni, fichier + QString::number(i + 1), FichiersRecents[i],
                                       FichierIni);
    }
    if (Principale && Principale->PageBoutons() < 3)
        APIINI::WriteINIString(SectionIni, QStringLiteral("MnuAff"),
                               QString::number(Principale->PageBoutons()), FichierIni);
    if (!FermetureEnCours) ModFonction::FermeTout(true);
    // Principale is still used here, after FermeTout, so that call must not leave it dangling. The
    // cast gives null without a main window, and nothing is saved then.
    if (auto* fenetre = dynamic_cast<QWidget*>(Principale)) ModSizeFrm::SauveTaille(fenetre);
    if (PdfActif && RestaurePdfCreator) RestaurePdfCreator();
    ModGestionErr::EcritLog(QStringLiteral("Fermeture Programme"));
    // The log is closed after its last line and before the process ends.
    ModGestionErr::FermeLog();
    FinProcessus();
}

namespace {

// Closes a modal box; false when it stays open.
bool fermeBoite(QWidget* boite) {
    if (auto* d = qobject_cast<QDialog*>(boite))
        d->reject();
    else
        boite->close();
    // Either call can be refused, by an overridden reject() or an ignored close event, so the
    // box's visibility decides the result.
    return !boite->isVisible();
}

// During the end of a termination request nobody is there to answer: a box shown by a window's
// closing code is closed as soon as it shows, as its Esc key would.
class BoitesFermees : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            // The box is still handling its Show event here, so the closing waits for the next
            // turn of the event loop. With w as the timer's context, a box destroyed before then
            // is not touched.
            if (w->isWindow() && w->isModal())
                QTimer::singleShot(0, w, [w] {
                    ModGestionErr::EcritLog(QStringLiteral("Fin demandée : fermeture de « ") +
                                            w->windowTitle() + QStringLiteral(" »"));
                    fermeBoite(w);
                });
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

void FinSurDemande() {
    ModGestionErr::EcritLog(QStringLiteral("Fin demandée par le système"));
    BoitesFermees filtre;
    // Installed before the walk below, so that a box opened by the closing of another one is
    // caught too.
    if (qApp) qApp->installEventFilter(&filtre);
    // The innermost box first; one that refuses to close stops the walk, the end goes on.
    while (QWidget* boite = QApplication::activeModalWidget())
        if (!fermeBoite(boite)) break;
    FinProgramme();
    // Reached only where the end of the process is replaced (tests).
    if (qApp) qApp->removeEventFilter(&filtre);
}

void AfficheDansBarre(QStatusBar* barre, const QString& texte) {
    if (!barre) return;
    if (auto* panel = barre->findChild<QLabel*>(QStringLiteral("Panel1")))
        panel->setText(texte);
    else
        barre->showMessage(texte);
}

void MessageSave(const QString& texte, QStatusBar* barre) {
    QString erreur;
    // erreur keeps one reason: a file failure below replaces the missing bar. Without a bar the
    // line still goes to the file, and the text to the log as well.
    if (barre)
        AfficheDansBarre(barre, texte);
    else
        erreur = QStringLiteral("Barre d'état absente");
    const QByteArray ligne = (QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) +
                              QStringLiteral(" - ") + texte + QStringLiteral("\r\n"))
                                 .toUtf8();
    // Both sides count bytes of the UTF-8 form, where "é" takes two; a partial write counts as a
    // failure.
    if (!NumFichierMessage.isOpen() || NumFichierMessage.write(ligne) != ligne.size()) {
        erreur = NumFichierMessage.isOpen() ? NumFichierMessage.errorString()
                                            : QStringLiteral("Fichier de messages non ouvert");
    } else {
        NumFichierMessage.flush();
    }
    if (!erreur.isEmpty()) {
        ModGestionErr::EcritLog(QStringLiteral("Erreur MessageSave ") + erreur);
        ModGestionErr::EcritLog(texte);
    }
    // Lets the bar repaint while a long run holds the event loop. Clicks and timers are delivered
    // too, so the caller's state may change during this call.
    QCoreApplication::processEvents();
}

} // namespace ModVOLYRA
