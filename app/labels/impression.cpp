#include "app/labels/impression.h"

#include "app/labels/cages.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/impression.h"
#include "core/app/travail.h"
#include "core/common/gestionerr.h"
#include "platform/print/printer.h"
#include "platform/ui/dialogs.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Voly_Eti {

namespace {

void Signale(const QString& texte) {
    ModGestionErr::EcritLog(texte);
    ui::dialogs().MsgBox(texte, ui::vbOKOnly, ModVOLYRA::TitreApplication());
}

const Champ* ChampNo(const std::vector<Champ>& champs, int seq) {
    for (const Champ& c : champs)
        if (c.Seq == seq) return &c;
    return nullptr;
}

} // namespace

QString PrintLigne(const QString& v, long w) {
    if (w == 0) {
        Signale(QStringLiteral("La longueur de ce champs ne peux etre à zéro"));
        return QStringLiteral("ERREUR");
    }
    const print::Printer& p = print::printer();
    const QString entier = v.trimmed();
    if (p.TextWidth(entier) <= w) return v;
    QString t = entier;
    qsizetype c = 0;
    while (p.TextWidth(t) >= w) {
        c = t.lastIndexOf(QLatin1Char(' '));
        if (c < 0) {
            Signale(QStringLiteral(
                        "PrintLigne impossible d'imprimer cette valeur dans cette longueur\r\nValeur=") +
                    v + QStringLiteral("\r\nLongueur=") + QLocale().toString(w / 56.68));
            return QString();
        }
        t = t.left(c);
        while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    }
    // The rest is taken from the trimmed value, where c was found, so leading blanks of v
    // cannot shift it.
    return t + QStringLiteral("\r\n") + entier.mid(c + 1).trimmed();
}

void PoliceChamp(const Champ& c) {
    print::Printer& p = print::printer();
    p.SetFontName(c.Police);
    p.SetFontSize(c.Size);
    p.SetFontBold(c.Bold);
    p.SetFontItalic(c.Italic);
    p.SetFontUnderline(c.Under);
    p.SetFontStrikethru(c.Strike);
    p.SetForeColor(QColor(c.Color & 0xFF, (c.Color >> 8) & 0xFF, (c.Color >> 16) & 0xFF));
}

QRectF BoiteEtiquette(const Modele& m, int c, int r) {
    const QPoint coin = PositionChamp(m, c, r, 0, 0);
    return {QPointF(coin), QSizeF(std::max(0.0, m.Largeur) * print::TwipsParMillimetre,
                                  std::max(0.0, m.Hauteur) * print::TwipsParMillimetre)};
}

std::vector<QStringList> LignesDe(const QString& texte) {
    std::vector<QStringList> lignes;
    if (texte.isEmpty()) return lignes;
    for (const QString& l : print::SplitLines(texte)) lignes.push_back({l});
    return lignes;
}

namespace {

// Places are whole twips: a text that ends within this of the label's edge is on it.
constexpr double Jeu = 1;
// A field is made no smaller than this to fit its label: still read at arm's length.
constexpr double TailleLaPlusPetite = 6;

double largeurLigne(const print::Printer& p, const QStringList& morceaux) {
    double w = 0;
    for (const QString& m : morceaux) w += p.TextWidth(m);
    return w;
}

// The height of n lines from the top of the first to the foot of the last.
double hauteurLignes(const print::Printer& p, size_t n) {
    if (n == 0) return 0;
    const print::FontMetrics f = print::MeasureFont(p.Font());
    return static_cast<double>(n - 1) * f.lineHeight + f.ascent + f.descent;
}

// The longest beginning of `texte` that takes at most `place` twips.
QString debutQuiTient(const print::Printer& p, const QString& texte, double place) {
    qsizetype bas = 0, haut = texte.size();
    while (bas < haut) {
        const qsizetype milieu = (bas + haut + 1) / 2;
        if (p.TextWidth(texte.left(milieu)) <= place)
            bas = milieu;
        else
            haut = milieu - 1;
    }
    return texte.left(bas);
}

} // namespace

