// The printed invoice on the recording printer: its geometry, its lines and rings, the totals per
// payment mode in their order, an invoice of annexes only, one job per copy, and the column widths
// that "Sauver" checks and stores.
#include "app/sales/impression.h"
#include "app/sales/tests/fixture.h"
#include "app/sales/ventes.h"
#include "core/app/tables.h"
#include "core/testkit/longues.h"
#include "platform/print/tests/pdfwords.h"

namespace {

using namespace VolyraSales;

class Facture : public VenteTest {
protected:
    MiseEnPage mise;
    void SetUp() override {
        VenteTest::SetUp();
        mise.colonnes = {"15", "72", "61", "29"};
        mise.acheteur = "M. ACHETEUR Marc\r\n1 rue des Lilas\r\n\r\n69000 Lyon\r\nFrance";
        mise.texteF2 = "Merci de votre achat";
        ModVOLYRA::NomAssociation = "Club avicole";
        enregistreur();
    }
    int16_t vend(int ncage, double prv, int nfacture, const QString& paiement,
                 std::vector<int32_t> bagues = {}) {
        SaisieVente s;
        s.ncage = ncage;
        s.prv = dao::Currency::fromDouble(prv);
        s.facteur = 1.2;
        s.codeAch = 10;
        s.paiement = paiement;
        s.nfacture = static_cast<int16_t>(nfacture);
        s.baguesCochees = std::move(bagues);
        const BilanVente b = EnregistreVente(db, s);
        EXPECT_EQ(b.refus, RefusVente::Aucun) << b.raison.toStdString();
        return b.nfacture;
    }
    const print::RecordedOp* texte(const print::RecordedJob& j, const QString& t) {
        const print::RecordedOp* op = j.FindText(t);
        EXPECT_TRUE(op) << t.toStdString() << " in " << j.Texts().join(" | ").toStdString();
        return op;
    }
};

TEST_F(Facture, GeometryWithTheDefaultWidths) {
    const Geometrie g = CalculeGeometrie({"15", "72", "61", "29"}, 0);
    EXPECT_EQ(std::vector<long>(g.c, g.c + 4), (std::vector<long>{2, 17, 89, 150}));
    EXPECT_EQ(std::vector<long>({g.xDroite, g.s1, g.s2, g.s3, g.l2}),
              (std::vector<long>{10032, 850, 4931, 8388, 4081}));
    // A decimal comma ends the printed width.
    EXPECT_EQ(CalculeGeometrie({"15,5", "72", "61", "29"}, 0).w[0], 15);
}

TEST_F(Facture, ColumnsLinesRingsAndTotalsPerModeInTheirOrder) {
    const int16_t n = vend(1, 25, 0, "E");
    vend(4, 10, n, "C", {bague4b});
    ASSERT_EQ(EnregistreAnnexe(db, {n, 10, 1, 3, "R"}), "");
    // Cancelled lines are not printed.
    sql("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, CodeAch, BagueID) VALUES (2, "
        "'VA', "
        "'2026-01-01 10:00:00', 'A', 99, ?, 10, 0)",
        {n});
    ASSERT_TRUE(ImprimeFacture(db, n, mise));
    ASSERT_EQ(enregistreur().Jobs().size(), 1u);
    const print::RecordedJob& j = enregistreur().Last();
    EXPECT_EQ(j.setup.title, "Facture 42");
    EXPECT_TRUE(j.ended);
    EXPECT_EQ(j.PageCount(), 1);
    const QStringList t = j.Texts();
    for (const char* attendu :
         {"Club avicole", "Facture N° 42", "M. ACHETEUR Marc", "Cage", "Race . Variété", "Lots", "Prix",
          "Coq Gaulois", "Simple", "Identification : FR-1a", "Identification : FR-1b",
          "Identification : FR-4b", "Carton", "Merci de votre achat"})
        texte(j, QString::fromUtf8(attendu));
    EXPECT_FALSE(t.contains("Identification : FR-4a"));
    EXPECT_FALSE(t.contains(TexteMonnaie(dao::Currency::fromInt(99))));
    // Columns at M + C mm: the cage number at 2 mm, the race at 17, the type at 89.
    const print::RecordedOp* race = texte(j, "Coq Gaulois");
    ASSERT_TRUE(race);
    EXPECT_NEAR(race->from.x(), 17 * 56.68, 1);
    EXPECT_NEAR(texte(j, "Simple")->from.x(), 89 * 56.68, 1);
    // Totals in the order Cheques, Especes, Retenue, with their amounts; no line for Autres.
    const qsizetype c = t.indexOf("Total Cheques"), e = t.indexOf("Total Especes"),
                    r = t.indexOf("Total Retenue");
    ASSERT_GE(c, 0);
    EXPECT_LT(c, e);
    EXPECT_LT(e, r);
    EXPECT_FALSE(t.contains("Total Autres"));
    EXPECT_EQ(t[c + 1], TexteMonnaie(dao::Currency::fromInt(12)));
    EXPECT_EQ(t[e + 1], TexteMonnaie(dao::Currency::fromInt(30)));
    EXPECT_EQ(t[r + 1], TexteMonnaie(dao::Currency::fromDouble(7.5)));
    // An amount ends 55 twips left of the frame's right edge.
    const print::RecordedOp* total = &j.ops[0];
    for (const print::RecordedOp& op : j.ops)
        if (op.kind == print::RecordedOp::Text && op.text == t[c + 1]) total = &op;
    EXPECT_LT(total->from.x(), 10032 - 55);
}

// At the show's left margin of 0 the invoice stands inside the printable area of the page (a PDF
// page keeps a printer's border of 12 points), its columns counted from that edge, and the label
// of a total starts where the third column's texts start, clear of the separator before it.
TEST_F(Facture, AtAMarginOf0TheInvoiceStandsInsideThePrintableArea) {
    ModVOLYRA::MargeGauche = 0;
    const int16_t n = vend(1, 25, 0, "E");
    ASSERT_TRUE(ImprimeFacture(db, n, mise));
    const print::RecordedOp* total = texte(enregistreur().Last(), "Total Especes");
    ASSERT_TRUE(total);
    EXPECT_NEAR(total->from.x(), 89 * 56.68, 1);

    const QString path = shows + "facture.pdf";
    std::unique_ptr<print::Backend> avant = print::printer().ExchangeBackend(print::PdfFile(path));
    const bool imprimee = ImprimeFacture(db, n, mise);
    print::printer().ExchangeBackend(std::move(avant));
    ASSERT_TRUE(imprimee);
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
    const std::vector<pdfwords::Word> mots = pdfwords::Words(path);
    ASSERT_FALSE(mots.empty());
    for (const pdfwords::Word& w : mots) EXPECT_GE(w.box.left(), 12 - 0.1) << w.text.toStdString();
    const pdfwords::Word* cage = pdfwords::Find(mots, "Cage");
    const pdfwords::Word* libelle = pdfwords::Find(mots, "Total");
    ASSERT_TRUE(cage && libelle);
    EXPECT_NEAR(cage->box.left(), 12 + 2 * 72 / 25.4, 0.5);
    // The separator S2 stands at 4931 twips from the printable edge.
    EXPECT_GT(libelle->box.left(), 12 + 4931 / 20.0 + 2);
}

// An invoice of the longest races, cage type, rings and annex item at the largest prices, with
// the seller's whole line and a long buyer, at the default widths and at narrow ones, printed to
// a PDF file: no two words cross and none leaves the page.
TEST_F(Facture, TheLongestValuesStayWithinTheirColumns) {
    using namespace testkit::longues;
    Allonge(db);
    ModVOLYRA::NomAssociation = "SOCIETE D'AVICULTURE DE SAINT-MAXIMIN-LA-SAINTE-BAUME";
    mise.texteLT = "SOCIETE D'AVICULTURE DE SAINT-MAXIMIN-LA-SAINTE-BAUME\r\n" + Adresse1;
    sql("UPDATE Bague SET NBague = ?", {Bague});
    sql("UPDATE Emballage SET NomEmb = substr(?, 1, 30 - length(CodeEmb)) || CodeEmb", {Nom});
    sql("UPDATE Eleveur SET Mail = 'wambrechies.montmorency@exemple.fr'");
    for (const char* arg : {"FACT_VEND", "FACT_VADR", "FACT_VMAI", "FACT_VTEL"})
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr, [On]) VALUES ('PG', ?, 'Vendeur :', 0, -1)", {arg});
    const int16_t n = vend(1, 83333.33, 0, "E");
    vend(4, 83333.33, n, "C", {bague4b});
    vend(4, 83333.33, n, "C", {bague4c});
    ASSERT_EQ(EnregistreAnnexe(db, {n, 10, 12, 999, "R"}), "");
    mise.acheteur =
        Nom + "\r\n" + Adresse1 + "\r\n" + Adresse2 + "\r\n" + CodePostal + " " + Ville + "\r\n" + Pays;
    ModVOLYRA::MargeGauche = 20;
    for (const std::array<QString, 4>& colonnes :
         {std::array<QString, 4>{"15", "72", "61", "29"}, std::array<QString, 4>{"8", "40", "20", "20"}}) {
        SCOPED_TRACE(colonnes[1].toStdString());
        mise.colonnes = colonnes;
        const Lecture l =
            ImprimeEnPdf(shows + "facture.pdf", [&] { ASSERT_TRUE(ImprimeFacture(db, n, mise)); });
        ASSERT_TRUE(l.imprime);
        if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
        EXPECT_TRUE(ImprimeOuDit(l.mots, "FR-2026-AB-123456789"));
        EXPECT_EQ(l.Defauts(), "");
    }
}

