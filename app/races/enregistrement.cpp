// The windows of the subsystem in the main window's navigation, and the links through which the
// registration window opens them.
#include "app/races/frmrechercheanimaux.h"
#include "app/races/voly_ani.h"
#include "app/races/voly_bague.h"
#include "app/races/voly_cage.h"
#include "core/app/etat.h"
#include "core/app/liens.h"
#include "core/app/travail.h"
#include "platform/ui/forme.h"

#include <QLineEdit>

namespace VolyraRaces {

void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_Ani"), [] { return new Voly_Ani; });
    enregistre(QStringLiteral("Voly_Cage"), [] { return new Voly_Cage; });
    enregistre(QStringLiteral("Voly_Bague"), [] {
        auto* w = new Voly_Bague;
        w->SaisieInscription = ModVOLYRA::SaisieInscription;
        w->ChargeBague();
        return w;
    });
    enregistre(QStringLiteral("frmRechercheAnimaux"), [] { return new frmRechercheAnimaux; });

    ModVOLYRA::LiensInscription& liens = ModVOLYRA::Liens();
    liens.FichierRaces = [](QWidget* parent) {
        ModVOLYRA::AnimauxDepuisMenu = false;
        Voly_Ani w(parent);
        w.setWindowState(Qt::WindowMaximized);
        w.exec(); // returns when the window is closed or hidden
    };
    ModVOLYRA::LiensCage().InformationCage = [](QWidget* parent, const QString& ncage) {
        // A window of its own: one open from the main window's menu stays as it is.
        Voly_Cage w(parent);
        if (!ncage.isEmpty()) w.AfficheCage(ncage);
        w.exec();
    };
    liens.RechercheRace = [](QWidget* parent) { return frmRechercheAnimaux::Choisit(parent); };
    liens.BaguesInscription = [](QWidget* parent, long cageId, const QString& cage, int top, int left,
                                 int width) {
        if (!ModVOLYRA::TravailOuvert && !ModVOLYRA::OuvreFichierTravail()) return;
        ModVOLYRA::SaisieInscription = true;
        Voly_Bague w(parent);
        w.SaisieInscription = true;
        w.TxtCage->setText(cage);
        w.CageID = static_cast<int32_t>(cageId);
        w.ChargeBague();
        if (width > 0) w.resize(ui::Pixels(width), w.height());
        w.move(ui::Pixels(left), ui::Pixels(top));
        w.exec();
        ModVOLYRA::SaisieInscription = false;
    };
}

} // namespace VolyraRaces
