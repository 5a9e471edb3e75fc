// The counts of the counts window on a small show: by type, size, age, race and category with
// their totals and colours, per breeder and club, and the dispatch lists; the counts joined and
// grouped in memory against the one statement over the joined tables they replace, and while
// another station commits during their read or at its own pace.
#include "app/counts/comptages.h"
#include "core/testkit/fixture.h"
#include "core/testkit/pendant.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace VolyraCounts;

namespace {

class Comptes : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        ShowOuverte::SetUp();
        testkit::AjouteEleveur(db, {.code = 1, .nom = "DUPONT", .cdp = "900", .pol = "M.", .prt = true});
        testkit::AjouteEleveur(db, {.code = 2, .nom = "ALBERT", .cdp = "1000", .pol = "Mme", .prt = true});
        testkit::AjouteEleveur(db, {.code = 3, .nom = "ZOE", .prt = false});
        testkit::AjouteTypeCage(db, {.code = "1", .nom = "Simple"});
        sql("INSERT INTO Tables (Pos, Arg, Txt) VALUES ('TC', 'A', 'Petite')");
        testkit::AjouteCategorie(db, {.code = "1", .nom = "Volailles"});
        testkit::AjouteCategorie(db, {.code = "11", .nom = "Grandes races"});
        testkit::AjouteRace(db, {.code = "110101", .nom = "Coq  ", .nom2 = "Gaulois"});
        testkit::AjouteRace(db, {.code = "120101", .nom = "Bantam ", .nom2 = "  "});
    }
    static QStringList cellules(const Lignes& l, size_t i) { return l.at(i).cellules; }
};

TEST_F(Comptes, AShowWithoutCagesGivesNoRowAnywhere) {
    long inconnues = 9;
    EXPECT_TRUE(CompteParType(db).empty());
    EXPECT_TRUE(CompteParTaille(db).empty());
    EXPECT_TRUE(CompteAdulteJeune(db).empty());
    EXPECT_TRUE(ListeParCode(db, inconnues).empty());
    EXPECT_EQ(inconnues, 0);
    EXPECT_TRUE(ListeParCategorie(db).empty());
    EXPECT_TRUE(CompteParEleveur(db).empty());
    EXPECT_TRUE(ListeParMode(db, false).empty());
}

TEST_F(Comptes, TypeSizeAndAgeCountWithNamesAndUnknownCodesShown) {
    testkit::AjouteCage(db, {.ele = 1, .taille = "A", .type = "1", .jeune = true});
    testkit::AjouteCage(db, {.ele = 1, .taille = "A", .type = "1"});
    testkit::AjouteCage(db, {.ele = 2, .taille = "Z", .type = "9"});
    const Lignes type = CompteParType(db);
    ASSERT_EQ(type.size(), 2u);
    EXPECT_EQ(cellules(type, 0), (QStringList{"1", "Simple", "2"}));
    EXPECT_EQ(cellules(type, 1), (QStringList{"9", "", "1"}));
    EXPECT_EQ(type[1].couleur, Couleur::Aucune);
    const Lignes taille = CompteParTaille(db);
    ASSERT_EQ(taille.size(), 2u);
    EXPECT_EQ(cellules(taille, 0), (QStringList{"A", "Petite", "2"}));
    EXPECT_EQ(cellules(taille, 1), (QStringList{"Z", "Taille non trouvé", "1"}));
    EXPECT_EQ(taille[1].couleur, Couleur::Rouge);
    const Lignes age = CompteAdulteJeune(db);
    ASSERT_EQ(age.size(), 2u);
    EXPECT_EQ(cellules(age, 0), (QStringList{"Jeunes", "1"}));
    EXPECT_EQ(cellules(age, 1), (QStringList{"Adultes", "2"}));
}

TEST_F(Comptes, RaceCodesShowTheirNamesAndUnknownRacesAreRedAndCounted) {
    testkit::AjouteCage(db, {.race = "110101"});
    testkit::AjouteCage(db, {.race = "110101"});
    testkit::AjouteCage(db, {.race = "120101"});
    testkit::AjouteCage(db, {.race = "999999"});
    long inconnues = 0;
    const Lignes l = ListeParCode(db, inconnues);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(cellules(l, 0), (QStringList{"110101", "Coq -/- Gaulois", "2"}));
    EXPECT_EQ(cellules(l, 1), (QStringList{"120101", "Bantam ", "1"}));
    EXPECT_EQ(cellules(l, 2), (QStringList{"999999", "Code de race Inconnue", "1"}));
    EXPECT_EQ(l[2].couleur, Couleur::Rouge);
    EXPECT_EQ(inconnues, 1);
}

