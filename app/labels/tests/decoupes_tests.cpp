// Label sheets and cheque forms as a secretary gets them, on their die-cuts: each layout as the
// label window gives it (seeded, or made for a model created through the model window, then loaded
// by the designer with every field ticked and saved), values as long as a show gives them, printed
// through every route a secretary has (the print dialog's PDF file, the system printer's own PDF
// file, a real printer queue) and read back from the PDF: every word on its own label and clear of
// every other, the price's amount there, each field's first word where its place puts it.
#include "app/labels/adresses.h"
#include "app/labels/caisses.h"
#include "app/labels/concepteur.h"
#include "app/labels/etiquettes.h"
#include "app/labels/frmasstetiq.h"
#include "app/labels/impression.h"
#include "app/labels/tests/fixture.h"
#include "app/labels/voly_eti.h"
#include "core/app/etat.h"
#include "core/app/impression.h"
#include "core/app/monnaie.h"
#include "platform/print/printer.h"
#include "platform/print/tests/cupsqueue.h"
#include "platform/print/tests/pdfwords.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLineF>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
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
enum class Genre { Cages, Eleveurs, Acheteurs, Caisses, Cheque, Juges };

// A text as long as its column holds (the start of `texte`, which is longer).
QString Plein(const QString& texte, int n) {
    return texte.left(n).trimmed();
}

// The rows of a list as long as a show gives them: a four-digit cage, the longest cage type and
// race, "1 250,00 €", the longest judge's name, two rings, two weights and a five-digit collection
// number; the names and addresses at their columns' widths.
QStringList Cage(int i) {
    QStringList l(14);
    l[0] = QString::number(9990 + i);
    l[1] = Plein("Cage double grillagée", 20);
    l[2] = Plein("Petit Papillon Tricolore Noir-jaune sur blanc", 40);
    l[3] = ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(1250));
    l[4] = i % 2 ? "Adulte" : "Jeune";
    l[5] = Plein("DE LA FONTAINE-MARTIN Jean-Pierre", 30);
    l[6] = "A vendre";
    l[7] = "Jugement 01/01/2004";
    l[8] = "12,75\r\n10,5";
    l[9] = Plein("FR-2026-AB-123456789", 20) + "\r\n" + Plein("FR-2026-AB-987654321", 20);
    l[10] = "32123";
    return l;
}
QStringList Adresse(int i) {
    return {Plein(QStringLiteral("Mme DE LA FONTAINE-MARTIN N%1 Jean-Pierre").arg(i), 34),
            Plein("12 bis avenue du Maréchal Leclerc de Hauteclocque", 30),
            Plein("Résidence les Tilleuls bâtiment C", 30),
            "76000",
            Plein("Saint-Martin-de-Boscherville sur Seine", 30),
            Plein("République fédérale d'Allemagne", 30)};
}
QStringList Caisse(int i) {
    QStringList l = Adresse(i);
    return {"1",  l[0], Plein("M. MARTIN-DESCHAMPS Paul-Henri Louis", 34),
            l[1], l[2], l[3],
            l[4], l[5], "02 35 12 34 56"};
}

// A label size typed into the model window: height, width, labels across and down, the gap
// across, the margins; and whether every cage field ticked prints whole there.
struct Taille {
    const char *haut, *lar, *nbrLar, *nbrHaut, *espLar, *margeG, *margeH;
    bool toutTient;
};
const Taille Reduite{"33,9", "63,5", "3", "8", "2,5", "7,25", "12,9", true};
const Taille Minuscule{"21,2", "38,1", "5", "13", "2,5", "4,75", "10,7", false};
const Taille Planche{"37", "70", "3", "8", "0", "0", "0", true};

} // namespace

class Decoupes : public ImpressionEtiquettes {
protected:
    QTemporaryDir dossier;

    // A sheet to print: its model and layout as the label window holds them, how many labels (the
    // first sheet), and the rows printed.
    struct Feuille {
        QString nom;
        Genre genre;
        Modele modele;
        std::vector<Champ> champs;
        int etiquettes = 0;
    };

