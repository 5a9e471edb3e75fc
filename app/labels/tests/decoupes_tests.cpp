// Label sheets and cheque forms on their die-cuts: printed through every route a secretary has (the
// print dialog's PDF file, the system printer's own PDF file, a real printer queue) and read back
// from the PDF, each field must stand, across and down, where the sheet maker's margins, the labels
// and gaps before it and its place on the label put it.
#include "app/labels/adresses.h"
#include "app/labels/caisses.h"
#include "app/labels/impression.h"
#include "app/labels/tests/fixture.h"
#include "core/app/impression.h"
#include "platform/print/printer.h"
#include "platform/print/tests/cupsqueue.h"
#include "platform/print/tests/pdfwords.h"

#include <QLineF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace Voly_Eti;

namespace {

constexpr double PointsParMm = 72.0 / 25.4;
constexpr double Tolerance = 0.5; // millimetres

// The field at (posL, posH) of the n-th label (from 0) of a sheet, in millimetres from the paper's
// corner.
QPointF Attendu(const Modele& m, int n, int posL, int posH) {
    const int c = n % m.NbrLar, r = n / m.NbrLar;
    return {m.MarGauche + c * (m.Largeur + m.EspLar) + posL, m.MarHaut + r * (m.Hauteur + m.EspHaut) + posH};
}

// The die-cut of the n-th label, in millimetres.
QRectF Decoupe(const Modele& m, int n) {
    const QPointF coin = Attendu(m, n, 0, 0);
    return {coin.x(), coin.y(), m.Largeur, m.Hauteur};
}

enum class Route { Dialogue, FichierImprimante, File };

} // namespace

class Decoupes : public ImpressionEtiquettes {
protected:
    QTemporaryDir dossier;
    Modele l7163;  // the first model of a show: 2 × 7, 99,1 × 38,1 mm, margins 4,65 and 15,15 mm
    Modele pleine; // 3 × 8 labels of 70 × 37 mm over the whole A4 sheet, margins 0
    Modele cheque; // the cheque form as the label window makes it
    std::vector<Champ> champsCage, champsAdresse, champsCaisse, champsCheque;

    enum class Genre { Cages, Adresses, Caisses, Cheque };
    // A sheet to print: its model and layout, how many labels (the first sheet), and the words
    // whose places are read back, each with the field it starts.
    struct Feuille {
        const char* nom;
        Genre genre;
        Modele Decoupes::*modele;
        std::vector<Champ> Decoupes::*champs;
        int etiquettes;
        std::vector<std::pair<QString, int>> mots;
    };

    void SetUp() override {
        ImpressionEtiquettes::SetUp();
        l7163 = LitModele(db, "L7163").value_or(Modele{});
        pleine = {.Code = "P370", .Nom = "", .Largeur = 70, .Hauteur = 37, .NbrLar = 3, .NbrHaut = 8};
        cheque = {.Code = "CHEQU",
                  .Nom = "",
                  .Largeur = 175,
                  .Hauteur = 80,
                  .NbrLar = 1,
                  .NbrHaut = 1,
                  .MarGauche = 5,
                  .MarHaut = 5};
        champsCage = layout("1", "L7163");
        champsCage[3].PosL = 28; // the price inside a 70 mm label
        champsAdresse = layout("2", "L7163");
        // An address field prints its constant, a blank and the value: with a constant of its
        // own, the first word stands at the field's place.
        champsAdresse[0].Constante = "A:";
        champsAdresse[1].Constante = "B:";
        champsCaisse = layout("4", "L7163");
        champsCheque = layout("6", "CHEQU");
    }

    // Prints `travail` through the route (a queue's file is written by the queue itself).
    void imprime(Route route, const QString& pdf, const std::function<void()>& travail) {
        ui::PrinterChoice choix;
        if (route == Route::Dialogue) choix.outputFile = pdf;
        if (route == Route::FichierImprimante) print::printer().SetBackend(print::SystemPrinterToFile(pdf));
        if (route == Route::File) print::printer().SetBackend(print::SystemPrinter(cupsqueue::QueueName));
        dialogs.AnswerPrinter(choix);
        travail();
        EXPECT_EQ(dialogs.Asked().size(), 1u) << dialogs.Texts().join(" | ").toStdString();
        dialogs.Clear();
    }