TEST_F(Comptes, CategoriesAndRaceGroupsCarryTheTotalsOfTheirSizes) {
    testkit::AjouteCage(db, {.race = "110101", .taille = "A", .prv = 10.5});
    testkit::AjouteCage(db, {.race = "110101", .taille = "A", .prv = 4});
    testkit::AjouteCage(db, {.race = "110101", .taille = "Q", .prv = 0});
    testkit::AjouteCage(db, {.race = "120101", .taille = "A", .prv = 1});
    testkit::AjouteCage(db, {.race = "310101", .taille = "A"});
    const Lignes l = ListeParCategorie(db);
    const auto m = [](double v) { return FormatMonnaie(dao::Currency::fromDouble(v)); };
    std::vector<std::pair<QStringList, Couleur>> attendu{
        {{"1", "Volailles", "4", m(15.5)}, Couleur::Bleu},
        {{"11", "Grandes races", "3", m(14.5)}, Couleur::Cyan},
        {{"11", "Petite", "2", m(14.5)}, Couleur::Aucune},
        {{"11", "Taille Q non trouvé", "1", m(0)}, Couleur::Rouge},
        {{"12", "", "1", m(1)}, Couleur::Cyan},
        {{"12", "Petite", "1", m(1)}, Couleur::Aucune},
        {{"3", "", "1", m(0)}, Couleur::Bleu},
        {{"31", "", "1", m(0)}, Couleur::Cyan},
        {{"31", "Petite", "1", m(0)}, Couleur::Aucune},
    };
    ASSERT_EQ(l.size(), attendu.size());
    for (size_t i = 0; i < l.size(); ++i) {
        EXPECT_EQ(l[i].cellules, attendu[i].first) << i;
        EXPECT_EQ(l[i].couleur, attendu[i].second) << i;
    }
}

TEST_F(Comptes, CountersGoPastSixteenBits) {
    // A race group of more than 32,767 cages is counted, not refused.
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 33000) "
        "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, Taille) SELECT 1 + i / 20000, '110101', '1', i % "
        "20000, 'A' "
        "FROM n");
    const Lignes l = ListeParCategorie(db);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].cellules[2], "33000");
    EXPECT_EQ(cellules(CompteParType(db), 0)[2], "33000");
}

// Another station keeps moving a registration (its last cage deleted, a new one added: always
// 2,000 cages at 2 each) while the counts are read again and again: each count printed is the
// show at one moment, its totals those of the cages that stood then.
TEST_F(Comptes, ACountIsOneMomentWhileAnotherStationSaves) {
    constexpr int cages = 2000;
    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO InsDet "
        "(CodeEle, CodeAni, Type, Seq, Taille, PrV) SELECT 1, '110101', '1', i, 'A', 2 FROM n",
        {cages});
    const pid_t autre = enfant([&] {
        for (int seq = cages + 1; seq <= cages + 300; ++seq) {
            dao::Transaction t(ModVOLYRA::Db, true);
            ModVOLYRA::Db.Execute("DELETE FROM InsDet WHERE CageID = (SELECT max(CageID) FROM InsDet)", {},
                                  dao::dbFailOnError);
            ModVOLYRA::Db.Execute("INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, Taille, PrV) VALUES (1, "
                                  "'110101', '1', ?, 'A', 2)",
                                  {seq}, dao::dbFailOnError);
            t.Commit();
        }
    });
    const QString total = FormatMonnaie(dao::Currency::fromInt(2 * cages));
    QStringList ecarts;
    const int lectures = testkit::Pendant(autre, [&] {
        const Lignes type = CompteParType(db);
        if (type.size() != 1 || type[0].cellules.value(2) != QString::number(cages))
            ecarts << "type " + (type.empty() ? QString() : type[0].cellules.join('/'));
        // The category, its race group and its one size: the same cages, the same sum.
        for (const LigneCompte& l : ListeParCategorie(db))
            if (l.cellules.value(2) != QString::number(cages) || l.cellules.value(3) != total)
                ecarts << "catégorie " + l.cellules.join('/');
        return ecarts.size() < 5;
    });
    EXPECT_TRUE(ecarts.isEmpty()) << ecarts.join(" | ").toStdString();
    EXPECT_GT(lectures, 1);
}