void ImprimeDansEtiquette(const QRectF& boite, const QPoint& pos, const std::vector<QStringList>& lignes) {
    print::Printer& p = print::printer();
    // A model that gives its label no width or no height sets no bound that way.
    constexpr double Infini = std::numeric_limits<double>::infinity();
    const bool borneL = boite.width() > 0, borneH = boite.height() > 0;
    const double largeur = borneL ? boite.right() + Jeu - pos.x() : Infini;
    const double hauteur = borneH ? boite.bottom() + Jeu - pos.y() : Infini;
    // A place outside its label (typed in the field dialog) has no room there.
    if (lignes.empty() || (borneL && (pos.x() < boite.left() - Jeu || largeur <= Jeu)) ||
        (borneH && (pos.y() < boite.top() - Jeu || hauteur <= Jeu)))
        return;
    const double taille = p.FontSize();
    const auto largeurMax = [&] {
        double w = 0;
        for (const QStringList& l : lignes) w = std::max(w, largeurLigne(p, l));
        return w;
    };
    const auto tient = [&] { return largeurMax() <= largeur && hauteurLignes(p, lignes.size()) <= hauteur; };
    if (!tient() && taille > TailleLaPlusPetite) {
        // Straight to the size the room gives, then down by half points where the measures are
        // not quite in proportion.
        const double rapport = std::min(largeur / std::max(largeurMax(), 1.0),
                                        hauteur / std::max(hauteurLignes(p, lignes.size()), 1.0));
        p.SetFontSize(std::max(TailleLaPlusPetite, std::floor(taille * rapport * 2) / 2));
        while (!tient() && p.FontSize() > TailleLaPlusPetite)
            p.SetFontSize(std::max(TailleLaPlusPetite, p.FontSize() - 0.5));
    }
    const double interligne = print::MeasureFont(p.Font()).lineHeight;
    for (size_t k = 0; k < lignes.size(); ++k) {
        const double y = pos.y() + static_cast<double>(k) * interligne;
        if (y - pos.y() + hauteurLignes(p, 1) > hauteur) break;
        p.SetCurrentX(pos.x());
        p.SetCurrentY(y);
        const QStringList& l = lignes[k];
        double x = 0;
        for (qsizetype j = 0; j < l.size(); ++j) {
            const double w = p.TextWidth(l[j]);
            if (x + w > largeur) {
                p.Print(debutQuiTient(p, l[j], largeur - x));
                break;
            }
            p.Print(l[j], j == l.size() - 1);
            x += w;
        }
    }
    p.SetFontSize(taille);
}

void Print_Cheque_Detail(const Modele& m, const std::vector<Champ>& champs, const dao::Currency& montant,
                         const QString& ordre, const QString& lieu, const QDate& jour) {
    const ValeursCheque v = ValeursDuCheque(montant, ordre, jour, lieu);
    std::vector<ModGestionErr::Etape> etapes;
    for (int i = 0; i < 5; ++i)
        etapes.push_back([&, i] {
            const Champ* c = ChampNo(champs, i);
            if (!c || !c->Aff) return;
            print::Printer& p = print::printer();
            const QPoint pos = PositionChamp(m, 1, 1, c->PosL, c->PosH);
            p.SetCurrentX(pos.x());
            p.SetCurrentY(pos.y());
            PoliceChamp(*c);
            const QString& valeur = v.valeur[i];
            if (valeur.isEmpty()) return;
            // The words fitted to their width first, as the cheque's design gives it.
            ImprimeDansEtiquette(
                BoiteEtiquette(m, 1, 1), pos,
                LignesDe(i == 1 ? PrintLigne(valeur, Twips(c->PosB)) : TexteChamp(c->Constante, valeur)));
        });
    if (!ModGestionErr::Etapes(QStringLiteral("Voly_Eti.Print_Cheque_Detail"), etapes)) ui::PointeurNormal();
}

