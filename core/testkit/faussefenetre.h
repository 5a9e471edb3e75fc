#pragma once
// The main window as the core services see it, recording what they show: for the tests and for
// the programs they run as a user would (no test framework needed).
#include "core/app/etat.h"

#include <QString>
#include <QStringList>

namespace testkit {

// The main window as the core services see it, recording what they show.
class FausseFenetre : public ModVOLYRA::FenetrePrincipale {
public:
    QString titre;
    QString statut;
    bool separateur = false;
    QStringList menus;
    bool coche = false;
    int page = 0;

    void AfficheTitreBloc(const QString& t) override { titre = t; }
    void AfficheStatut(const QString& t) override { statut = t; }
    void AfficheSeparateurFichiers() override { separateur = true; }
    void AjouteMenuFichier(const QString& c) override { menus << c; }
    void CocheSecurite(bool c) override { coche = c; }
    bool SecuriteCochee() const override { return coche; }
    int PageBoutons() const override { return page; }
};

} // namespace testkit
