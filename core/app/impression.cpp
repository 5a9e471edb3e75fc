#include "core/app/impression.h"

#include "core/app/etat.h"
#include "core/app/saisie.h"
#include "core/app/sanserreur.h"
#include "core/app/tables.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/print/printer.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grilleflex.h"

#include <algorithm>
#include <cmath>

namespace ModVOLYRA {

namespace {

// One printed line, within `largeur` when it is above 0 (TailleAuLarge); a failure is shown and the
// next line goes on.
void ligne(const char* routine, const QString& texte, long x, double largeur = 0) {
    try {
        print::Printer& p = print::printer();
        if (largeur > 0) {
            ImprimeCellule(p, texte, x, largeur, p.FontSize());
            p.Print();
            return;
        }
        p.SetCurrentX(x);
        p.Print(texte, true);
    } catch (...) {
        const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
        ui::dialogs().MsgBox(QString::fromLatin1(routine) + QString::number(e.Number) + QLatin1Char('\n') +
                                 e.Description + QLatin1Char('\n') + e.Source,
                             ui::vbOKOnly, TitreApplication());
    }
}

} // namespace

TravailImpression::TravailImpression(const QString& nom) : TravailImpression(print::printer(), nom) {}

namespace {

// The values left out by the jobs open (TravailImpression), logged in one line as the outermost
// one ends; outside any job each is logged as it is left out.
struct NonImprimes {
    int travaux = 0;
    QStringList valeurs;
};

NonImprimes& nonImprimes() {
    static NonImprimes n;
    return n;
}

QString ligneNonImprimes(const QString& travail, const QStringList& valeurs) {
    // The first ones name the fault; a long list adds nothing to the log but its length.
    constexpr qsizetype Cites = 10;
    QString t = travail + QStringLiteral(" : ") + QString::number(valeurs.size()) +
                QStringLiteral(" valeur(s) non imprimée(s), sans place pour une taille lisible (") +
                QString::number(TailleLisible) + QStringLiteral(" points) : ") +
                QStringList(valeurs.mid(0, Cites)).join(QStringLiteral(" | "));
    if (valeurs.size() > Cites) t += QStringLiteral(" …");
    return t;
}

} // namespace

void SignaleNonImprime(const QString& texte) {
    NonImprimes& n = nonImprimes();
    // Outside a job it is told at once and kept in no job's count.
    if (n.travaux == 0)
        ModGestionErr::EcritLog(ligneNonImprimes(print::printer().DocumentName(), {texte}));
    else
        n.valeurs << texte;
}

QStringList ValeursNonImprimees() {
    return nonImprimes().valeurs;
}

TravailImpression::TravailImpression(print::Printer& p, const QString& nom) : p_(p), nom_(p.DocumentName()) {
    if (!nom.isEmpty()) p_.SetDocumentName(nom);
    NonImprimes& n = nonImprimes();
    if (n.travaux++ == 0) n.valeurs.clear();
}

TravailImpression::~TravailImpression() {
    SansErreur(QStringLiteral("TravailImpression"), [this] {
        if (p_.JobOpen()) p_.KillDoc();
    });
    NonImprimes& n = nonImprimes();
    if (--n.travaux == 0 && !n.valeurs.isEmpty())
        SansErreur(QStringLiteral("TravailImpression"),
                   [&] { ModGestionErr::EcritLog(ligneNonImprimes(p_.DocumentName(), n.valeurs)); });
    p_.SetDocumentName(nom_);
}

SerieImpression::SerieImpression() {
    print::printer().BeginRun();
}

SerieImpression::~SerieImpression() {
    if (ouverte_) SansErreur(QStringLiteral("SerieImpression"), [] { print::printer().EndRun(); });
}

void SerieImpression::Termine() {
    if (!ouverte_) return;
    ouverte_ = false;
    print::printer().EndRun();
}

bool LancePrint(bool configuration) {
    print::Printer& p = print::printer();
    ui::PrinterChoice choix;
    choix.setupOnly = configuration;
    choix.printerName = print::DefaultPrinterName();
    choix.landscape = p.Orientation() == print::OrientationLandscape;
    choix.copies = p.Copies();
    bool confirme = false;
    const bool fin = ModGestionErr::Etapes(
        QStringLiteral("LancePrint"),
        {
            [&] { confirme = ui::dialogs().ChoosePrinter(choix); },
            [&] {
                if (!confirme) return;
                if (!choix.outputFile.isEmpty())
                    p.SetBackend(print::PdfFile(choix.outputFile));
                else if (!choix.printerName.isEmpty() && choix.printerName != p.DeviceName() &&
                         print::PrinterNames().contains(choix.printerName))
                    p.SetBackend(print::SystemPrinter(choix.printerName));
                p.SetOrientation(choix.landscape ? print::OrientationLandscape : print::OrientationPortrait);
                p.SetCopies(choix.copies);
                p.SetFontBold(false);
                p.SetFontItalic(false);
                p.SetFontUnderline(false);
            },
        });
    if (!fin) {
        if (Reponse == ui::vbAbort) ui::PointeurNormal();
        return false;
    }
    return confirme;
}

std::vector<double> LargeursAuPapier(const std::vector<double>& largeurs, double gauche, double page) {
    double total = 0;
    for (double l : largeurs) total += std::max(l, 0.0);
    const double place = page - gauche;
    if (total <= place || total <= 0) return largeurs;
    const double f = std::max(place, 0.0) / total;
    std::vector<double> v;
    v.reserve(largeurs.size());
    for (double l : largeurs) v.push_back(std::max(l, 0.0) * f);
    return v;
}

namespace {

// The widest line of a text in that font.
double largeurDe(const print::PrintFont& police, const QString& texte) {
    // Nearly every cell is one line: no list of lines to make for it.
    if (!texte.contains(QLatin1Char('\n')) && !texte.contains(QLatin1Char('\r')))
        return print::MeasureLine(police, texte);
    double w = 0;
    for (const QString& ligne : print::SplitLines(texte)) w = std::max(w, print::MeasureLine(police, ligne));
    return w;
}

} // namespace

CelluleAjustee AjusteCellule(const print::PrintFont& police, const QString& texte, double gauche,
                             double droite, const RegleCellule& regle) {
    CelluleAjustee c;
    c.taille = police.size;
    c.x = gauche;
    if (texte.isEmpty()) return c;
    const double plancher = std::max(regle.tailleMin, TailleLisible);
    // The blank kept clear at the far end of the room, in the size the cells of the line have,
    // unless the text brings its own there (a number as the printer prints it, a ring followed
    // by its blank).
    const bool avant = texte.front() == QLatin1Char(' '), apres = texte.back() == QLatin1Char(' ');
    int blancs = 0;
    switch (regle.alignement) {
    case Alignement::Gauche:
        blancs = apres ? 0 : 1;
        break;
    case Alignement::Droite:
        blancs = avant ? 0 : 1;
        break;
    case Alignement::Centre:
        blancs = (avant ? 0 : 1) + (apres ? 0 : 1);
        break;
    }
    double largeur = largeurDe(police, texte);
    // A blank is narrower than 0.6 of the size (a fixed-pitch font's) in points: a text with that
    // much room to spare needs no measure of it.
    const double place = droite - gauche -
                         (blancs == 0 || largeur + blancs * 0.6 * police.size * 20 <= droite - gauche
                              ? 0
                              : blancs * print::MeasureLine(police, QStringLiteral(" ")));
    // What prints, of that width, placed in the room as the rule aligns it.
    const auto pose = [&](const QString& t, double largeur) {
        c.texte = t;
        c.largeur = largeur;
        if (regle.alignement == Alignement::Droite)
            c.x = droite - largeur;
        else if (regle.alignement == Alignement::Centre)
            c.x = gauche + (droite - gauche - largeur) / 2;
        return c;
    };
    bool tient = largeur <= place && police.size >= TailleLisible;
    // The common case: printed as it is, from this one measure.
    if (tient) return pose(texte, largeur);
    print::PrintFont f = police;
    if (f.size < TailleLisible) {
        // A font chosen smaller than can be read is brought up to the legible size, where it must
        // still fit: printed there or told, never left out for a size no one asked of it.
        f.size = TailleLisible;
        largeur = largeurDe(f, texte);
        tient = largeur <= place;
    }
    if (!tient && place > 0 && f.size > plancher) {
        // Widths grow with the size: the size that this one measure gives for the room, to the
        // quarter point below it (so that a list's cells come in few sizes), checked once; a text
        // that would still stand out by a glyph's rounding takes the quarter below, well within.
        const double t = std::floor(f.size * place / largeur * 4) / 4;
        if (t >= plancher) {
            f.size = std::min(t, f.size);
            largeur = largeurDe(f, texte);
            if (largeur > place && f.size - 0.25 >= plancher) {
                // Measured again: widths do not grow exactly with the size (glyphs are rounded).
                f.size -= 0.25;
                largeur = largeurDe(f, texte);
            }
            tient = largeur <= place;
        } else {
            largeur *= plancher / f.size;
            f.size = plancher;
        }
    }
    c.taille = f.size;
    if (tient) return pose(texte, largeur);
    c.entiere = false;
    if (regle.entier || f.size < TailleLisible || place <= 0) return c;
    // The longest beginning that fits.
    qsizetype bas = 0, haut = texte.size();
    while (bas < haut) {
        const qsizetype milieu = (bas + haut + 1) / 2;
        if (largeurDe(f, texte.left(milieu)) <= place)
            bas = milieu;
        else
            haut = milieu - 1;
    }
    return pose(texte.left(bas), largeurDe(f, texte.left(bas)));
}

bool ImprimeAjustee(print::Printer& p, const QString& texte, double gauche, double droite,
                    const RegleCellule& regle) {
    const CelluleAjustee c = AjusteCellule(p.Font(), texte, gauche, droite, regle);
    if (c.texte.isEmpty()) {
        if (!c.entiere) SignaleNonImprime(texte);
        return c.entiere;
    }
    const double taille = p.FontSize();
    if (c.taille != taille) p.SetFontSize(c.taille);
    p.SetCurrentX(c.x);
    p.Print(c.texte, false);
    if (c.taille != taille) p.SetFontSize(taille);
    return c.entiere;
}

bool ImprimeAjustee(print::Printer& p, const QString& texte, double gauche, double droite,
                    const RegleCellule& regle, double auPlus) {
    const print::PrintFont& f = p.Font();
    const bool blancApres = !texte.isEmpty() && texte.back() == QLatin1Char(' ');
    // Within the room, the blank kept clear of the next cell included, by the bound alone.
    if (regle.alignement != Alignement::Gauche || texte.isEmpty() || f.size < TailleLisible ||
        auPlus + (blancApres ? 0 : 0.6 * f.size * 20) > droite - gauche)
        return ImprimeAjustee(p, texte, gauche, droite, regle);
    p.SetCurrentX(gauche);
    p.Print(texte, false);
    return true;
}

double TailleAuLarge(print::Printer& p, const QString& texte, double largeur, double taille) {
    p.SetFontSize(taille);
    // Whole, shrunk as far as the legible size.
    const CelluleAjustee c = AjusteCellule(p.Font(), texte, 0, largeur, {Alignement::Gauche, 0, true});
    return c.entiere ? c.taille : 0;
}

void ImprimeCellule(print::Printer& p, const QString& texte, double x, double largeur, double taille) {
    p.SetFontSize(taille);
    ImprimeAjustee(p, texte, x, x + largeur, {Alignement::Gauche, 0, true});
}

void ImprimeCelluleADroite(print::Printer& p, const QString& texte, double droite, double largeur,
                           double taille) {
    p.SetFontSize(taille);
    ImprimeAjustee(p, texte, droite - largeur, droite, {Alignement::Droite, 0, true});
}

long ImprimeMemoCellule(print::Printer& p, const QString& texte, long x, double largeur, double taille) {
    const double s = TailleAuLarge(p, texte, largeur, taille);
    long y = 0;
    if (s > 0) {
        p.SetFontSize(s);
        y = PrtMemo::PrintMemo(texte, x);
    } else if (!texte.isEmpty()) {
        SignaleNonImprime(texte);
    }
    p.SetFontSize(taille);
    return y;
}

long PrintNomAnimaux(const QString& texte, long x, long largeur) {
    long y = std::lround(print::printer().CurrentY());
    if (texte.isEmpty()) return y;
    QString t = texte;
    t.replace(QStringLiteral(" -/- "), QStringLiteral("\r\n"));
    for (const QString& nom : t.split(QStringLiteral("\r\n"))) ligne("PrintNomAnimaux ", nom, x, largeur);
    return std::lround(print::printer().CurrentY());
}

void ChangePolice(const QString& police, int taille) {
    print::Printer& p = print::printer();
    const double y = p.CurrentY();
    p.SetFontSize(taille + 4);
    p.Print(QStringLiteral(" "), true);
    p.SetCurrentY(y);
    p.SetFontName(police);
    p.SetFontSize(taille);
}

void SaisieMarge(const QVariant& valeur) {
    const QString texte = valeur.toString();
    if (!EstNumerique(texte)) {
        ui::dialogs().MsgBox(QStringLiteral("La valeur de marge n'est pas valide"), ui::vbOKOnly,
                             TitreApplication());
        return;
    }
    const double v =
        QString(texte).replace(QLatin1Char(','), QLatin1Char('.')).remove(QLatin1Char(' ')).toDouble();
    if (v < 0 || v > 20) {
        ui::dialogs().MsgBox(QStringLiteral("La valeur de marge n'est pas valide (de 0 à 20)"), ui::vbOKOnly,
                             TitreApplication());
        return;
    }
    MargeGauche = static_cast<int>(std::nearbyint(v));
    if (!ChercheTables(QStringLiteral("N°"), QStringLiteral("MargeLeft"))) {
        EcritTables(QStringLiteral("N°"), QStringLiteral("MargeLeft"), QStringLiteral("Marge Gauche"),
                    MargeGauche, false);
        return;
    }
    RsTables.Edit();
    RsTables.SetValue(QStringLiteral("Nbr"), MargeGauche);
    RsTables.Update();
}

void ColoreCellules(ui::GrilleFlex* grille, int ligne1, int ligne2, int colonne1, int colonne2,
                    const QColor& fond, const QColor& texte) {
    grille->SetFillStyle(ui::flexFillRepeat);
    grille->SetRow(ligne1);
    grille->SetCol(colonne1);
    grille->SetRowSel(ligne2);
    grille->SetColSel(colonne2);
    grille->SetCellBackColor(fond);
    grille->SetCellForeColor(texte);
    grille->SetFillStyle(ui::flexFillSingle);
}

} // namespace ModVOLYRA

namespace PrtMemo {

long PrintMemo(const QString& texte, long x) {
    if (texte.isEmpty()) return 0;
    long y = 0;
    for (const QString& l : texte.split(QStringLiteral("\r\n"))) {
        ModVOLYRA::ligne("PrintMemo ", l, x);
        y = std::lround(print::printer().CurrentY());
    }
    return y;
}

QString LignesMemo(const QString& texte) {
    QString t = texte;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

} // namespace PrtMemo
