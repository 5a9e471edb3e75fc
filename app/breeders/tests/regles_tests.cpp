// The rules of the breeder file on a fresh show: selection, tree groups, breeder number, save,
// deletion, purge, reset, memo, mass mail and printed list.
#include "app/breeders/eleveurs.h"
#include "app/breeders/liste.h"
#include "app/breeders/mailmasse.h"
#include "app/breeders/memo.h"
#include "app/breeders/tests/fixture.h"
#include "core/app/tables.h"
#include "core/common/postrunner.h"
#include "core/testkit/longues.h"
#include "platform/mailer/mailorder.h"

#include <functional>

using namespace VolyraBreeders;

namespace {

// Pure string checks, with no database behind them. Flags are compared with -1 for yes and 0 for
// no, except the young flag, which is a letter. The expected texts are exact, so the order of the
// terms and the double brackets count too.
TEST(ClauseSQL, BuildsTheTermsOfEachGroupInOrder) {
    const QString base = "SELECT Eleveur.* FROM Eleveur";
    struct Cas {
        Selection s;
        int tri;
        QString attendu;
    };
    // Jeune = Non asks for JouA='A', not for 0: this is the one group here that maps to a text
    // column. Membre = Oui beside it shows a -1 term and a letter term joined by AND.
    Selection membreOuiJeuneNon;
    membreOuiJeuneNon.Membre = Oui;
    membreOuiJeuneNon.Jeune = Non;
    Selection jeuneOui;
    jeuneOui.Jeune = Oui;
    // Nothing is set, so each group stays on its neutral value and the clause must come out with
    // no WHERE at all.
    Selection tous;
    Selection tout;
    tout.Membre = Non;
    tout.Participant = Oui;
    tout.Eleveur = Oui;
    tout.Acheteur = Non;
    tout.Tag1 = Oui;
    tout.Tag2 = Non;
    // The club sort changes more than the order: it reads from Societe with a LEFT JOIN on
    // Eleveur, so that a club without breeders still gives a row. A filter then falls on the
    // joined row, as in the last case.
    const Cas cas[] = {
        {tous, TriNom, base},
        {membreOuiJeuneNon, TriNom, base + " WHERE ((Mbr=-1) AND (JouA='A'))"},
        {jeuneOui, TriPays, base + " WHERE ((JouA='J'))"},
        {tout, TriNom,
         base + " WHERE ((Mbr=0) AND (Prt=-1) AND (Eleveur=-1) AND (Acheteur=0) AND (Tag1=-1) AND (Tag2=0))"},
        {jeuneOui, TriSociete,
         "SELECT Societe.NSoc AS NSocClub, Societe.NomSoc, Eleveur.* FROM Societe LEFT JOIN Eleveur ON "
         "Societe.NSoc = Eleveur.NSoc WHERE ((JouA='J'))"},
    };
    // The expected texts hold no ORDER BY. The sort's order is made apart by OrdreTri, and the
    // callers pass it to LitSelection as its own argument.
    for (const Cas& c : cas) EXPECT_EQ(ClauseSQL(c.s, c.tri), c.attendu);
    EXPECT_EQ(OrdreTri(TriNom), " ORDER BY Eleveur.Nom;");
    // The sort is read from a stored setting, which can hold anything: 5 and -1 are out of range,
    // "x" is no number and the last one is Null. They all fall back to the name sort, while 2 is
    // accepted as it is.
    for (const QVariant& v : {QVariant(5), QVariant(-1), QVariant("x"), QVariant()})
        EXPECT_EQ(TriLu(v), TriNom);
    EXPECT_EQ(TriLu(2), TriSociete);
}

class Regles : public EleveursTest {};

// Breeder 1 is a member and 'A', breeder 2 a member but 'J', and breeder 3 was never marked. Only
// the first meets both terms, which shows that they are joined by AND and not by OR.
TEST_F(Regles, TheSelectionFindsExactlyTheBreedersOfItsTerms) {
    eleveur({1, "AA"});
    eleveur({2, "BB"});
    eleveur({3, "CC"});
    sql("UPDATE Eleveur SET Mbr = -1, JouA = 'A' WHERE CodeEle = 1");
    sql("UPDATE Eleveur SET Mbr = -1, JouA = 'J' WHERE CodeEle = 2");
    Selection s;
    s.Membre = Oui;
    s.Jeune = Non;
    const auto lignes = LitSelection(db, s, TriNom, OrdreTri(TriNom));
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(lignes[0].Nom, "AA");
}

// The tree as "parent>key=text" lines, in the order the nodes come.
QStringList arbre(const std::vector<LigneEleveur>& lignes, int tri) {
    // One builder serves all the rows because it remembers the group it is in: it gives a header
    // node only when the group changes. The rows must therefore come in the order of the same
    // sort, or headers would be given twice.
    ArbreEleveurs a(tri);
    QStringList out;
    for (const LigneEleveur& l : lignes)
        for (const Noeud& n : a.Ajoute(l)) out << n.Parent + ">" + n.Cle + "=" + n.Texte;
    return out;
}

// The key's first letter tells the node's kind: K and the code for a breeder, other letters for
// the levels above him. A parent is listed before its children, which the window relies on when it
// looks up the parent to attach a node.
TEST_F(Regles, TheTreeGroupsByNameCountryAndClub) {
    club(2, "Club A");
    // A club with no breeder: it can appear in the club sort only, as a node with no child.
    club(3, "Club B (vide)");
    eleveur({1, "Bailly", "France", "38000", 2});
    eleveur({2, "bamby", "France", QVariant(), 1});
    eleveur({3, "Durand", QVariant(), "75001", 2});
    eleveur({4, "Dupuis", "", "75002", 1});
    const Selection tous;
    // Case is ignored in grouping: "Bailly" and "bamby" share the letter B and the pair Ba. Within
    // a group the names are in order, not the codes, so Dupuis (4) comes before Durand (3).
    EXPECT_EQ(arbre(LitSelection(db, tous, TriNom, OrdreTri(TriNom)), TriNom),
              QStringList({"R>LB=B", "LB>MZZZZZZZBa=Ba", "MZZZZZZZBa>K1=Bailly", "MZZZZZZZBa>K2=bamby",
                           "R>LD=D", "LD>MZZZZZZZDu=Du", "MZZZZZZZDu>K4=Dupuis", "MZZZZZZZDu>K3=Durand"}));
    // The second level is the first two characters of the postal code: 38000 gives "38". A Null
    // postal code gives two blanks instead, so bamby has a group of his own, and it comes before
    // Bailly's since Null sorts first.
    EXPECT_EQ(arbre(LitSelection(db, tous, TriPays, OrdreTri(TriPays)), TriPays),
              // A Null country sorts before an empty one; both are "Pas de Pays".
              QStringList({"R>P=Pas de Pays", "P>M75=75", "M75>K3=Durand", "M75>K4=Dupuis",
                           "R>PFrance=France", "PFrance>MFrance  =  ", "MFrance  >K2=bamby",
                           "PFrance>MFrance38=38", "MFrance38>K1=Bailly"}));
    // The club number is part of the keys, so the B of club 1 ("M1b") and the B of club 2 ("M2B")
    // stay two nodes. The letter keeps the case of the name that opened the group, hence the small
    // b.
    EXPECT_EQ(arbre(LitSelection(db, tous, TriSociete, OrdreTri(TriSociete)), TriSociete),
              QStringList({"R>P1= Aucune société", "P1>M1b=b", "M1b>K2=bamby", "P1>M1D=D", "M1D>K4=Dupuis",
                           "R>P2=Club A", "P2>M2B=B", "M2B>K1=Bailly", "P2>M2D=D", "M2D>K3=Durand",
                           "R>P3=Club B (vide)"}));
}

// The window's tree reads fewer fields than the list: the same tree and the same mail addresses,
// whatever the sort.
TEST_F(Regles, TheTreesReadingBuildsTheSameTreeAsTheWholeSelection) {
    club(2, "Club A");
    eleveur({1, "Bailly", "France", "38000", 2});
    eleveur({2, "bamby", "France", QVariant(), 1});
    eleveur({3, "Durand", QVariant(), "75001", 2});
    sql("UPDATE Eleveur SET Mail = 'durand@exemple.fr', Tel = '0102030405' WHERE CodeEle = 3");
    // The three sorts are run because each groups on other fields: a column left out of the
    // shorter reading would show only in the sort that needs it.
    for (const int tri : {TriNom, TriPays, TriSociete}) {
        const auto tout = LitSelection(db, Selection{}, tri, OrdreTri(tri));
        const auto lu = LitArbre(db, Selection{}, tri);
        EXPECT_EQ(arbre(lu, tri), arbre(tout, tri)) << tri;
        // Fatal on purpose: the loop below indexes both lists with the same i and would run past
        // the shorter one.
        ASSERT_EQ(lu.size(), tout.size());
        for (size_t i = 0; i < lu.size(); ++i) {
            // The address has to be in the short reading because the window gathers the mail
            // addresses from the same rows while it fills the tree.
            EXPECT_EQ(lu[i].Mail, tout[i].Mail) << tri;
            EXPECT_EQ(lu[i].NSoc, tout[i].NSoc) << tri;
        }
    }
}

// The number is stored as one text and edited in parts of set widths. Splitting and joining must
// agree on the padding, or a number read and saved unchanged would come back different.
TEST(NumeroEleveur, SplitsAndJoinsTheParts) {
    // A number of 3 then 4 characters. The fields of a part are its length, whether it is used,
    // and its caption, which plays no role here.
    Parties p;
    p[0] = {3, true, {}};
    p[1] = {4, true, {}};
    struct Cas {
        QString stocke;
        QString a, b;
    };
    // Each part is filled with zeros on the left up to its width: "12" is taken whole by the first
    // part as "012", and nothing is left for the second, which gives "0000". Letters are kept
    // where they stand, so "12AB567" splits as "12A" and "B567".
    const Cas cas[] = {
        {"1234567", "123", "4567"}, {"12", "012", "0000"}, {"", "000", "0000"}, {"12AB567", "12A", "B567"}};
    for (const Cas& c : cas) {
        const auto parts = SepareNEleveur(c.stocke, p);
        EXPECT_EQ(parts[0], c.a) << c.stocke.toStdString();
        EXPECT_EQ(parts[1], c.b) << c.stocke.toStdString();
    }
    EXPECT_EQ(ConstruitNEleveur({"123", "4567"}, p), "1234567");
    EXPECT_EQ(ConstruitNEleveur({"5", "12345"}, p), "0052345"); // padded, or its last digits
    // Text that is not a number is not padded, and an empty part adds nothing, so the result is
    // shorter than the seven characters of a full number.
    EXPECT_EQ(ConstruitNEleveur({"AB", ""}, p), "AB");

    // The middle part has a length but is not used, so it must take no characters: "AB34" gives
    // "AB" to the first part and "34" to the third, padded to "0034". If its length counted, the
    // digits would be lost in it.
    Parties trou;
    trou[0] = {2, true, {}};
    trou[1] = {3, false, {}};
    trou[2] = {4, true, {}};
    const auto t = SepareNEleveur("AB34", trou);
    EXPECT_EQ(t[0], "AB");
    EXPECT_EQ(t[1], "");
    EXPECT_EQ(t[2], "0034");

    // 9876543210 is above 2147483647, so a part converted through a 32-bit integer on the way in
    // or out would overflow. Both directions must keep the ten digits.
    Parties long10;
    long10[0] = {10, true, {}};
    EXPECT_EQ(SepareNEleveur("9876543210", long10)[0], "9876543210");
    EXPECT_EQ(ConstruitNEleveur({"9876543210"}, long10), "9876543210");
}

// The smallest record the checks accept: a name, a title and club 1, which a fresh show already
// holds. Each test then spoils or fills only the field it is about.
Fiche nouvelle(const QString& nom) {
    Fiche f;
    f.Nouveau = true;
    f.Pol = "M";
    f.Nom = nom;
    f.NSoc = 1;
    return f;
}

TEST_F(Regles, ANewBreederTakesTheNextFreeCodeAndIsStoredTrimmed) {
    eleveur({1, "AA"});
    eleveur({3, "CC"});
    // The stored counter says 2, so the next code would be 3, which CC already has. The save must
    // go past it, and then leave the counter at the code it really gave, as the last check reads.
    ModVOLYRA::EcritTables("N°", "ELEVEUR", "Dernier N° Eleveur", 2, false);
    Fiche f = nouvelle("  Nouveau  ");
    const Enregistrement r = EnregistreFiche(db, f, {});
    ASSERT_TRUE(r.Refus.isEmpty()) << r.Refus.toStdString();
    EXPECT_EQ(r.Code, 4); // 3 is taken
    EXPECT_EQ(valeur("SELECT Nom FROM Eleveur WHERE CodeEle = 4").toString(), "Nouveau");
    // A new breeder gets a real date, 1 January 1900, and not Null for his last participation.
    // Code that reads DerPrt has to expect both forms.
    EXPECT_EQ(valeur("SELECT DerPrt FROM Eleveur WHERE CodeEle = 4").toDateTime().date(), QDate(1900, 1, 1));
    EXPECT_EQ(valeur("SELECT Achat FROM Eleveur WHERE CodeEle = 4").toInt(), 0);
    EXPECT_EQ(ModVOLYRA::LitTables("N°", "ELEVEUR", 1, 0).toInt(), 4);
}

// Each case breaks one rule and must give that rule's text. The row count after the loop proves
// that a refused save has inserted nothing.
TEST_F(Regles, ChecksRefuseInOrderAndWriteNothing) {
    eleveur({1, "Dupont"});
    eleveur({2, "Martin"});
    sql("UPDATE Eleveur SET NEleveur = '0012345' WHERE CodeEle = 2");
    ModVOLYRA::GestionNEleveur = true;
    Parties p;
    p[0] = {3, true, {}};
    p[1] = {4, true, {}};
    struct Cas {
        QString nom, pol, mail, groupe;
        std::array<QString, 5> parts;
        QString refus;
    };
    const Cas cas[] = {
        {"   ", "M", "", "", {}, "Nom Eleveur Obligatoire"},
        {"X", "", "", "", {}, "Code Politesse Obligatoire"},
        {"X", "M", "a@b.c", "", {}, "Adresse mail invalide"},
        {"DUPONT", "M", "", "", {}, "Ce Nom Existe Déja : DUPONT"},
        {"Dùpont", "M", "", "", {}, "Ce Nom Existe Déja : Dùpont"},
        {"X", "M", "", "", {"12", "345"}, "Ce N° Eleveur (0120345) existe déja sur Martin"},
        {"X", "M", "", "Inconnu", {}, "Eleveur Groupage Inconnu"},
    };
    for (const Cas& c : cas) {
        Fiche f = nouvelle(c.nom);
        f.Pol = c.pol;
        f.Mail = c.mail;
        f.Groupe = c.groupe;
        f.Parties = c.parts;
        // Martin gets the clashing number only just before its case. The test on "Ce N°" is exact
        // enough to leave out the "Ce Nom" refusals, which start almost alike.
        if (c.refus.startsWith("Ce N°")) sql("UPDATE Eleveur SET NEleveur = '0120345' WHERE CodeEle = 2");
        EXPECT_EQ(EnregistreFiche(db, f, p).Refus, c.refus);
    }
    EXPECT_EQ(compte("Eleveur"), 2);
    // Zeros only are never compared; a one-character address passes.
    sql("UPDATE Eleveur SET NEleveur = '0000000' WHERE CodeEle = 2");
    Fiche ok = nouvelle("Zoé");
    ok.Mail = "x";
    // The parts join to 0000000, the very number Martin has just been given, and the save still
    // passes: a number of zeros means that none was given, and many breeders may have it.
    ok.Parties = {"0", "0"};
    EXPECT_TRUE(EnregistreFiche(db, ok, p).Refus.isEmpty());
    // Saving an existing breeder under his own name passes.
    Fiche dupont = *LitFiche(db, 1, p);
    dupont.Nom = "DUPONT";
    EXPECT_TRUE(EnregistreFiche(db, dupont, p).Refus.isEmpty());
}

TEST_F(Regles, PhonesLongerThanTheirFieldAreRefusedNeverCut) {
    eleveur({1, "Dupont"});
    // The record is read back from the file so that the save is an update of breeder 1. The same f
    // then goes from one case to the next, and each case resets what the previous one had spoiled.
    Fiche f = *LitFiche(db, 1, {});
    ModVOLYRA::MasqueTelActif = false;
    f.Num[1] = "01 23 45 67 8"; // 13 characters
    EXPECT_EQ(EnregistreFiche(db, f, {}).Refus, "ATTENTION 10 caractères maximum");
    f.Num[1] = "";
    // Five characters against a limit of four. The prefix still being Null afterwards shows that
    // the refusal comes before any write, and that the text was not shortened to "1234".
    f.Ind = "12345";
    EXPECT_EQ(EnregistreFiche(db, f, {}).Refus, "ATTENTION 4 caractères maximum");
    EXPECT_TRUE(valeur("SELECT Ind FROM Eleveur WHERE CodeEle = 1").isNull());
    // With the mask the number is stored: an empty phone as 0, an empty office phone empty.
    ModVOLYRA::MasqueTelActif = true;
    ModVOLYRA::MasqueTel = "0# ## ## ## ##";
    f.Ind = "";
    // The boxes are phone, office, mobile and fax, in that order. The mobile has 14 characters but
    // ten digits, so with the mask on the spaces do not count against the limit.
    f.Num = {"", "", "06 12 34 56 78", ""};
    ASSERT_TRUE(EnregistreFiche(db, f, {}).Refus.isEmpty());
    EXPECT_EQ(valeur("SELECT Tel FROM Eleveur WHERE CodeEle = 1").toString(), "0");
    EXPECT_EQ(valeur("SELECT Bureau FROM Eleveur WHERE CodeEle = 1").toString(), "");
    // The number is stored as digits without the leading zero. The mask "0# ## ## ## ##" supplies
    // that zero again on reading, which the next check verifies with the full "06 12 34 56 78".
    EXPECT_EQ(valeur("SELECT Portable FROM Eleveur WHERE CodeEle = 1").toString(), "612345678");
    EXPECT_EQ(LitFiche(db, 1, {})->Num[2], "06 12 34 56 78");
}

TEST_F(Regles, AParticipantsGroupAndHisRowAreSavedTogetherOrNotAtAll) {
    eleveur({1, "Chef"});
    eleveur({2, "Membre"});
    // The mark of a participant makes the save carry the group into his registration row as well
    // as into his own row. The end of the test clears it to see the other behaviour.
    sql("UPDATE Eleveur SET Prt = -1 WHERE CodeEle = 2");
    inscription(2);
    Fiche f = *LitFiche(db, 2, {});
    f.Groupe = "Chef";
    f.NSoc = 99; // names no club: the row is refused by the database
    EXPECT_THROW(EnregistreFiche(db, f, {}), dao::Error);
    // The group in the registration must still be 0 although only the breeder's row was at fault:
    // both writes are in one transaction and are undone together.
    EXPECT_EQ(valeur("SELECT Grp FROM InsEnt WHERE CodeEle = 2").toInt(), 0);
    // The exception must not leave a transaction open, or the next save would be nested in it and
    // its writes would depend on a commit that never comes.
    EXPECT_EQ(db.TransactionDepth(), 0);
    f.NSoc = 1;
    ASSERT_TRUE(EnregistreFiche(db, f, {}).Refus.isEmpty());
    EXPECT_EQ(valeur("SELECT Grp FROM InsEnt WHERE CodeEle = 2").toInt(), 1);
    EXPECT_EQ(valeur("SELECT Grp FROM Eleveur WHERE CodeEle = 2").toInt(), 1);
    // Not a participant: his registration row is left alone.
    sql("UPDATE Eleveur SET Prt = 0 WHERE CodeEle = 2");
    // The same change with the participant mark off: the breeder's own group goes to 0, and the
    // registration keeps the 1 written before.
    f.Groupe = "";
    ASSERT_TRUE(EnregistreFiche(db, f, {}).Refus.isEmpty());
    EXPECT_EQ(valeur("SELECT Grp FROM InsEnt WHERE CodeEle = 2").toInt(), 1);
    EXPECT_EQ(valeur("SELECT Grp FROM Eleveur WHERE CodeEle = 2").toInt(), 0);
}

// Another station (a child process) saves the breeder between this station's load of his record
// and its save: its record window with one field changed, or the desk marking him a buyer at an
// invoice's end. This save writes only what its user changed: the other station's field stays,
// and a field both changed keeps the other's value and is told.
TEST_F(Regles, AnotherStationsSaveOfTheSameBreederBetweenLoadAndSaveStays) {
    // Plays the other station's record window in full: load, change the town, save with its own
    // loaded copy as the reference. The database is a parameter because the code runs in the child
    // process, on that process's connection.
    const auto villeLyon = [](dao::Database& d) {
        const Fiche f = *LitFiche(d, 1, {});
        Fiche g = f;
        g.Ville = "Lyon";
        const Enregistrement r = EnregistreFiche(d, g, {}, &f);
        EXPECT_TRUE(r.Refus.isEmpty() && r.Avis.isEmpty());
    };
    const struct Cas {
        const char* nom;
        std::function<void(dao::Database&)> autre;
        std::function<void(Fiche&)> ici;
        QString ville, tel;
        bool acheteur;
        QString avis;
    } cas[] = {
        {"town there, phone here", villeLyon, [](Fiche& f) { f.Num[0] = "0478000000"; }, "Lyon", "0478000000",
         false, ""},
        {"town on both sides", villeLyon, [](Fiche& f) { f.Ville = "Dijon"; }, "Lyon", "", false,
         "Modifié sur un autre poste depuis son chargement :\r\nDUPONT, Ville : Lyon gardé, Dijon saisi ici "
         "non enregistré"},
        {"buyer marked at the desk",
         [](dao::Database& d) {
             d.Execute("UPDATE Eleveur SET Acheteur = -1 WHERE CodeEle = 1", {}, dao::dbFailOnError);
         },
         [](Fiche& f) { f.Mail = "dupont@exemple.fr"; }, "", "", true, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case starts from a newly made breeder, since the values saved by the case before
        // would otherwise pass for another station's changes.
        sql("DELETE FROM Eleveur");
        eleveur({1, "DUPONT"});
        Fiche f = *LitFiche(db, 1, {});
        // The copy must be taken before the other station writes. The save compares three states:
        // this copy, the edited record and the row now stored, and can tell who changed what only
        // if the copy is older than both changes.
        const Fiche chargee = f;
        autrePoste([&] { c.autre(ModVOLYRA::Db); });
        c.ici(f);
        // A clash is not a refusal: Refus stays empty and the other fields are saved, while Avis
        // carries the text about the field that was kept. A caller that looks at Refus alone would
        // not tell the user.
        const Enregistrement r = EnregistreFiche(db, f, {}, &chargee);
        ASSERT_TRUE(r.Refus.isEmpty()) << r.Refus.toStdString();
        EXPECT_EQ(r.Avis, c.avis);
        EXPECT_EQ(valeur("SELECT Ville FROM Eleveur WHERE CodeEle = 1").toString(), c.ville);
        EXPECT_EQ(valeur("SELECT Tel FROM Eleveur WHERE CodeEle = 1").toString(), c.tel);
        EXPECT_EQ(valeur("SELECT Acheteur FROM Eleveur WHERE CodeEle = 1").toBool(), c.acheteur);
    }
}

// One station alone: a breeder stored in a form the record frame does not write itself (as the
// desk, an import or an earlier version left him) is edited and saved. What the user typed is
// stored, what he left alone keeps its stored form, and nothing speaks of another station.
TEST_F(Regles, ABreederStoredInAnotherFormIsSavedOnOneStationAsTyped) {
    Parties numero;
    // Lengths 3 and 4, so that the typed "12" and "46" become "012" and "0046", stored as 0120046.
    numero[0] = {3, true, {}};
    numero[1] = {4, true, {}};
    // Each case stores breeder 1 in some unusual form, changes one field and names the column to
    // check. Where garde is set, a second column must keep its odd form: for example Grp = 57
    // names no breeder here, and stays 57 when only the town is typed, but becomes 2 when CHEF is
    // chosen.
    const struct Cas {
        const char* nom;
        const char* stocke; // SET clause of breeder 1 before the load
        bool masque, gestionNumero;
        std::function<void(Fiche&)> ici;
        const char* champ;
        QVariant attendu;
        const char* garde = nullptr; // a field left alone and its stored form, kept
        QVariant gardeValeur = {};
    } cas[] = {
        {"empty breeder number, numbers managed", "NEleveur = ''", false, true,
         [](Fiche& f) {
             f.Parties = {"12", "46"};
         },
         "NEleveur", "0120046"},
        {"Null phone and prefix, mask on, a phone typed", "Tel = NULL, Ind = NULL", true, false,
         [](Fiche& f) { f.Num[0] = "04 78 00 00 00"; }, "Tel", "478000000", "Ind", QVariant()},
        {"Null prefix, mask on, a prefix typed", "Tel = NULL, Ind = NULL", true, false,
         [](Fiche& f) { f.Ind = "33"; }, "Ind", "33", "Tel", QVariant()},
        {"blanks around the name, the name typed", "Nom = ' PETIT '", false, false,
         [](Fiche& f) { f.Nom = "PETITE"; }, "Nom", "PETITE"},
        {"blanks around the town, the town typed", "Ville = 'Lyon  ', Nom = ' PETIT'", false, false,
         [](Fiche& f) { f.Ville = "Dijon"; }, "Ville", "Dijon", "Nom", " PETIT"},
        {"blanks before the address, the address typed", "Adr1 = ' 3 rue Haute'", false, false,
         [](Fiche& f) { f.Adr1 = "4 rue Basse"; }, "Adr1", "4 rue Basse"},
        {"blanks after the mail, the mail typed", "Mail = 'a@exemple.fr '", false, false,
         [](Fiche& f) { f.Mail = "b@exemple.fr"; }, "Mail", "b@exemple.fr"},
        {"phone saved with the mask off, then the mask on", "Tel = '0478111111'", true, false,
         [](Fiche& f) { f.Num[0] = "04 78 22 22 22"; }, "Tel", "478222222"},
        {"young flag in lower case, ticked", "JouA = 'a'", false, false, [](Fiche& f) { f.Jeune = true; },
         "JouA", "J"},
        {"young flag Null, unticked", "JouA = NULL", false, false, [](Fiche& f) { f.Jeune = false; }, "JouA",
         "A"},
        {"group leader removed, a leader chosen", "Grp = 57", false, false,
         [](Fiche& f) { f.Groupe = "CHEF"; }, "Grp", 2},
        {"group leader removed, the town typed", "Grp = 57", false, false,
         [](Fiche& f) { f.Ville = "Dijon"; }, "Ville", "Dijon", "Grp", 57},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM Eleveur");
        eleveur({1, "PETIT"});
        eleveur({2, "CHEF"});
        sql(QStringLiteral("UPDATE Eleveur SET %1 WHERE CodeEle = 1").arg(QLatin1String(c.stocke)));
        // The mask and number settings are globals that outlive a case, so each case sets them
        // again, and before the load, since they decide how the record is shown and so what the
        // loaded copy holds.
        ModVOLYRA::MasqueTelActif = c.masque;
        ModVOLYRA::MasqueTel = "0# ## ## ## ##";
        ModVOLYRA::GestionNEleveur = c.gestionNumero;
        const Parties parties = c.gestionNumero ? numero : Parties{};
        const Fiche chargee = *LitFiche(db, 1, parties);
        Fiche f = chargee;
        c.ici(f);
        const Enregistrement r = EnregistreFiche(db, f, parties, &chargee);
        EXPECT_EQ(r.Refus, "");
        // This is the point of the test: a stored " PETIT " shown as "PETIT" differs from the row
        // without anyone having touched it, and must not be reported as another station's change.
        EXPECT_EQ(r.Avis, "");
        const QString champ = QLatin1String(c.champ);
        EXPECT_EQ(valeur(QStringLiteral("SELECT %1 FROM Eleveur WHERE CodeEle = 1").arg(champ)).toString(),
                  c.attendu.toString());
        if (c.garde) {
            const QVariant v =
                valeur(QStringLiteral("SELECT %1 FROM Eleveur WHERE CodeEle = 1").arg(c.garde));
            // Null is compared apart from the text because a Null and an empty string both convert
            // to "". Without this line a save that turned Null into an empty text would pass.
            EXPECT_EQ(v.isNull(), c.gardeValeur.isNull());
            EXPECT_EQ(v.toString(), c.gardeValeur.toString());
        }
    }
}

// A breeder another station deleted between this station's load and its save is not stored again.
TEST_F(Regles, ABreederDeletedAtAnotherStationIsToldAndNotStoredAgain) {
    eleveur({1, "PETIT"});
    const Fiche chargee = *LitFiche(db, 1, {});
    autrePoste(
        [] { ModVOLYRA::Db.Execute("DELETE FROM Eleveur WHERE CodeEle = 1", {}, dao::dbFailOnError); });
    Fiche f = chargee;
    f.Ville = "Dijon";
    // The save reports the missing row by an exception and not by a refusal text, so reaching the
    // line after the call is itself a failure.
    try {
        EnregistreFiche(db, f, {}, &chargee);
        ADD_FAILURE() << "saved";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.Number(), 3021);
        EXPECT_EQ(e.Description(),
                  "Supprimé sur un autre poste depuis son chargement :\r\nPETIT\r\nRien n'a été enregistré.");
    }
    EXPECT_EQ(compte("Eleveur"), 0);
}

TEST_F(Regles, ABreederKeyedZeroGetsAFreshCodeCarriedIntoHisRows) {
    eleveur({0, "Zero"});
    // Code 5 is the highest in use, so the fresh code is 6, although 1 to 4 are free.
    eleveur({5, "Autre"});
    inscription(0);
    sql("INSERT INTO InsDet (CodeEle, CodeAni, Taille, Type, Seq, NCage) VALUES (0, '110101', 'G', '1', 1, "
        "7)");
    // A sale refers to the breeder through CodeAch and not CodeEle, so it is easily forgotten when
    // a code changes. The registration and its detail row cover the other references.
    vente(7, 0);
    Fiche f = *LitFiche(db, 0, {});
    const Enregistrement r = EnregistreFiche(db, f, {});
    ASSERT_TRUE(r.Refus.isEmpty());
    EXPECT_TRUE(r.Recode);
    EXPECT_EQ(r.Code, 6);
    EXPECT_EQ(compte("Eleveur", "CodeEle = 0"), 0);
    EXPECT_EQ(compte("InsEnt", "CodeEle = 6"), 1);
    EXPECT_EQ(compte("InsDet", "CodeEle = 6"), 1);
    EXPECT_EQ(compte("Ventes", "CodeAch = 6"), 1);
}

// The load gives a hint for the button, the deletion decides. The two do not look at the same
// things, so the deletion has to be asked even when the loaded record says Supprimable.
TEST_F(Regles, ABreederWithSalesOrARegistrationIsNotDeleted) {
    eleveur({1, "Acheteur"});
    eleveur({2, "Inscrit"});
    eleveur({3, "Libre"});
    sql("UPDATE Eleveur SET Acheteur = -1 WHERE CodeEle = 1");
    vente(1, 1);
    inscription(2);
    EXPECT_FALSE(LitFiche(db, 1, {})->Supprimable);
    sql("UPDATE Eleveur SET Acheteur = 0 WHERE CodeEle = 1");
    EXPECT_TRUE(LitFiche(db, 1, {})->Supprimable); // the load counts sales of buyers only
    // The buyer mark is now off and the record was just announced as deletable, yet the sale is
    // still found: the deletion looks for sales whatever the mark says.
    EXPECT_EQ(SupprimeEleveur(db, 1), "Suppression impossible : cet éleveur a des achats");
    EXPECT_EQ(SupprimeEleveur(db, 2), "Suppression impossible : cet éleveur a une inscription");
    sql("UPDATE Eleveur SET Prt = -1 WHERE CodeEle = 3");
    EXPECT_EQ(SupprimeEleveur(db, 3), "Suppression impossible : cet éleveur participe à l'exposition");
    sql("UPDATE Eleveur SET Prt = 0 WHERE CodeEle = 3");
    EXPECT_EQ(SupprimeEleveur(db, 3), "");
    EXPECT_EQ(compte("Eleveur"), 2);
}

TEST_F(Regles, ThePurgeDeletesOnlyOldBreedersWithNothingAttached) {
    const QDate limite(2022, 6, 15);
    struct Cas {
        int code;
        QVariant prt, achat; // DerPrt, DerAchat
        bool participant, achatFait;
        QString lien; // "InsEnt", "Ventes" or ""
        bool purge;
    };
    const QVariant vieux("2020-01-01 00:00:00"), limiteJour("2022-06-15 00:00:00"), nul;
    // A breeder goes when both dates are before the limit or both are empty, and when he has no
    // participant mark, no purchase mark, no registration and no sale. Each case that must stay
    // breaks this in its own way.
    const Cas cas[] = {
        {1, vieux, vieux, false, false, "", true},
        {2, limiteJour, vieux, false, false, "", false}, // the limit day itself remains
        {3, nul, vieux, false, false, "", false},        // one date empty remains
        {4, nul, nul, false, false, "", true},
        {5, nul, nul, true, false, "", false}, // a participant is never deleted
        {6, vieux, vieux, true, false, "", false},
        {7, vieux, vieux, false, true, "", false},
        {8, vieux, vieux, false, false, "InsEnt", false},
        {9, vieux, vieux, false, false, "Ventes", false},
    };
    // Filled in the order of the codes, and compared as a vector, so the purge list must come in
    // that order too.
    std::vector<int> attendus;
    for (const Cas& c : cas) {
        eleveur({c.code, "E" + QString::number(c.code)});
        sql("UPDATE Eleveur SET DerPrt = ?, DerAchat = ?, Prt = ?, Achat = ? WHERE CodeEle = ?",
            {c.prt, c.achat, c.participant, c.achatFait, c.code});
        if (c.lien == "InsEnt") inscription(c.code);
        if (c.lien == "Ventes") vente(c.code, c.code);
        if (c.purge) attendus.push_back(c.code);
    }
    const std::vector<int> liste = EleveursAPurger(db, limite);
    EXPECT_EQ(liste, attendus);
    // The file changed after the question: nothing is deleted.
    sql("UPDATE Eleveur SET DerPrt = NULL, DerAchat = NULL WHERE CodeEle = 3");
    // Breeder 3 now has both dates empty and qualifies. The list the user agreed to was 1 and 4,
    // the file now gives 1, 3 and 4, and -1 says that the two differ.
    EXPECT_EQ(Purge(db, limite, liste), -1);
    EXPECT_EQ(compte("Eleveur"), 9);
    const std::vector<int> nouvelle = EleveursAPurger(db, limite);
    EXPECT_EQ(Purge(db, limite, nouvelle), static_cast<int>(nouvelle.size()));
    EXPECT_EQ(compte("Eleveur"), 9 - static_cast<int>(nouvelle.size()));
    EXPECT_TRUE(log().contains("Epuration Eleveur 3"));
    // The proposal is five years back. 2019 has no 29 February, so the date falls on the 28th and
    // not on 1 March.
    EXPECT_EQ(LimiteProposee(QDate(2024, 2, 29)), QDate(2019, 2, 28));
}

TEST_F(Regles, TheResetClearsOneFlagForAll) {
    eleveur({1, "A"});
    eleveur({2, "B"});
    sql("UPDATE Eleveur SET Mbr = -1, Tag1 = -1, Tag2 = -1");
    // The index is that of the window's reset menu: 0 member, 1 Tag1, 2 Tag2. All three flags are
    // set first so that a reset of the wrong one shows.
    RemiseAZero(db, 1);
    EXPECT_EQ(compte("Eleveur", "Tag1 = 0"), 2);
    EXPECT_EQ(compte("Eleveur", "Mbr = -1 AND Tag2 = -1"), 2);
}

// A name that is not in the file and a breeder without registration are two different answers, so
// the window can tell the user which of them it is. Neither is an error.
TEST_F(Regles, TheMemoOfARegistration) {
    eleveur({1, "Inscrit"});
    eleveur({2, "Libre"});
    inscription(1);
    EXPECT_EQ(NomsInscrits(db), QStringList({"Inscrit"}));
    EXPECT_EQ(LitMemo(db, "Personne").Etat, ChoixMemo::EleveurInconnu);
    EXPECT_EQ(LitMemo(db, "Libre").Etat, ChoixMemo::InscriptionInconnue);
    const MemoInscrit m = LitMemo(db, "Inscrit");
    ASSERT_EQ(m.Etat, ChoixMemo::Trouve);
    EXPECT_EQ(m.Texte, "");
    // An empty text means that the memo was written. The memo as read goes along with the new
    // text, and the line break must survive the way to the database and back.
    EXPECT_EQ(EcritMemo(db, m.Code, m, "Ligne 1\r\nLigne 2", "Inscrit"), "");
    EXPECT_EQ(LitMemo(db, "Inscrit").Texte, "Ligne 1\r\nLigne 2");
}

TEST_F(Regles, AMassMailOrderHoldsOneMailPerRecipient) {
    const Destinataires liste = {
        {"Dupont", "dupont@exemple.fr"}, {"Court", "a@b.c"}, {"Martin", "martin@exemple.fr"}};
    ParametresMail p = LitParametresMail("MAIL");
    EXPECT_EQ(p.Sujet, "Documents joints");
    EXPECT_EQ(p.Attente, 30);
    EXPECT_EQ(AjouteMails(liste, p, "/tmp/doc.txt"), 2);
    // The order is checked through the mailer's own reader and not as text, so the test proves
    // that the program that sends the mails can understand what was written.
    const auto ordre = mailorder::ParseOrder(ModPostRunner2::XmlOrdre());
    ASSERT_TRUE(ordre);
    ASSERT_EQ(ordre->Mails.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // One recipient per mail, and no copy to others, keeps each address from being seen by the
        // other recipients.
        ASSERT_EQ(ordre->Mails[i].Destinataires.size(), 1);
        EXPECT_TRUE(ordre->Mails[i].DestinatairesCC.isEmpty());
        EXPECT_EQ(ordre->Mails[i].PiecesJointes, QStringList({"/tmp/doc.txt"}));
    }
    EXPECT_EQ(ordre->Mails[0].Destinataires[0].Adresse, "dupont@exemple.fr");
    EXPECT_EQ(ordre->Mails[1].Destinataires[0].Nom, "Martin");
    // The settings of each root are its own.
    p.Sujet = "Juges";
    // The settings are stored under a root name. Writing those of JMAI, with their earlier state
    // as the reference, must leave those of MAIL untouched.
    EcritParametresMail("JMAI", LitParametresMail("JMAI"), p);
    EXPECT_EQ(LitParametresMail("MAIL").Sujet, "Documents joints");
    EXPECT_EQ(LitParametresMail("JMAI").Sujet, "Juges");
    EXPECT_EQ(AttenteProposee(0), 30);
    EXPECT_EQ(AttenteProposee(360), 180);
}

TEST_F(Regles, ThePrintedListWithAndWithoutThePhoneColumns) {
    // The recording backend keeps the drawing operations with their positions, so the layout can
    // be checked to the twip without a printer.
    print::RecordingBackend& rec = enregistreur();
    ModVOLYRA::NomAssociation = "Club Avicole";
    eleveur({1, "Dupont"});
    eleveur({2, "durand"});
    eleveur({3, "Martin"});
    sql("UPDATE Eleveur SET Tel = '612345678', Bureau = '0', Fax = '478000000', Adr1 = 'Rue 1', Ville = "
        "'Lyon' "
        "WHERE CodeEle = 1");
    const auto lignes = LitSelection(db, Selection{}, TriNom, " ORDER BY Nom");
    for (const bool colonnes : {false, true}) {
        OptionsListe o;
        o.Marge = "10";
        o.Bureau = o.Portable = o.Fax = colonnes;
        // The callback is asked whether to go on; true lets the list run to its end. The window
        // passes one that can answer false when the user cancels.
        ImprimeListe(lignes, o, [] { return true; });
        const print::RecordedJob& job = rec.Last();
        ASSERT_TRUE(job.ended);
        EXPECT_TRUE(job.Texts().contains("Club Avicole"));
        EXPECT_EQ(job.Texts().contains("Fax"), colonnes);
        const print::RecordedOp* nom = job.FindText("M Dupont");
        ASSERT_NE(nom, nullptr);
        // The margin of 10 mm is 567 twips, at 56.7 twips to the millimetre, and the name stands
        // 57 twips, about 1 mm, inside it.
        EXPECT_DOUBLE_EQ(nom->from.x(), 567 + 57);
        const print::RecordedOp* adresse = job.FindText("Rue 1 Lyon ");
        ASSERT_NE(adresse, nullptr);
        // The three phone columns push the address right by 7029.6 - 3627.6 = 3402 twips, which is
        // 60 mm. Without them the address must move back and not leave a gap.
        EXPECT_DOUBLE_EQ(adresse->from.x(), 567 + (colonnes ? 7029.6 : 3627.6));
        EXPECT_EQ(job.FindText("478000000") != nullptr, colonnes);
        EXPECT_EQ(job.FindText("0"), nullptr); // a lone zero is not printed
        // "d" and "D" are one group: one rule under each header line pair and one before Martin.
        int regles = 0;
        // Adds the comparison itself, 1 for a line and 0 for anything else, which counts the rules
        // drawn.
        for (const auto& op : job.ops) regles += op.kind == print::RecordedOp::Line;
        EXPECT_EQ(regles, 3);
    }
}

// The list with the longest name, address and town, every phone column and the breeder numbers,
// at the margin and space typed, printed to a PDF file: no two words cross, none leaves the page.
TEST_F(Regles, ThePrintedListKeepsTheLongestValuesWithinTheirColumns) {
    using namespace testkit::longues;
    ModVOLYRA::NomAssociation = "SOCIETE D'AVICULTURE DE SAINT-MAXIMIN-LA-SAINTE-BAUME";
    eleveur({1, "Dupont"});
    eleveur({2, "Martin"});
    Allonge(db);
    // The other phones copy Tel, so this must come after Allonge has filled it. A prefix of four
    // digits and a number of ten then load every column at once.
    sql("UPDATE Eleveur SET Ind = '9999', Bureau = Tel, Portable = Tel, Fax = Tel, NEleveur = '9999999999'");
    const auto lignes = LitSelection(db, Selection{}, TriNom, " ORDER BY Nom");
    for (const bool numeros : {false, true})
        for (const bool colonnes : {false, true}) {
            SCOPED_TRACE(QString("numbers %1, phones %2").arg(numeros).arg(colonnes).toStdString());
            ModVOLYRA::GestionNEleveur = numeros;
            OptionsListe o;
            o.Marge = "20";
            o.Espace = "5";
            o.Bureau = o.Portable = o.Fax = colonnes;
            const Lecture l =
                ImprimeEnPdf(shows + "eleveurs.pdf", [&] { ImprimeListe(lignes, o, [] { return true; }); });
            ASSERT_TRUE(l.imprime);
            // Checked only after the printing, so that even without the tools the first
            // combination has proved that the list prints. The skip leaves the whole test, not
            // just this turn of the loops.
            if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
            EXPECT_TRUE(ImprimeOuDit(l.mots, "SAINT-MAXIMIN-LA-SAINTE-BAUMEW"));
            EXPECT_EQ(l.Defauts(), "");
        }
}

} // namespace
