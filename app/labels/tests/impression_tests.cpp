/*
 * Prints cheques to the recording printer and checks the pages, texts and places that were
 * recorded. The fixture builds the default cheque layout and three lines, which Imprime_Cheques
 * prints over a range and ImprimeSelection prints and then removes from the list. A run asks for
 * its printer through the dialogs, so a test queues the answer first and reads the last job
 * afterwards. PrintLigne is also tested alone; it measures in the printer's current font, which
 * must therefore be set before the call.
 */
#include "app/labels/impression.h"

#include "app/labels/tests/fixture.h"
#include "core/app/monnaie.h"
#include "platform/print/printer.h"

#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

using namespace Voly_Eti;

namespace {

// Holds one cheque a page with margins of 5 and 10 mm. Its label size is left unset here; the test
// about the right edge fills it in.
class Impression : public ImpressionEtiquettes {
protected:
    Modele cheque;
    std::vector<Champ> champs;
    // A fixed day, so that the printed date does not change with the day of the run.
    const QDate jour{2026, 12, 15};
    std::vector<Liste_Etiq::LigneCheque> lignes;

    // The base SetUp comes first: layout() needs the open show to create and read the rows.
    void SetUp() override {
        ImpressionEtiquettes::SetUp();
        champs = layout("6", "CHEQU");
        cheque.MarGauche = 5;
        cheque.MarHaut = 10;
        cheque.NbrLar = cheque.NbrHaut = 1;
        lignes = {{"ALAIN", dao::Currency::fromDouble(12.5)},
                  {"BEA", dao::Currency::fromDouble(1981.05)},
                  {"ZOE", dao::Currency::fromInt(3)}};
    }
    // Confirms the next printer dialog.
    void imprimante() { dialogs.AnswerPrinter(ui::PrinterChoice{}); }
    // Makes Arial the printer's font at the given size, so that widths measured in the test and by
    // PrintLigne agree.
    void police(int taille = 12) {
        Champ c;
        c.Police = "Arial";
        c.Size = taille;
        PoliceChamp(c);
    }
};

TEST_F(Impression, ThreeChequesOnThreePagesAtTheirPlaces) {
    imprimante();
    // The range counts from 1 and includes both ends: 1, 3 prints the three lines, and 2, 2
    // further down prints BEA alone.
    ASSERT_TRUE(Liste_Etiq::Imprime_Cheques(lignes, 1, 3, cheque, champs, jour));
    const print::RecordedJob job = enregistreur().Last();
    EXPECT_EQ(job.PageCount(), 3);
    EXPECT_TRUE(job.ended);
    const QLocale l;
    const QString figures = ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(1981.05), 2);
    EXPECT_TRUE(job.Texts(2).contains(figures));
    EXPECT_TRUE(job.Texts(2).contains("BEA"));
    EXPECT_EQ(job.Texts().filter(l.toString(jour, QLocale::ShortFormat)).size(), 3);
    const print::RecordedOp* ordre = job.FindText("ALAIN");
    ASSERT_TRUE(ordre);
    // Ordre: PosL 8, PosH 33 on the first label of the sheet.
    EXPECT_NEAR(ordre->from.x(), Twips(5 + 8), 0.5);
    // The place is the one its constant names: without one, no lone full stop on the cheques.
    EXPECT_FALSE(job.Texts().contains(".")) << job.Texts().join(" | ").toStdString();
}

// A place named by a constant of one character is not printed either, since that constant is not.
TEST_F(Impression, APlaceWithoutItsNamePrintsNothing) {
    for (Champ& c : champs)
        if (c.Seq == 4) c.Constante = "X";
    imprimante();
    ASSERT_TRUE(Liste_Etiq::Imprime_Cheques(lignes, 1, 1, cheque, champs, jour));
    const print::RecordedJob job = enregistreur().Last();
    EXPECT_TRUE(job.Texts().contains("ALAIN"));
    EXPECT_FALSE(job.Texts().contains(".")) << job.Texts().join(" | ").toStdString();
}

TEST_F(Impression, WordsAreFittedAndTheirConstantNeverPrinted) {
    // By their Seq, 1 is the amount in words, 3 the date and 4 the place. A longer constant on the
    // place does print, followed by the full stop, whereas the one on the words must not.
    for (Champ& c : champs) {
        if (c.Seq == 1) c.Constante = "Somme de";
        if (c.Seq == 4) c.Constante = "Fait à ";
        if (c.Seq == 3) c.Aff = false;
    }
    imprimante();
    ASSERT_TRUE(Liste_Etiq::Imprime_Cheques(lignes, 2, 2, cheque, champs, jour));
    const print::RecordedJob job = enregistreur().Last();
    // Set again after the run, because the expected lines are cut here by PrintLigne itself: they
    // match the job's only with the same font and the same width of 100 mm.
    police();
    const QStringList mots =
        PrintLigne(ModVOLYRA::MontantEnLettres(1981.05), Twips(100)).split(QStringLiteral("\r\n"));
    for (const QString& ligne : mots) EXPECT_TRUE(job.Texts().contains(ligne)) << ligne.toStdString();
    EXPECT_TRUE(job.Texts().filter("Somme de").isEmpty());
    EXPECT_TRUE(job.Texts().contains("Fait à ."));
    EXPECT_TRUE(job.Texts().filter(QLocale().toString(jour, QLocale::ShortFormat)).isEmpty());
}