TEST_F(Comptes, BreedersAndClubsAreCountedOnlyWhereTheyBelong) {
    testkit::Insere(db, "Societe", {{"NSoc", 10}, {"NomSoc", "Club A"}});
    testkit::Insere(db, "Societe", {{"NSoc", 11}, {"NomSoc", "Club B"}});
    testkit::Insere(db, "Societe", {{"NSoc", 12}, {"NomSoc", "Club vide"}});
    sql("UPDATE Eleveur SET NSoc = 10 WHERE CodeEle IN (1, 2)");
    sql("UPDATE Eleveur SET NSoc = 11, Prt = -1 WHERE CodeEle = 3");
    testkit::AjouteEleveur(db, {.code = 4, .nom = "SANS CLUB", .prt = true});
    testkit::AjouteEleveur(db, {.code = 5, .nom = "Club vide seul", .nsoc = 12, .prt = false});
    testkit::AjouteCage(db, {.ele = 1});
    testkit::AjouteCage(db, {.ele = 1});
    testkit::AjouteCage(db, {.ele = 4});
    testkit::AjouteCage(db, {.ele = 77}); // a breeder who no longer exists
    const auto texte = [](const Lignes& l) {
        QStringList t;
        for (const auto& r : l) t << r.cellules.join('|');
        return t;
    };
    EXPECT_EQ(texte(CompteParEleveur(db)), (QStringList{"DUPONT|2", "SANS CLUB|1"}));
    EXPECT_EQ(texte(CompteParSociete(db)), (QStringList{"|2", "Club A|2"}));
    EXPECT_EQ(texte(CompteEleveurSociete(db)), (QStringList{"Club A|2", "Club B|1"}));
}

TEST_F(Comptes, ModeListsSortByModeThenPostcodeAsTextAndNameThePartner) {
    testkit::AjouteEleveur(db, {.code = 4, .nom = "BERNARD", .cdp = "900", .pol = "M."});
    sql("INSERT INTO InsEnt (CodeEle, ModeExp, ModeRet, Nbc, Grp) VALUES (1, 2, 1, 3, 3), (2, 2, 2, 1, 0), "
        "(4, NULL, 3, NULL, 55)");
    const Lignes envoi = ListeParMode(db, false);
    ASSERT_EQ(envoi.size(), 3u);
    EXPECT_EQ(cellules(envoi, 0), (QStringList{"", "M. BERNARD", "900", "", ""}));
    EXPECT_EQ(cellules(envoi, 1), (QStringList{"2", "Mme ALBERT", "1000", "", "1"}));
    EXPECT_EQ(cellules(envoi, 2), (QStringList{"2", "M. DUPONT", "900", "", "3", "ZOE"}));
    const Lignes retour = ListeParMode(db, true);
    ASSERT_EQ(retour.size(), 3u);
    EXPECT_EQ(retour[0].cellules[1], "M. DUPONT");
    EXPECT_EQ(retour[2].cellules[0], "3");
}

// ---- joined in memory: every count equals the one GROUP BY statement over the joined tables

// The one statement a count was before it joined its names in memory, the text shown for a group
// made the least byte-wise (the bare column gave the spelling of whichever row the engine met
// first).
struct Reference {
    const char* compte;
    QString sql;
    std::function<Lignes(dao::Database&)> lit;
    std::function<LigneCompte(const QVariantList&)> ligne;
};

QString t(const QVariant& v) {
    return v.toString();
}

