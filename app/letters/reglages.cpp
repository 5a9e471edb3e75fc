// The letters window's settings as values: their store in Tables and the INI file, the width of
// the cage table against the page, and the cage-number check.
#include "app/letters/reglages.h"

#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/globals.h"

#include <cmath>

namespace VolyraLetters {

std::optional<double> ColonneLettre::mm() const {
    bool ok = false;
    const double v = QString(largeur).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

namespace {

const QString Pm = QStringLiteral("PM");
const QString CleNEleveur = QStringLiteral("Lettre_NEleveur");

QString avecMode(const char* arg, int m) {
    return QString::fromLatin1(arg) + QString::number(m);
}
int nbr(const QString& arg, int defaut) {
    return static_cast<int>(ModVOLYRA::LitTables(Pm, arg, 1, defaut).toDouble());
}
// A yes/no option: only 1 ticks; what a direct edit of the table left there reads as unticked.
bool coche(const QString& arg) {
    return nbr(arg, 0) == 1;
}
QString texte(const char* pos) {
    return ModVOLYRA::LitTables(QString::fromLatin1(pos), QStringLiteral("Texte"), 0, QString()).toString();
}
// A width as the box shows it: the decimal comma.
QString texteLargeur(double mm) {
    return QString::number(mm).replace(QLatin1Char('.'), QLatin1Char(','));
}
QString posColonnes(int typeLettre) {
    return typeLettre == 1 ? QStringLiteral("LC") : QStringLiteral("LR");
}
void ecrit(const QString& arg, const QString& txt, double valeur, bool on = false) {
    ModVOLYRA::EcritTables(Pm, arg, txt, valeur, on);
}

} // namespace

int NombreColonnes(int typeLettre) {
    return typeLettre == 1 ? 8 : 9;
}

ReglagesLettre ChargeReglages(int typeLettre) {
    const int m = typeLettre == 1 ? 1 : 2;
    ReglagesLettre r;
    r.typeLettre = m;
    r.ordre.typeLettre = m;
    r.ordre.nonImprimees = true;
    r.marqueRetour = true;
    r.nEleveur = APIINI::GetINIString(CleNEleveur, QStringLiteral("Non")) == QLatin1String("Oui");
    r.mrgSecu = 8;
    r.ligne = coche(avecMode("LigneLett", m));
    r.nomRace12 = nbr(avecMode("NomRace", m), 1) != 3;
    const int saut = nbr(avecMode("LigneSaut", m), 2);
    r.plusHauteur = saut == 1 ? 50 : saut == 2 ? 100 : 0;
    r.idemSaisie = nbr(QStringLiteral("TriLettre"), 0) == 1;
    r.separerVendue = ModVOLYRA::LitTables(Pm, QStringLiteral("TriLettre"), 2, false).toBool();
    r.separerCategories = coche(avecMode("ChkSepCat", m));
    const int memo = nbr(avecMode("PrtMemo", m), 0);
    r.memo = memo == 1 ? PositionMemo::Haut : memo == 2 ? PositionMemo::Bas : PositionMemo::Non;
    r.typeDocument = m == 1 ? QStringLiteral("Confirmation") : QStringLiteral("LettreRetour");
    r.texteLT = texte("LT");
    r.texte1 = texte(m == 1 ? "L1" : "L3");
    r.texte2 = texte(m == 1 ? "L2" : "L4");
    const QString pos = posColonnes(m);
    for (int i = 0; i < NombreColonnes(m); ++i) {
        ColonneLettre& c = r.colonnes[static_cast<size_t>(i)];
        if (!ModVOLYRA::ChercheTables(pos, QString::number(i))) {
            c.titre = m == 1 ? QString::number(i) + QStringLiteral("non trouvé")
                             : QStringLiteral("Poste ") + QString::number(i) +
                                   QStringLiteral("non trouvé dans tables");
            continue;
        }
        c.existe = true;
        c.titre = ModVOLYRA::RsTables.Value(QStringLiteral("Txt")).toString();
        c.imprime = ModVOLYRA::RsTables.Value(QStringLiteral("On")).toBool();
        c.largeur = texteLargeur(ModVOLYRA::RsTables.Value(QStringLiteral("Nbr")).toDouble());
    }
    r.sautNbrA = m == 1 && coche(QStringLiteral("SautNbrA"));
    return r;
}

void EnregistreReglages(const ReglagesLettre& r) {
    const int m = r.typeLettre == 1 ? 1 : 2;
    const QString n = QString::number(m);
    ecrit(QStringLiteral("TriLettre"), QStringLiteral("Tri Cage lettre Confirmation et Retour"),
          r.idemSaisie ? 1 : 0, r.separerVendue);
    ecrit(avecMode("LigneLett", m), QStringLiteral("Ligne separation lettre ") + n, r.ligne ? 1 : 0);
    ecrit(avecMode("PrtMemo", m), QStringLiteral("Impression memo lettre ") + n,
          r.memo == PositionMemo::Haut  ? 1
          : r.memo == PositionMemo::Bas ? 2
                                        : 0);
    ecrit(avecMode("ChkSepCat", m), QStringLiteral("Séparation catégorie lettre ") + n,
          r.separerCategories ? 1 : 0);
    // Only "+1mn Hauteur" is told apart: neither box ticked stores the 2 mm.
    ecrit(avecMode("LigneSaut", m), QStringLiteral("Saut separation lettre ") + n,
          r.plusHauteur == 50 ? 1 : 2);
    // Stored like the other options, so that the choice is there at the next opening.
    ecrit(avecMode("NomRace", m), QStringLiteral("Nom race lettre ") + n, r.nomRace12 ? 1 : 3);
    const QString pos = posColonnes(m);
    for (int i = 0; i < NombreColonnes(m); ++i) {
        const ColonneLettre& c = r.colonnes[static_cast<size_t>(i)];
        if (!c.existe || !ModVOLYRA::ChercheTables(pos, QString::number(i))) continue;
        ModVOLYRA::RsTables.Edit();
        ModVOLYRA::RsTables.SetValue(QStringLiteral("On"), c.imprime);
        if (const auto mm = c.mm()) ModVOLYRA::RsTables.SetValue(QStringLiteral("Nbr"), *mm);
        ModVOLYRA::RsTables.Update();
    }
    if (m == 1)
        ecrit(QStringLiteral("SautNbrA"), QStringLiteral("Saut Ligne Nbr animaux type cage"),
              r.sautNbrA ? 1 : 0);
}

void EcritNEleveur(bool coche) {
    APIINI::WriteINIString(SectionIni, CleNEleveur, coche ? QStringLiteral("Oui") : QStringLiteral("Non"),
                           FichierIni);
}

namespace {
int somme(const ReglagesLettre& r) {
    double total = 0;
    for (int i = 0; i <= 8; ++i) {
        const ColonneLettre& c = r.colonnes[static_cast<size_t>(i)];
        if (c.imprime) total = std::nearbyint(c.mm().value_or(0) + total);
    }
    return static_cast<int>(total);
}
} // namespace

LargeurTable Calcul_Largeur(const ReglagesLettre& r, double scaleWidth, int margeGauche) {
    LargeurTable l;
    l.total = somme(r);
    l.tropLarge = scaleWidth < static_cast<float>(l.total + margeGauche) * static_cast<float>(PixelMM);
    return l;
}

bool Ajuste_Largeur(ReglagesLettre& r, double scaleWidth, int margeGauche) {
    const double disponible = scaleWidth / PixelMM - margeGauche;
    for (int total = somme(r); disponible < total;) {
        ReglagesLettre essai = r;
        for (const auto& [i, moins] : {std::pair{3, 5.0}, std::pair{5, 10.0}}) {
            ColonneLettre& c = essai.colonnes[static_cast<size_t>(i)];
            c.largeur = texteLargeur(std::max(0.0, c.mm().value_or(0) - moins));
        }
        const int apres = somme(essai);
        if (apres >= total) {
            ModVOLYRA::Message(
                QStringLiteral(
                    "Le tableau des cages (%1 mm) est plus large que la page (%2 mm) et ne peut pas "
                    "être réduit davantage.")
                    .arg(total)
                    .arg(static_cast<int>(disponible)) +
                QStringLiteral("\r\nDécochez des colonnes ou diminuez leur largeur, puis relancez "
                               "l'impression.\r\nLettres non imprimées !"));
            return false;
        }
        r = essai;
        total = apres;
    }
    return true;
}

bool Controle_NCage(const ReglagesLettre& r, bool numerotationFaite) {
    if (r.typeLettre != 1 || !r.colonnes[0].imprime || numerotationFaite) return true;
    ModVOLYRA::Message(QStringLiteral(
        "Vous ne pouvez pas cochez la case (N° de cage) si les N° de cage ne sont pas générés"));
    return false;
}

} // namespace VolyraLetters
