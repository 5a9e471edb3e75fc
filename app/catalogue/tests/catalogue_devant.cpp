// The catalogue's Word route on the display the environment names, as a secretary meets it: the
// main window "VOLYRA" open, the window "Catalogue" opened over it, "&Word" clicked, the index
// wanted, its update (the office suite first on the PATH, which never ends) stopped with the
// progress window's Annuler, the new catalogue taken, and the document that the desktop could not
// open told. Every box is answered by a real click through the X server. Arguments: the show, the
// job, documents and program folders, and the file where the suite writes its process number.
// Writes, for each box once it is shown and still:
//   boite <its first words> | <box id> <Catalogue id> <VOLYRA id> | <parent window> | <ids from
//   bottom to top> (the window manager's order)
// and "fin" once the run is over and the catalogue window is usable again. Exit code 0 then, 3
// when the run did not end within a minute.
#include "app/catalogue/voly_cat.h"
#include "core/app/etat.h"
#include "core/app/modword.h"
#include "core/app/ouverture.h"
#include "core/app/tests/ecranx.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/testkit/faussefenetre.h"
#include "platform/shell/tests/standin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {

QPoint Centre(const QWidget* w) {
    return w->mapToGlobal(w->rect().center());
}

// The box's button of that caption.
QAbstractButton* Bouton(QMessageBox* boite, const QString& texte) {
    for (QAbstractButton* b : boite->buttons())
        if (b->text().remove(QLatin1Char('&')) == texte) return b;
    return nullptr;
}

// The answer a secretary gives to each box of the run.
QString ReponseA(const QString& texte) {
    if (texte.contains(QStringLiteral("pas pu être ouvert"))) return QStringLiteral("OK");
    return QStringLiteral("Oui");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 6) return 2;
    using namespace ModVOLYRA;
    MonDossierJob = a[2];
    MonDossierVoly = a[3];
    DossierPgm = a[4];
    MesDocumentsPerso = a[3];
    SectionIni = QStringLiteral("VOLYRA");
    FichierIni = MonDossierJob + QStringLiteral("Volyra.INI");
    CleRegistre = QStringLiteral("SOFTWARE\\Volyra4");
    NomFichierLog = MonDossierJob + QStringLiteral("Log_Voly12025.TXT");
    ModGestionErr::OuvreLog(true);
    testkit::FausseFenetre principale; // what the core services need of the main window
    ModVOLYRA::Principale = &principale;
    NomBase = a[1];
    Init_Files();
    CtrlCollec = false; // no collections to number first
    ModWord::ModelesParDefaut();
    const QString pids = a[5];

    QWidget volyra;
    volyra.setObjectName(QStringLiteral("VOLYRA"));
    volyra.setWindowTitle(QStringLiteral("Volyra"));
    volyra.setGeometry(0, 0, 1100, 900);
    volyra.show();
    Attend([&] { return volyra.windowHandle() && volyra.windowHandle()->isExposed(); }, 10000);
    ui::dialogs().SetOwner(&volyra);

    // Opened from the main window's menu, as the navigation opens it.
    Voly_Cat cat;
    cat.MontreDocument = [](const QString& chemin) {
        ModWord::MontreDocument(chemin, [](const QString&, QString* erreur) {
            *erreur = QStringLiteral("aucun programme ne l'a pris en charge");
            return false;
        });
    };
    cat.move(200, 150);
    cat.show();
    cat.raise();
    cat.activateWindow();
    Attend([&] { return QApplication::activeWindow() == &cat; }, 10000);

    bool annule = false, fini = false;
    QPointer<QWidget> vue; // the box already written
    QRect avant;
    QElapsedTimer calme;
    QTimer pilote;
    QObject::connect(&pilote, &QTimer::timeout, [&] {
        auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!boite) {
            vue.clear();
            Voly_Ann* ann = cat.Progression();
            if (!annule && ann && ann->isVisible() &&
                ann->Status() == QStringLiteral("Mise à jour de l'index") && !standin::Pids(pids).isEmpty()) {
                annule = true;
                Clique(Centre(ann->CmdAnn));
            }
            if (annule && !ann && cat.isEnabled() && !fini) {
                fini = true;
                std::printf("fin\n");
                std::fflush(stdout);
                QTimer::singleShot(300, &app, &QApplication::quit);
            }
            return;
        }
        if (boite == vue) return;
        // Shown, framed and still: the window manager has placed it.
        if (!boite->windowHandle() || !boite->windowHandle()->isExposed() ||
            boite->windowHandle()->frameMargins().isNull())
            return;
        if (boite->frameGeometry() != avant) {
            avant = boite->frameGeometry();
            calme.restart();
            return;
        }
        if (calme.elapsed() < 400) return;
        vue = boite;
        const QString texte = boite->text().simplified();
        const QWidget* parent = boite->parentWidget() ? boite->parentWidget()->window() : nullptr;
        std::printf("boite %s | %s %s %s | %s | %s\n", qPrintable(texte.section(' ', 0, 5)),
                    qPrintable(IdX(boite)), qPrintable(IdX(&cat)), qPrintable(IdX(&volyra)),
                    qPrintable(parent ? parent->objectName() : QStringLiteral("aucune")),
                    qPrintable(PileX().join(' ')));
        std::fflush(stdout);
        QAbstractButton* b = Bouton(boite, ReponseA(texte));
        if (!b) {
            boite->reject();
            return;
        }
        Clique(Centre(b));
        // A click the box did not get (another window over it) is told, and the box answered.
        QPointer<QMessageBox> garde(boite);
        QTimer::singleShot(5000, boite, [garde, b] {
            if (!garde || !garde->isVisible()) return;
            std::printf("clic perdu\n");
            std::fflush(stdout);
            b->click();
        });
    });
    calme.start();
    pilote.start(50);
    Clique(Centre(cat.CmdWord[0]));
    QTimer::singleShot(60000, &app, [&] { app.exit(3); });
    const int code = app.exec();
    ModVOLYRA::FermeBase();
    return fini ? 0 : code == 0 ? 3 : code;
}
