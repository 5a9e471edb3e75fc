// The prize list: its lines, and the document of the window read back from its file, in the
// order of the awards' list order.
#include "app/awards/frmpalmares.h"
#include "app/awards/palmares.h"
#include "app/awards/tests/fixture.h"
#include "core/common/apiini.h"
#include "core/common/globals.h"
#include "platform/ui/tests/legendes.h"
#include "platform/word/document.h"
#include "platform/word/templates.h"

#include <QCheckBox>
#include <QPushButton>

namespace awards_test {
namespace {

using namespace VolyraAwards;

TEST(Palmares, LignesDesCages) {
    LignePalmares l{12, "Excellent", "110101", "DUPONT Jean", "M.", "Grands", "Coq Doré"};
    // Turning the first flag off drops "Grands" together with its tab, so no empty column is left
    // in the line.
    EXPECT_EQ(LigneCage(l, true, true), "Cage N° 12\tGrands\tCoq Doré\tM. DUPONT Jean");
    EXPECT_EQ(LigneCage(l, false, true), "Cage N° 12\tCoq Doré\tM. DUPONT Jean");
    l.Race.clear(); // a race that is not in Animaux: its part and its tab left out
    EXPECT_EQ(LigneCage(l, false, true), "Cage N° 12\tM. DUPONT Jean");
}

TEST_F(Recompenses, LePalmaresDansLOrdreDesRecompenses) {
    // Award 2 goes ahead of award 1, the reverse of number order, so a list sorted by NRec would
    // fail below. Award 3 keeps the fixture's order of 0.
    sql("UPDATE RecompenseV3 SET Ordre = 2 WHERE NRec = 1");
    sql("UPDATE RecompenseV3 SET Ordre = 1 WHERE NRec = 2");
    // Both name parts make up the race, "Coq" and "Doré" giving "Coq Doré", but a second part of
    // "x" is left out: "Poule" stands alone.
    sql("UPDATE Animaux SET Nom = 'Coq', Nom2 = 'Doré' WHERE CodeAni = '120202'");
    sql("UPDATE Animaux SET Nom = 'Poule', Nom2 = 'x' WHERE CodeAni = '110101'");
    sql("UPDATE Eleveur SET Pol = 'M.'");
    cage(1, 1, 1);
    cage(2, 2, 2, "120202");
    cage(1, 3, 2);
    cage(2, 4, 3); // order 0: not listed
    // Written before the window is built, which must come up with this path in FichierModele.
    const QString modele = MonDossierJob + word::TemplateFileName(word::TemplateKind::PrizeList);
    word::WriteTemplate(word::TemplateKind::PrizeList, modele);

    Palmares w;
    w.show();
    EXPECT_EQ(w.FichierModele, modele);
    EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList());
    QString montre;
    w.MontreDocument = [&](const QString& c) { montre = c; };
    // No box is ticked yet: the run stops at the message and returns no path.
    EXPECT_EQ(w.CmdOK_Click(), "");
    EXPECT_EQ(boites().last(), "Au moins un choix obligatoire");
    w.ChkRace->setChecked(true);
    const QString doc = w.CmdOK_Click();
    ASSERT_FALSE(doc.isEmpty());
    EXPECT_EQ(montre, doc);
    // Empty paragraphs are skipped here, so this comparison can't see a stray bullet; the checks
    // on the unfiltered list below do.
    std::vector<std::pair<QString, QString>> vu;
    for (const word::Paragraph& p : word::Document::Open(doc).Paragraphs())
        if (!p.text.isEmpty()) vu.emplace_back(p.styleName, p.text);
    // Under "Excellent" cage 3 comes before cage 2, so cage number doesn't decide the order there;
    // cage 3 has the lower race code and breeder number.
    const std::vector<std::pair<QString, QString>> attendu{
        {"Titre 1", "Excellent"},
        {"Liste à puces", "Cage N° 3\tPoule\tM. Eleveur 1"},
        {"Liste à puces", "Cage N° 2\tCoq Doré\tM. Eleveur 2"},
        {"Titre 1", "Très bon"},
        {"Liste à puces", "Cage N° 1\tPoule\tM. Eleveur 1"}};
    EXPECT_EQ(vu, attendu);
    // The list ends on its last cage, not on an empty bullet after it.
    const QList<word::Paragraph> tous = word::Document::Open(doc).Paragraphs();
    ASSERT_FALSE(tous.isEmpty());
    EXPECT_EQ(tous.last().text, "Cage N° 1\tPoule\tM. Eleveur 1");
    for (const word::Paragraph& p : tous)
        EXPECT_FALSE(p.text.isEmpty() && p.styleName == "Liste à puces") << "an empty bullet";
    w.close();
    // The ticked box is kept as true and the untouched one as false; the second window below
    // starts from these rows.
    EXPECT_TRUE(ligne(path, "PM", "PlmNRace", "On").toBool());
    EXPECT_FALSE(ligne(path, "PM", "PlmNCat", "On").toBool());

    // With each order at 0 no award is listed. The restored race choice takes the run past the "Au
    // moins un choix" message, so it ends on the one for an empty list.
    sql("UPDATE RecompenseV3 SET Ordre = 0");
    Palmares v;
    EXPECT_TRUE(v.ChkRace->isChecked());
    EXPECT_EQ(v.CmdOK_Click(), "");
    EXPECT_EQ(boites().last(), QString::fromUtf8("Aucune récompense dans ce palmarès"));
}

} // namespace
} // namespace awards_test
