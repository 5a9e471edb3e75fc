// The hall board offscreen: its settings read at load without writing, stored at each change,
// the display time in minutes honoured, and the pages of the cages for sale over a cycle.
#include "app/sales/frmavendre.h"
#include "app/sales/tests/fixture.h"
#include "platform/ui/tests/legendes.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

namespace {

using namespace VolyraSales;

class Tableau : public VenteTest {};

TEST_F(Tableau, SettingsAndTiming) {
    frmAVendre f;
    f.show();
    EXPECT_TRUE(f.OPtAgr[2]->isChecked());
    EXPECT_EQ(f.Taille.hauteurMm, 10);
    EXPECT_EQ(f.Timer1.interval(), 10000);
    EXPECT_EQ(f.LblTime->text(), "10 secondes");
    EXPECT_EQ(compte("Tables", "Pos = 'PM' AND Arg IN ('AVSec', 'AVTime', 'AVSize')"), 0);
    EXPECT_EQ(ui::test::LegendesCoupees(&f), QStringList());
    f.OptTime[1]->setChecked(true);
    f.OptTime_Click(1);
    f.HsTime->setValue(2);
    EXPECT_EQ(f.Timer1.interval(), 120000);
    EXPECT_EQ(f.LblTime->text(), "2 minutes");
    EXPECT_EQ(ligne(path, "PM", "AVTime", "Nbr").toInt(), 2);
    EXPECT_EQ(ligne(path, "PM", "AVSec", "On").toInt(), 0);
    f.OPtAgr[4]->setChecked(true);
    f.OPtAgr_Click(4);
    EXPECT_TRUE(f.Pic1->isVisible()); // the board at once, in the new size
    EXPECT_EQ(ligne(path, "PM", "AVSize", "Nbr").toInt(), 4);
    f.Pic1_Click();
    EXPECT_TRUE(f.FrameAgr->isVisible());
    frmAVendre g;
    EXPECT_EQ(g.Timer1.interval(), 120000);
    EXPECT_TRUE(g.OPtAgr[4]->isChecked());
}

TEST_F(Tableau, PagesOverACycle) {
    for (int i = 0; i < 60; ++i) cage(1, 100 + i, 100 + i, 10, "1");
    ecrit("PM", "AVSize", 4); // the largest cells: several pages
    frmAVendre f;
    f.show();
    f.CmdOK_Click();
    const int parPage = f.Plan.parPage;
    ASSERT_GT(parPage, 0);
    const int n = 65; // cages 1 to 5 and 100 to 159
    ASSERT_LT(parPage, n);
    std::vector<int32_t> vues = f.CagesPage;
    EXPECT_TRUE(f.Titre.endsWith(QStringLiteral(" - 1/%1").arg(f.NbrPages))) << f.Titre.toStdString();
    sql("UPDATE InsDet SET Vendu = -1 WHERE NCage = 159"); // sold during the cycle: still shown
    for (int p = 2; p <= f.NbrPages; ++p) {
        f.Timer1_Timer();
        vues.insert(vues.end(), f.CagesPage.begin(), f.CagesPage.end());
    }
    EXPECT_EQ(static_cast<int>(vues.size()), n);
    EXPECT_EQ(vues.back(), 159);
    f.Timer1_Timer();
    EXPECT_EQ(f.PageCourante, 1);
    EXPECT_EQ(f.CagesPage.front(), 1);
    // Out of full screen it draws nothing.
    f.setWindowState(Qt::WindowNoState);
    f.Timer1_Timer();
    EXPECT_TRUE(f.CagesPage.empty());
    f.setWindowState(Qt::WindowMaximized);
    sql("UPDATE InsDet SET Vendu = -1");
    for (int p = 0; p < 5; ++p) f.Timer1_Timer();
    EXPECT_TRUE(f.Titre.isEmpty());
    EXPECT_TRUE(f.CagesPage.empty());
}

} // namespace
