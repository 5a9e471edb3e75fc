#include "libs/keywarden/clskeywarden.h"

#include "core/common/baseregistre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "libs/keywarden/frmkeywarden.h"
#include "libs/keywarden/modkeywarden.h"
#include "platform/crypto/passrecord.h"
#include "platform/error/runerror.h"
#include "platform/registry/registry.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace PrjKeyWarden {

QString clsKeyWarden::KeyWarden(const QString& NomBase) {
    using namespace ModKeyWarden;
    if (!ModFonction::FichierExiste(NomBase)) return AucunMotPasse();
    Filtre = std::make_unique<clsCryptoFilterBox>();
    NomValeur = NomValeurPour(Clef, NomBase);

    const QString valeur = RecordMP::LitValeur(registry::HKEY_CURRENT_USER, CleJour, NomValeur);
    MotPasseLu.clear();
    if (valeur.size() > 8 && !ForcePW) {
        std::optional<QString> duJour;
        const QString titre = QStringLiteral("PrjKeyWarden.KeyWarden");
        const bool fini = ModGestionErr::Etapes(titre, {[&] { duJour = LitJour(valeur); }},
                                                ModGestionErr::DemandeBoite(titre, QString()));
        if (!fini) return QString();
        if (duJour) {
            MotPasseLu = *duJour;
            return MotPasseLu;
        }
        // A record of another day (or a damaged one) no longer counts: it is deleted, so the
        // password does not stay recoverable from the settings file.
        BaseDeRegistre::SupprimeValeur(registry::HKEY_CURRENT_USER, CleJour, NomValeur);
    }

    // Without a window system there is no one to ask.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return AucunMotPasse();
    frmKeyWarden dialogue(ui::dialogs().Owner());
    dialogue.setWindowTitle(frmCaption);
    dialogue.CmdChange->setVisible(ChangeKeyWarden);
    dialogue.ChkSave->setVisible(AfficheSaveKeyWarden);
    dialogue.Stb1Panel1->setText(ExtraireNomFile(NomBase));
    if (SaveDay) dialogue.ChkSave->setChecked(true);
    NomBaseEnCours = NomBase;
    dialogue.exec();

    if (!Valide) MotPasseLu = AucunMotPasse();
    // Closed by its close box, the dialog is gone with its box: nothing is ticked any more.
    SaveDay = !dialogue.FermeParCase() && dialogue.ChkSave->isChecked();
    return MotPasseLu;
}

} // namespace PrjKeyWarden
