// The windows of the subsystem in the main window's navigation, and the links through which the
// counts, awards and sale windows open the pop-up list and the award table.
#include "app/lists/frmtableau.h"
#include "app/lists/voly_exp.h"
#include "app/lists/voly_gri.h"
#include "app/lists/voly_lvt.h"
#include "core/app/liens.h"

#include <QPointer>

namespace VolyraLists {

namespace {
// The single instances that the callers share.
QPointer<Voly_Gri>& liste() {
    static QPointer<Voly_Gri> w;
    return w;
}
Voly_Gri& instanceListe() {
    if (!liste()) {
        liste() = new Voly_Gri;
        liste()->setAttribute(Qt::WA_DeleteOnClose);
    }
    return *liste();
}
void montre(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}
} // namespace

void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_Lvt"), [] { return new Voly_Lvt; });
    enregistre(QStringLiteral("Voly_Exp"), [] { return new Voly_Exp; });

    ModVOLYRA::LiensListes& liens = ModVOLYRA::LiensListe();
    liens.CagesParEleveur = [](const QString& nom) {
        Voly_Gri& w = instanceListe();
        w.Charge_CageParEleveur(nom);
        montre(&w);
    };
    liens.EleveursParRace = [](const QString& code) {
        Voly_Gri& w = instanceListe();
        w.Charge_EleveurParAnimaux(code);
        montre(&w);
    };
    liens.FermeListe = [] {
        if (liste()) liste()->close();
    };
    liens.TableauRecompense = [](QWidget* parent) {
        static QPointer<frmTableau> tableau;
        if (!tableau) {
            tableau = new frmTableau(parent);
            tableau->setAttribute(Qt::WA_DeleteOnClose);
        }
        montre(tableau);
    };
}

} // namespace VolyraLists