std::vector<Reference> References() {
    long inconnues = 0;
    return {
        {"type",
         "SELECT min(InsDet.Type COLLATE BINARY), Count(InsDet.Type), min(TypeCage.Nom COLLATE BINARY) FROM "
         "InsDet LEFT JOIN TypeCage ON InsDet.Type = TypeCage.Type GROUP BY InsDet.Type ORDER BY InsDet.Type",
         [](dao::Database& db) { return CompteParType(db); },
         [](const QVariantList& r) {
             return LigneCompte{{t(r[0]), t(r[2]), t(r[1])}};
         }},
        {"taille",
         "SELECT min(InsDet.Taille COLLATE BINARY), Count(InsDet.Taille), min(Tables.Txt COLLATE BINARY), "
         "min(Tables.Pos COLLATE BINARY) FROM InsDet LEFT JOIN Tables ON Tables.Pos = 'TC' AND Tables.Arg = "
         "InsDet.Taille GROUP BY InsDet.Taille ORDER BY InsDet.Taille",
         [](dao::Database& db) { return CompteParTaille(db); },
         [](const QVariantList& r) {
             const bool trouve = !r[3].isNull();
             return LigneCompte{{t(r[0]), trouve ? t(r[2]) : QStringLiteral("Taille non trouvé"), t(r[1])},
                                trouve ? Couleur::Aucune : Couleur::Rouge};
         }},
        {"âge",
         "SELECT coalesce(Jeune, 0) AS J, Count(*) FROM InsDet GROUP BY coalesce(Jeune, 0) ORDER BY "
         "coalesce(Jeune, 0)",
         [](dao::Database& db) { return CompteAdulteJeune(db); },
         [](const QVariantList& r) {
             return LigneCompte{
                 {r[0].toBool() ? QStringLiteral("Jeunes") : QStringLiteral("Adultes"), t(r[1])}};
         }},
        {"code",
         "SELECT min(InsDet.CodeAni COLLATE BINARY), Count(InsDet.CodeAni), min(Animaux.Nom COLLATE BINARY), "
         "min(Animaux.Nom2 COLLATE BINARY) FROM InsDet LEFT JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni "
         "GROUP BY InsDet.CodeAni ORDER BY InsDet.CodeAni",
         [inconnues](dao::Database& db) mutable { return ListeParCode(db, inconnues); },
         [](const QVariantList& r) {
             const bool inconnue = r[2].isNull() && r[3].isNull();
             return LigneCompte{{t(r[0]), NomRace(r[2], r[3]), t(r[1])},
                                inconnue ? Couleur::Rouge : Couleur::Aucune};
         }},
        // The category and race-group rows are the totals of these rows, kept in their order.
        {"catégorie",
         "SELECT substr(InsDet.CodeAni, 1, 2), Count(InsDet.CodeEle), min(InsDet.Taille COLLATE BINARY), "
         "Sum(InsDet.PrV), min(Tables.Txt COLLATE BINARY), min(Tables.Pos COLLATE BINARY) FROM InsDet LEFT "
         "JOIN "
         "Tables ON Tables.Pos = 'TC' AND Tables.Arg = InsDet.Taille GROUP BY substr(InsDet.CodeAni, 1, 2), "
         "InsDet.Taille ORDER BY substr(InsDet.CodeAni, 1, 2), InsDet.Taille",
         [](dao::Database& db) {
             Lignes tailles;
             for (LigneCompte& l : ListeParCategorie(db))
                 if (l.couleur == Couleur::Aucune || l.couleur == Couleur::Rouge)
                     tailles.push_back(std::move(l));
             return tailles;
         },
         [](const QVariantList& r) {
             const bool trouve = !r[5].isNull();
             return LigneCompte{{t(r[0]), trouve ? t(r[4]) : "Taille " + t(r[2]) + " non trouvé", t(r[1]),
                                 FormatMonnaie(dao::Currency::fromDouble(r[3].toDouble()))},
                                trouve ? Couleur::Aucune : Couleur::Rouge};
         }},
        {"éleveur",
         // Breeder and club names are unique to Jet: the statements as they stood.
         "SELECT Eleveur.Nom, Count(InsDet.CodeEle) FROM InsDet INNER JOIN Eleveur ON InsDet.CodeEle = "
         "Eleveur.CodeEle GROUP BY Eleveur.Nom ORDER BY Eleveur.Nom",
         [](dao::Database& db) { return CompteParEleveur(db); },
         [](const QVariantList& r) {
             return LigneCompte{{t(r[0]), t(r[1])}};
         }},
        {"société",
         "SELECT Societe.NomSoc, Count(InsDet.CodeEle) FROM (InsDet LEFT JOIN Eleveur ON InsDet.CodeEle = "
         "Eleveur.CodeEle) LEFT JOIN Societe ON Eleveur.NSoc = Societe.NSoc GROUP BY Societe.NomSoc ORDER BY "
         "Societe.NomSoc",
         [](dao::Database& db) { return CompteParSociete(db); },
         [](const QVariantList& r) {
             return LigneCompte{{t(r[0]), t(r[1])}};
         }},
    };
}

// A cage as stored: breeder, race code, size, type, young flag, sale price (Null where invalid).
struct CageBrute {
    QVariant ele, race, taille, type, jeune, prv;
};

// The shows, each a list of cages in the order they are stored.
struct ShowDeCas {
    const char* nom;
    std::vector<CageBrute> cages;
    int supprimeUneSur = 0; // every n-th cage deleted afterwards, leaving holes in the cage rows
};

std::vector<CageBrute> Variantes(int n) {
    // Texts equal but for case or accents and Nulls (the fields take no empty text, the key's no
    // Null), each group spread over the show.
    const QVariantList eleveurs{1, 4, 5, 6, 7, 8, 9, 2, 77};
    const QVariantList races{"110101", "1a0101", "1A0101", "999999", "310101",
                             "AB",     "ÉB0101", "eb0101", "ab"};
    const QVariantList tailles{"A", "a", "Z", QVariant(), "b", "é", "E"};
    const QVariantList types{"1", "a", "A", "B", "9"};
    const QVariantList jeunes{-1, 0, QVariant(), 0, -1};
    const QVariantList prix{10.5, QVariant(), 0.01, 4, 1234.56, 0.1, 0.2};
    std::vector<CageBrute> out;
    for (int i = 0; i < n; ++i)
        out.push_back({eleveurs[i % eleveurs.size()], races[(i * 7) % races.size()],
                       tailles[(i / 2) % tailles.size()], types[(i * 3) % types.size()],
                       jeunes[i % jeunes.size()], prix[(i * 3) % prix.size()]});
    return out;
}

