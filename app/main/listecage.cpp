#include "app/main/listecage.h"

#include "app/main/listes.h"

#include "core/app/progression.h"

#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/impression.h"
#include "core/app/message.h"
#include "core/common/gestionerr.h"
#include "platform/print/printer.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace VolyraMain {

using namespace ModVOLYRA;

namespace {

constexpr double Mm = print::TwipsParMillimetre;
const QString Titre = QStringLiteral("VOLYRA.MnuGenLst_Click");
const QString Legende = QStringLiteral("Liste Cage pour montage");

int arrondi(double v) {
    return static_cast<int>(std::nearbyint(v)); // the default rounding mode: halves to even
}

// An error of a step asks with the program's message box (Abandonner, Réessayer, Ignorer).
bool etape(const std::function<void()>& f) {
    return Garde(Titre, f, Reprise::Permise, DemandeMessage(Titre));
}

void EnTete(print::Printer& p, const Colonnes& c) {
    p.SetFontName(NomPolice);
    p.Print();
    p.SetFontSize(18);
    p.SetCurrentX(5 * Mm);
    p.Print(NomAssociation);
    p.SetFontSize(14);
    p.SetCurrentX(40 * Mm);
    const QDateTime maintenant = QDateTime::currentDateTime();
    p.Print(QStringLiteral("Liste cage le : ") + maintenant.toString(QStringLiteral("dd/MM/yyyy")) +
            QStringLiteral(" à ") + maintenant.toString(QStringLiteral("HH:mm:ss")));
    p.Print();
    p.SetFontSize(TaillePolice);
    const struct {
        double x;
        const char* texte;
    } titres[] = {{double(MargeGauche), "N°"},
                  {c.B1 + 5.0, "Type"},
                  {double(c.B2), "Animaux"},
                  {c.B3 + 5.0, "Taille"},
                  {double(c.B4), "N° Bague"}};
    for (const auto& t : titres) {
        p.SetCurrentX(t.x * Mm);
        p.Print(QString::fromUtf8(t.texte), false);
    }
    p.Print();
}

// The smallest sizes a cell is printed at to stay within its column: a name still read at arm's
// length, then cut; a number or a ring rather small than gone or cut into another one, down to
// the size still read on paper, below which it is left out and told.
const RegleCellule Texte{Alignement::Gauche, 6, false};
const RegleCellule Numero{Alignement::Gauche, TailleLisible, true};

// A line of rings: its text and a bound of its width.
struct LigneBagues {
    QString texte;
    double auPlus = 0;
};

// The rings of a cage, each whole and followed by a blank (which keeps the next text clear), as
// many to a line as its column holds from `gauche` to `droite` in the font; one alone wider than
// the column is a line of its own. Laid out from one measure of each ring and of the blank: a
// line's width is their sum, give or take the kerning of a blank with its neighbours, which is
// less than a tenth of the size on either side.
std::vector<LigneBagues> LignesBagues(const print::PrintFont& f, const QStringList& bagues, double gauche,
                                      double droite) {
    if (bagues.isEmpty()) return {};
    const double crenage = 2 * 0.1 * f.size * 20;
    const double blanc = print::MeasureLine(f, QStringLiteral(" "));
    const double place = droite - gauche;
    std::vector<double> largeurs;
    largeurs.reserve(static_cast<size_t>(bagues.size()));
    double total = 0;
    for (const QString& bague : bagues) total += largeurs.emplace_back(print::MeasureLine(f, bague) + blanc);
    // Nearly every cage's rings stand on its one line.
    if (total <= place)
        return {{bagues.join(QLatin1Char(' ')) + QLatin1Char(' '),
                 total + crenage * static_cast<double>(bagues.size())}};
    std::vector<LigneBagues> out;
    LigneBagues ligne;
    double largeur = 0;
    for (qsizetype i = 0; i < bagues.size(); ++i) {
        const double w = largeurs[static_cast<size_t>(i)];
        if (!ligne.texte.isEmpty() && largeur + w > place) {
            out.push_back(ligne);
            ligne = {};
            largeur = 0;
        }
        ligne.texte += bagues[i] + QLatin1Char(' ');
        ligne.auPlus += w + crenage;
        largeur += w;
    }
    out.push_back(ligne);
    return out;
}

} // namespace

