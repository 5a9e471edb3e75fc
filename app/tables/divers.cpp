/*
 * Moves the settings tab's values between the rows of table Tables and the globals the rest of the
 * program reads. LitOptions fills an Options and, in its Lignes map, a snapshot of each row;
 * EcritOptions given that Options back as `chargees` compares against the snapshot and writes only
 * what changed. Options edited by the user pass through ControlePartiesNEleveur first, since
 * EcritOptions does not call it. Several values live both in a row and in a global, so whoever
 * changes one must keep the other in step; RestaureOptionsGlobales does this from the rows, after
 * a discard as well as after a compared save.
 */
#include "app/tables/divers.h"

#include "app/tables/nombres.h"
#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/impression.h"
#include "core/app/menus.h"
#include "core/app/tables.h"
#include "core/app/testlook.h"
#include "core/common/gestionerr.h"

#include <cmath>

namespace VolyraTables {

using ModVOLYRA::EcritTables;
using ModVOLYRA::LitTables;

namespace {
const QString PM = QStringLiteral("PM"), PG = QStringLiteral("PG"), NO = QStringLiteral("N°"),
              NE = QStringLiteral("NE"), TX = QStringLiteral("TX");
const char* const Casses[] = {"MA", "mi", "No", "Li"};

// The third argument of LitTables picks the field: 0 reads Txt, 1 reads Nbr and 2, used here,
// reads the ON mark.
bool on(const QString& pos, const QString& arg, bool defaut) {
    return LitTables(pos, arg, 2, defaut).toBool();
}
// Null gives the default, while a stored 0 is kept as 0. Halves round to the even neighbour in the
// usual rounding mode: 2.5 gives 2 and 3.5 gives 4.
int entier(const QVariant& v, int defaut) {
    return v.isNull() ? defaut : static_cast<int>(std::nearbyint(v.toDouble()));
}
// Text that does not read as a number counts as 0, so a caller that must refuse bad input has to
// test LitNombre itself.
double nombre(const QString& texte) {
    return LitNombre(texte).value_or(0);
}

// The rows the options tab writes, kept as loaded.
const std::pair<const char*, const char*> LignesOptions[] = {
    {"PM", "Tag1"},      {"PM", "Tag2"},      {"N°", "MasqueTel"}, {"PM", "EleChrAuto"}, {"PM", "CtrlGPE"},
    {"PM", "CtrlCol"},   {"PM", "LenBague"},  {"PM", "GPEDIV10"},  {"TX", "VALEUR"},     {"N°", "RETENUE"},
    {"PG", "FACT_VEND"}, {"PG", "FACT_VADR"}, {"PG", "FACT_VMAI"}, {"PG", "FACT_VTEL"},  {"N°", "DECIMAL"},
    {"NE", "5"},         {"NE", "0"},         {"NE", "1"},         {"NE", "2"},          {"NE", "3"},
    {"NE", "4"},         {"PM", "Casse"},     {"PM", "NBRLWORD"}};
// Key of the snapshot map, for example "PM/Tag1". LitOptions stores under it and EcritOptions
// looks up with it, so both must build it here or a row would be taken as not loaded.
QString cle(const QString& pos, const QString& arg) {
    return pos + QLatin1Char('/') + arg;
}

// After a save over a load: the globals the options set take the stored values, another
// station's included.
void globalesStockees() {
    using namespace ModVOLYRA;
    // Covers the phone mask, decimals and letter case; the lines below add the globals it leaves
    // out. Each read passes the current global as its default.
    RestaureOptionsGlobales();
    MasqueTelActif = on(NO, QStringLiteral("MasqueTel"), MasqueTelActif);
    CtrlCollec = on(PM, QStringLiteral("CtrlCol"), CtrlCollec);
    ValeurTexte = LitTables(TX, QStringLiteral("VALEUR"), 0, ValeurTexte).toString();
    ValeurAjoute = on(TX, QStringLiteral("VALEUR"), ValeurAjoute);
    // Derived from the text just read, so it has to follow that assignment.
    ValeurActive = !ValeurTexte.isEmpty();
    Retenue = on(NO, QStringLiteral("RETENUE"), Retenue);
    GestionNEleveur = on(NE, QStringLiteral("5"), GestionNEleveur);
}
} // namespace

// An index outside 0 to 3 falls back to 2: both -1 and 4 give "No".
QString ModeCasse(int index) {
    return QString::fromLatin1(Casses[index >= 0 && index <= 3 ? index : 2]);
}

int IndexCasse(const QString& mode) {
    // Only the first three modes are compared, with case significant. "Li" gets its 3 by falling
    // through, and so does any unknown text: "ma" gives 3, not 0.
    for (int i = 0; i < 3; ++i)
        if (mode == QLatin1String(Casses[i])) return i;
    return 3;
}

Options LitOptions() {
    using namespace ModVOLYRA;
    // Immediate: no station writes between the reads shown and the rows kept as loaded.
    dao::Transaction t(Db, true);
    Options o;
    // The search leaves RsTables on the row it found, so the mark is read only after a successful
    // search; without the row the access choice stays hidden.
    o.AccesVisible =
        ChercheTables(QStringLiteral("AV"), NO) && !RsTables.Value(QStringLiteral("ON")).toBool();
    o.AccesOui = !NumerotationFaite;
    // The fields must be read before the next ChercheTables, which moves the shared RsTables.
    // Without the row, the tag keeps its empty default.
    if (ChercheTables(PM, QStringLiteral("Tag1"))) {
        o.Tag1 = RsTables.Value(QStringLiteral("Txt")).toString();
        o.Tag1Nbr = RsTables.Value(QStringLiteral("Nbr"));
    }
    if (ChercheTables(PM, QStringLiteral("Tag2"))) {
        o.Tag2 = RsTables.Value(QStringLiteral("Txt")).toString();
        o.Tag2Nbr = RsTables.Value(QStringLiteral("Nbr"));
    }
    // The mask and the margin come from the globals in force, not from their rows.
    o.MasqueActif = MasqueTelActif;
    o.Masque = MasqueTel;
    o.Marge = QString::number(MargeGauche);
    o.EleSelec = on(PM, QStringLiteral("EleChrAuto"), true);
    o.CtrlGPE = on(PM, QStringLiteral("CtrlGPE"), true);
    o.CtrlCol = on(PM, QStringLiteral("CtrlCol"), true);
    o.GPEDiv10 = on(PM, QStringLiteral("GPEDIV10"), false);
    // The 12 is given twice on purpose: once as the default of the read, once for a row whose
    // number is Null.
    o.LenBague = entier(LitTables(PM, QStringLiteral("LenBague"), 1, 12), 12);
    if (!ChercheTables(TX, QStringLiteral("VALEUR"))) {
        EcritTables(TX, QStringLiteral("VALEUR"), QString(), 0, false);
        o.ValeurAjoute = true;
    } else {
        o.ValeurAjoute = RsTables.Value(QStringLiteral("ON")).toBool();
        o.Valeur = RsTables.Value(QStringLiteral("Txt")).toString();
    }
    o.NomVendeur = on(PG, QStringLiteral("FACT_VEND"), false);
    // With the mark off, the seller's fields keep their empty defaults even if the rows hold
    // values. Those values still reach the snapshot below, from which EcritOptions puts the name
    // back.
    if (o.NomVendeur) {
        o.Vendeur = LitTables(PG, QStringLiteral("FACT_VEND"), 0, QString()).toString();
        o.AdresVendeur = on(PG, QStringLiteral("FACT_VADR"), false);
        o.MailVendeur = on(PG, QStringLiteral("FACT_VMAI"), false);
        o.TelVendeur = on(PG, QStringLiteral("FACT_VTEL"), false);
    }
    // A missing row is created with its mark off, which matches the default of Retenue. Creating
    // it before the snapshot loop means the snapshot already holds it.
    if (!ChercheTables(NO, QStringLiteral("RETENUE")))
        EcritTables(NO, QStringLiteral("RETENUE"), QStringLiteral("Autorise Retenue pour éleveur"), 0, false);
    else
        o.Retenue = RsTables.Value(QStringLiteral("ON")).toBool();
    // The five parts are rows "0" to "4" under NE; Arg "5" is the overall switch, read after the
    // loop. A missing part keeps its defaults: unused, length "0", no name.
    for (int i = 0; i < 5; ++i) {
        if (!ChercheTables(NE, i)) continue;
        PartieNEleveur& p = o.Parties[static_cast<size_t>(i)];
        p.Utilisee = RsTables.Value(QStringLiteral("ON")).toBool();
        p.Longueur = TexteNombre(RsTables.Value(QStringLiteral("Nbr")).toDouble());
        p.Nom = RsTables.Value(QStringLiteral("Txt")).toString();
    }
    o.GestionNEleveur = on(NE, QStringLiteral("5"), false);
    const int casse = entier(LitTables(PM, QStringLiteral("Casse"), 1, 2), 2);
    // A stored number outside the four modes, such as 7, is shown as 2.
    o.Casse = casse >= 0 && casse <= 3 ? casse : 2;
    o.NbrDecimal = NbrDecimal;
    o.MultiUtilisateur = MultiUtilisateur;
    o.NbrLWord = entier(LitTables(PM, QStringLiteral("NBRLWORD"), 1, 50), 50);
    // Taken last, once the missing rows have been created, and inside the same transaction, so the
    // snapshot agrees with the values read above.
    for (const auto& [pos, arg] : LignesOptions) {
        // The position is decoded as UTF-8 because "N°" is not plain ASCII; read as Latin-1 it
        // would no longer equal NO and the keys would not match. The Arg names are ASCII.
        const QString p = QString::fromUtf8(pos), a = QString::fromLatin1(arg);
        o.Lignes[cle(p, a)] = LitValeursTables(p, a);
    }
    t.Commit();
    return o;
}

// One pass over the parts in order. Lengths 3, 4 and 3 make 10 and pass, 3, 4 and 4 make 11 and
// are refused; with no part used the total is 0 and passes.
QString ControlePartiesNEleveur(const std::array<PartieNEleveur, 5>& parties) {
    double total = 0;
    bool trou = false;
    for (const PartieNEleveur& p : parties) {
        if (!p.Utilisee) {
            // A gap alone is no error, as unused parts may end the list; it is refused only when a
            // used part follows. The length of an unused part is not looked at.
            trou = true;
            continue;
        }
        const std::optional<double> lg = LitNombre(p.Longueur);
        if (!lg) return QStringLiteral("La longeur d'un champs n'est pas numérique (Eclatement N° Eleveur)");
        // The running total is rounded at each step, not once at the end: two parts of 2.5 give 2,
        // then 4.5 rounded to 4.
        total = std::nearbyint(total + *lg);
        if (trou)
            return QStringLiteral("Il ne peut pas y avoir de trou dans les champs (Eclatement N° Eleveur)");
    }
    if (total > 10)
        return QStringLiteral("La longeur des champs ne peut etre supérieur à 10 (Eclatement N° Eleveur)");
    return {};
}

// `o` is not const because unreadable part lengths are replaced in it. No transaction is opened
// here, so when the user stops the save, this method does not undo the steps already done.
bool EcritOptions(Options& o, const Options* chargees, QString* avis) {
    using namespace ModVOLYRA;
    QStringList ecarts;
    // The options tab owns every row of LignesOptions (and the multi-user mark of MP/VOLYRA);
    // with the load, only the values changed since are written. `libelle` names the row in the
    // message.
    const auto chargeeDe = [&](const QString& pos, const QString& arg) -> const ValeursTables* {
        if (chargees)
            if (const auto it = chargees->Lignes.find(cle(pos, arg)); it != chargees->Lignes.end())
                return &it->second;
        // No snapshot at all, or none for this row: `ecrit` then overwrites the row without
        // comparing.
        return nullptr;
    };
    const auto ecrit = [&](const QString& pos, const QString& arg, const QString& txt, double nbr, bool on,
                           QString libelle = QString()) {
        const ValeursTables* chargee = chargeeDe(pos, arg);
        if (!chargee) {
            EcritTables(pos, arg, txt, nbr, on);
            return;
        }
        // Rows with a fixed caption use it as their name in messages. Where the text is the user's
        // own, the caller passes a label, otherwise the message would quote the typed value.
        if (libelle.isEmpty()) libelle = txt;
        // A conflict is only collected for the final notice; the save goes on with the next row.
        ecarts << LignesEcarts(QStringLiteral("Options"), EcritTablesDepuis(*chargee, pos, arg, txt, nbr, on),
                               {{QStringLiteral("Txt"), libelle + QStringLiteral(" (texte)")},
                                {QStringLiteral("Nbr"), libelle + QStringLiteral(" (nombre)")},
                                {QStringLiteral("ON"), libelle}});
    };
    // "Nom vendeur" unticked, the tab shows the seller's label and details emptied and hidden in
    // place of the stored ones: no values of the user's, they stay as loaded; ticked, they are what
    // the tab shows.
    const bool vendeur = o.NomVendeur || !chargees;
    // The order counts where one step uses what another set, as with the multi-user mark. The
    // lambdas capture locals by reference, which holds because Etapes runs them before this method
    // returns.
    std::vector<ModGestionErr::Etape> etapes{
        [&] {
            // A Null number loaded with the tag becomes 0 here.
            ecrit(PM, QStringLiteral("Tag1"), o.Tag1, o.Tag1Nbr.toDouble(), false, QStringLiteral("Tag 1"));
        },
        [&] {
            ecrit(PM, QStringLiteral("Tag2"), o.Tag2, o.Tag2Nbr.toDouble(), false, QStringLiteral("Tag 2"));
        },
        [&] {
            MasqueTel = o.Masque;
            MasqueTelActif = o.MasqueActif;
            ecrit(NO, QStringLiteral("MasqueTel"), o.Masque, 0, o.MasqueActif,
                  QStringLiteral("Masque N° de téléphone"));
        },
        [&] { SaisieMarge(o.Marge); },
        [&] { ecrit(PM, QStringLiteral("EleChrAuto"), QStringLiteral("EleveurChargeAuto"), 0, o.EleSelec); },
        [&] { ecrit(PM, QStringLiteral("CtrlGPE"), QStringLiteral("Controle GPE"), 0, o.CtrlGPE); },
        [&] { ecrit(PM, QStringLiteral("CtrlCol"), QStringLiteral("Gestion Collection"), 0, o.CtrlCol); },
        [&] {
            ecrit(PM, QStringLiteral("LenBague"), QStringLiteral("Gestion longueur N° de bague"), o.LenBague,
                  true);
        },
        [&] { CtrlCollec = o.CtrlCol; },
        [&] {
            ecrit(PM, QStringLiteral("GPEDIV10"), QStringLiteral("Divise les points GPE par 10"), 0,
                  o.GPEDiv10);
        },
        [&] {
            ecrit(TX, QStringLiteral("VALEUR"), o.Valeur, 0, o.ValeurAjoute, QStringLiteral("Texte valeur"));
        },
        [&] {
            ValeurTexte = o.Valeur;
            ValeurAjoute = o.ValeurAjoute;
            ValeurActive = !o.Valeur.isEmpty();
        },
        [&] {
            ecrit(NO, QStringLiteral("RETENUE"), QStringLiteral("Autorise Retenue pour éleveur"), 0,
                  o.Retenue);
            Retenue = o.Retenue;
        },
        [&] {
            // This row is written even with the seller unticked, since its mark is the tick
            // itself. The loaded text is passed back then, so only the mark can differ; the three
            // detail rows below are skipped.
            const ValeursTables* chargee = chargeeDe(PG, QStringLiteral("FACT_VEND"));
            ecrit(PG, QStringLiteral("FACT_VEND"),
                  vendeur || !chargee ? o.Vendeur.trimmed() : chargee->Txt.toString(), 0, o.NomVendeur,
                  QStringLiteral("Nom du vendeur"));
        },
        [&] {
            if (vendeur)
                ecrit(PG, QStringLiteral("FACT_VADR"), QStringLiteral("Adresse complète du vendeur"), 0,
                      o.AdresVendeur);
        },
        [&] {
            if (vendeur)
                ecrit(PG, QStringLiteral("FACT_VMAI"), QStringLiteral("Adresse Mail du vendeur"), 0,
                      o.MailVendeur);
        },
        [&] {
            if (vendeur)
                ecrit(PG, QStringLiteral("FACT_VTEL"), QStringLiteral("Numéro téléphone du vendeur"), 0,
                      o.TelVendeur);
        },
        [&] {
            NbrDecimal = o.NbrDecimal;
            ecrit(NO, QStringLiteral("DECIMAL"), QStringLiteral("Nombre de décimal"), o.NbrDecimal, false);
        },
        [&] {
            ecrit(NE, QStringLiteral("5"), QStringLiteral("Gestion Numéro eleveur"), 0, o.GestionNEleveur);
            GestionNEleveur = o.GestionNEleveur;
        },
        [&] {
            for (int i = 0; i < 5; ++i) {
                PartieNEleveur& p = o.Parties[static_cast<size_t>(i)];
                // Replaced in `o` as well, so the caller's options show the stored 0.
                if (!LitNombre(p.Longueur)) p.Longueur = QStringLiteral("0");
                // Arg counts from 0 but the label from 1: row "0" is reported as "Partie 1".
                ecrit(NE, QString::number(i), p.Nom, nombre(p.Longueur), p.Utilisee,
                      QStringLiteral("Partie %1 du N° éleveur").arg(i + 1));
            }
        },
        [&] {
            // The qualifiers separate the global of that name from the function.
            ModVOLYRA::ModeCasse = VolyraTables::ModeCasse(o.Casse);
            // The mode goes into both Txt and Nbr, and the two must agree: LitOptions reads the
            // number, RestaureOptionsGlobales the text. Taking the index from the mode ensures it:
            // a Casse of 9 stores "No" with 2.
            ecrit(PM, QStringLiteral("Casse"), ModVOLYRA::ModeCasse, IndexCasse(ModVOLYRA::ModeCasse), false,
                  QStringLiteral("Casse des noms"));
        },
        [&] {
            // Tested before the global is overwritten, so OuvreTestLook runs only on the change
            // from off to on.
            if (o.MultiUtilisateur && !MultiUtilisateur) OuvreTestLook();
            MultiUtilisateur = o.MultiUtilisateur;
        },
        [&] {
            // This row is outside LignesOptions: it has no snapshot, is edited without comparison
            // and is not created when missing.
            if (!ChercheTables(QStringLiteral("MP"), QStringLiteral("VOLYRA"))) return;
            RsTables.Edit();
            RsTables.SetValue(QStringLiteral("ON"), MultiUtilisateur);
            RsTables.Update();
        },
        [&] {
            ecrit(PM, QStringLiteral("NBRLWORD"), QStringLiteral("Nbr ligne avant sauvegarde catalogue Word"),
                  o.NbrLWord, false);
        },
    };
    // The result is held back because the globals and the notice must also be brought up to date
    // after a stopped save.
    const bool fait = ModGestionErr::Etapes(QStringLiteral("Voly_Tab.CmdDiversOk_Click"), etapes);
    // A row another station changed and this one did not is kept too: the globals follow it.
    if (chargees) globalesStockees();
    if (avis) *avis = AvisEcarts(ecarts);
    return fait;
}

void RestaureOptionsGlobales() {
    using namespace ModVOLYRA;
    MasqueTel = LitTables(NO, QStringLiteral("MasqueTel"), 0, MasqueTel).toString();
    MasqueTelActif = LitTables(NO, QStringLiteral("MasqueTel"), 2, MasqueTelActif).toBool();
    const int d = entier(LitTables(NO, QStringLiteral("DECIMAL"), 1, NbrDecimal), NbrDecimal);
    // Only 0, 1 and 2 are accepted; a stored 5 leaves the current number of decimals.
    NbrDecimal = d >= 0 && d <= 2 ? d : NbrDecimal;
    ModVOLYRA::ModeCasse = LitTables(PM, QStringLiteral("Casse"), 0, QStringLiteral("No")).toString();
}

// The protection flag is the inverse of `oui`, and both commands are switched with it so that they
// agree.
void AccesNumerotation(bool oui) {
    ModVOLYRA::ProtectionGeneration = !oui;
    ModVOLYRA::ChangeActif(QStringLiteral("MnuGenNum"), oui);
    ModVOLYRA::ChangeActif(QStringLiteral("CmdNum"), oui);
}

} // namespace VolyraTables