std::vector<ShowDeCas> Shows() {
    return {
        {"vide", {}},
        {"une cage", {{1, "110101", "A", "1", -1, 10.5}}},
        {"casse et accents",
         {{4, "1a0101", "a", "a", 0, 1},
          {1, "1A0101", "A", "A", -1, 2},
          {5, "1a0101", "é", "a", 0, 3},
          {6, "ÉB0101", "E", "A", 0, 4},
          {7, "eb0101", "e", "a", -1, 5},
          {4, "1A0101", "A", "1", 0, 6}}},
        {"nuls",
         {{8, "110101", QVariant(), "1", QVariant(), QVariant()},
          {9, "110101", QVariant(), "1", 0, 0},
          {77, "999999", "A", "A", -1, QVariant()},
          {8, "ab", QVariant(), "b", QVariant(), 1}}},
        {"groupes répandus sur le show", Variantes(97)},
        {"cages supprimées", Variantes(120), 4},
    };
}

class Jointures : public Comptes {
protected:
    void SetUp() override {
        Comptes::SetUp();
        testkit::AjouteTypeCage(db, {.code = "A", .nom = "Grande"});
        sql("INSERT INTO Tables (Pos, Arg, Txt) VALUES ('TC', 'E', 'Moyenne')");
        testkit::AjouteRace(db, {.code = "1A0101", .nom = "Poule", .nom2 = "Naine"});
        testkit::AjouteRace(db, {.code = "EB0101", .nom = "Lapin", .nom2 = ""});
        // Breeder and club names are unique without regard to case or accents: only their order
        // is at stake there; cage types, sizes and race codes of cages may differ by case alone.
        testkit::Insere(db, "Societe", {{"NSoc", 10}, {"NomSoc", "Club A"}});
        testkit::Insere(db, "Societe", {{"NSoc", 11}, {"NomSoc", "club b"}});
        testkit::Insere(db, "Societe", {{"NSoc", 12}}); // a club without a name
        testkit::Insere(db, "Societe", {{"NSoc", 13}, {"NomSoc", "Éclair"}});
        sql("UPDATE Eleveur SET NSoc = 11 WHERE CodeEle = 1");
        testkit::AjouteEleveur(db, {.code = 4, .nom = "Martin", .nsoc = 10});
        testkit::AjouteEleveur(db, {.code = 5, .nom = "Élodie", .nsoc = 13});
        testkit::AjouteEleveur(db, {.code = 6, .nom = "eric", .nsoc = 12});
        testkit::AjouteEleveur(db, {.code = 7, .nom = "Zazie"});
        testkit::AjouteEleveur(db, {.code = 8, .nom = "bernard"});
        testkit::AjouteEleveur(db, {.code = 9, .nom = "Émile", .nsoc = 10});
    }
    void stocke(const ShowDeCas& show) {
        int seq = 0;
        for (const CageBrute& c : show.cages)
            sql("INSERT INTO InsDet (CodeEle, Seq, CodeAni, Taille, Type, Jeune, PrV) VALUES (?, ?, ?, ?, ?, "
                "?, ?)",
                {c.ele, ++seq, c.race, c.taille, c.type, c.jeune, c.prv});
        if (show.supprimeUneSur) sql("DELETE FROM InsDet WHERE rowid % ? = 0", {show.supprimeUneSur});
    }
    std::vector<QVariantList> une(const QString& requete) {
        std::vector<QVariantList> out;
        dao::Recordset rs = db.OpenRecordset(requete, dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            QVariantList r;
            for (int i = 0; i < int(rs.Fields().size()); ++i) r << rs.Value(i);
            out.push_back(r);
        }
        return out;
    }
};

TEST_F(Jointures, EveryCountEqualsTheOneStatementOverTheShow) {
    for (const ShowDeCas& show : Shows()) {
        sql("DELETE FROM InsDet");
        stocke(show);
        for (const Reference& ref : References()) {
            Lignes attendu;
            for (const QVariantList& r : une(ref.sql)) attendu.push_back(ref.ligne(r));
            if (show.cages.size() > 50) {
                ASSERT_GE(attendu.size(), 2u) << ref.compte; // groups of several spellings
            }
            const Lignes l = ref.lit(db);
            ASSERT_EQ(l.size(), attendu.size()) << show.nom << " / " << ref.compte;
            for (size_t i = 0; i < l.size(); ++i) {
                EXPECT_EQ(l[i].cellules, attendu[i].cellules)
                    << show.nom << " / " << ref.compte << " / " << i;
                EXPECT_EQ(l[i].couleur, attendu[i].couleur) << show.nom << " / " << ref.compte << " / " << i;
            }
        }
    }
}