TEST_F(Impression, CancelledDialogPrintsNothingAndKeepsTheSelection) {
    const size_t jobs = enregistreur().Jobs().size();
    dialogs.Cancel();
    // The count of 0 tells the caller that nothing was printed, so the lines must stay in the
    // list.
    EXPECT_EQ(Liste_Etiq::ImprimeSelection(lignes, Liste_Etiq::BlocSelection(3, 2), cheque, champs, jour), 0);
    EXPECT_EQ(enregistreur().Jobs().size(), jobs);
    EXPECT_EQ(lignes.size(), 3u);
}

TEST_F(Impression, SelectionUpwardsPrintsAndRemovesOnlyItsLines) {
    imprimante();
    EXPECT_EQ(Liste_Etiq::ImprimeSelection(lignes, Liste_Etiq::BlocSelection(3, 2), cheque, champs, jour), 2);
    const print::RecordedJob job = enregistreur().Last();
    EXPECT_EQ(job.PageCount(), 2);
    EXPECT_TRUE(job.Texts(1).contains("BEA"));
    EXPECT_TRUE(job.Texts(2).contains("ZOE"));
    ASSERT_EQ(lignes.size(), 1u);
    EXPECT_EQ(lignes[0].Nom, "ALAIN");
}

TEST_F(Impression, PrintLigneFitsOrCutsOnce) {
    police();
    const print::Printer& p = print::printer();
    const QString court = "  Deux mots ";
    // The fit is judged on the trimmed text, but the text comes back with its spaces. The added 1
    // makes up for the decimals lost in the cast.
    EXPECT_EQ(PrintLigne(court, static_cast<long>(p.TextWidth("Deux mots")) + 1), court);
    const QString exact = "Deux mots";
    // A trimmed width up to the field width fits.
    EXPECT_EQ(PrintLigne(exact, static_cast<long>(std::ceil(p.TextWidth(exact)))), exact);
    // Room for the first three words: the cut falls at a space and the longer remainder goes whole
    // on the second line. When a text is cut its leading spaces are dropped.
    const long largeur = static_cast<long>(p.TextWidth("Mille neuf cents")) + 1;
    EXPECT_EQ(PrintLigne("Mille neuf cents quatre-vingt-un Euros", largeur),
              "Mille neuf cents\r\nquatre-vingt-un Euros");
    EXPECT_EQ(PrintLigne("  Mille neuf cents quatre-vingt-un Euros", largeur),
              "Mille neuf cents\r\nquatre-vingt-un Euros");
}

TEST_F(Impression, PrintLigneReportsWhatItCannotPrint) {
    police();
    EXPECT_EQ(PrintLigne("abc", 0), "ERREUR");
    // A single word offers no place to cut, so the result is empty and a box names the value and
    // the width.
    EXPECT_EQ(PrintLigne("Anticonstitutionnellement", 100), "");
    const QStringList b = boites();
    ASSERT_EQ(b.size(), 2);
    EXPECT_EQ(b[0], "La longueur de ce champs ne peux etre à zéro");
    EXPECT_TRUE(b[1].startsWith("PrintLigne impossible d'imprimer cette valeur dans cette longueur\r\nValeur="
                                "Anticonstitutionnellement\r\nLongueur="));
}

} // namespace

// The amount in figures placed where it has no room for all its digits (by the label's right
// edge) prints nothing rather than a part that reads as another amount; the other fields print.
TEST_F(Impression, AnAmountWithoutRoomForItsDigitsPrintsNothingOfThem) {
    // The right edge is known only with a label size: at PosL 170 on a width of 175 the figures
    // have 5 mm.
    cheque.Largeur = 175;
    cheque.Hauteur = 80;
    for (Champ& c : champs)
        if (c.Seq == 0) c.PosL = 170;
    // The run asks first, naming the figures that would print nothing; answered Non, nothing prints.
    const size_t travaux = enregistreur().Jobs().size();
    dialogs.Answer(ui::vbNo);
    EXPECT_FALSE(Liste_Etiq::Imprime_Cheques(lignes, 2, 2, cheque, champs, jour));
    EXPECT_EQ(enregistreur().Jobs().size(), travaux);
    dialogs.Answer(ui::vbYes);
    imprimante();
    ASSERT_TRUE(Liste_Etiq::Imprime_Cheques(lignes, 2, 2, cheque, champs, jour));
    // The list covers both runs: the question answered Non, the same one answered Oui, then the
    // choice of printer, which comes after the warning.
    const std::vector<ui::Question> q = dialogs.Asked();
    ASSERT_EQ(q.size(), 3u);
    for (size_t i : {0u, 1u}) {
        EXPECT_TRUE(q[i].text.contains(QStringLiteral("Rien d'imprimé : ")) &&
                    q[i].text.endsWith(QStringLiteral("Imprimer quand même ?")))
            << q[i].text.toStdString();
    }
    EXPECT_EQ(q[2].kind, ui::Question::ChoosePrinter);
    const QStringList textes = enregistreur().Last().Texts();
    EXPECT_TRUE(textes.contains("BEA"));
    const QString figures = ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(1981.05), 2);
    // No printed text may be the beginning of the amount, such as its first digits. Empty texts
    // are left out, since any string starts with an empty one.
    for (const QString& t : textes)
        EXPECT_FALSE(!t.isEmpty() && figures.startsWith(t.trimmed())) << t.toStdString();
    // The check asked directly, with the values of the same cheque, reports one field, and rien
    // says that nothing of it prints.
    const std::vector<ChampCoupe> coupes =
        ChampsCoupes(cheque, PosesCheque(champs, ValeursDuCheque(dao::Currency::fromDouble(1981.05), "BEA",
                                                                 jour, QStringLiteral("."))));
    ASSERT_EQ(coupes.size(), 1u);
    EXPECT_TRUE(coupes[0].rien);
}