Colonnes CalculeColonnes(double largeurTwips, int marge) {
    const int l = arrondi(largeurTwips / Mm - marge);
    Colonnes c;
    c.B1 = arrondi(10.0 / 170 * l + marge);
    c.B2 = arrondi(20.0 / 170 * l + c.B1);
    c.B3 = arrondi(60.0 / 170 * l + c.B2);
    c.B4 = arrondi(40.0 / 170 * l + c.B3);
    return c;
}

void MnuGenLst_Click(QWidget* principale) {
    ui::Sablier sablier;
    std::vector<LigneCage> cages;
    if (!LitListeCages(cages, DemandeMessage(Titre))) return;
    if (cages.empty()) {
        ui::PointeurNormal();
        ui::dialogs().MsgBox(QStringLiteral("Aucune cage inscrite : il n'y a pas de liste à imprimer."),
                             ui::vbOKOnly | ui::vbInformation, Legende);
        return;
    }
    const long nombre = static_cast<long>(cages.size());
    bool imprimer = false;
    if (!etape([&] { imprimer = LancePrint(false); }) || !imprimer) {
        ui::PointeurNormal();
        return;
    }

    const TravailImpression travail;
    print::Printer& p = print::printer();
    std::optional<EnProgression> progression(std::in_place, principale, Legende, Legende);
    QCoreApplication::processEvents();

    Colonnes c;
    bool enTete = true;
    const bool fini = [&] {
        if (!etape([&] {
                p.SetFontSize(TaillePolice);
                p.Print();
                p.SetCurrentY(0);
            }))
            return false;
        // The rings end at the printable edge, a millimetre clear of it, and go on on further
        // lines of their column rather than off the paper.
        double finBagues = 0;
        if (!etape([&] {
                c = CalculeColonnes(p.ScaleWidth(), MargeGauche);
                finBagues = p.ScaleWidth() - Mm;
            }))
            return false;
        long compteur = 0;
        for (const LigneCage& ligne : cages) {
            const bool suite = etape([&] {
                ++compteur;
                print::PrintFont police = p.Font();
                police.name = NomPolice; // the page head's, should this line start a page
                const std::vector<LigneBagues> bagues =
                    LignesBagues(police, ligne.Bagues, c.B4 * Mm, finBagues);
                const double suite = bagues.size() > 1 ? static_cast<double>(bagues.size() - 1) *
                                                             p.TextHeight(QStringLiteral("A"))
                                                       : 0;
                if (p.CurrentY() + suite > p.Height() - 1500) {
                    p.NewPage();
                    p.Print();
                    p.SetCurrentY(0);
                    enTete = true;
                }
                if (enTete) {
                    EnTete(p, c);
                    enTete = false;
                }
                // Each cell within its column, a millimetre clear of the next one.
                ImprimeAjustee(p, print::NumberText(ligne.NCage), MargeGauche * Mm, (c.B1 - 1) * Mm, Numero);
                ImprimeAjustee(p, ligne.Type, c.B1 * Mm, (c.B2 - 1) * Mm, Texte);
                ImprimeAjustee(p, ligne.Animal, c.B2 * Mm, (c.B3 - 1) * Mm, Texte);
                ImprimeAjustee(p, ligne.Taille, c.B3 * Mm, (c.B4 - 1) * Mm, Texte);
                for (const LigneBagues& l : bagues) {
                    ImprimeAjustee(p, l.texte, c.B4 * Mm, finBagues, Numero, l.auPlus);
                    p.Print();
                }
                if (bagues.empty()) p.Print();
            });
            if (!suite) return false;
            // The bar and a click on Annuler every 50 ms, not at each cage.
            progression->Avance(compteur, nombre);
            if (AnnuleTraitement) return false;
        }
        return etape([&] { p.EndDoc(); });
    }();
    // A list stopped half-way is not sent: nothing of it is printed.
    if (!fini && p.JobOpen()) p.KillDoc();
    progression.reset();
    if (principale) principale->show();
    ui::PointeurNormal();
}

} // namespace VolyraMain