TEST_F(Jointures, AGroupShowsTheSameSpellingWhereverItsCagesLie) {
    // The engine showed the spelling of the first row it met: "a" stored first gave "a".
    for (const QStringList& ordre :
         {QStringList{"a", "A", "a"}, QStringList{"A", "a", "a"}, QStringList{"a", "a", "A"}}) {
        sql("DELETE FROM InsDet");
        int seq = 0;
        for (const QString& taille : ordre)
            sql("INSERT INTO InsDet (CodeEle, Seq, CodeAni, Taille, Type) VALUES (1, ?, ?, ?, ?)",
                {++seq, seq % 2 ? "1a0101" : "1A0101", taille, taille});
        const std::string cas = ordre.join(QLatin1Char(',')).toStdString();
        const Lignes taille = CompteParTaille(db);
        ASSERT_EQ(taille.size(), 1u);
        EXPECT_EQ(taille[0].cellules, (QStringList{"A", "Petite", "3"})) << cas;
        const Lignes type = CompteParType(db);
        ASSERT_EQ(type.size(), 1u);
        EXPECT_EQ(type[0].cellules, (QStringList{"A", "Grande", "3"})) << cas;
        long inconnues = 0;
        const Lignes code = ListeParCode(db, inconnues);
        ASSERT_EQ(code.size(), 1u);
        EXPECT_EQ(code[0].cellules, (QStringList{"1A0101", "Poule -/- Naine", "3"})) << cas;
    }
}

TEST_F(Jointures, CategoryTotalsAddUpToTheCent) {
    // 0.1 + 0.2 summed as doubles in one order or another is not exact; the prices add in
    // ten-thousandths.
    for (int i = 0; i < 30; ++i)
        sql("INSERT INTO InsDet (CodeEle, Seq, CodeAni, Taille, Type, PrV) VALUES (1, ?, '110101', 'A', '1', "
            "?)",
            {i + 1, i % 2 ? 0.1 : 0.2});
    const Lignes l = ListeParCategorie(db);
    ASSERT_EQ(l.size(), 3u);
    for (const LigneCompte& r : l)
        EXPECT_EQ(r.cellules.mid(2), (QStringList{"30", FormatMonnaie(dao::Currency::fromRaw(45000))}));
}

// The show's first and last cages swapped (breeder, race, size, type, age and price), in one
// commit: at every moment the show holds one cage of each kind. A count that read the first cage
// before the swap and the last one after it counts one kind twice and the other not at all.
void EchangePremiereEtDerniere(dao::Database& db) {
    const QString champs = "CodeEle, CodeAni, Taille, Type, Jeune, PrV";
    dao::Transaction t(db, true);
    const QVariant premiere = db.Scalar("SELECT min(CageID) FROM InsDet"),
                   derniere = db.Scalar("SELECT max(CageID) FROM InsDet");
    std::vector<QVariantList> valeurs;
    for (const QVariant& id : {derniere, premiere}) {
        dao::Recordset rs =
            db.OpenRecordset("SELECT " + champs + " FROM InsDet WHERE CageID = ?", dao::dbOpenSnapshot, {id});
        QVariantList v;
        for (int i = 0; i < 6; ++i) v << rs.Value(i);
        valeurs.push_back(v);
    }
    valeurs[0] << premiere;
    valeurs[1] << derniere;
    for (const QVariantList& v : valeurs)
        db.Execute(
            "UPDATE InsDet SET CodeEle = ?, CodeAni = ?, Taille = ?, Type = ?, Jeune = ?, PrV = ? WHERE "
            "CageID = ?",
            v, dao::dbFailOnError);
    t.Commit();
}

// What a count ran on the show: its statements over the cages, and whether any of them began, or
// any of its rows was read, inside a transaction of the connection (a read held beyond one statement).
class Releve {
public:
    explicit Releve(dao::Database& db, std::function<void()> aussi = {}) : db_(db.handle()) {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &Releve::trace, this);
        PointLecture = [this, aussi = std::move(aussi)] {
            tenue = tenue || !sqlite3_get_autocommit(db_);
            if (aussi) aussi();
        };
    }
    ~Releve() {
        sqlite3_trace_v2(db_, 0, nullptr, nullptr);
        PointLecture = nullptr;
    }
    int surLesCages = 0;
    bool tenue = false;

private:
    static int trace(unsigned, void* moi, void*, void* x) {
        Releve& r = *static_cast<Releve*>(moi);
        if (!std::strstr(static_cast<const char*>(x), "InsDet")) return 0;
        ++r.surLesCages;
        r.tenue = r.tenue || !sqlite3_get_autocommit(r.db_);
        return 0;
    }
    sqlite3* db_;
};

// The counts over the cages, beside their one statement run at a quiet moment.
std::vector<std::pair<Reference, Lignes>>
Attendus(const std::function<std::vector<QVariantList>(QString)>& une) {
    std::vector<std::pair<Reference, Lignes>> out;
    for (const Reference& ref : References()) {
        Lignes l;
        for (const QVariantList& r : une(ref.sql)) l.push_back(ref.ligne(r));
        out.push_back({ref, l});
    }
    return out;
}