    // The print run of the sheet, as the preview list starts it.
    std::function<void()> travail(const Feuille& f) {
        return [this, &f] {
            const Modele& m = this->*f.modele;
            const std::vector<Champ>& champs = this->*f.champs;
            std::vector<QStringList> lignes;
            for (int i = 1; i <= f.etiquettes; ++i) {
                QStringList cage(14);
                cage[0] = QString::number(i);
                cage[2] = "Coq";
                cage[3] = "12,00 €";
                const QString nom = QStringLiteral("M. N%1").arg(i);
                lignes.push_back(
                    f.genre == Genre::Cages ? cage
                    : f.genre == Genre::Caisses
                        ? QStringList{"1", nom, "M. CHEF", "1 rue", "", "75001", "Paris", "", "0102030405"}
                        : QStringList{nom, "1 rue", "", "75001", "Paris", ""});
            }
            switch (f.genre) {
            case Genre::Cages:
                EXPECT_EQ(Print_Detail_Cage2(lignes, m, champs, {}), f.etiquettes);
                break;
            case Genre::Adresses:
                EXPECT_EQ(Print_Adresse2(lignes, m, champs), f.etiquettes);
                break;
            case Genre::Caisses:
                EXPECT_EQ(Print_Caisse2(lignes, m, champs), f.etiquettes);
                break;
            case Genre::Cheque:
                EXPECT_TRUE(Liste_Etiq::Imprime_Cheques({{"ALAIN", dao::Currency::fromDouble(36.7)}}, 1, 1, m,
                                                        champs, QDate(2026, 12, 16)));
                break;
            }
        };
    }

    static std::vector<Feuille> feuilles() {
        return {
            {"L7163, cage labels",
             Genre::Cages,
             &Decoupes::l7163,
             &Decoupes::champsCage,
             14,
             {{"N°", 0}, {"Coq", 2}}},
            {"3 x 70 mm without margins, cage labels",
             Genre::Cages,
             &Decoupes::pleine,
             &Decoupes::champsCage,
             24,
             {{"N°", 0}, {"Coq", 2}}},
            {"L7163, breeders' address labels",
             Genre::Adresses,
             &Decoupes::l7163,
             &Decoupes::champsAdresse,
             14,
             {{"A:", 0}, {"B:", 1}}},
            {"L7163, crate labels",
             Genre::Caisses,
             &Decoupes::l7163,
             &Decoupes::champsCaisse,
             14,
             {{"Destinataire", 0}, {"Responsable", 2}, {"Tél", 9}}},
            {"return cheque", Genre::Cheque, &Decoupes::cheque, &Decoupes::champsCheque, 1, {{"ALAIN", 2}}},
        };
    }
};

namespace {

// The place of the word nearest to `attendu` among the words `texte` of page 1, millimetres.
std::optional<QPointF> PlusProche(const std::vector<pdfwords::Word>& mots, const QString& texte,
                                  QPointF attendu) {
    std::optional<QPointF> meilleur;
    for (const pdfwords::Word& w : mots) {
        if (w.page != 1 || w.text != texte) continue;
        const QPointF p = w.box.topLeft() / PointsParMm;
        if (!meilleur || QLineF(p, attendu).length() < QLineF(*meilleur, attendu).length()) meilleur = p;
    }
    return meilleur;
}

} // namespace

