// The letters window's settings as values: their store in Tables and the INI file, the width of
// the cage table against the page, and the cage-number check.
#include "app/letters/reglages.h"

#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/globals.h"

#include <cmath>

namespace VolyraLetters {

// Reads the typed width with either decimal sign, so "12,5" gives 12.5. Empty or unreadable text
// gives no value rather than 0, which lets saving keep the former width while somme counts it as
// 0.
std::optional<double> ColonneLettre::mm() const {
    bool ok = false;
    const double v = QString(largeur).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

namespace {

const QString Pm = QStringLiteral("PM");
const QString CleNEleveur = QStringLiteral("Lettre_NEleveur");

// The digit gives each letter type its own row, as in LigneLett1 and LigneLett2. Options named
// without it, such as TriLettre, are shared by both types.
QString avecMode(const char* arg, int m) {
    return QString::fromLatin1(arg) + QString::number(m);
}
// Key of the `stockes` map, for instance "PM/LigneLett1". Loading and saving both build it here; a
// key made differently would not be found, and the row would be written without comparison.
QString cle(const QString& pos, const QString& arg) {
    return pos + QLatin1Char('/') + arg;
}
// A PM option, its row kept in `lus` as stored.
int nbr(std::map<QString, ModVOLYRA::ValeursTables>& lus, const QString& arg, int defaut) {
    // The raw row is kept beside the converted value because the conversion loses detail: the cast
    // below drops fractions, and the callers fold several stored numbers into one choice.
    lus.emplace(cle(Pm, arg), ModVOLYRA::LitValeursTables(Pm, arg));
    return static_cast<int>(ModVOLYRA::LitTables(Pm, arg, 1, defaut).toDouble());
}
// A yes/no option: only 1 ticks; what a direct edit of the table left there reads as unticked.
bool coche(std::map<QString, ModVOLYRA::ValeursTables>& lus, const QString& arg) {
    return nbr(lus, arg, 0) == 1;
}
QString texte(const char* pos) {
    return ModVOLYRA::LitTables(QString::fromLatin1(pos), QStringLiteral("Texte"), 0, QString()).toString();
}
// A width as the box shows it: the decimal comma.
QString texteLargeur(double mm) {
    // The counterpart of ColonneLettre::mm(), which turns the comma back into a point.
    return QString::number(mm).replace(QLatin1Char('.'), QLatin1Char(','));
}
QString posColonnes(int typeLettre) {
    return typeLettre == 1 ? QStringLiteral("LC") : QStringLiteral("LR");
}
void ecrit(const QString& arg, const QString& txt, double valeur, bool on = false) {
    ModVOLYRA::EcritTables(Pm, arg, txt, valeur, on);
}

} // namespace

// Bounds the column loops of loading and saving. The column array is shared by both types, so it
// needs room for the nine of the return letter.
int NombreColonnes(int typeLettre) {
    return typeLettre == 1 ? 8 : 9;
}

// Builds the settings of one letter type, any value but 1 counting as 2. Each row that saving may
// rewrite is also copied into `stockes`, so the result can later be passed to EnregistreReglages
// as `chargees`, the state to compare with.
ReglagesLettre ChargeReglages(int typeLettre) {
    const int m = typeLettre == 1 ? 1 : 2;
    ReglagesLettre r;
    // A reference, so the reads through nbr and coche fill the map inside the returned settings.
    auto& lus = r.stockes;
    r.typeLettre = m;
    r.ordre.typeLettre = m;
    r.ordre.nonImprimees = true;
    r.marqueRetour = true;
    r.nEleveur = APIINI::GetINIString(CleNEleveur, QStringLiteral("Non")) == QLatin1String("Oui");
    r.mrgSecu = 8;
    r.ligne = coche(lus, avecMode("LigneLett", m));
    // Only a stored 3 selects the other pair of names; every other number reads as the first pair.
    r.nomRace12 = nbr(lus, avecMode("NomRace", m), 1) != 3;
    const int saut = nbr(lus, avecMode("LigneSaut", m), 2);
    r.plusHauteur = saut == 1 ? 50 : saut == 2 ? 100 : 0;
    // The TriLettre row carries two settings: its number is the cage order and its yes/no value
    // separates the sold ones. The row is put into `stockes` here, so the next read need not keep
    // it again.
    r.idemSaisie = nbr(lus, QStringLiteral("TriLettre"), 0) == 1;
    r.separerVendue = ModVOLYRA::LitTables(Pm, QStringLiteral("TriLettre"), 2, false).toBool();
    r.separerCategories = coche(lus, avecMode("ChkSepCat", m));
    const int memo = nbr(lus, avecMode("PrtMemo", m), 0);
    r.memo = memo == 1 ? PositionMemo::Haut : memo == 2 ? PositionMemo::Bas : PositionMemo::Non;
    r.typeDocument = m == 1 ? QStringLiteral("Confirmation") : QStringLiteral("LettreRetour");
    r.texteLT = texte("LT");
    r.texte1 = texte(m == 1 ? "L1" : "L3");
    r.texte2 = texte(m == 1 ? "L2" : "L4");
    const QString pos = posColonnes(m);
    for (int i = 0; i < NombreColonnes(m); ++i) {
        ColonneLettre& c = r.colonnes[static_cast<size_t>(i)];
        // The seek has to succeed before RsTables is read below, since those reads take the
        // current row. A missing row leaves only a title such as "3non trouvé" and skips setting
        // `existe`, without which saving passes the column over.
        if (!ModVOLYRA::ChercheTables(pos, QString::number(i))) {
            c.titre = m == 1 ? QString::number(i) + QStringLiteral("non trouvé")
                             : QStringLiteral("Poste ") + QString::number(i) +
                                   QStringLiteral("non trouvé dans tables");
            continue;
        }
        c.existe = true;
        r.stockes[cle(pos, QString::number(i))] = ModVOLYRA::LitValeursTables(pos, QString::number(i));
        c.titre = ModVOLYRA::RsTables.Value(QStringLiteral("Txt")).toString();
        c.imprime = ModVOLYRA::RsTables.Value(QStringLiteral("On")).toBool();
        c.largeur = texteLargeur(ModVOLYRA::RsTables.Value(QStringLiteral("Nbr")).toDouble());
    }
    // For a return letter the && stops before the read, so SautNbrA is absent from `stockes`, just
    // as lignesPM leaves it out for that type.
    r.sautNbrA = m == 1 && coche(lus, QStringLiteral("SautNbrA"));
    return r;
}

namespace {

// A PM row as the settings write it, with the captions of the window that say what it holds.
struct LignePM {
    QString arg, txt;
    double nbr;
    bool on;
    QString libelle;   // of Nbr
    QString libelleOn; // of On, empty when the window does not write it
    QStringList choix; // the captions of the values of Nbr (0, 1, 2 …), empty: the number itself
};

// Converts the settings to the rows to be stored. EnregistreReglages calls this for the new and
// the loaded settings and pairs the results by index, so the number and order of entries may
// depend on the letter type but on no other setting.
std::vector<LignePM> lignesPM(const ReglagesLettre& r) {
    const int m = r.typeLettre == 1 ? 1 : 2;
    const QString n = QString::number(m);
    const QString oui = QStringLiteral("Oui"), non = QStringLiteral("Non");
    std::vector<LignePM> l{
        {QStringLiteral("TriLettre"),
         QStringLiteral("Tri Cage lettre Confirmation et Retour"),
         r.idemSaisie ? 1.0 : 0.0,
         r.separerVendue,
         QStringLiteral("Trie Cages"),
         QStringLiteral("Séparer vendue"),
         {QStringLiteral("N° de Cage"), QStringLiteral("Idem Saisie")}},
        {avecMode("LigneLett", m),
         QStringLiteral("Ligne separation lettre ") + n,
         r.ligne ? 1.0 : 0.0,
         false,
         QStringLiteral("Ligne horizontal"),
         QString(),
         {non, oui}},
        {avecMode("PrtMemo", m),
         QStringLiteral("Impression memo lettre ") + n,
         r.memo == PositionMemo::Haut  ? 1.0
         : r.memo == PositionMemo::Bas ? 2.0
                                       : 0.0,
         false,
         QStringLiteral("Imprime Mémo"),
         QString(),
         {non, QStringLiteral("Haut de page"), QStringLiteral("Bas de page")}},
        {avecMode("ChkSepCat", m),
         QStringLiteral("Séparation catégorie lettre ") + n,
         r.separerCategories ? 1.0 : 0.0,
         false,
         QStringLiteral("Séparer Catégories"),
         QString(),
         {non, oui}},
        // Only "+1mn Hauteur" is told apart: neither box ticked stores the 2 mm.
        {avecMode("LigneSaut", m),
         QStringLiteral("Saut separation lettre ") + n,
         r.plusHauteur == 50 ? 1.0 : 2.0,
         false,
         QStringLiteral("Hauteur"),
         QString(),
         {QString(), QStringLiteral("+1mn Hauteur"), QStringLiteral("+2mn Hauteur")}},
        // Stored like the other options, so that the choice is there at the next opening.
        {avecMode("NomRace", m),
         QStringLiteral("Nom race lettre ") + n,
         r.nomRace12 ? 1.0 : 3.0,
         false,
         QStringLiteral("Nom Race"),
         QString(),
         {QString(), QStringLiteral("Nom 1 et Nom 2"), QString(), QStringLiteral("Nom 3 et Nom 4")}},
    };
    if (m == 1)
        l.push_back({QStringLiteral("SautNbrA"),
                     QStringLiteral("Saut Ligne Nbr animaux type cage"),
                     r.sautNbrA ? 1.0 : 0.0,
                     false,
                     QStringLiteral("Saut ligne Nbr Ani."),
                     QString(),
                     {non, oui}});
    return l;
}

const QString OuLettres = QStringLiteral("Lettres");

} // namespace

// Writes the option rows, then the column rows, and returns the notice built from the differences
// collected. A row with a stored copy from loading goes through the comparing write; without one
// it is written directly and adds nothing to the notice.
QString EnregistreReglages(const ReglagesLettre& r, const ReglagesLettre* chargees) {
    const int m = r.typeLettre == 1 ? 1 : 2;
    // Settings loaded for the other type have other row names and another number of columns, so
    // they cannot serve for comparison and are ignored.
    if (chargees && chargees->typeLettre != m) chargees = nullptr;
    QStringList ecarts;
    // The settings as loaded give what the window writes for an untouched row, and the row as
    // stored then.
    const auto depuis = [&](const QString& pos, const QString& arg) -> const ModVOLYRA::ValeursTables* {
        if (!chargees) return nullptr;
        const auto it = chargees->stockes.find(cle(pos, arg));
        return it == chargees->stockes.end() ? nullptr : &it->second;
    };
    const std::vector<LignePM> ecrites = lignesPM(r);
    const std::vector<LignePM> montrees = chargees ? lignesPM(*chargees) : std::vector<LignePM>{};
    for (size_t k = 0; k < ecrites.size(); ++k) {
        const LignePM& e = ecrites[k];
        const ModVOLYRA::ValeursTables* stockee = depuis(Pm, e.arg);
        if (!stockee) {
            ecrit(e.arg, e.txt, e.nbr, e.on);
            continue;
        }
        const LignePM& v = montrees[k];
        // What the window showed can differ from what was stored. A LigneLett1 of 7 loads as
        // unticked, so `montree` holds 0 while `stockee` holds 7; with both passed on, saving an
        // untouched 0 can be told from a real change.
        const ModVOLYRA::ValeursTables montree{v.txt, v.nbr, v.on};
        std::map<QString, QString> libelles{{QStringLiteral("Nbr"), e.libelle},
                                            {QStringLiteral("Txt"), e.libelle + QStringLiteral(" (texte)")}};
        libelles[QStringLiteral("ON")] =
            e.libelleOn.isEmpty() ? e.libelle + QStringLiteral(" (oui/non)") : e.libelleOn;
        const QStringList choix = e.choix;
        ecarts << ModAvisEcarts::LignesEcarts(
            OuLettres, ModVOLYRA::EcritTablesDepuis(*stockee, Pm, e.arg, e.txt, e.nbr, e.on, &montree),
            libelles, [choix](const QVariant& x) {
                // A caption replaces the number only for a whole value within the list that has
                // one: 2 in PrtMemo reads "Bas de page", while 2.5 fails the comparison with its
                // integer. Booleans and texts are excluded first, or a true would be shown as
                // choice 1.
                const int i = x.toInt();
                const bool nombre =
                    !x.isNull() && x.typeId() != QMetaType::Bool && x.typeId() != QMetaType::QString;
                if (nombre && i >= 0 && i < choix.size() && x.toDouble() == i && !choix[i].isEmpty())
                    return choix[i];
                return ModVOLYRA::TexteValeur(x);
            });
    }
    const QString pos = posColonnes(m);
    for (int i = 0; i < NombreColonnes(m); ++i) {
        const ColonneLettre& c = r.colonnes[static_cast<size_t>(i)];
        if (!c.existe) continue;
        const QString arg = QString::number(i);
        // A column row is never created here: its seek and its write as one step.
        dao::Transaction t(ModVOLYRA::Db, true);
        // A row that has disappeared since loading is skipped, and the transaction goes out of
        // scope without a Commit.
        if (!ModVOLYRA::ChercheTables(pos, arg)) continue;
        const ModVOLYRA::ValeursTables* stockee = depuis(pos, arg);
        if (!stockee) {
            // Only the tick and the width are set, so the title in Txt stays as it is. An
            // unreadable width leaves the stored number alone.
            ModVOLYRA::RsTables.Edit();
            ModVOLYRA::RsTables.SetValue(QStringLiteral("On"), c.imprime);
            if (const auto mm = c.mm()) ModVOLYRA::RsTables.SetValue(QStringLiteral("Nbr"), *mm);
            ModVOLYRA::RsTables.Update();
            t.Commit();
            continue;
        }
        // `chargees` cannot be null here: `depuis` returns a row only when it is set.
        const ColonneLettre& v = chargees->colonnes[static_cast<size_t>(i)];
        // If the loaded width was not a number, the stored one stands in for it, so the comparison
        // still has a value.
        const QVariant mmMontre = v.mm() ? QVariant(*v.mm()) : stockee->Nbr;
        const ModVOLYRA::ValeursTables montree{stockee->Txt, mmMontre, v.imprime};
        const QString titre = v.titre;
        // The stored text is passed back as the new text, so the title does not count as a change.
        // A width that is unreadable now falls back to the one shown at loading, and so does not
        // count either.
        ecarts << ModVOLYRA::LignesEcarts(
            OuLettres,
            ModVOLYRA::EcritTablesDepuis(*stockee, pos, arg, stockee->Txt.toString(),
                                         c.mm() ? *c.mm() : mmMontre.toDouble(), c.imprime, &montree),
            {{QStringLiteral("Nbr"), titre + QStringLiteral(" (largeur)")}, {QStringLiteral("ON"), titre}});
        t.Commit();
    }
    return ModVOLYRA::AvisEcarts(ecarts);
}

// This choice lives in the INI file and not in Tables, so EnregistreReglages does not write it.
// ChargeReglages ticks it on exactly "Oui"; any other text reads as unticked.
void EcritNEleveur(bool coche) {
    APIINI::WriteINIString(SectionIni, CleNEleveur, coche ? QStringLiteral("Oui") : QStringLiteral("Non"),
                           FichierIni);
}

namespace {
// Adds the ticked columns in whole millimetres, rounding after each addition and not once at the
// end. With halves going to even, 10,5 and 10,5 give 10, then 20, where a single final rounding
// would give 21. Column order can therefore change the total.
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
    // The margin counts as part of the width: 190 mm of columns and a margin of 10 need 200 ×
    // 56.68 = 11336 twips, so a page of 11000 is too narrow.
    l.tropLarge = scaleWidth < static_cast<float>(l.total + margeGauche) * static_cast<float>(PixelMM);
    return l;
}

// Narrows columns 3 and 5 by 5 and 10 mm a round until the table fits. With 170 mm available and a
// total of 195, ticked columns of 40 and 60 go to 35 and 50 (180), then to 30 and 40 (165). The
// new widths stay in `r`; nothing is written to Tables here.
bool Ajuste_Largeur(ReglagesLettre& r, double scaleWidth, int margeGauche) {
    const double disponible = scaleWidth / PixelMM - margeGauche;
    for (int total = somme(r); disponible < total;) {
        // Each round is tried on a copy, so one that gains nothing leaves `r` untouched. Rounds
        // already accepted remain in `r` even if the function then fails.
        ReglagesLettre essai = r;
        for (const auto& [i, moins] : {std::pair{3, 5.0}, std::pair{5, 10.0}}) {
            ColonneLettre& c = essai.colonnes[static_cast<size_t>(i)];
            c.largeur = texteLargeur(std::max(0.0, c.mm().value_or(0) - moins));
        }
        const int apres = somme(essai);
        // Accepting only a smaller total is what ends the loop. Once both columns are unticked or
        // down to 0, a round changes nothing, and the user is told that the letters are not
        // printed.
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

// Column 0 holds the cage number, which a confirmation letter may print only once the numbers have
// been generated. Return letters and an unticked column pass without the check.
bool Controle_NCage(const ReglagesLettre& r, bool numerotationFaite) {
    if (r.typeLettre != 1 || !r.colonnes[0].imprime || numerotationFaite) return true;
    ModVOLYRA::Message(QStringLiteral(
        "Vous ne pouvez pas cochez la case (N° de cage) si les N° de cage ne sont pas générés"));
    return false;
}

} // namespace VolyraLetters