    // A French secretary's computer and a show of amounts in cents: "1 250,00 €", "16/12/2026".
    QLocale avant_;
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        ImpressionEtiquettes::SetUp();
        ModVOLYRA::NbrDecimal = 2;
        testkit::AjouteRace(db, {.code = "110101", .nom = "Coq"});
        testkit::AjouteTypeCage(db, {.code = "1", .nom = "Simple"});
    }
    void TearDown() override {
        ImpressionEtiquettes::TearDown();
        QLocale::setDefault(avant_);
    }

    // One sheet printed twice: to the real queue, then through the print dialog's PDF file
    // `reference`, answering Oui first where the model asks (`demande`).
    void ImprimeAuxDeux(const QString& reference, bool demande, int etiquettes,
                        const std::function<int()>& imprime) {
        for (Route route : {Route::File, Route::Dialogue}) {
            ui::PrinterChoice choix;
            if (route == Route::Dialogue)
                choix.outputFile = reference;
            else
                print::printer().SetBackend(print::SystemPrinter(cupsqueue::QueueName));
            if (demande) dialogs.Answer(ui::vbYes);
            dialogs.AnswerPrinter(choix);
            EXPECT_EQ(imprime(), etiquettes);
            EXPECT_EQ(dialogs.Unanswered(), 0) << dialogs.Texts().join(" | ").toStdString();
            dialogs.Clear();
        }
    }
    // The 3 × 8 sheet in the window: created through the model window the first time, then picked
    // in the model list.
    void OuvrePlanche(Fenetre& w) {
        if (!LitModele(db, "3X8")) {
            CreePlanche(w);
        } else {
            w.CmbType->setEditText(EntreeModele("3X8", "Planche 3 x 8 (70 x 37 mm)"));
            w.CmbType_Click();
        }
    }

    static QString TypeDe(Genre g) {
        switch (g) {
        case Genre::Cages:
            return "1";
        case Genre::Eleveurs:
            return "2";
        case Genre::Acheteurs:
            return "3";
        case Genre::Caisses:
            return "4";
        case Genre::Cheque:
            return "6";
        case Genre::Juges:
            return "5";
        }
        return {};
    }

    // One sheet of the kind, of the rows `ligne(i)`, printed on the recording printer once the
    // window's model is resized to `t` through the model window: Oui where the print asks, the
    // printer dialog confirmed.
    struct Tirage {
        Modele modele;
        std::vector<Champ> champs;
        int etiquettes = 0;
        std::vector<ui::Question> questions;
    };
    Tirage ImprimeA(Fenetre& w, const Taille& t, Genre g, const std::function<QStringList(int)>& ligne) {
        Redimensionne(w, t);
        dialogs.Clear();
        Tirage r{w.ModeleCourant.value_or(Modele{}), w.Designer->Champs(), 0, {}};
        r.etiquettes = r.modele.NbrLar * r.modele.NbrHaut;
        std::vector<QStringList> lignes;
        for (int i = 1; i <= r.etiquettes; ++i) lignes.push_back(ligne(i));
        if (!t.toutTient) dialogs.Answer(ui::vbYes);
        dialogs.AnswerPrinter(ui::PrinterChoice{});
        EXPECT_EQ(g == Genre::Cages     ? Print_Detail_Cage2(lignes, r.modele, r.champs, {})
                  : g == Genre::Caisses ? Print_Caisse2(lignes, r.modele, r.champs)
                                        : Print_Adresse2(lignes, r.modele, r.champs),
                  r.etiquettes);
        r.questions = dialogs.Asked();
        dialogs.Clear();
        return r;
    }

    // The label window of the kind on the 3 × 8 sheet, every field ticked and the layout saved.
    std::unique_ptr<Fenetre> SurLaPlanche(Genre g) {
        ModVOLYRA::TypeEtiquette = TypeDe(g);
        auto w = std::make_unique<Fenetre>();
        OuvrePlanche(*w);
        ToutCocher(*w);
        return w;
    }

    // "Création nouveau modèle" of the common sheet: 3 × 8 labels of 70 × 37 mm, no gaps, no margins.
    static void CreePlanche(Fenetre& w) {
        QTimer::singleShot(0, [] {
            auto* f = qobject_cast<frmAsstEtiq*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            const std::vector<std::pair<QLineEdit*, QString>> boites = {
                {f->TxtCode, "3X8"},    {f->TxtNom, "Planche 3 x 8 (70 x 37 mm)"},
                {f->TxtHaut, "37"},     {f->TxtLar, "70"},
                {f->TxtNbrLar, "3"},    {f->TxtNbrHaut, "8"},
                {f->TxtEspLar, "0"},    {f->TxtEspHaut, "0"},
                {f->TxtMarGauche, "0"}, {f->TxtMarHaut, "0"}};
            for (const auto& [b, t] : boites) b->setText(t);
            f->CmdOK1->click();
            // A refusal leaves the editor open: closed, so the test reads what was written.
            if (f->isVisible()) f->CmdAnn1->click();
        });
        w.MnuEtiNew_Click();
    }

    // "Modification modèle" of the current model to the size `t`, OK'd.
    static void Redimensionne(Fenetre& w, const Taille& t) {
        QTimer::singleShot(0, [t] {
            auto* f = qobject_cast<frmAsstEtiq*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            const std::vector<std::pair<QLineEdit*, const char*>> boites = {
                {f->TxtHaut, t.haut},        {f->TxtLar, t.lar},       {f->TxtNbrLar, t.nbrLar},
                {f->TxtNbrHaut, t.nbrHaut},  {f->TxtEspLar, t.espLar}, {f->TxtEspHaut, "0"},
                {f->TxtMarGauche, t.margeG}, {f->TxtMarHaut, t.margeH}};
            for (const auto& [b, x] : boites) b->setText(x);
            f->CmdOK1->click();
            if (f->isVisible()) f->CmdAnn1->click();
        });
        w.MnuEtiChg_Click();
    }

    // Every field of the layout shown ticked in the designer, and the layout saved.
    static void ToutCocher(Fenetre& w) {
        for (QCheckBox* c : w.Designer->ChkAff)
            if (c->isVisibleTo(&w) && !c->isChecked()) c->click();
        w.MnuEtiSave_Click();
    }

    // The layout of the kind on the model as the label window gives it: the window opened for the
    // kind, the 3 × 8 sheet created through the model window (kind "1") or picked in the model
    // list (the others), every field ticked in the designer, the layout saved and printed as shown.
    Feuille DuFenetre(const QString& nom, Genre g, bool planche) {
        ModVOLYRA::TypeEtiquette = TypeDe(g);
        auto w = std::make_unique<Fenetre>();
        if (planche) {
            OuvrePlanche(*w);
            EXPECT_EQ(CodeModele(w->CodeEti), "3X8") << nom.toStdString();
        }
        // The cheque's place is the one its constant names.
        if (g == Genre::Cheque) w->Designer->TxtCnt[4]->setText("Fait à Rouen");
        ToutCocher(*w);
        Feuille f{nom, g, w->ModeleCourant.value_or(Modele{}), w->Designer->Champs(), 0};
        f.etiquettes = g == Genre::Cheque ? 1 : f.modele.NbrLar * f.modele.NbrHaut;
        w->close();
        return f;
    }

    std::vector<Feuille> feuilles() {
        std::vector<Feuille> out;
        for (bool planche : {false, true})
            for (auto [g, genre] : {std::pair{Genre::Cages, "cage labels"},
                                    {Genre::Eleveurs, "breeders' address labels"},
                                    {Genre::Acheteurs, "buyers' address labels"},
                                    {Genre::Caisses, "crate labels"}})
                out.push_back(DuFenetre(
                    QString(planche ? "a new 3 x 8 sheet of 70 x 37 mm, " : "L7163, ") + genre, g, planche));
        out.push_back(DuFenetre("the return cheque", Genre::Cheque, false));
        return out;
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
    static std::function<void()> travail(const Feuille& f) {
        return [&f] {
            std::vector<QStringList> lignes;
            for (int i = 1; i <= f.etiquettes; ++i)
                lignes.push_back(f.genre == Genre::Cages     ? Cage(i)
                                 : f.genre == Genre::Caisses ? Caisse(i)
                                                             : Adresse(i));
            switch (f.genre) {
            case Genre::Cages:
                EXPECT_EQ(Print_Detail_Cage2(lignes, f.modele, f.champs, {}), f.etiquettes);
                break;
            case Genre::Eleveurs:
            case Genre::Acheteurs:
            case Genre::Juges:
                EXPECT_EQ(Print_Adresse2(lignes, f.modele, f.champs), f.etiquettes);
                break;
            case Genre::Caisses:
                EXPECT_EQ(Print_Caisse2(lignes, f.modele, f.champs), f.etiquettes);
                break;
            case Genre::Cheque:
                EXPECT_TRUE(Liste_Etiq::Imprime_Cheques(
                    {{Plein("DE LA FONTAINE-MARTIN Jean-Pierre", 30), dao::Currency::fromDouble(1981.77)}}, 1,
                    1, f.modele, f.champs, QDate(2026, 12, 16)));
                break;
            }
        };
    }

    // The first word each field prints on the n-th label (from 0), with the field.
    static std::vector<std::pair<QString, const Champ*>> PremiersMots(const Feuille& f, int n) {
        std::vector<QString> valeurs;
        if (f.genre == Genre::Cages) {
            const QStringList l = Cage(n + 1);
            valeurs = {l[0], l[1], l[2], l[3], l[4], l[5], " ", " ", l[8], l[9], l[10]};
        } else if (f.genre == Genre::Caisses) {
            const QStringList l = Caisse(n + 1);
            valeurs = {QString(), l[1], QString(), l[2], l[3], l[4], l[5], l[6], l[7], l[8]};
        } else if (f.genre == Genre::Cheque) {
            valeurs = {"1 981,77", "Mille", Plein("DE LA FONTAINE-MARTIN Jean-Pierre", 30), "16/12/2026",
                       "."};
        } else {
            for (const QString& c : Adresse(n + 1)) valeurs.push_back(c);
        }
        std::vector<std::pair<QString, const Champ*>> out;
        for (const Champ& c : f.champs) {
            if (!c.Aff || c.Seq >= static_cast<int>(valeurs.size())) continue;
            // The cheque's amount in figures and in words are written as the settings say.
            if (f.genre == Genre::Cheque && c.Seq < 2) continue;
            const QString texte =
                (c.Constante.isEmpty() ? QString() : c.Constante + " ") + valeurs[static_cast<size_t>(c.Seq)];
            const QStringList mots = texte.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
            if (!mots.isEmpty()) out.emplace_back(mots.first(), &c);
        }
        return out;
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

// What the words of a printed sheet show against its die-cuts: each word whose box leaves every
// label, each pair of words whose boxes cross.
void RegardeMots(const std::vector<pdfwords::Word>& mots, const Modele& m, int etiquettes) {
    constexpr double jeu = 0.05 * PointsParMm; // the rounding of a box, never a visible overlap
    QStringList hors, croises;
    for (size_t i = 0; i < mots.size(); ++i) {
        const pdfwords::Word& a = mots[i];
        if (a.page != 1) continue;
        const QRectF mm(a.box.topLeft() / PointsParMm, a.box.bottomRight() / PointsParMm);
        bool dedans = false;
        for (int n = 0; n < etiquettes && !dedans; ++n)
            dedans = Decoupe(m, n).adjusted(-0.1, -0.1, 0.1, 0.1).contains(mm);
        if (!dedans) hors << a.text;
        const QRectF ra = a.box.adjusted(jeu, jeu, -jeu, -jeu);
        for (size_t j = i + 1; j < mots.size(); ++j)
            if (mots[j].page == 1 && ra.intersects(mots[j].box.adjusted(jeu, jeu, -jeu, -jeu)))
                croises << a.text + " / " + mots[j].text;
    }
    EXPECT_EQ(hors, QStringList()) << "words off their label";
    EXPECT_EQ(croises, QStringList()) << "words over each other";
    // A ring or the collection number cut would read as another one.
    EXPECT_EQ(pdfwords::Cut(
                  mots, {"FR-2026-AB-123456789", "FR-2026-AB-987654321", "FR-123456", "FR-654321", "32123"}),
              QStringList());
}

// What a queue's PDF of a sheet shows against the program's own PDF of the same sheet: every label
// inked where the reference has it, and each word of the reference, itself on its label and apart
// from the others, inked at its place, within `tolerance` millimetres.
void RegardeFile(const QString& fichier, const QString& reference, const Modele& m, int etiquettes,
                 double tolerance = Tolerance) {
    const cupsqueue::Page file = cupsqueue::Render(fichier);
    const cupsqueue::Page ref = cupsqueue::Render(reference);
    ASSERT_GT(file.width, 0);
    ASSERT_GT(ref.width, 0);
    for (int n = 0; n < etiquettes; ++n) {
        const std::optional<QRectF> attendu = ref.Ink(Decoupe(m, n));
        const std::optional<QRectF> encre = file.Ink(Decoupe(m, n));
        ASSERT_TRUE(attendu) << "label " << n + 1;
        ASSERT_TRUE(encre) << "label " << n + 1;
        EXPECT_NEAR(encre->left(), attendu->left(), tolerance) << "label " << n + 1;
        EXPECT_NEAR(encre->top(), attendu->top(), tolerance) << "label " << n + 1;
        EXPECT_NEAR(encre->right(), attendu->right(), tolerance) << "label " << n + 1;
        EXPECT_NEAR(encre->bottom(), attendu->bottom(), tolerance) << "label " << n + 1;
    }
    // The queue's PDF carries no words to read: each word of the same sheet in the program's
    // PDF, on its label and apart from the others there, is inked by the queue at its place.
    const std::vector<pdfwords::Word> mots = pdfwords::Words(reference);
    ASSERT_FALSE(mots.empty());
    RegardeMots(mots, m, etiquettes);
    for (const pdfwords::Word& w : mots) {
        if (w.page != 1) continue;
        // Inside the word's box, clear of what a queue's rendering of the line above or the
        // word beside lets bleed over its edge.
        const QRectF boite = QRectF(w.box.topLeft() / PointsParMm, w.box.bottomRight() / PointsParMm)
                                 .adjusted(0.3, 0.3, -0.3, -0.3);
        const std::optional<QRectF> attendu = ref.Ink(boite), encre = file.Ink(boite);
        if (!attendu) continue;
        ASSERT_TRUE(encre) << w.text.toStdString();
        EXPECT_NEAR(encre->left(), attendu->left(), tolerance) << w.text.toStdString();
        EXPECT_NEAR(encre->top(), attendu->top(), tolerance) << w.text.toStdString();
    }
}

// The queue's files, one a model, inked where their references are within `tolerance(i)`.
void RegardeFiles(const QString& dossierFile, const QStringList& references,
                  const std::vector<Modele>& modeles, const std::function<double(size_t)>& tolerance) {
    const QStringList files = cupsqueue::WaitForPdfs(dossierFile, static_cast<int>(modeles.size()));
    ASSERT_EQ(files.size(), references.size()) << cupsqueue::Log(dossierFile).toStdString();
    for (size_t i = 0; i < modeles.size(); ++i) {
        SCOPED_TRACE(references[static_cast<qsizetype>(i)].toStdString());
        RegardeFile(files[static_cast<qsizetype>(i)], references[static_cast<qsizetype>(i)], modeles[i],
                    modeles[i].NbrLar * modeles[i].NbrHaut, tolerance(i));
    }
}

} // namespace

// Through the print dialog's "print to file" (the program's own PDF) and the system printer's
// own PDF file, every sheet of the table prints every word on its label, clear of the others,
// the price's amount on every cage label, and each field's first word at its place from the
// paper's edges: nothing taken off the top margin, no border of the device added, the top row of
// a sheet without margins and its third column whole on the page. A list printed next on the
// same route keeps the printable area's corner.
TEST_F(Decoupes, EveryFieldWholeApartAndOnItsDieCutThroughBothPdfRoutes) {
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is needed";
    const std::vector<Feuille> toutes = feuilles();
    for (const auto& [route, nomRoute] : {std::pair{Route::Dialogue, "the print dialog's PDF file"},
                                          {Route::FichierImprimante, "the printer's PDF file"}}) {
        int numero = 0;
        for (const Feuille& f : toutes) {
            SCOPED_TRACE(std::string(nomRoute) + ", " + f.nom.toStdString());
            const QString pdf =
                dossier.filePath(QStringLiteral("feuille%1-%2.pdf").arg(int(route)).arg(++numero));
            imprime(route, pdf, travail(f));
            const std::vector<pdfwords::Word> mots = pdfwords::Words(pdf);
            ASSERT_FALSE(mots.empty());
            RegardeMots(mots, f.modele, f.etiquettes);
            if (f.genre == Genre::Cages) {
                EXPECT_EQ(std::count_if(mots.begin(), mots.end(),
                                        [](const pdfwords::Word& w) { return w.text.contains("250,00"); }),
                          f.etiquettes)
                    << "the price's amount";
            }
            for (int n = 0; n < f.etiquettes; ++n)
                for (const auto& [texte, c] : PremiersMots(f, n)) {
                    const QPointF attendu = Attendu(f.modele, n, c->PosL, c->PosH);
                    const std::optional<QPointF> lu = PlusProche(mots, texte, attendu);
                    ASSERT_TRUE(lu) << texte.toStdString() << " label " << n + 1;
                    EXPECT_NEAR(lu->x(), attendu.x(), Tolerance) << texte.toStdString() << " label " << n + 1;
                    EXPECT_NEAR(lu->y(), attendu.y(), Tolerance) << texte.toStdString() << " label " << n + 1;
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
        SCOPED_TRACE(toutes[i].nom.toStdString());
        RegardeFile(files[static_cast<qsizetype>(i)], references[static_cast<qsizetype>(i)], toutes[i].modele,
                    toutes[i].etiquettes);
    }
}

namespace {

// A cage row with values as a show commonly gives them: a four-digit cage, a long race, the
// price, a judge's name, two weights and two rings (not the longest its columns hold).
QStringList CageCourante(int i) {
    QStringList l = Cage(i);
    l[1] = "Individuelle";
    l[2] = "Petit Papillon Tricolore";
    l[5] = "DUPONT Jean";
    l[9] = "FR-123456\r\nFR-654321";
    return l;
}

// Words as the PDF reader gives them: no-break and narrow no-break spaces part words too.
QStringList Mots(const QString& texte) {
    QString t = texte;
    t.replace(QChar(0x00A0), ' ').replace(QChar(0x202F), ' ');
    return t.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

// The words of every ticked field (its constant, then its value by field number) that the n-th
// label of `mots` lacks inside its die-cut, each with its field's title.
QStringList MotsManquants(const std::vector<pdfwords::Word>& mots, const Modele& m, int n,
                          const std::vector<Champ>& champs, const std::vector<QString>& valeurs) {
    const QRectF decoupe = Decoupe(m, n).adjusted(-0.1, -0.1, 0.1, 0.1);
    QHash<QString, int> lus;
    for (const pdfwords::Word& w : mots) {
        const QRectF mm(w.box.topLeft() / PointsParMm, w.box.bottomRight() / PointsParMm);
        if (w.page == 1 && decoupe.contains(mm.center()))
            for (const QString& x : Mots(w.text)) ++lus[x];
    }
    QStringList manquants;
    for (const Champ& c : champs) {
        if (!c.Aff || c.Seq < 0 || c.Seq >= static_cast<int>(valeurs.size())) continue;
        for (const QString& mot : Mots(c.Constante + " " + valeurs[static_cast<size_t>(c.Seq)]))
            if (lus[mot]-- <= 0) manquants << c.Titre + ": " + mot;
    }
    return manquants;
}
QStringList MotsManquants(const std::vector<pdfwords::Word>& mots, const Modele& m, int n,
                          const std::vector<Champ>& champs, const QStringList& ligne) {
    // Fields 6 and 7 of a cage for sale print their constant alone.
    return MotsManquants(mots, m, n, champs,
                         std::vector<QString>{ligne[0], ligne[1], ligne[2], ligne[3], QString(ligne[4]),
                                              ligne[5], QString(), QString(), ligne[8], ligne[9], ligne[10]});
}

// The texts of a recorded job's page 1 whose places cross, as "a / b".
QStringList TextesCroises(const print::RecordedJob& job) {
    std::vector<const print::RecordedOp*> textes;
    for (const print::RecordedOp& op : job.ops)
        if (op.kind == print::RecordedOp::Text && op.page == 1 && !op.text.trimmed().isEmpty())
            textes.push_back(&op);
    QStringList croises;
    for (size_t i = 0; i < textes.size(); ++i)
        for (size_t j = i + 1; j < textes.size(); ++j)
            if (textes[i]
                    ->Place()
                    .adjusted(1, 1, -1, -1)
                    .intersects(textes[j]->Place().adjusted(1, 1, -1, -1)))
                croises << textes[i]->text + " / " + textes[j]->text;
    return croises;
}

} // namespace

// "Modification modèle" of the 3 × 8 sheet with every cage field ticked: the label made smaller
// (63,5 × 33,9 mm, then 38,1 × 21,2 mm) and back to 70 × 37 mm through the model window. The seeded
// layout follows each size: on 63,5 × 33,9 every ticked value of every label prints whole, apart
// and on its die-cut on both PDF routes, nothing to tell; on 38,1 × 21,2, where the fields cannot
// all print whole, the designer says which and the print asks before the printer dialog, and what
// prints still stays apart and on the labels; back at 70 × 37 the layout is the one made for it
// again. A field the user placed himself keeps its place through every size.
TEST_F(Decoupes, AModelResizedThroughTheModelWindowLaysItsSeededCageLayoutOutAgain) {
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is needed";
    ModVOLYRA::TypeEtiquette = "1";
    auto w = std::make_unique<Fenetre>();
    CreePlanche(*w);
    ASSERT_EQ(CodeModele(w->CodeEti), "3X8");
    ToutCocher(*w);
    EXPECT_EQ(dialogs.Texts(), QStringList()) << "every field fits its 70 x 37 label";
    dialogs.Clear();
    const std::vector<Champ> premier = w->Designer->Champs();
    // The collection number placed by the user, away from where it was seeded.
    db.Execute("UPDATE Etiq2 SET PosH = 2, PosL = 2 WHERE CodeEt = '3X8' AND Code = '1' AND Seq = 10");
    w->CmbType->setEditText(EntreeModele("3X8", "Planche 3 x 8 (70 x 37 mm)"));
    w->CmbType_Click();

    int numero = 0;
    for (const Taille& t : {Reduite, Minuscule, Taille{"37", "70", "3", "8", "0", "0", "0", true}}) {
        SCOPED_TRACE(std::string(t.lar) + " x " + t.haut);
        dialogs.Clear();
        Redimensionne(*w, t);
        const Modele m = w->ModeleCourant.value_or(Modele{});
        ASSERT_NEAR(m.Largeur, QLocale(QLocale::French).toDouble(t.lar), 1e-4);
        const std::vector<Champ> champs = w->Designer->Champs();
        const auto collection =
            std::find_if(champs.begin(), champs.end(), [](const Champ& c) { return c.Seq == 10; });
        ASSERT_NE(collection, champs.end());
        EXPECT_EQ(std::pair(collection->PosH, collection->PosL), std::pair(2, 2)) << "placed by the user";
        const QStringList dites = dialogs.Texts();
        if (t.toutTient) {
            EXPECT_EQ(dites, QStringList());
        } else {
            ASSERT_EQ(dites.size(), 1) << dites.join(" | ").toStdString();
            EXPECT_TRUE(
                dites.front().startsWith("Champs cochés qui ne tiennent pas en entier sur l'étiquette "
                                         "(38,1 x 21,2 mm) : "))
                << dites.front().toStdString();
            // Ticked again in the designer, a field that cannot print whole is told at once.
            dialogs.Clear();
            QCheckBox* vente = w->Designer->ChkAff[6];
            vente->click();
            EXPECT_EQ(dialogs.Texts(), QStringList()) << "unticked";
            vente->click();
            ASSERT_EQ(dialogs.Texts().size(), 1);
            EXPECT_TRUE(dialogs.Texts().front().contains("A Vendre"))
                << dialogs.Texts().front().toStdString();
        }
        dialogs.Clear();

        const int n = m.NbrLar * m.NbrHaut;
        std::vector<QStringList> lignes;
        for (int i = 1; i <= n; ++i) lignes.push_back(CageCourante(i));
        for (Route route : {Route::Dialogue, Route::FichierImprimante}) {
            SCOPED_TRACE(route == Route::Dialogue ? "the print dialog's PDF file" : "the printer's PDF file");
            const QString pdf = dossier.filePath(QStringLiteral("taille%1.pdf").arg(++numero));
            ui::PrinterChoice choix;
            if (route == Route::Dialogue)
                choix.outputFile = pdf;
            else
                print::printer().SetBackend(print::SystemPrinterToFile(pdf));
            if (!t.toutTient) dialogs.Answer(ui::vbYes);
            dialogs.AnswerPrinter(choix);
            EXPECT_EQ(Print_Detail_Cage2(lignes, m, champs, {}), n);
            const std::vector<ui::Question> posees = dialogs.Asked();
            if (t.toutTient) {
                EXPECT_EQ(posees.size(), 1u) << dialogs.Texts().join(" | ").toStdString();
            } else {
                // Asked before the printer dialog, with the fields and on how many labels.
                ASSERT_EQ(posees.size(), 2u) << dialogs.Texts().join(" | ").toStdString();
                EXPECT_EQ(posees[0].kind, ui::Question::MsgBox);
                EXPECT_TRUE(posees[0].text.contains(
                    QStringLiteral("sur %1 étiquettes sur %1 (38,1 x 21,2 mm)").arg(n)))
                    << posees[0].text.toStdString();
                EXPECT_TRUE(posees[0].text.endsWith("Imprimer quand même ?"));
                EXPECT_EQ(posees[1].kind, ui::Question::ChoosePrinter);
            }
            dialogs.Clear();
            const std::vector<pdfwords::Word> mots = pdfwords::Words(pdf);
            ASSERT_FALSE(mots.empty());
            RegardeMots(mots, m, n);
            if (!t.toutTient) continue;
            for (int k = 0; k < n; ++k)
                EXPECT_EQ(MotsManquants(mots, m, k, champs, lignes[static_cast<size_t>(k)]), QStringList())
                    << "label " << k + 1;
        }
        if (!t.toutTient) {
            // Answered Non: nothing prints, and the printer dialog is not shown.
            dialogs.Answer(ui::vbNo);
            EXPECT_EQ(Print_Detail_Cage2(lignes, m, champs, {}), -1);
            EXPECT_EQ(dialogs.Asked().size(), 1u) << dialogs.Texts().join(" | ").toStdString();
            dialogs.Clear();
        }
    }
    // Back at the size its layout was made for.
    const std::vector<Champ> retour = w->Designer->Champs();
    ASSERT_EQ(retour.size(), premier.size());
    for (size_t i = 0; i < retour.size(); ++i) {
        if (retour[i].Seq == 10) continue;
        EXPECT_EQ(std::tuple(retour[i].PosH, retour[i].PosL, retour[i].Size),
                  std::tuple(premier[i].PosH, premier[i].PosL, premier[i].Size))
            << retour[i].Titre.toStdString();
    }
    dialogs.Clear();
    w->close();
}

// Through a real queue (the private CUPS server's cups-pdf queue), the labels of the model resized
// through the model window are inked where the program's own PDF of the same sheet has them, which
// the test above reads word by word: on 63,5 × 33,9 mm, and on 38,1 × 21,2 mm once the user said
// to print all the same.
TEST_F(Decoupes, AResizedModelsLabelsOnTheirDieCutsThroughAPrinterQueue) {
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is needed";
    cupsqueue::PrintInChild();
    const QString dossierFile = cupsqueue::FolderOfChild();
    if (dossierFile.isEmpty()) return;
    ASSERT_TRUE(print::PrinterNames().contains(cupsqueue::QueueName));
    ModVOLYRA::TypeEtiquette = "1";
    auto w = std::make_unique<Fenetre>();
    CreePlanche(*w);
    ToutCocher(*w);
    std::vector<Modele> modeles;
    QStringList references;
    for (const Taille& t : {Reduite, Minuscule}) {
        SCOPED_TRACE(std::string(t.lar) + " x " + t.haut);
        Redimensionne(*w, t);
        dialogs.Clear();
        modeles.push_back(w->ModeleCourant.value_or(Modele{}));
        const Modele& m = modeles.back();
        const std::vector<Champ> champs = w->Designer->Champs();
        std::vector<QStringList> lignes;
        for (int i = 1; i <= m.NbrLar * m.NbrHaut; ++i) lignes.push_back(CageCourante(i));
        references << dossier.filePath(QStringLiteral("reference-taille%1.pdf").arg(references.size()));
        ImprimeAuxDeux(references.back(), !t.toutTient, m.NbrLar * m.NbrHaut,
                       [&] { return Print_Detail_Cage2(lignes, m, champs, {}); });
    }
    w->close();
    // At 6 points the queue's own fonts place a glyph up to three pixels (at 144 dpi) apart.
    RegardeFiles(dossierFile, references, modeles, [](size_t i) { return i == 0 ? Tolerance : 0.6; });
}

namespace {

// The value of each field (by number) of the n-th label (from 1) of a breeders', judges' or crate
// list, as its words print: the crates' headings print their constant alone.
std::vector<QString> ValeursChamps(Genre g, int i) {
    if (g == Genre::Caisses) {
        const QStringList l = Caisse(i);
        return {QString(), l[1], QString(), l[2], l[3], l[4], l[5], l[6], l[7], l[8]};
    }
    const QStringList l = Adresse(i);
    return {l.begin(), l.end()};
}

} // namespace

// "Modification modèle" of the 3 × 8 sheet with every field of the breeders', crate and judges'
// labels ticked, as for the cage labels: their layouts follow the model's size as the cage
// layout does. On 70 × 37 mm every value of every label prints whole; on 38,1 × 21,2 mm what
// prints stays apart and on its label (on the program's PDF and on the recording printer), and
// every word that does not print is of a field the designer and the question before the printer
// dialog name, with which print in part and which print nothing at all.
TEST_F(Decoupes, AResizedModelsAddressCrateAndJudgeLabelsPrintApartOrSayWhatDoesNot) {
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is needed";
    int numero = 0;
    for (auto [g, genre] : {std::pair{Genre::Eleveurs, "breeders' address labels"},
                            {Genre::Caisses, "crate labels"},
                            {Genre::Juges, "judges' address labels"}}) {
        SCOPED_TRACE(genre);
        auto w = SurLaPlanche(g);
        EXPECT_EQ(dialogs.Texts(), QStringList()) << "every field fits its 70 x 37 label";
        dialogs.Clear();
        for (const Taille& t : {Minuscule, Planche}) {
            SCOPED_TRACE(std::string(t.lar) + " x " + t.haut);
            Redimensionne(*w, t);
            const QStringList dites = dialogs.Texts();
            dialogs.Clear();
            const Modele m = w->ModeleCourant.value_or(Modele{});
            const std::vector<Champ> champs = w->Designer->Champs();
            const int n = m.NbrLar * m.NbrHaut;
            std::vector<QStringList> lignes;
            for (int i = 1; i <= n; ++i) lignes.push_back(g == Genre::Caisses ? Caisse(i) : Adresse(i));
            const auto imprime = [&](const QString& pdf) {
                ui::PrinterChoice choix;
                choix.outputFile = pdf;
                if (!t.toutTient) dialogs.Answer(ui::vbYes);
                dialogs.AnswerPrinter(choix);
                EXPECT_EQ(g == Genre::Caisses ? Print_Caisse2(lignes, m, champs)
                                              : Print_Adresse2(lignes, m, champs),
                          n);
                const std::vector<ui::Question> q = dialogs.Asked();
                dialogs.Clear();
                EXPECT_EQ(q.size(), t.toutTient ? 1u : 2u);
                return q.size() == 2 ? q.front().text : QString();
            };
            // The recording printer (the PDF route before put its own device in): no text over another.
            const print::RecordingBackend& enregistre = print::InstallRecording(print::printer());
            const QString question = imprime(QString());
            EXPECT_EQ(TextesCroises(enregistre.Last()), QStringList());
            const QString pdf = dossier.filePath(QStringLiteral("adresses%1.pdf").arg(++numero));
            EXPECT_EQ(imprime(pdf), question);
            const std::vector<pdfwords::Word> mots = pdfwords::Words(pdf);
            ASSERT_FALSE(mots.empty());
            RegardeMots(mots, m, n);
            if (t.toutTient) {
                EXPECT_EQ(dites, QStringList());
                for (int k = 0; k < n; ++k)
                    EXPECT_EQ(MotsManquants(mots, m, k, champs, ValeursChamps(g, k + 1)), QStringList())
                        << "label " << k + 1;
                continue;
            }
            // The designer tells with its sample values, shorter than these.
            for (const QString& d : dites)
                EXPECT_TRUE(d.startsWith(
                    "Champs cochés qui ne tiennent pas en entier sur l'étiquette (38,1 x 21,2 mm) : "))
                    << d.toStdString();
            EXPECT_TRUE(question.startsWith("Champs cochés qui ne tiennent pas en entier sur "))
                << question.toStdString();
            EXPECT_TRUE(question.endsWith("Imprimer quand même ?")) << question.toStdString();
            // Every word missing is of a field the question names, as cut or as printing nothing.
            const QStringList lignesQuestion = question.split("\r\n");
            for (int k = 0; k < n; ++k)
                for (const QString& manque : MotsManquants(mots, m, k, champs, ValeursChamps(g, k + 1))) {
                    const QString titre = manque.section(": ", 0, 0);
                    EXPECT_TRUE(lignesQuestion.front().contains(titre))
                        << manque.toStdString() << " label " << k + 1 << "\n"
                        << question.toStdString();
                }
        }
        dialogs.Clear();
        w->close();
    }
}

// Through the real queue, the breeders' and crate labels of the model resized to 38,1 × 21,2 mm
// are inked on their die-cuts where the print dialog's PDF file of the same sheet has them, which
// the test above reads word by word.
TEST_F(Decoupes, AResizedModelsAddressAndCrateLabelsOnTheirDieCutsThroughAPrinterQueue) {
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is needed";
    cupsqueue::PrintInChild();
    const QString dossierFile = cupsqueue::FolderOfChild();
    if (dossierFile.isEmpty()) return;
    ASSERT_TRUE(print::PrinterNames().contains(cupsqueue::QueueName));
    std::vector<Modele> modeles;
    QStringList references;
    for (Genre g : {Genre::Eleveurs, Genre::Caisses}) {
        ModVOLYRA::TypeEtiquette = TypeDe(g);
        auto w = std::make_unique<Fenetre>();
        OuvrePlanche(*w);
        ToutCocher(*w);
        Redimensionne(*w, Minuscule);
        dialogs.Clear();
        modeles.push_back(w->ModeleCourant.value_or(Modele{}));
        const Modele& m = modeles.back();
        const std::vector<Champ> champs = w->Designer->Champs();
        const int n = m.NbrLar * m.NbrHaut;
        std::vector<QStringList> lignes;
        for (int i = 1; i <= n; ++i) lignes.push_back(g == Genre::Caisses ? Caisse(i) : Adresse(i));
        references << dossier.filePath(QStringLiteral("reference-genre%1.pdf").arg(references.size()));
        ImprimeAuxDeux(references.back(), true, n, [&] {
            return g == Genre::Caisses ? Print_Caisse2(lignes, m, champs) : Print_Adresse2(lignes, m, champs);
        });
        w->close();
    }
    // At 6 points the queue's own fonts place a glyph up to three pixels (at 144 dpi) apart.
    RegardeFiles(dossierFile, references, modeles, [](size_t) { return 0.6; });
}

namespace {

// The numbers and identifiers of the n-th row (from 1) of a list of the kind, each with its field:
// on a cage label the cage number, the weights, the rings and the collection number; on an
// address label the postcode; on a crate label the postcode and the telephone number.
std::vector<std::pair<int, QString>> Identifiants(Genre g, int i) {
    if (g == Genre::Cages) {
        const QStringList l = Cage(i);
        std::vector<std::pair<int, QString>> out = {{0, l[0]}, {10, l[10]}};
        for (const QString& p : l[8].split("\r\n")) out.emplace_back(8, p);
        for (const QString& b : l[9].split("\r\n")) out.emplace_back(9, b);
        return out;
    }
    if (g == Genre::Caisses) return {{6, Caisse(i)[5]}, {9, Caisse(i)[8]}};
    return {{3, Adresse(i)[3]}};
}

} // namespace

// On the 38,1 × 21,2 mm label and on the 70 × 37 mm one, every number and identifier of a cage,
// breeders' or crate label prints whole or not at all, never cut into another one ("N° Col 32"
// for 32123, "FR-2026-AB-1" for a ring): the line of the label that shows its beginning shows all
// of it. One that does not print whole on some label is named by the question before the printer
// dialog, with the number of labels.
TEST_F(Decoupes, ANumberOrAnIdentifierPrintsWholeOrNotAtAllAndIsTold) {
    for (auto [g, genre] : {std::pair{Genre::Cages, "cage labels"},
                            {Genre::Eleveurs, "breeders' address labels"},
                            {Genre::Caisses, "crate labels"}}) {
        SCOPED_TRACE(genre);
        auto w = SurLaPlanche(g);
        for (const Taille& t : {Minuscule, Planche}) {
            SCOPED_TRACE(std::string(t.lar) + " x " + t.haut);
            const Tirage r = ImprimeA(*w, t, g, [g](int i) {
                return g == Genre::Cages ? Cage(i) : g == Genre::Caisses ? Caisse(i) : Adresse(i);
            });
            const Modele& m = r.modele;
            const std::vector<Champ>& champs = r.champs;
            const int n = r.etiquettes;
            const QString question = r.questions.size() == 2 ? r.questions.front().text : QString();
            const print::RecordedJob& job = enregistreur().Last();
            EXPECT_EQ(TextesCroises(job), QStringList());
            for (int k = 0; k < n; ++k) {
                const QRectF decoupe = Decoupe(m, k);
                QStringList textes;
                for (const print::RecordedOp& op : job.ops)
                    if (op.kind == print::RecordedOp::Text && op.page == 1 &&
                        decoupe.contains(op.from / print::TwipsParMillimetre + QPointF(0.01, 0.01)))
                        textes << op.text;
                for (const auto& [seq, valeur] : Identifiants(g, k + 1)) {
                    const QString v = valeur.trimmed();
                    const auto champ = std::find_if(champs.begin(), champs.end(),
                                                    [seq](const Champ& c) { return c.Seq == seq && c.Aff; });
                    if (champ == champs.end()) continue;
                    bool entier = false;
                    for (const QString& texte : textes) {
                        entier = entier || texte.contains(v);
                        // A line that ends in a beginning of it: cut there.
                        const QString fin = " " + texte.trimmed();
                        for (qsizetype l = 1; l < v.size(); ++l)
                            if (!v.left(l).endsWith(' ') && fin.endsWith(" " + v.left(l)))
                                ADD_FAILURE() << texte.toStdString() << " for " << v.toStdString()
                                              << ", label " << k + 1;
                    }
                    if (!entier) {
                        EXPECT_TRUE(question.section("\r\n", 0, 0).contains(champ->Titre))
                            << champ->Titre.toStdString() << " label " << k + 1 << "\n"
                            << question.toStdString();
                    }
                }
            }
        }
        w->close();
    }
}

// On a label too small for the sale price beside its constant, the amount prints whole or not at
// all, never cut into another amount ("1 250,0" for 1 250,00 €), and the question says that the
// price prints nothing; on the 70 × 37 mm label it prints whole on every label.
TEST_F(Decoupes, AnAmountPrintsWholeOrNotAtAllAndIsTold) {
    ModVOLYRA::TypeEtiquette = "1";
    auto w = std::make_unique<Fenetre>();
    CreePlanche(*w);
    ToutCocher(*w);
    const QString prix = ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(1250));
    for (const Taille& t : {Minuscule, Planche}) {
        SCOPED_TRACE(std::string(t.lar) + " x " + t.haut);
        const Tirage r = ImprimeA(*w, t, Genre::Cages, CageCourante);
        const int n = r.etiquettes;
        const std::vector<ui::Question>& q = r.questions;
        const QStringList textes = enregistreur().Last().Texts().filter("Prix Vente");
        for (const QString& texte : textes) EXPECT_TRUE(texte.endsWith(" " + prix)) << texte.toStdString();
        EXPECT_EQ(TextesCroises(enregistreur().Last()), QStringList());
        if (t.toutTient) {
            EXPECT_EQ(q.size(), 1u);
            EXPECT_EQ(textes.size(), n);
            continue;
        }
        ASSERT_EQ(q.size(), 2u);
        if (textes.size() < n) {
            EXPECT_TRUE(q[0].text.contains(QStringLiteral("\r\nRien d'imprimé : ")) &&
                        q[0].text.section("Rien d'imprimé : ", 1).contains("Prix Vente"))
                << q[0].text.toStdString();
        }
    }
    dialogs.Clear();
    w->close();
}