// Through the print dialog's "print to file" (the program's own PDF) and the system printer's
// own PDF file, every field of every label of the first sheet stands at its place from the
// paper's edges: nothing taken off the top margin, no border of the device added, the top row of a
// sheet without margins and its third column whole on the page. A list printed next on the same
// route keeps the printable area's corner.
TEST_F(Decoupes, EveryFieldOnItsDieCutThroughBothPdfRoutes) {
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is needed";
    for (const auto& [route, nomRoute] : {std::pair{Route::Dialogue, "the print dialog's PDF file"},
                                          {Route::FichierImprimante, "the printer's PDF file"}}) {
        int numero = 0;
        for (const Feuille& f : feuilles()) {
            SCOPED_TRACE(std::string(nomRoute) + ", " + f.nom);
            const Modele& m = this->*f.modele;
            const QString pdf =
                dossier.filePath(QStringLiteral("feuille%1-%2.pdf").arg(int(route)).arg(++numero));
            imprime(route, pdf, travail(f));
            const std::vector<pdfwords::Word> mots = pdfwords::Words(pdf);
            for (const auto& [texte, seq] : f.mots) {
                const Champ& c = (this->*f.champs)[static_cast<size_t>(seq)];
                EXPECT_EQ(std::count_if(mots.begin(), mots.end(),
                                        [&](const pdfwords::Word& w) { return w.text == texte; }),
                          f.etiquettes)
                    << texte.toStdString();
                for (int n = 0; n < f.etiquettes; ++n) {
                    const QPointF attendu = Attendu(m, n, c.PosL, c.PosH);
                    const std::optional<QPointF> lu = PlusProche(mots, texte, attendu);
                    ASSERT_TRUE(lu) << texte.toStdString();
                    EXPECT_NEAR(lu->x(), attendu.x(), Tolerance) << texte.toStdString() << " label " << n + 1;
                    EXPECT_NEAR(lu->y(), attendu.y(), Tolerance) << texte.toStdString() << " label " << n + 1;
                }
            }
            for (const pdfwords::Word& w : mots) {
                EXPECT_GE(w.box.top(), 0) << w.text.toStdString();
                EXPECT_LE(w.box.right(), 210 * PointsParMm) << w.text.toStdString();
            }
        }
        const QString liste = dossier.filePath(QStringLiteral("liste%1.pdf").arg(int(route)));
        imprime(route, liste, [] {
            ModVOLYRA::LancePrint(false);
            const ModVOLYRA::TravailImpression travail;
            print::printer().Print("Liste");
            print::printer().EndDoc();
        });
        const QRectF zone = print::printer().backend().PrintableArea(print::OrientationPortrait);
        EXPECT_GT(zone.left(), 0) << nomRoute;
        const std::optional<QPointF> lu = PlusProche(pdfwords::Words(liste), "Liste", {});
        ASSERT_TRUE(lu) << nomRoute;
        EXPECT_NEAR(lu->x(), zone.left() / print::TwipsParMillimetre, Tolerance) << nomRoute;
        EXPECT_NEAR(lu->y(), zone.top() / print::TwipsParMillimetre, Tolerance) << nomRoute;
    }
}

// Through a real queue (a private CUPS server with a cups-pdf queue), every label of the first
// sheet is inked where the same sheet printed to the program's PDF has it, which the test above
// reads at its die-cut: the queue adds no border of its own, cuts no top row and no third column.
// Measured on the pixels, since the queue's PDF carries its texts in fonts of its own.
TEST_F(Decoupes, EveryLabelOnItsDieCutThroughAPrinterQueue) {
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is needed";
    cupsqueue::PrintInChild();
    const QString dossierFile = cupsqueue::FolderOfChild();
    if (dossierFile.isEmpty()) return;
    ASSERT_TRUE(print::PrinterNames().contains(cupsqueue::QueueName));
    const std::vector<Feuille> toutes = feuilles();
    QStringList references;
    for (const Feuille& f : toutes) {
        imprime(Route::File, QString(), travail(f));
        references << dossier.filePath(QStringLiteral("reference%1.pdf").arg(references.size()));
        imprime(Route::Dialogue, references.back(), travail(f));
    }
    const QStringList files = cupsqueue::WaitForPdfs(dossierFile, static_cast<int>(toutes.size()));
    ASSERT_EQ(files.size(), references.size()) << cupsqueue::Log(dossierFile).toStdString();
    for (size_t i = 0; i < toutes.size(); ++i) {
        const Feuille& f = toutes[i];
        SCOPED_TRACE(f.nom);
        const Modele& m = this->*f.modele;
        const cupsqueue::Page file = cupsqueue::Render(files[static_cast<qsizetype>(i)]);
        const cupsqueue::Page reference = cupsqueue::Render(references[static_cast<qsizetype>(i)]);
        ASSERT_GT(file.width, 0);
        ASSERT_GT(reference.width, 0);
        for (int n = 0; n < f.etiquettes; ++n) {
            const std::optional<QRectF> attendu = reference.Ink(Decoupe(m, n));
            const std::optional<QRectF> encre = file.Ink(Decoupe(m, n));
            ASSERT_TRUE(attendu) << "label " << n + 1;
            ASSERT_TRUE(encre) << "label " << n + 1;
            EXPECT_NEAR(encre->left(), attendu->left(), Tolerance) << "label " << n + 1;
            EXPECT_NEAR(encre->top(), attendu->top(), Tolerance) << "label " << n + 1;
            EXPECT_NEAR(encre->right(), attendu->right(), Tolerance) << "label " << n + 1;
            EXPECT_NEAR(encre->bottom(), attendu->bottom(), Tolerance) << "label " << n + 1;
        }
    }
}