TEST_F(Facture, AnInvoiceOfAnnexesOnlyIsPrinted) {
    const int16_t n = vend(1, 25, 0, "E");
    ASSERT_EQ(EnregistreAnnexe(db, {n, 10, 12, 2, "E"}), "");
    sql("UPDATE Ventes SET TypeVente = 'VA'");
    ASSERT_TRUE(ImprimeFacture(db, n, mise));
    texte(enregistreur().Last(), "Caisse bois");
    texte(enregistreur().Last(), "Total Especes");
    sql("UPDATE VenteEmballage SET TypeVente = 'VA'");
    EXPECT_FALSE(ImprimeFacture(db, n, mise));
    EXPECT_EQ(enregistreur().Jobs().size(), 1u);
    EXPECT_EQ(TexteFactureVide(n), "Aucune cage encore en vente sur cette facture : 42");
}

TEST_F(Facture, OneJobPerCopyAndOneBelowOne) {
    const int16_t n = vend(1, 25, 0, "E");
    for (const auto& [copies, jobs] : {std::pair{3, 3}, std::pair{0, 1}, std::pair{-2, 1}}) {
        const size_t avant = enregistreur().Jobs().size();
        EXPECT_EQ(ImprimeCopies(db, n, mise, copies), jobs);
        ASSERT_EQ(enregistreur().Jobs().size(), avant + static_cast<size_t>(jobs)) << copies;
        for (size_t i = avant; i < enregistreur().Jobs().size(); ++i)
            EXPECT_EQ(enregistreur().Jobs()[i].setup.title, "Facture 42");
    }
}

