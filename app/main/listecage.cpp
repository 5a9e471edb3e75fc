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

#include <cmath>
#include <optional>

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
        if (!etape([&] { c = CalculeColonnes(p.ScaleWidth(), MargeGauche); })) return false;
        long compteur = 0;
        for (const LigneCage& ligne : cages) {
            const bool suite = etape([&] {
                ++compteur;
                if (p.CurrentY() > p.Height() - 1500) {
                    p.NewPage();
                    p.Print();
                    p.SetCurrentY(0);
                    enTete = true;
                }
                if (enTete) {
                    EnTete(p, c);
                    enTete = false;
                }
                p.SetCurrentX(MargeGauche * Mm);
                p.Print(print::NumberText(ligne.NCage), false);
                p.SetCurrentX(c.B1 * Mm);
                p.Print(ligne.Type, false);
                p.SetCurrentX(c.B2 * Mm);
                p.Print(ligne.Animal, false);
                p.SetCurrentX(c.B3 * Mm);
                p.Print(ligne.Taille, false);
                p.SetCurrentX(c.B4 * Mm);
                // The rings one after the other, each followed by a blank: one text, which needs
                // no measuring of each ring to place the next.
                QString bagues;
                for (const QString& bague : ligne.Bagues) bagues += bague + QLatin1Char(' ');
                p.Print(bagues);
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