// Another station, a child process, that swaps the show's first and last cages each time it is
// asked to.
class UnCommitPendantLaLecture : public Jointures {
protected:
    void SetUp() override {
        Jointures::SetUp();
        stocke({"vingt cages", Variantes(20)});
        // The last cage differs from the first in every key of every count (breeder and club too).
        sql("UPDATE InsDet SET CodeEle = 4, CodeAni = 'EB0101', Taille = 'E', Type = 'A', Jeune = 0, PrV = 4 "
            "WHERE CageID = (SELECT max(CageID) FROM InsDet)");
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fils_), 0);
        poste_ = enfant([this] {
            ::close(fils_[0]);
            char c = 'p'; // opened
            for (bool encore = ::send(fils_[1], &c, 1, MSG_NOSIGNAL) == 1;
                 encore && ::recv(fils_[1], &c, 1, 0) == 1;) {
                EchangePremiereEtDerniere(ModVOLYRA::Db);
                encore = ::send(fils_[1], "v", 1, MSG_NOSIGNAL) == 1;
            }
        });
        ::close(fils_[1]);
        // The other station has the show open before any count.
        char c = 0;
        ASSERT_EQ(::recv(fils_[0], &c, 1, 0), 1);
    }
    void TearDown() override {
        PointLecture = nullptr;
        ::shutdown(fils_[0], SHUT_WR);
        attends(poste_);
        ::close(fils_[0]);
        Jointures::TearDown();
    }
    // The other station asked to swap the cages, without waiting for its commit.
    bool demande() {
        ++demandes_;
        return ::send(fils_[0], "d", 1, MSG_NOSIGNAL) == 1;
    }
    // Every swap asked for committed; false when the other station could not.
    bool commits() {
        char c = 0;
        for (; demandes_ > 0; --demandes_)
            if (::recv(fils_[0], &c, 1, 0) != 1) return false;
        return true;
    }
    // The count as the one statement over the show gives it now, nothing writing.
    Lignes attendu(const Reference& ref) {
        Lignes out;
        for (const QVariantList& r : une(ref.sql)) out.push_back(ref.ligne(r));
        return out;
    }

private:
    int fils_[2] = {-1, -1}; // this station's end, the other station's
    int demandes_ = 0;
    pid_t poste_ = -1;
};

// Each count's blue and dark cyan rows hold the number of cages of the size rows below them.
QStringList TotauxFaux(const Lignes& l) {
    QStringList faux;
    const auto verifie = [&](size_t ligne, long somme) {
        if (l[ligne].cellules.value(2).toLong() != somme) faux << l[ligne].cellules.join('/');
    };
    size_t cat = 0, groupe = 0;
    long nCat = 0, nGroupe = 0;
    bool ouverte = false;
    for (size_t i = 0; i < l.size(); ++i) {
        if (l[i].couleur == Couleur::Bleu) {
            if (ouverte) verifie(cat, nCat);
            cat = i, nCat = 0, ouverte = true;
        } else if (l[i].couleur == Couleur::Cyan) {
            if (groupe || nGroupe) verifie(groupe, nGroupe);
            groupe = i, nGroupe = 0;
        } else {
            const long n = l[i].cellules.value(2).toLong();
            nCat += n;
            nGroupe += n;
        }
    }
    if (ouverte) verifie(cat, nCat), verifie(groupe, nGroupe);
    return faux;
}

// The other station's commit asked for while a count reads waits for the count's one statement,
// then goes through; the count printed is one moment, each total the sum of its rows.
TEST_F(UnCommitPendantLaLecture, ACommitDuringACountWaitsForItsOneStatementAndTheCountIsOneMoment) {
    for (const Reference& ref : References()) {
        bool demandee = false;
        PointLecture = [&] {
            if (!demandee) demandee = demande();
        };
        const Lignes l = ref.lit(db);
        PointLecture = nullptr;
        ASSERT_TRUE(demandee) << ref.compte;
        ASSERT_TRUE(commits()) << ref.compte << ": the other station's commit did not go through";
        const Lignes a = attendu(ref);
        ASSERT_EQ(l.size(), a.size()) << ref.compte;
        for (size_t i = 0; i < l.size(); ++i) {
            EXPECT_EQ(l[i].cellules, a[i].cellules) << ref.compte << " / " << i;
            EXPECT_EQ(l[i].couleur, a[i].couleur) << ref.compte << " / " << i;
        }
    }
    bool demandee = true;
    PointLecture = [&] { demandee = demandee && demande(); };
    const Lignes categories = ListeParCategorie(db);
    PointLecture = nullptr;
    EXPECT_TRUE(demandee && commits());
    EXPECT_TRUE(TotauxFaux(categories).isEmpty()) << TotauxFaux(categories).join(" | ").toStdString();
    const Lignes calme = ListeParCategorie(db);
    ASSERT_EQ(categories.size(), calme.size());
    for (size_t i = 0; i < calme.size(); ++i) EXPECT_EQ(categories[i].cellules, calme[i].cellules) << i;
}