QString NomRace(const QString& nom, const QString& nom2, const QString& nom3, const QString& nom4,
                const OptionsNoms& o) {
    if (nom2.isEmpty()) return nom;
    QString v = nom.trimmed();
    const QString sep = o.deuxLignes ? QStringLiteral("\r\n") : QStringLiteral(" ");
    const std::pair<bool, const QString*> suite[] = {{o.nom2, &nom2}, {o.nom3, &nom3}, {o.nom4, &nom4}};
    for (const auto& [coche, n] : suite)
        if (coche && !n->trimmed().isEmpty()) v = v + sep + n->trimmed();
    return v;
}

namespace {

// A number as the printer prints one: a blank for its sign.
QString Nombre(const QString& cellule) {
    bool ok = false;
    const long long n = cellule.toLongLong(&ok);
    return ok ? print::NumberText(n) : cellule;
}

// The values of fields 0 to 10 of the label of one list row.
std::vector<QString> ValeursCage(const QStringList& l, const OptionsNoms& o) {
    const auto cell = [&](int i) { return i < l.size() ? l[i] : QString(); };
    const bool collec = cell(10).toLongLong() > 0;
    return {Nombre(cell(0)),
            cell(1),
            NomRace(cell(2), cell(11), cell(12), cell(13), o),
            cell(3),
            cell(4),
            cell(5),
            cell(3).size() > 1 ? QStringLiteral(" ") : QString(),
            QStringLiteral(" "),
            cell(8),
            cell(9),
            collec ? Nombre(cell(10)) : QString()};
}

} // namespace

void OuvrePage(const QString& police, int taille) {
    print::Printer& p = print::printer();
    if (!police.isEmpty()) p.SetFontName(police);
    if (taille > 0) p.SetFontSize(taille);
    p.Print(QString());
    p.SetCurrentY(0);
}

Place PlaceSuivante(int n, const Modele& m, const QString& police, int taille) {
    const Place place = PlaceEtiquette(n, m.NbrLar, m.NbrHaut);
    if (place.nouvellePage) {
        print::printer().NewPage();
        OuvrePage(police, taille);
    }
    return place;
}

SurLaFeuille::SurLaFeuille() : avant_(print::printer().FromSheetCorner()) {
    print::printer().SetFromSheetCorner(true);
}

SurLaFeuille::~SurLaFeuille() {
    print::printer().SetFromSheetCorner(avant_);
}

RunEtiquettes::RunEtiquettes(const QString& titre, const Modele& m, const QString& police, int taille)
    : titre_(titre), m_(m), police_(police), taille_(taille) {}

bool RunEtiquettes::etape(const std::function<void()>& f) {
    if (ModVOLYRA::GardeEtape(titre_, f, ModVOLYRA::Reprise::Permise, ModVOLYRA::DemandeMessage(titre_)))
        return true;
    print::Printer& p = print::printer();
    if (p.JobOpen()) p.KillDoc();
    return false;
}

bool RunEtiquettes::Ouvre() {
    return etape([&] { OuvrePage(police_, taille_); });
}

bool RunEtiquettes::Etiquette(const std::function<void(const Place&)>& champs) {
    std::optional<Place> place;
    if (!etape([&] { place = PlaceSuivante(faites_, m_, police_, taille_); })) return false;
    ++faites_;
    // An ignored failure of the page leaves no place to draw at.
    return !place || etape([&] { champs(*place); });
}

bool RunEtiquettes::Fin() {
    return etape([] { print::printer().EndDoc(); });
}

void ImprimeChampAdresse(const Modele& m, const Place& place, const Champ& c, const QString& valeur) {
    print::Printer& p = print::printer();
    const QPoint pos = PositionChamp(m, place.colonne, place.ligne, c.PosL, c.PosH);
    p.SetCurrentX(pos.x());
    p.SetCurrentY(pos.y());
    PoliceChamp(c);
    ImprimeDansEtiquette(BoiteEtiquette(m, place.colonne, place.ligne), pos,
                         LignesDe(c.Constante + QLatin1Char(' ') + valeur));
}