TEST_F(Facture, ALongInvoiceRunsOverPagesWithItsTotalsOnTheLast) {
    for (int i = 0; i < 40; ++i) cage(1, 10 + i, 100 + i, 10, "1");
    const int16_t n = vend(100, 10, 0, "E");
    for (int i = 1; i < 40; ++i) vend(100 + i, 10, n, "E");
    ASSERT_TRUE(ImprimeFacture(db, n, mise));
    const print::RecordedJob& j = enregistreur().Last();
    ASSERT_GT(j.PageCount(), 1);
    EXPECT_EQ(j.Texts().count("Facture N° 42"), j.PageCount());
    EXPECT_EQ(j.Texts().count("Merci de votre achat"), j.PageCount());
    EXPECT_EQ(j.Texts().count("Total Especes"), 1);
    EXPECT_TRUE(j.Texts(j.PageCount()).contains("Total Especes"));
}

TEST_F(Facture, TheColumnWidths) {
    ModVOLYRA::ReglagesCharges charges;
    std::array<QString, 4> c = {"15", "72", "9", "29"};
    EXPECT_EQ(SauveColonnes(charges, c, 0, 11900), "La colonne 3 est trop petite");
    c = {"15", "abc", "61", "29"};
    EXPECT_EQ(SauveColonnes(charges, c, 0, 11900), "La colonne 2 est trop petite");
    EXPECT_EQ(c[1], "0");
    c = {"40", "80", "61", "29"};
    EXPECT_EQ(SauveColonnes(charges, c, 20, 203 * 56.68),
              "Le total 230 est plus grand que la largeur de la feuille 203");
    EXPECT_TRUE(ligne(path, "PM", "LARCOLFAC0", "Nbr").isNull());
    c = {"15,5", "72", "61", "29"};
    EXPECT_EQ(SauveColonnes(charges, c, 0, 11900), "");
    EXPECT_EQ(ligne(path, "PM", "LARCOLFAC0", "Nbr").toDouble(), 15.5);
    EXPECT_EQ(TotalColonnes({"15,5", "72", "61", "29", "0"}), 178);
}

} // namespace
