// The letters window's settings (store, odd stored values, table width, fitting, cage-number
// check), the letter runs with a recording letter printer (category split, no-cage notice,
// return mark, selection, cancel, abandon) and the window itself (handlers, runs, captions).
#include "app/letters/reglages.h"
#include "app/letters/tournees.h"
#include "app/letters/voly_let.h"
#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/pdf.h"
#include "core/app/progression.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/testkit/fixture.h"
#include "core/testkit/graines.h"
#include "platform/print/printer.h"
#include "platform/print/recording.h"
#include "platform/ui/tests/legendes.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

using namespace VolyraLetters;

namespace {

// One call of the letter printer.
struct Appel {
    // The whole LettreCourante is copied, so that a test can look at it after the run has moved on
    // to the next breeder.
    int codeEle = 0;
    std::optional<int> categorie;
    QString prefixe;
    LettreCourante lettre;
};

// A letter printer that remembers its calls and finds the breeder's cages (of the category) as
// the real ones do; `pendant` runs at each call (the number of the call).
struct FauxImprimeur {
    std::vector<Appel> appels;
    std::function<void(int)> pendant;
    // The returned function keeps a pointer to this object, so the object must outlive the run or
    // window that was given it.
    Imprimeur imprimeur() {
        return [this](dao::Database& db, const ReglagesLettre&, const LettreCourante& l, EtatLettres& e,
                      std::optional<int> c, const QString& p) {
            // The call is recorded before `pendant` runs, so calls are numbered from 1 and a
            // letter whose `pendant` throws still counts as attempted.
            appels.push_back({l.codeEle, c, p, l});
            if (pendant) pendant(static_cast<int>(appels.size()));
            QString where = "CodeEle = ?";
            QVariantList a{l.codeEle};
            if (c) {
                where += " AND CodeAni BETWEEN ? AND ?";
                // Race codes have six digits and the first one is the category: category 5 takes
                // "500000" to "599999", which includes "510101".
                a << QString::number(*c) + "00000" << QString::number(*c) + "99999";
            }
            const int n = db.Scalar("SELECT COUNT(*) FROM InsDet WHERE " + where, a).toInt();
            // A letter without cages begins no document, and the 0 returned for it is what makes
            // the run give its no-cage notice and leave the return mark alone.
            if (n > 0) ++e.nbrDocuments;
            return n;
        };
    }
    QStringList prefixes() const {
        QStringList r;
        for (const Appel& a : appels) r << QString::number(a.codeEle) + ":" + a.prefixe;
        return r;
    }
};

class ReglagesEtTournees : public testkit::ShowOuverte {
protected:
    FauxImprimeur faux;
    // The base SetUp comes first because the seeds below need its open database. The two races lie
    // in categories 1 and 5, which the category split relies on.
    void SetUp() override {
        ShowOuverte::SetUp();
        testkit::AjouteRace(db, {.code = "110101"});
        testkit::AjouteRace(db, {.code = "510101"});
        testkit::AjouteTypeCage(db, {});
    }
    // A breeder with his registration and cages of these race codes.
    void exposant(int code, const char* nom, std::initializer_list<const char*> races = {"110101"},
                  const testkit::Inscription& ins = {}) {
        // The breeder, his registration and his cages are tied together by the code alone, so the
        // code passed here replaces the one in `ins`. Retour is set to 0 explicitly to start from
        // an unmarked registration. An empty race list gives a breeder without cages.
        testkit::AjouteEleveur(db, {.code = code, .nom = QString::fromUtf8(nom)});
        testkit::Inscription i = ins;
        i.code = code;
        testkit::AjouteInscription(db, i);
        sql("UPDATE InsEnt SET Retour = 0 WHERE CodeEle = ?", {code});
        for (const char* r : races) testkit::AjouteCage(db, {.ele = code, .race = r});
    }
    bool retour(int code) {
        return db.Scalar("SELECT Retour FROM InsEnt WHERE CodeEle = ?", {code}).toBool();
    }
    // Loading sets nonImprimees to true; it is switched off here so that it plays no part in the
    // runs that are started without the window.
    static ReglagesLettre reglages(int type) {
        ReglagesLettre r = ChargeReglages(type);
        r.ordre.nonImprimees = false;
        return r;
    }
};

// ---- settings ---------------------------------------------------------------------------------

TEST_F(ReglagesEtTournees, TheRowsOfANewDatabaseGiveTheDesignedColumnsAndTotals) {
    const ReglagesLettre c = ChargeReglages(1);
    EXPECT_EQ(c.typeDocument, "Confirmation");
    EXPECT_EQ(c.colonnes[7].titre, "N° Col");
    EXPECT_FALSE(c.colonnes[7].imprime);
    EXPECT_EQ(c.colonnes[4].largeur, "70");
    EXPECT_FALSE(c.colonnes[8].existe);
    // The available width of 20000 is far more than needed, so only the sum of the printed columns
    // is tested here. Column 7 exists but is unticked, and column 8 does not exist in the
    // confirmation letter.
    EXPECT_EQ(Calcul_Largeur(c, 20000, 0).total, 178);
    const ReglagesLettre r = ChargeReglages(2);
    EXPECT_EQ(r.typeDocument, "LettreRetour");
    EXPECT_EQ(r.colonnes[8].titre, "Prix Vente");
    EXPECT_EQ(Calcul_Largeur(r, 20000, 0).total, 196);
    // The defaults of the options and what is never stored.
    EXPECT_FALSE(r.ligne);
    EXPECT_EQ(r.plusHauteur, 100);
    EXPECT_TRUE(r.nomRace12);
    EXPECT_EQ(r.mrgSecu, 8);
    EXPECT_EQ(r.memo, PositionMemo::Non);
    EXPECT_FALSE(r.idemSaisie);
    EXPECT_FALSE(r.separerVendue);
    EXPECT_TRUE(r.marqueRetour);
    EXPECT_TRUE(r.ordre.nonImprimees);
    EXPECT_FALSE(r.nEleveur);
}

TEST_F(ReglagesEtTournees, OddStoredValuesReadAsTheirDefaults) {
    struct Cas {
        const char* quoi;
        const char* arg;
        double nbr;
        std::function<bool(const ReglagesLettre&)> attendu;
    } cas[] = {
        {"race name 2", "NomRace1", 2, [](const ReglagesLettre& r) { return r.nomRace12; }},
        {"race name 3", "NomRace1", 3, [](const ReglagesLettre& r) { return !r.nomRace12; }},
        {"memo 5", "PrtMemo1", 5, [](const ReglagesLettre& r) { return r.memo == PositionMemo::Non; }},
        {"memo 2", "PrtMemo1", 2, [](const ReglagesLettre& r) { return r.memo == PositionMemo::Bas; }},
        {"cage order -1", "TriLettre", -1, [](const ReglagesLettre& r) { return !r.idemSaisie; }},
        {"cage order 1", "TriLettre", 1, [](const ReglagesLettre& r) { return r.idemSaisie; }},
        {"height 3", "LigneSaut1", 3, [](const ReglagesLettre& r) { return r.plusHauteur == 0; }},
        {"height 1", "LigneSaut1", 1, [](const ReglagesLettre& r) { return r.plusHauteur == 50; }},
        {"rule 2", "LigneLett1", 2, [](const ReglagesLettre& r) { return !r.ligne; }},
        {"categories 7", "ChkSepCat1", 7, [](const ReglagesLettre& r) { return !r.separerCategories; }},
        {"categories 1", "ChkSepCat1", 1, [](const ReglagesLettre& r) { return r.separerCategories; }},
    };
    for (const Cas& c : cas) {
        // Each case writes its row, loads and deletes the row again, so no setting leaks into the
        // next case.
        ModVOLYRA::EcritTables("PM", c.arg, "x", c.nbr, false);
        EXPECT_TRUE(c.attendu(ChargeReglages(1))) << c.quoi;
        sql("DELETE FROM Tables WHERE Pos = 'PM' AND Arg = ?", {c.arg});
    }
    // The INI key: exactly "Oui".
    for (const auto& [valeur, coche] :
         {std::pair{"oui", false}, std::pair{"Oui", true}, std::pair{"Non", false}}) {
        // The key is first put back to off through the program's own writer, then overwritten raw.
        // A tick left by the previous value therefore cannot pass for the result of this one.
        EcritNEleveur(false);
        APIINI::WriteINIString(SectionIni, "Lettre_NEleveur", valeur, FichierIni);
        EXPECT_EQ(ChargeReglages(2).nEleveur, coche) << valeur;
    }
}

TEST_F(ReglagesEtTournees, AMissingColumnRowShowsItsPlaceholderAndIsNeverCreated) {
    sql("DELETE FROM Tables WHERE Pos IN ('LC', 'LR') AND Arg IN ('7', '8')");
    ReglagesLettre c = ChargeReglages(1);
    EXPECT_EQ(c.colonnes[7].titre, "7non trouvé");
    EXPECT_TRUE(c.colonnes[7].imprime);
    EXPECT_EQ(c.colonnes[7].largeur, "000");
    // The placeholder column counts as printed, but its width "000" adds 0. The total stays at 178
    // because column 7 was unticked before and had no share in it.
    EXPECT_EQ(Calcul_Largeur(c, 20000, 0).total, 178 + 0);
    // Saving only updates rows that are there. If it inserted the missing ones, the placeholder
    // captions would become real captions, which the count of 0 at the end rules out.
    EnregistreReglages(c);
    const ReglagesLettre r = ChargeReglages(2);
    EXPECT_EQ(r.colonnes[8].titre, "Poste 8non trouvé dans tables");
    EnregistreReglages(r);
    EXPECT_EQ(compte("Tables", "Pos IN ('LC', 'LR') AND Arg IN ('7', '8')"), 0);
}

TEST_F(ReglagesEtTournees, StoredSettingsComeBackAtTheNextLoading) {
    sql("UPDATE Tables SET Txt = 'Col.' WHERE Pos = 'LC' AND Arg = '7'");
    ReglagesLettre c = ChargeReglages(1);
    c.colonnes[7].largeur = "14,5";
    c.colonnes[7].imprime = true;
    c.colonnes[2].largeur = "n'importe"; // keeps the stored width
    c.colonnes[0].titre = "Autre";       // captions are never written
    c.ligne = true;
    c.plusHauteur = 50;
    c.nomRace12 = false;
    c.memo = PositionMemo::Haut;
    c.separerCategories = true;
    c.sautNbrA = true;
    c.idemSaisie = true;
    c.separerVendue = true;
    EnregistreReglages(c);
    const ReglagesLettre l = ChargeReglages(1);
    EXPECT_EQ(l.colonnes[7].titre, "Col.");
    EXPECT_EQ(l.colonnes[7].largeur, "14,5");
    EXPECT_TRUE(l.colonnes[7].imprime);
    // A width that is not a number is not written, so the stored 30 survives the save of the other
    // columns.
    EXPECT_EQ(l.colonnes[2].largeur, "30");
    EXPECT_EQ(l.colonnes[0].titre, "Cage");
    EXPECT_TRUE(l.ligne);
    EXPECT_EQ(l.plusHauteur, 50);
    EXPECT_FALSE(l.nomRace12);
    EXPECT_EQ(l.memo, PositionMemo::Haut);
    EXPECT_TRUE(l.separerCategories);
    EXPECT_TRUE(l.sautNbrA);
    EXPECT_TRUE(l.idemSaisie);
    EXPECT_TRUE(l.separerVendue);
    // The options are per letter, the cage order is shared.
    const ReglagesLettre r = ChargeReglages(2);
    EXPECT_FALSE(r.ligne);
    EXPECT_TRUE(r.nomRace12);
    EXPECT_TRUE(r.idemSaisie);
    // The race name choice is stored as a code, 3 for nomRace12 off, and not as 0 or 1. The third
    // argument of LitTables selects the number (1) or the text (0) of the row.
    EXPECT_EQ(ModVOLYRA::LitTables("PM", "NomRace1", 1, 0).toInt(), 3);
    EXPECT_EQ(ModVOLYRA::LitTables("PM", "LigneSaut1", 0, "").toString(), "Saut separation lettre 1");
    // Neither height box ticked stores the 2 mm.
    c.plusHauteur = 0;
    EnregistreReglages(c);
    EXPECT_EQ(ChargeReglages(1).plusHauteur, 100);
}

TEST_F(ReglagesEtTournees, TheTotalWidthIsRoundedAfterEachAdditionAndColouredWhenTooWide) {
    ReglagesLettre r = ChargeReglages(2);
    // 196 × 56.68 = 11109.28 twips.
    EXPECT_TRUE(Calcul_Largeur(r, 11000, 0).tropLarge);
    EXPECT_FALSE(Calcul_Largeur(r, 11110, 0).tropLarge);
    // The third argument takes room from the table: at 11110 there is only 0.72 twips to spare
    // over 11109.28, so 1 is enough to make it too wide.
    EXPECT_TRUE(Calcul_Largeur(r, 11110, 1).tropLarge);
    for (ColonneLettre& c : r.colonnes) c.imprime = false;
    r.colonnes[0] = {"a", "12,5", true, true};
    r.colonnes[1] = {"b", "12,5", true, true};
    r.colonnes[2] = {"c", "40", false, true};
    // Halves go to the even number after each addition: 0 + 12.5 gives 12, then 12 + 12.5 = 24.5
    // gives 24. Rounding once at the end would give 25. The 40 of the unticked column is left out,
    // and an empty width counts as 0.
    EXPECT_EQ(Calcul_Largeur(r, 20000, 0).total, 24);
    r.colonnes[1].largeur = "";
    EXPECT_EQ(Calcul_Largeur(r, 20000, 0).total, 12);
}

TEST_F(ReglagesEtTournees, FittingNarrowsLotsAndRaceUntilTheTableFits) {
    ReglagesLettre r = ChargeReglages(2);
    // One pass takes 5 from column 3 and 10 from column 5, so 196 becomes 181. That is 181 × 56.68
    // = 10259.08 twips, which fits in 11000, and the fitting stops without a message.
    EXPECT_TRUE(Ajuste_Largeur(r, 11000, 0));
    EXPECT_EQ(r.colonnes[3].largeur, "25");
    EXPECT_EQ(r.colonnes[5].largeur, "60");
    EXPECT_EQ(Calcul_Largeur(r, 11000, 0).total, 181);
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(ReglagesEtTournees, FittingThatCannotFitStopsAndWarns) {
    ReglagesLettre r = ChargeReglages(2);
    // Columns 3 and 5 unticked: no pass narrows the table.
    r.colonnes[3].imprime = false;
    r.colonnes[5].imprime = false;
    // Without columns 3 and 5 the table is 196 - 30 - 70 = 96 wide, or 5441.28 twips, still over
    // 5000. As the passes have nothing to narrow, the loop must notice this and end, leaving the
    // widths as they were.
    EXPECT_FALSE(Ajuste_Largeur(r, 5000, 0));
    EXPECT_EQ(r.colonnes[3].largeur, "30");
    ASSERT_EQ(dialogs.Texts().size(), 1);
    EXPECT_TRUE(dialogs.Texts()[0].contains("ne peut pas être réduit"));
    // Ticked, they come down to 0 and no further.
    dialogs.Clear();
    r = ChargeReglages(2);
    // Even with both columns at 0 the remaining 96 needs 5441.28 twips against 3000. Column 3
    // reaches 0 after six passes and column 5 after seven, so the first must be held at 0 while
    // the second still shrinks.
    EXPECT_FALSE(Ajuste_Largeur(r, 3000, 0));
    EXPECT_EQ(r.colonnes[3].largeur, "0");
    EXPECT_EQ(r.colonnes[5].largeur, "0");
    EXPECT_EQ(dialogs.Texts().size(), 1);
}

TEST_F(ReglagesEtTournees, TheCageNumberColumnWaitsForTheNumbering) {
    const QString texte =
        "Vous ne pouvez pas cochez la case (N° de cage) si les N° de cage ne sont pas générés";
    ReglagesLettre c = ChargeReglages(1);
    // The refusal needs three things together: the confirmation letter, column 0 ticked and no
    // numbering yet. Each later call removes one of them and passes silently, so the count of
    // messages stays at 1.
    EXPECT_FALSE(Controle_NCage(c, false));
    EXPECT_EQ(dialogs.Texts(), QStringList{texte});
    EXPECT_TRUE(Controle_NCage(c, true));
    c.colonnes[0].imprime = false;
    EXPECT_TRUE(Controle_NCage(c, false));
    EXPECT_TRUE(Controle_NCage(ChargeReglages(2), false));
    EXPECT_EQ(dialogs.Texts().size(), 1);
}

// ---- runs -------------------------------------------------------------------------------------

TEST_F(ReglagesEtTournees, SeparatedCategoriesGiveOneLetterPerCategoryDigit) {
    exposant(1, "DUPONT", {"510101", "110101", "510101"});
    ReglagesLettre r = reglages(1);
    r.separerCategories = true;
    EtatLettres e;
    TourneeLettres t(db, r, e, faux.imprimeur());
    // The result is the number of cages over all the breeder's letters: 1 in category 1 plus 2 in
    // category 5. The letters come in the order of the digits although the first cage entered is
    // in category 5, and the repeated category gives no second letter.
    EXPECT_EQ(t.Lettre(*Inscription(db, 1)), 3);
    ASSERT_EQ(faux.appels.size(), 2u);
    EXPECT_EQ(faux.appels[0].categorie, 1);
    EXPECT_EQ(faux.appels[0].prefixe, "1_");
    EXPECT_EQ(faux.appels[1].categorie, 5);
    EXPECT_EQ(faux.appels[1].prefixe, "5_");
    EXPECT_EQ(e.nbrDocuments, 2);
    // Without the split: one letter, no filter, no prefix.
    r.separerCategories = false;
    faux.appels.clear();
    EXPECT_EQ(t.Lettre(*Inscription(db, 1)), 3);
    ASSERT_EQ(faux.appels.size(), 1u);
    EXPECT_FALSE(faux.appels[0].categorie.has_value());
    EXPECT_EQ(faux.appels[0].prefixe, "");
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(ReglagesEtTournees, TheReturnMarkFollowsTheLetterTheModeAndTheBox) {
    struct Cas {
        const char* quoi;
        int type;
        bool marque;
        bool cages;
        bool marquee;
    } cas[] = {
        {"return letter printed", 2, true, true, true},
        {"return letter, box unticked", 2, false, true, false},
        {"confirmation letter", 1, true, true, false},
        {"no cage", 2, true, false, false},
    };
    int code = 0;
    // Each case gets its own breeder and a fresh state, so neither a mark nor a document count
    // from an earlier case can decide the result.
    for (const Cas& c : cas) {
        ++code;
        exposant(code, QString("EXPOSANT %1").arg(code).toUtf8().constData(), {});
        if (c.cages) testkit::AjouteCage(db, {.ele = code});
        ReglagesLettre r = reglages(c.type);
        r.marqueRetour = c.marque;
        EtatLettres e;
        dialogs.Clear();
        TourneeLettres(db, r, e, faux.imprimeur()).Lettre(*Inscription(db, code));
        // The mark needs a return letter, the box ticked and at least one cage printed. The
        // no-cage notice depends on the cages alone.
        EXPECT_EQ(retour(code), c.marquee) << c.quoi;
        EXPECT_EQ(dialogs.Texts(),
                  c.cages ? QStringList() : QStringList{TexteSansCage(QString("EXPOSANT %1").arg(code))})
            << c.quoi;
    }
    EXPECT_EQ(TexteSansCage("DUPONT"), "Pas de cage pour l'éleveur DUPONT\r\nLettre non imprimée !");
}

TEST_F(ReglagesEtTournees, EachLetterGetsItsGroupLeaderAndCurrency) {
    // The leader is only a breeder and has no registration of his own; the group address is built
    // from his breeder row.
    testkit::AjouteEleveur(
        db, {.code = 9, .nom = "CHEF", .ville = "Lyon", .pays = "France", .cdp = "69000", .pol = "M."});
    exposant(1, "DUPONT", {"110101"}, {.grp = 9, .cdv = "CH"});
    exposant(2, "MARTIN", {"110101"}, {.grp = 44, .cdv = "XX"});
    exposant(3, "DURAND", {"110101"}, {.grp = 0});
    ModVOLYRA::EcritTables("DV", "CH", "Francs suisses", 0.9, false);
    ReglagesLettre r = reglages(1);
    EtatLettres e;
    TourneeLettres t(db, r, e, faux.imprimeur());
    for (int code : {1, 2, 3}) t.Lettre(*Inscription(db, code));
    ASSERT_EQ(faux.appels.size(), 3u);
    // The address keeps two blank lines between the name and the town.
    EXPECT_EQ(faux.appels[0].lettre.adresseGroupage, "Groupage\r\nM. CHEF\r\n\r\n\r\n69000 Lyon\r\nFrance");
    EXPECT_TRUE(faux.appels[0].lettre.avecDevise);
    EXPECT_FLOAT_EQ(faux.appels[0].lettre.taux, 0.9f);
    EXPECT_EQ(faux.appels[0].lettre.libelleDevise, "Francs suisses");
    // A leader that is no breeder, a currency without its row.
    EXPECT_EQ(faux.appels[1].lettre.adresseGroupage, "");
    // A currency code without a row still counts as a currency of his own: the letter keeps its
    // second column, at a rate of 1 and with no name. Only the third breeder, who was given no
    // code, goes without the column.
    EXPECT_TRUE(faux.appels[1].lettre.avecDevise);
    EXPECT_FLOAT_EQ(faux.appels[1].lettre.taux, 1);
    EXPECT_EQ(faux.appels[1].lettre.libelleDevise, "");
    EXPECT_EQ(faux.appels[2].lettre.adresseGroupage, "");
    EXPECT_FALSE(faux.appels[2].lettre.avecDevise);
}

TEST_F(ReglagesEtTournees, TheSelectedRunPrintsOnlyTheSelectedLines) {
    exposant(1, "DUPONT");
    exposant(2, "MARTIN");
    exposant(3, "DURAND");
    testkit::AjouteEleveur(db, {.code = 4, .nom = "SANS INSCRIPTION"});
    ReglagesLettre r = reglages(2);
    EtatLettres e;
    int rendus = 0;
    // The callback runs once for each line of the list, selected or not, hence 4 calls for 2
    // letters. Breeder 4 is selected but has no registration, so he is passed over without a
    // question.
    EXPECT_TRUE(TourneeLettres(db, r, e, faux.imprimeur())
                    .Selection("Voly_Let.CmdOk_Click", {{1, true}, {2, false}, {4, true}, {3, true}}, [&] {
                        ++rendus;
                        return true;
                    }));
    EXPECT_EQ(faux.prefixes(), QStringList({"1:", "3:"}));
    EXPECT_EQ(rendus, 4);
    EXPECT_TRUE(retour(1));
    EXPECT_FALSE(retour(2));
    EXPECT_TRUE(retour(3));
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(ReglagesEtTournees, TheHandOffOpensTheSendWindowOnlyWhenPdfLettersWereBegun) {
    ReglagesLettre r = reglages(2);
    EtatLettres e;
    QStringList ouvertes;
    const auto ouvre = [&](const QString& d) { ouvertes << d; };
    e.nbrDocuments = 2;
    // On paper the hand-off neither opens the window nor touches the count. With PDF it opens the
    // window and resets the count to 0, so that a second call finds nothing and the same letters
    // are not offered twice.
    EXPECT_FALSE(RemiseDocuments(r, e, ouvre)); // on paper: the count stays
    EXPECT_EQ(e.nbrDocuments, 2);
    r.pdf = true;
    EXPECT_TRUE(RemiseDocuments(r, e, ouvre));
    EXPECT_EQ(e.nbrDocuments, 0);
    EXPECT_FALSE(RemiseDocuments(r, e, ouvre));
    EXPECT_EQ(ouvertes, QStringList{"LettreRetour"});
}

// ---- the window -------------------------------------------------------------------------------

class FenetreLettres : public ReglagesEtTournees {
protected:
    // The window takes its letter type from the global TypeLettre, so that is set before it is
    // built. The printer and the send window are then replaced by the test's own, which refer to
    // the fixture; the window must be gone before the fixture is.
    std::unique_ptr<Voly_Let> ouvre(int type) {
        ModVOLYRA::TypeLettre = type;
        auto w = std::make_unique<Voly_Let>();
        w->Imprimeur = faux.imprimeur();
        w->EnvoiDocuments = [this](QWidget*, const QString& d) { envois << d; };
        return w;
    }
    QStringList envois;
    void SetUp() override {
        ReglagesEtTournees::SetUp();
        // With the numbering marked as done, the cage-number check lets confirmation letters
        // through; a test of the refusal sets it back to false.
        ModVOLYRA::NumerotationFaite = true;
        enregistreur();
    }
};

TEST_F(FenetreLettres, EachModeShowsItsCaptionColumnsAndBoxes) {
    auto c = ouvre(1);
    EXPECT_EQ(c->windowTitle(), "Lettre Confirmation Inscription");
    EXPECT_EQ(c->TypeDocument, "Confirmation");
    EXPECT_EQ(c->LblLargeur->text(), "178");
    EXPECT_EQ(c->ChkImpr[7]->text(), "N° Col");
    EXPECT_FALSE(c->ChkImpr[7]->isChecked());
    // isHidden() gives the state set on the box itself, so the check holds even if the window has
    // not been shown; isVisible() would then be false for all boxes alike.
    EXPECT_TRUE(c->ChkImpr[8]->isHidden());
    EXPECT_TRUE(c->ChkRetour->isHidden());
    EXPECT_TRUE(c->ChkTriVente->isHidden());
    EXPECT_FALSE(c->ChkSautNbrA->isHidden());
    EXPECT_EQ(ui::test::LegendesCoupees(c.get()), QStringList());
    auto r = ouvre(2);
    EXPECT_EQ(r->windowTitle(), "Lettre Retour Cage => Eleveur");
    EXPECT_EQ(r->LblLargeur->text(), "196");
    EXPECT_FALSE(r->ChkImpr[8]->isHidden());
    EXPECT_TRUE(r->ChkImpr[9]->isHidden());
    EXPECT_FALSE(r->ChkRetour->isHidden());
    EXPECT_TRUE(r->ChkSautNbrA->isHidden());
    // The captions are checked again after each step that brings up more of them: first the height
    // boxes of the ruled line, then the selection frame.
    r->ChkLigne->setChecked(true);
    EXPECT_EQ(ui::test::LegendesCoupees(r.get()), QStringList());
    exposant(1, "DUPONT");
    r->CmdSelect_Click();
    EXPECT_FALSE(r->Frame2->isHidden());
    EXPECT_EQ(ui::test::LegendesCoupees(r.get()), QStringList());
}

TEST_F(FenetreLettres, TheHandlersFollowTheirRules) {
    auto w = ouvre(2);
    // "Ligne horizontal" shows the heights and ticks 2 mm; 1 mm unticks it.
    EXPECT_TRUE(w->ChkHauteur[2]->isHidden());
    // click() is used because the handlers answer a user's click, which setChecked() does not
    // imitate.
    w->ChkLigne->click();
    EXPECT_FALSE(w->ChkHauteur[1]->isHidden());
    EXPECT_TRUE(w->ChkHauteur[2]->isChecked());
    w->ChkHauteur[1]->click();
    EXPECT_FALSE(w->ChkHauteur[2]->isChecked());
    // A column box or a width recounts the total.
    w->ChkImpr[8]->click();
    // Column 8 is 25 wide: 196 - 25 = 171.
    EXPECT_EQ(w->LblLargeur->text(), "171");
    w->TxtLargeur[0]->setText("12,5");
    // setText() does not emit editingFinished, so the end of typing is signalled by hand. The
    // other printed columns add up to 161, and 12 + 161 = 173.
    emit w->TxtLargeur[0]->editingFinished();
    EXPECT_EQ(w->LblLargeur->text(), "173"); // 12 after the first addition
    // The slider sets the margin.
    w->Sld->setValue(3);
    EXPECT_EQ(w->MrgSecu, 3);
    w->OptNom[3]->click();
    EXPECT_FALSE(w->NomRace12);
    // "N° Eleveur" writes the INI key at once.
    w->ChkNEleveur->click();
    EXPECT_EQ(ini("Lettre_NEleveur"), "Oui");
    // The return-mark boxes mirror each other.
    w->ChkPrintRetour->click();
    EXPECT_FALSE(w->ChkNoRetour->isChecked());
    // Closing stores; the next opening reads back, the slider at 8 again.
    w->close();
    // This is a new window that can only know what the first one stored on closing. The margin
    // slider and the return-mark box are not stored, so they come back at 8 and ticked.
    w = ouvre(2);
    EXPECT_TRUE(w->ChkLigne->isChecked());
    EXPECT_TRUE(w->ChkHauteur[1]->isChecked());
    EXPECT_FALSE(w->ChkImpr[8]->isChecked());
    EXPECT_EQ(w->TxtLargeur[0]->text(), "12,5");
    EXPECT_EQ(w->Sld->value(), 8);
    EXPECT_TRUE(w->OptNom[3]->isChecked());
    EXPECT_TRUE(w->ChkNEleveur->isChecked());
    EXPECT_TRUE(w->ChkNoRetour->isChecked());
}

#ifdef STATION
// Settings written at another station while the window is open: closing writes only what was
// changed here since the loading, keeps and tells the other station's value of a setting changed
// at both, and, alone, leaves a row stored in another form than the window's as it is.
TEST_F(FenetreLettres, ClosingWritesOnlyTheSettingsChangedSinceTheLoading) {
    // The value goes through float before it is turned into text, so that the expected message
    // shows a width just as the window words it.
    const auto nombre = [](double v) { return ModVOLYRA::TexteValeur(QVariant(static_cast<float>(v))); };
    const struct Cas {
        const char* nom;
        const char* autre;   // the other station's statement, nullptr: none
        const char* largeur; // typed into the width of column 0 here, nullptr: left
        bool memoHaut;       // "Haut de page" chosen here
        const char* stocke;  // LigneLett2 Txt|Nbr, PrtMemo2 Nbr, LR/0 Nbr then
        QString message;     // "" for none
    } cas[] = {
        {"a line ticked there, a width typed here",
         "UPDATE Tables SET Nbr = 1 WHERE Pos = 'PM' AND Arg = 'LigneLett2'", "12,5", false,
         "Ligne separation lettre 2|1|0|12.5", ""},
        {"the width at both stations", "UPDATE Tables SET Nbr = 20 WHERE Pos = 'LR' AND Arg = '0'", "12,5",
         false, "Ligne separation lettre 2|0|0|20",
         "Modifié sur un autre poste depuis son chargement :\r\nLettres, Cage (largeur) : " + nombre(20) +
             " gardé, " + nombre(12.5) + " saisi ici non enregistré"},
        {"the memo at both stations", "UPDATE Tables SET Nbr = 2 WHERE Pos = 'PM' AND Arg = 'PrtMemo2'",
         nullptr, true, "Ligne separation lettre 2|0|2|10",
         "Modifié sur un autre poste depuis son chargement :\r\nLettres, Imprime Mémo : Bas de page gardé, "
         "Haut de page saisi ici non enregistré"},
        {"alone, a row stored in another form",
         "UPDATE Tables SET Txt = 'Ligne', Nbr = 5 WHERE Pos = 'PM' "
         "AND Arg = 'LigneLett2'",
         "12,5", false, "Ligne|5|0|12.5", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Both option rows and the width are put back to a known start, since each case leaves its
        // own values behind.
        sql("DELETE FROM Tables WHERE Pos = 'PM' AND Arg IN ('LigneLett2', 'PrtMemo2')");
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('PM', 'LigneLett2', 'Ligne separation "
            "lettre 2', 0, 0), ('PM', 'PrtMemo2', 'Impression memo lettre 2', 0, 0)");
        sql("UPDATE Tables SET Nbr = 10 WHERE Pos = 'LR' AND Arg = '0'");
        // The moment of the other statement hangs on the name of the case: one that starts with
        // "alone" has it applied before the window loads, the others while the window is open.
        // Renaming a case can therefore change what it tests.
        const bool seul = QByteArray(c.nom).startsWith("alone");
        if (seul) {
            // The row as another program left it, before the window loads it.
            sql(QString::fromUtf8(c.autre));
        }
        // The recorded dialogs pile up over the cases; only those after this position belong to
        // the current one.
        const qsizetype avant = dialogs.Texts().size();
        auto w = ouvre(2);
        if (!seul) {
            QProcess p;
            // The write comes from a separate process with its own connection, as from another
            // station. Its exit code is checked because a statement that failed there would leave
            // the case without any conflict.
            p.start(QStringLiteral(STATION), {"sql", path, QString::fromUtf8(c.autre)});
            ASSERT_TRUE(p.waitForFinished(-1));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
        if (c.largeur) {
            w->TxtLargeur[0]->setText(QString::fromUtf8(c.largeur));
            emit w->TxtLargeur[0]->editingFinished();
        }
        // Only a click here makes the memo a setting changed in this window. In the other cases it
        // stays as loaded, and closing must not write it.
        if (c.memoHaut) w->OptPrintMemo[1]->click();
        w->close();
        const auto valeur = [&](const char* pos, const char* arg, const char* champ) {
            const QVariant v =
                db.Scalar(QString("SELECT %1 FROM Tables WHERE Pos = ? AND Arg = ?").arg(champ), {pos, arg});
            // Text is returned as it stands, while numbers are formatted through double, so a
            // width typed as "12,5" compares as 12.5 whatever the locale.
            return v.typeId() == QMetaType::QString ? v.toString() : QString::number(v.toDouble());
        };
        EXPECT_EQ(valeur("PM", "LigneLett2", "Txt") + "|" + valeur("PM", "LigneLett2", "Nbr") + "|" +
                      valeur("PM", "PrtMemo2", "Nbr") + "|" + valeur("LR", "0", "Nbr"),
                  QString::fromUtf8(c.stocke));
        EXPECT_EQ(dialogs.Texts().mid(avant), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}
#endif

TEST_F(FenetreLettres, TheSelectionListFollowsTheReturnFilter) {
    exposant(1, "DUPONT");
    exposant(2, "MARTIN");
    // Any nonzero Retour counts as marked, here -1.
    sql("UPDATE InsEnt SET Retour = -1 WHERE CodeEle = 2");
    auto w = ouvre(2);
    w->CmdSelect_Click();
    EXPECT_EQ(testkit::Textes(*w->List), QStringList{"DUPONT"});
    EXPECT_FALSE(w->Frame1->isEnabled());
    // Unticking the filter refills the open list at once, and its twin box follows. The marked
    // breeder then appears too.
    w->ChkNoRetour->click();
    EXPECT_EQ(testkit::Textes(*w->List), QStringList({"DUPONT", "MARTIN"}));
    EXPECT_FALSE(w->ChkPrintRetour->isChecked());
    // A change of the letter order closes the frame.
    w->OptTri[1]->click();
    EXPECT_TRUE(w->Frame2->isHidden());
    EXPECT_TRUE(w->Frame1->isEnabled());
}

TEST_F(FenetreLettres, TheSelectedRunPrintsTheSelectedBreedersThenClosesTheFrame) {
    exposant(1, "DUPONT");
    exposant(2, "MARTIN");
    exposant(3, "DURAND");
    auto w = ouvre(2);
    w->CmdSelect_Click();
    ASSERT_EQ(w->List->count(), 3);
    w->List->item(0)->setSelected(true); // DUPONT
    // The list is in alphabetical order and not in code order: DUPONT, DURAND, MARTIN. Item 2 is
    // therefore breeder 2.
    w->List->item(2)->setSelected(true); // MARTIN
    // The answer to the printer choice is queued before the click, because the handler asks for it
    // and goes on to the end of the run before it returns.
    dialogs.AnswerPrinter({});
    w->CmdOK_Click();
    EXPECT_EQ(faux.prefixes(), QStringList({"1:", "2:"}));
    EXPECT_TRUE(retour(1));
    EXPECT_FALSE(retour(3));
    EXPECT_TRUE(w->Frame2->isHidden());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(envois.isEmpty()); // on paper
}

TEST_F(FenetreLettres, ARunCancelledMidwayLeavesTheRestUntouched) {
    for (int i = 1; i <= 5; ++i) exposant(i, QString("EXPOSANT %1").arg(i).toUtf8().constData());
    // The cancel arrives while letter 2 is being printed. That letter is still finished and
    // marked, and the run stops before the third, so exactly two registrations carry the mark.
    faux.pendant = [](int n) {
        if (n == 2) AnnuleTraitement = true;
    };
    auto w = ouvre(2);
    w->ChkPrintRetour->setChecked(false);
    dialogs.AnswerPrinter({});
    w->CmdToute_Click();
    EXPECT_EQ(faux.prefixes(), QStringList({"1:", "2:"}));
    EXPECT_EQ(compte("InsEnt", "Retour <> 0"), 2);
    EXPECT_TRUE(retour(1));
    EXPECT_TRUE(retour(2));
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->findChildren<Voly_Ann*>().isEmpty());
}

TEST_F(FenetreLettres, AbandoningAFailedLetterDiscardsItsJobAndRestoresTheWindow) {
    exposant(1, "DUPONT");
    exposant(2, "MARTIN");
    // Print opens a job before the error is raised, so each failure leaves half a letter pending.
    // Abandoning has to kill that job, or its text would go out with whatever is printed next.
    faux.pendant = [](int) {
        print::printer().SetDocumentName("DUPONT");
        print::printer().Print("Début de lettre");
        throw ModGestionErr::Erreur(482, "Imprimante hors ligne", "Imprime_Retour");
    };
    auto w = ouvre(2);
    dialogs.AnswerPrinter({});
    dialogs.Answer(3); // Abandonner
    w->CmdToute_Click();
    EXPECT_EQ(faux.appels.size(), 1u);
    ASSERT_EQ(enregistreur().Jobs().size(), 1u);
    EXPECT_TRUE(enregistreur().Last().killed);
    EXPECT_FALSE(print::printer().JobOpen());
    ASSERT_FALSE(dialogs.Asked().empty());
    EXPECT_EQ(dialogs.Asked().back().title, "Voly_Let.CmdToute_Click");
    EXPECT_TRUE(dialogs.Asked().back().text.startsWith("Erreur N° 482\r\nImprimante hors ligne"));
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->findChildren<Voly_Ann*>().isEmpty());
    // The error leaves the letter before the mark is set, so the breeder still counts as not
    // printed.
    EXPECT_FALSE(retour(1));
    // Ignorer goes on with the next breeder.
    faux.appels.clear();
    dialogs.AnswerPrinter({});
    // Both letters fail, so an answer is needed for each of them. Two calls show that the run went
    // on past the first failure.
    dialogs.Answer(5).Answer(5);
    w->CmdToute_Click();
    EXPECT_EQ(faux.appels.size(), 2u);
}

// "Imprimer dans un fichier (PDF)" chosen once for "Toutes les Lettres": each letter is a job of
// its own, and the file keeps every one of them.
TEST_F(FenetreLettres, EveryLetterOfARunToAChosenFileIsKept) {
    for (int i = 1; i <= 3; ++i) exposant(i, QString("EXPOSANT %1").arg(i).toUtf8().constData());
    // Each letter ends its own job with EndDoc, so the file receives three jobs in turn. Had each
    // job started the file afresh, only "Lettre numéro 3" would be left in it.
    faux.pendant = [](int n) {
        print::printer().Print(QString("Lettre numéro %1").arg(n));
        print::printer().EndDoc();
    };
    auto w = ouvre(2);
    const QString fichier = home.folder("Documents") + "lettres.pdf";
    ui::PrinterChoice choix;
    choix.outputFile = fichier;
    dialogs.AnswerPrinter(choix);
    w->CmdToute_Click();
    ASSERT_EQ(faux.appels.size(), 3u);
    QProcess texte;
    // The text is read back from the finished PDF with the external program pdftotext, which must
    // be installed for this test to pass.
    texte.start("pdftotext", {fichier, "-"});
    ASSERT_TRUE(texte.waitForFinished(20000));
    const QString lu = QString::fromUtf8(texte.readAllStandardOutput());
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(lu.contains(QString("Lettre numéro %1").arg(n))) << lu.toStdString();
    // This run went to a real file, so the recording printer is put back in place afterwards.
    print::InstallRecording(print::printer());
}

TEST_F(FenetreLettres, TheConfirmationRunsStopBeforeTheNumbering) {
    exposant(1, "DUPONT");
    ModVOLYRA::NumerotationFaite = false;
    auto w = ouvre(1);
    // The full run and the selected run are each refused with one message, which gives the 2
    // counted below. Both stop before the printer choice; opening the selection list itself is not
    // refused.
    w->CmdToute_Click();
    w->CmdSelect_Click();
    w->List->item(0)->setSelected(true);
    w->CmdOK_Click();
    EXPECT_TRUE(faux.appels.empty());
    EXPECT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_TRUE(dialogs.Asked(ui::Question::ChoosePrinter).empty());
}

TEST_F(FenetreLettres, APdfRunHandsItsLettersToTheSendWindow) {
    exposant(1, "DUPONT");
    testkit::AjouteEleveur(db, {.code = 2, .nom = "SANS CAGE"});
    testkit::AjouteInscription(db, {.code = 2});
    sql("UPDATE InsEnt SET Retour = 0");
    auto w = ouvre(2);
    // The PDF box as ticked once the PDF printer was set up (the mail program is not needed here).
    w->ChkPdf->setEnabled(true);
    // setChecked() sets the box without a click, so the PDF set-up tied to the click is not
    // started.
    w->ChkPdf->setChecked(true);
    w->CmdToute_Click();
    EXPECT_EQ(envois, QStringList{"LettreRetour"});
    // Only DUPONT's letter was counted, as SANS CAGE has nothing to print. The hand-off then
    // brought the count back to 0.
    EXPECT_EQ(w->Etat.nbrDocuments, 0);
    EXPECT_TRUE(dialogs.Asked(ui::Question::ChoosePrinter).empty());
    EXPECT_EQ(dialogs.Texts(), QStringList{TexteSansCage("SANS CAGE")});
    // Nothing begun: no send window.
    envois.clear();
    w->CmdSelect_Click();
    // DUPONT was marked by the first run and is filtered out of the list, which leaves SANS CAGE
    // as item 0.
    w->List->item(0)->setSelected(true); // SANS CAGE
    w->CmdOK_Click();
    EXPECT_TRUE(envois.isEmpty());
}

TEST_F(FenetreLettres, AFailedPdfSetUpSaysWhyAndUnticksTheBox) {
    auto w = ouvre(1);
    w->ChkPdf->setEnabled(true);
    ModPdfCreator::VersionPdfCreator = "16";
    // The mail folder cannot be made: a file stands at its place.
    QFile f(ModPdfCreator::DossierPdfMail().chopped(1));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Here the box is clicked and not just set, because the click is what starts the PDF set-up.
    // When that fails, the handler must take the tick away again, or later runs would take the
    // letters for PDF ones.
    w->ChkPdf->click();
    ASSERT_EQ(dialogs.Texts().size(), 1);
    EXPECT_EQ(dialogs.Texts()[0],
              "Parametrage impossible de PdfCreator\r\nVotre version de PdfCreator est 16\r\n"
              "Volyra est compatible jusqu'a la version 15");
    EXPECT_FALSE(w->ChkPdf->isChecked());
}

// The pause after each letter takes its delay from the INI key; a cancel during it ends it at once
// and the run stops before the next registration.
TEST_F(FenetreLettres, ACancelDuringThePauseStopsTheRun) {
    exposant(1, "DUPONT");
    exposant(2, "MARTIN");
    APIINI::WriteINIString(SectionIni, "TemporisationAttente", "60", FichierIni);
    // The start value -1 cannot come from the key, so it would show that no cancel window was
    // found during the letter.
    int attente = -1;
    auto w = ouvre(1);
    faux.pendant = [&](int) {
        if (Voly_Ann* a = w->findChild<Voly_Ann*>()) attente = a->HSTempo->value();
        // The timer is started inside the letter but fires 50 ms later, when the run is already in
        // its pause. This works only because the pause keeps handling events.
        QTimer::singleShot(50, [] { AnnuleTraitement = true; });
    };
    dialogs.AnswerPrinter({});
    w->CmdToute_Click();
    EXPECT_EQ(faux.prefixes(), QStringList({"1:"}));
    EXPECT_EQ(attente, 60);
}

// Between two letters the run holds the show database in no transaction: another station writes
// while the letters are printed.
TEST_F(FenetreLettres, AnotherStationWritesDuringARun) {
    exposant(1, "DUPONT");
    exposant(2, "MARTIN");
    const int avant = dao::DBEngine::BusyTimeout();
    // With a short wait for locks, a run that held a transaction would make the other write fail
    // after one second. The old value is put back later because the setting is shared by the whole
    // program.
    dao::DBEngine::SetBusyTimeout(1000);
    faux.pendant = [&](int n) {
        if (n != 1) return;
        // The write is started and waited for inside the first letter, so it has to succeed while
        // the run is still under way. Later letters skip it.
        attends(enfant([] {
            ModVOLYRA::Db.Execute("UPDATE Eleveur SET Ville = 'Lyon' WHERE CodeEle = 2", {},
                                  dao::dbFailOnError);
        }));
    };
    auto w = ouvre(2);
    dialogs.AnswerPrinter({});
    w->CmdToute_Click();
    dao::DBEngine::SetBusyTimeout(avant);
    EXPECT_EQ(faux.appels.size(), 2u);
    EXPECT_EQ(db.Scalar("SELECT Ville FROM Eleveur WHERE CodeEle = 2").toString(), "Lyon");
    EXPECT_TRUE(retour(1));
    EXPECT_TRUE(retour(2));
}

} // namespace