int Print_Detail_Cage3(const std::vector<QStringList>& lignes, const Modele& m,
                       const std::vector<Champ>& champs, const OptionsNoms& o,
                       const std::function<bool()>& annule) {
    if (lignes.empty()) {
        ui::dialogs().MsgBox(QStringLiteral("Aucune etiquette avec cette sélection"), ui::vbOKOnly,
                             ModVOLYRA::TitreApplication());
        return 0;
    }
    // One job for the run: a failing label asks Abandonner, Réessayer or Ignorer, and an abandoned
    // run is dropped rather than left open for the next print.
    RunEtiquettes run(QStringLiteral("Voly_Eti.Print_Detail_Cage3"), m, QString(), 0);
    if (!run.Ouvre()) return run.Faites();
    for (const QStringList& ligne : lignes) {
        const std::vector<QString> valeurs = ValeursCage(ligne, o);
        const bool suite = run.Etiquette([&](const Place& place) {
            print::Printer& p = print::printer();
            for (const Champ& c : champs) {
                if (!c.Aff || c.Seq < 0 || c.Seq >= static_cast<int>(valeurs.size())) continue;
                const QString& v = valeurs[static_cast<size_t>(c.Seq)];
                // Field 6 is ticked label by label: only a cage for sale shows it.
                if (c.Seq == 6 && v.isEmpty()) continue;
                const QPoint pos = PositionChamp(m, place.colonne, place.ligne, c.PosL, c.PosH);
                p.SetCurrentX(pos.x());
                p.SetCurrentY(pos.y());
                PoliceChamp(c);
                if (v.isEmpty()) continue;
                const bool lignesMultiples = c.Seq == 8 || c.Seq == 9 || (c.Seq == 2 && o.deuxLignes);
                std::vector<QStringList> lignes =
                    LignesDe(lignesMultiples && c.Constante.size() > 1 ? c.Constante + " " + v : v);
                // On one line the constant, then the value.
                if (!lignesMultiples && !c.Constante.isEmpty()) lignes.front().prepend(c.Constante + " ");
                ImprimeDansEtiquette(BoiteEtiquette(m, place.colonne, place.ligne), pos, lignes);
            }
        });
        if (!suite) return run.Faites();
        if (annule && annule()) break;
    }
    run.Fin();
    return run.Faites();
}

int Print_Detail_Cage2(const std::vector<QStringList>& lignes, const Modele& m,
                       const std::vector<Champ>& champs, const OptionsNoms& o,
                       const std::function<bool()>& annule) {
    if (!ModVOLYRA::LancePrint(false)) return -1;
    if (!ModVOLYRA::TravailOuvert && !ModVOLYRA::OuvreFichierTravail()) return 0;
    CopieListe(ModVOLYRA::DbTravail, lignes);
    return Print_Detail_Cage3(LitListe(ModVOLYRA::DbTravail), m, champs, o, annule);
}

} // namespace Voly_Eti

namespace Liste_Etiq {

bool Imprime_Cheques(const std::vector<LigneCheque>& lignes, int premiere, int derniere,
                     const Voly_Eti::Modele& m, const std::vector<Voly_Eti::Champ>& champs,
                     const QDate& jour) {
    if (!ModVOLYRA::LancePrint(false)) return false;
    const Voly_Eti::SurLaFeuille feuille;
    const ModVOLYRA::TravailImpression travail;
    print::Printer& p = print::printer();
    const int fin = std::min<int>(derniere, static_cast<int>(lignes.size()));
    for (int r = std::max(premiere, 1); r <= fin; ++r) {
        if (r > std::max(premiere, 1)) p.NewPage();
        const LigneCheque& l = lignes[r - 1];
        Voly_Eti::Print_Cheque_Detail(m, champs, l.Montant, l.Nom, QStringLiteral("."), jour);
    }
    p.EndDoc();
    return true;
}

int ImprimeSelection(std::vector<LigneCheque>& lignes, Bloc bloc, const Voly_Eti::Modele& m,
                     const std::vector<Voly_Eti::Champ>& champs, const QDate& jour) {
    if (!Imprime_Cheques(lignes, bloc.premiere, bloc.derniere, m, champs, jour)) return 0;
    const size_t avant = lignes.size();
    RetireBloc(lignes, bloc);
    return static_cast<int>(avant - lignes.size());
}

} // namespace Liste_Etiq
