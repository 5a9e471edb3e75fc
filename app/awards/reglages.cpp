/*
 * Loads and saves the settings of the GPE ranking, split between the Tables rows and the INI file.
 * LitReglagesGPE gathers them into one structure, and SauveChoixGPE writes the criteria in the
 * form it reads back: rows GP 1 to 7, whose number tells chosen from possible. Column widths live
 * in the INI file alone.
 */
#include "app/awards/reglages.h"

#include "app/awards/classement.h"
#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/globals.h"

namespace VolyraAwards {

namespace {
const QString PM = QStringLiteral("PM");
int Nombre(const char* arg, int defaut) {
    return ModVOLYRA::LitTables(PM, QString::fromLatin1(arg), 1, defaut).toInt();
}
} // namespace

ReglagesGPE LitReglagesGPE() {
    ReglagesGPE r;
    // The null default tells a missing row from a stored 0: only a missing row falls back to the
    // INI value.
    const QVariant maxi = ModVOLYRA::LitTables(PM, QStringLiteral("NbrMaxEle"), 1, QVariant());
    r.maxiEleveur = maxi.isNull()
                        ? APIINI::GetINIString(QStringLiteral("Nbr_Maxi_Eleveur"), QStringLiteral("0"))
                        : QString::number(maxi.toInt());
    // Held between 0 and 6, so a stored 9 gives 6.
    r.decimales = std::clamp(Nombre("NbrDecMoye", 0), 0, 6);
    r.seulementGPE = Nombre("ChkOnlyGPE", 0) != 0;
    r.marqueCH = Nombre("ChkGPEEM", 0) != 0;
    r.divisePar10 = ModVOLYRA::LitTables(PM, QStringLiteral("GPEDIV10"), 2, false).toBool();
    r.societe = Nombre("GPEAffSoc", 0) != 0;
    // Must hold at least seven captions, as each missing GP row takes the one at its own position.
    const QStringList defauts = CaptionsCriteres();
    for (int k = 1; k <= 7; ++k) {
        const QVariant txt = ModVOLYRA::LitTables(QStringLiteral("GP"), QString::number(k), 0, QVariant());
        if (txt.isNull()) {
            r.possibles << defauts[k - 1];
            continue;
        }
        // 1 means possible, also assumed when no number is found; another value means chosen.
        // Reading by rising k keeps the saved order in both lists.
        const int nbr = ModVOLYRA::LitTables(QStringLiteral("GP"), QString::number(k), 1, 1).toInt();
        (nbr == 1 ? r.possibles : r.reels) << txt.toString();
    }
    const QVariant av = ModVOLYRA::LitTables(QStringLiteral("AV"), QStringLiteral("GPE"), 1, QVariant());
    // Creates the row at 0, since AffectePoints only updates it and would otherwise have nothing
    // to mark.
    if (av.isNull())
        ModVOLYRA::EcritTables(QStringLiteral("AV"), QStringLiteral("GPE"),
                               QStringLiteral("Avancement GPE 0 = Rien"), 0, false);
    r.avancement = av.toInt();
    return r;
}

void SauveChoixGPE(const QStringList& reels, const QStringList& possibles, int decimales, bool seulementGPE) {
    // The nine rows as one write: the choice is kept whole, for one disk sync.
    dao::Transaction t(ModVOLYRA::Db, true);
    for (int k = 1; k <= 7; ++k) {
        const bool choisi = k <= reels.size();
        // The chosen criteria come first, then the possible ones. With two chosen, k = 3 takes the
        // first possible one; past the end of that list, value() gives an empty text.
        const QString txt = choisi ? reels[k - 1] : possibles.value(k - 1 - static_cast<int>(reels.size()));
        ModVOLYRA::EcritTables(QStringLiteral("GP"), QString::number(k), txt, choisi ? 2 : 1, false);
    }
    ModVOLYRA::EcritTables(PM, QStringLiteral("NbrDecMoye"),
                           QStringLiteral("Nombre de decimales moyenne GPE"), decimales, false);
    ModVOLYRA::EcritTables(PM, QStringLiteral("ChkOnlyGPE"),
                           QStringLiteral("Uniquement les cages participants au GPE"), seulementGPE ? 1 : 0,
                           false);
    t.Commit();
}

// Text that is not a whole number, or is empty, is stored as 0.
ModVOLYRA::ReglageTables LigneMaxiEleveur(const QString& texte) {
    return {PM,
            QStringLiteral("NbrMaxEle"),
            QStringLiteral("Nombre Maxi Eleveur dans GPE"),
            double(texte.toInt()),
            false,
            QStringLiteral("Nbr Maxi")};
}

QString SauveMaxiEleveur(ModVOLYRA::ReglagesCharges& charges, const QString& texte) {
    return ModVOLYRA::AvisEcarts(charges.Ecrit(QStringLiteral("G.P.E"), {LigneMaxiEleveur(texte)}));
}

void SauveLargeurs(int largeurEleveur, const std::vector<int>& largeursCriteres, bool cumul, bool societe) {
    APIINI::WriteINIString(SectionIni, QStringLiteral("GPE_Largeur0"), QString::number(largeurEleveur),
                           FichierIni);
    // Criteria keys start at 2, so the first width goes to GPE_Largeur2. In cumulative mode the
    // stored criteria widths are left untouched.
    if (!cumul)
        for (size_t i = 0; i < largeursCriteres.size(); ++i)
            APIINI::WriteINIString(SectionIni, QStringLiteral("GPE_Largeur") + QString::number(i + 2),
                                   QString::number(largeursCriteres[i]), FichierIni);
    ModVOLYRA::EcritTables(PM, QStringLiteral("GPEAffSoc"),
                           QStringLiteral("Affichage colonne Société dans GPE"), societe ? 1 : 0, false);
}

// With `mini100`, a stored 40 and a default of 120 give 120: a narrow width is replaced by the
// default, not raised to 100. Unreadable text counts as 0.
int LargeurIni(const QString& cle, int defaut, bool mini100) {
    const int l = APIINI::GetINIString(cle, QString::number(defaut)).toInt();
    return mini100 && l < 100 ? defaut : l;
}

} // namespace VolyraAwards