// A station asked to commit at every row a count reads: the count is read once all the same, in
// one statement, at one moment, and every commit then goes through.
TEST_F(UnCommitPendantLaLecture, ACountIsReadOnceBesideAStationThatNeverStopsCommitting) {
    for (const Reference& ref : References()) {
        bool demandee = true;
        int lignes = 0, surLesCages = 0;
        Lignes l;
        {
            Releve releve(db, [&] {
                ++lignes;
                demandee = demandee && demande();
            });
            l = ref.lit(db);
            surLesCages = releve.surLesCages;
        }
        EXPECT_TRUE(demandee && commits()) << ref.compte;
        EXPECT_GT(lignes, 1) << ref.compte;
        EXPECT_EQ(surLesCages, 1) << ref.compte;
        const Lignes a = attendu(ref);
        ASSERT_EQ(l.size(), a.size()) << ref.compte;
        for (size_t i = 0; i < l.size(); ++i)
            EXPECT_EQ(l[i].cellules, a[i].cellules) << ref.compte << " / " << i;
    }
}

// With nothing committing, a count reads the show in one statement and holds no read beyond it.
TEST_F(UnCommitPendantLaLecture, AQuietShowIsReadInOneStatementWithoutHoldingIt) {
    for (const Reference& ref : References()) {
        Releve releve(db);
        ref.lit(db);
        EXPECT_EQ(releve.surLesCages, 1) << ref.compte;
        EXPECT_FALSE(releve.tenue) << ref.compte;
    }
}

// Another station committing at its own pace, every 20 or every 200 ms, a sale price (a column no
// count reads) or a swap of two cages (columns every count reads), while the counts are printed
// again and again on a show of 2,000 cages: every count printed is the show at one moment (its
// totals the sums of its rows, the one statement run at a quiet moment), read in one statement
// that holds no read beyond it, and every commit goes through.
class AuRythme : public Jointures {
protected:
    void SetUp() override {
        Jointures::SetUp();
        dao::Transaction t(db);
        stocke({"deux mille cages", Variantes(2000)});
        sql("UPDATE InsDet SET CodeEle = 4, CodeAni = 'EB0101', Taille = 'E', Type = 'A', Jeune = 0, PrV = 4 "
            "WHERE CageID = (SELECT max(CageID) FROM InsDet)");
        t.Commit();
    }
};

TEST_F(AuRythme, EveryCountIsOneMomentAndNoCommitIsHeld) {
    const auto attendus = Attendus([this](const QString& q) { return une(q); });
    struct Cas {
        int pasMs;
        bool colonneLue;
        int commits;
    };
    for (const Cas cas : {Cas{20, false, 25}, Cas{20, true, 25}, Cas{200, false, 6}, Cas{200, true, 6}}) {
        const QString nom =
            QStringLiteral("%1 ms, %2").arg(cas.pasMs).arg(cas.colonneLue ? "échange" : "prix");
        const pid_t poste = enfant([&] {
            dao::Database& autre = ModVOLYRA::Db;
            for (int i = 0; i < cas.commits; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(cas.pasMs)); // its pace, not a wait
                if (cas.colonneLue)
                    EchangePremiereEtDerniere(autre);
                else
                    autre.Execute("UPDATE InsDet SET Pve = coalesce(Pve, 0) + 1 WHERE CageID = (SELECT "
                                  "min(CageID) FROM InsDet) + ?",
                                  {i % 2000}, dao::dbFailOnError);
            }
        });
        QStringList fautes;
        const int tours = testkit::Pendant(poste, [&] {
            for (const auto& [ref, attendu] : attendus) {
                Releve releve(db);
                const Lignes l = ref.lit(db);
                if (releve.surLesCages != 1 || releve.tenue)
                    fautes << QStringLiteral("%1 : %2 instructions, tenue %3")
                                  .arg(ref.compte)
                                  .arg(releve.surLesCages)
                                  .arg(releve.tenue);
                bool egal = l.size() == attendu.size();
                for (size_t i = 0; egal && i < l.size(); ++i)
                    egal = l[i].cellules == attendu[i].cellules && l[i].couleur == attendu[i].couleur;
                if (!egal) fautes << QString::fromUtf8(ref.compte);
            }
            const Lignes categories = ListeParCategorie(db);
            fautes << TotauxFaux(categories);
            return fautes.size() < 5;
        });
        EXPECT_TRUE(fautes.isEmpty()) << nom.toStdString() << ": " << fautes.join(" | ").toStdString();
        EXPECT_GT(tours, 1) << nom.toStdString();
    }
}

} // namespace
