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
#include <array>
#include <cmath>
#include <limits>
#include <memory>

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

namespace {

// A field's font, as it is printed and as its room is measured.
print::PrintFont PoliceDe(const Champ& c) {
    print::PrintFont f;
    f.name = c.Police;
    f.size = c.Size;
    f.bold = c.Bold;
    f.italic = c.Italic;
    f.underline = c.Under;
    f.strikethrough = c.Strike;
    return f;
}

} // namespace

void PoliceChamp(const Champ& c) {
    print::Printer& p = print::printer();
    p.SetFontSize(c.Size); // a size not above 0 is refused (380), as before
    p.SetFont(PoliceDe(c));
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

// Places are whole twips: a text that ends within this of its room's edge is in it.
constexpr double Jeu = 1;
// A field is made no smaller than this to fit its label: still read at arm's length.
constexpr double TailleLaPlusPetite = 6;
// What a reader needs between two fields side by side on a line: a millimetre.
constexpr double Ecart = print::TwipsParMillimetre;
constexpr double Infini = std::numeric_limits<double>::infinity();

// The measures of the few fonts of a layout, each taken once: the vertical ones, and the advance
// of each character of the Latin-1 set and of the euro, whose sum bounds the width of a text made
// of them without measuring it.
struct Mesures {
    print::PrintFont police;
    print::FontMetrics verticales;
    std::array<double, 256> avances{};
    double euro = 0;
};

const Mesures& MesuresDe(const print::PrintFont& f) {
    static std::vector<std::unique_ptr<Mesures>> connues;
    for (const auto& m : connues)
        if (m->police == f) return *m;
    if (connues.size() >= 64) connues.clear();
    auto m = std::make_unique<Mesures>();
    m->police = f;
    m->verticales = print::MeasureFont(f);
    for (char16_t u = 0x20; u <= 0xFF; ++u)
        if (u < 0x7F || u >= 0xA0) m->avances[u] = print::MeasureLine(f, QString(QChar(u)));
    m->euro = print::MeasureLine(f, QString(QChar(0x20AC)));
    connues.push_back(std::move(m));
    return *connues.back();
}

// A width no text of these characters exceeds in that font: the sum of their advances, and a
// fiftieth for what kerning may add; none when a character is outside the set measured.
std::optional<double> LargeurAuPlus(const Mesures& m, const QString& texte) {
    double w = 0;
    for (const QChar ch : texte) {
        const char16_t u = ch.unicode();
        if (u == 0x20AC)
            w += m.euro;
        else if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF)
            return std::nullopt;
        else
            w += m.avances[u];
    }
    return w * 1.02;
}

// The height of n lines from the top of the first to the foot of the last.
double hauteurLignes(const print::FontMetrics& f, size_t n) {
    if (n == 0) return 0;
    return static_cast<double>(n - 1) * f.lineHeight + f.ascent + f.descent;
}

} // namespace

std::vector<QRectF> PiecesChamps(const Modele& m, int c, int r, const std::vector<ChampAPoser>& champs) {
    const QRectF boite = BoiteEtiquette(m, c, r);
    const double droite = boite.width() > 0 ? boite.right() : Infini;
    const double pied = boite.height() > 0 ? boite.bottom() : Infini;
    struct Bande {
        double x, y, bas, droite, pied;
        bool vide; // nothing to print: it bounds no other field
        size_t n;  // its order: of two fields at one place, the first keeps it
    };
    std::vector<Bande> b;
    b.reserve(champs.size());
    for (const ChampAPoser& a : champs) {
        const QPoint pos = PositionChamp(m, c, r, a.champ->PosL, a.champ->PosH);
        const double h = hauteurLignes(MesuresDe(PoliceDe(*a.champ)).verticales, a.lignes.size());
        b.push_back(
            {double(pos.x()), double(pos.y()), pos.y() + h, droite, pied, a.lignes.empty(), b.size()});
    }
    // First across: a field ends before any field that starts to its right on its lines.
    for (Bande& i : b)
        for (const Bande& j : b)
            if (!j.vide && j.x > i.x && j.y < i.bas && i.y < j.bas)
                i.droite = std::min(i.droite, j.x - Ecart);
    // Then down: a field ends above any field that starts below it within its width, and a field
    // at the very place of an earlier one has no room (neither would bound the other).
    for (Bande& i : b)
        for (const Bande& j : b) {
            const bool dessous = j.y > i.y || (j.y == i.y && j.x == i.x && j.n < i.n);
            if (!j.vide && dessous && j.x < i.droite && i.x < j.droite) i.pied = std::min(i.pied, j.y);
        }
    std::vector<QRectF> pieces;
    pieces.reserve(b.size());
    for (const Bande& i : b) {
        const double w = i.droite - boite.left(), h = i.pied - boite.top();
        // A room squeezed to nothing still bounds: its field has no room there.
        pieces.emplace_back(boite.topLeft(), QSizeF(i.droite == Infini ? 0 : std::max(w, 0.5),
                                                    i.pied == Infini ? 0 : std::max(h, 0.5)));
    }
    return pieces;
}

namespace {

// How a field's lines go into their room: the size they print at, the lines as printed (each
// one a line lower) and whether that is all of them, whole.
struct Trace {
    double taille = 0;
    std::vector<QString> lignes;
    bool entier = true;
    // Nothing of the field prints.
    bool Rien() const {
        return std::all_of(lignes.begin(), lignes.end(),
                           [](const QString& l) { return l.trimmed().isEmpty(); });
    }
};

Trace Dispose(const QRectF& piece, const QPoint& pos, const std::vector<QStringList>& lignes,
              print::PrintFont f, bool entier) {
    Trace out;
    out.taille = f.size;
    // A room of no width or no height sets no bound that way.
    const bool borneL = piece.width() > 0, borneH = piece.height() > 0;
    const double largeur = borneL ? piece.right() + Jeu - pos.x() : Infini;
    const double hauteur = borneH ? piece.bottom() + Jeu - pos.y() : Infini;
    if (lignes.empty()) return out;
    // A place outside its label (typed in the field dialog) has no room there.
    if ((borneL && (pos.x() < piece.left() - Jeu || largeur <= Jeu)) ||
        (borneH && (pos.y() < piece.top() - Jeu || hauteur <= Jeu))) {
        out.entier = false;
        return out;
    }
    // Each line printed as one text: its pieces need no measure to follow each other.
    struct Ligne {
        QString texte;
        double largeur = 0; // at the size `a`: measured, or the bound of its characters
        double a = 0;
        bool mesuree = false;
    };
    const double taille = f.size;
    const Mesures& mesures = MesuresDe(f);
    std::vector<Ligne> ls;
    ls.reserve(lignes.size());
    bool tient = true;
    for (const QStringList& l : lignes) {
        Ligne x;
        x.texte = l.size() == 1 ? l.front() : l.join(QString());
        x.a = taille;
        const std::optional<double> auPlus = LargeurAuPlus(mesures, x.texte);
        // Measured only when it may not plainly fit.
        if (auPlus && *auPlus <= largeur) {
            x.largeur = *auPlus;
        } else {
            x.largeur = print::MeasureLine(f, x.texte);
            x.mesuree = true;
        }
        tient = tient && x.largeur <= largeur;
        ls.push_back(std::move(x));
    }
    const double haut = hauteurLignes(mesures.verticales, lignes.size());
    if ((!tient || haut > hauteur) && taille > TailleLaPlusPetite) {
        // Widths and heights go with the size: straight to the size the room gives, a line
        // measured again only when its width so scaled comes near the room's, then down by half
        // points where the measures are not quite in proportion.
        double plusLarge = 0;
        for (const Ligne& x : ls) plusLarge = std::max(plusLarge, x.largeur);
        const double rapport = std::min(largeur / std::max(plusLarge, 1.0), hauteur / std::max(haut, 1.0));
        double t = std::max(TailleLaPlusPetite, std::floor(taille * rapport * 2) / 2);
        for (;;) {
            f.size = t;
            bool ok = haut * t / taille <= hauteur;
            for (Ligne& x : ls) {
                if (x.largeur * t / x.a > largeur * 0.97 && x.mesuree) {
                    x.largeur = print::MeasureLine(f, x.texte);
                    x.a = t;
                }
                ok = ok && x.largeur * t / x.a <= largeur;
            }
            if (ok || t <= TailleLaPlusPetite) break;
            t = std::max(TailleLaPlusPetite, t - 0.5);
        }
    }
    out.taille = f.size;
    const double t = f.size;
    const print::FontMetrics m = print::MeasureFont(f);
    for (size_t k = 0; k < ls.size(); ++k) {
        const double y = static_cast<double>(k) * m.lineHeight;
        if (y + hauteurLignes(m, 1) > hauteur) {
            out.entier = false;
            break;
        }
        const Ligne& x = ls[k];
        if (x.largeur * t / x.a > largeur) {
            // Its beginning that fits, at this size; an amount, a number or an identifier cut
            // would read as another one: none of it, its line left blank.
            const ModVOLYRA::CelluleAjustee debut =
                ModVOLYRA::AjusteCellule(f, x.texte, 0, largeur, {ModVOLYRA::Alignement::Gauche, t, entier});
            out.entier = out.entier && debut.entiere;
            out.lignes.push_back(debut.texte);
        } else {
            out.lignes.push_back(x.texte);
        }
    }
    return out;
}

} // namespace

void ImprimeDansEtiquette(const QRectF& piece, const QPoint& pos, const std::vector<QStringList>& lignes,
                          bool entier) {
    print::Printer& p = print::printer();
    const Trace trace = Dispose(piece, pos, lignes, p.Font(), entier);
    if (trace.Rien()) return;
    const double taille = p.FontSize();
    p.SetFontSize(trace.taille);
    const double hauteurLigne = print::MeasureFont(p.Font()).lineHeight;
    for (size_t k = 0; k < trace.lignes.size(); ++k) {
        p.SetCurrentX(pos.x());
        p.SetCurrentY(pos.y() + static_cast<double>(k) * hauteurLigne);
        p.Print(trace.lignes[k]);
    }
    p.SetFontSize(taille);
}

std::vector<ChampCoupe> ChampsCoupes(const Modele& m, const std::vector<ChampAPoser>& champs) {
    const std::vector<QRectF> pieces = PiecesChamps(m, 1, 1, champs);
    std::vector<ChampCoupe> out;
    for (size_t k = 0; k < champs.size(); ++k) {
        const Champ& ch = *champs[k].champ;
        const Trace t = Dispose(pieces[k], PositionChamp(m, 1, 1, ch.PosL, ch.PosH), champs[k].lignes,
                                PoliceDe(ch), champs[k].entier);
        if (!t.entier) out.push_back({k, t.Rien()});
    }
    return out;
}

void ImprimeEtiquette(const Modele& m, int c, int r, const std::vector<ChampAPoser>& champs) {
    const std::vector<QRectF> pieces = PiecesChamps(m, c, r, champs);
    print::Printer& p = print::printer();
    for (size_t k = 0; k < champs.size(); ++k) {
        const Champ& ch = *champs[k].champ;
        const QPoint pos = PositionChamp(m, c, r, ch.PosL, ch.PosH);
        p.SetCurrentX(pos.x());
        p.SetCurrentY(pos.y());
        PoliceChamp(ch);
        ImprimeDansEtiquette(pieces[k], pos, champs[k].lignes, champs[k].entier);
    }
}

std::vector<ChampAPoser> PosesCheque(const std::vector<Champ>& champs, const ValeursCheque& v) {
    std::vector<ChampAPoser> poses;
    for (int i = 0; i < 5; ++i) {
        const Champ* c = ChampNo(champs, i);
        if (!c || !c->Aff || v.valeur[i].isEmpty()) continue;
        // The place is the one its constant names, the "." only ends it: without a constant a lone
        // full stop would be printed on the cheque.
        if (i == 4 && c->Constante.size() <= 1) continue;
        if (i == 1) PoliceChamp(*c);
        // The amount in figures and the date print whole or not at all.
        poses.push_back({c,
                         LignesDe(i == 1 ? PrintLigne(v.valeur[i], Twips(c->PosB))
                                         : TexteChamp(c->Constante, v.valeur[i])),
                         i == 0 || i == 3});
    }
    return poses;
}

void Print_Cheque_Detail(const Modele& m, const std::vector<Champ>& champs, const dao::Currency& montant,
                         const QString& ordre, const QString& lieu, const QDate& jour) {
    const ValeursCheque v = ValeursDuCheque(montant, ordre, jour, lieu);
    // The fields that print, with their lines: their rooms keep each clear of the others.
    std::vector<ChampAPoser> poses;
    std::vector<ModGestionErr::Etape> etapes;
    etapes.push_back([&] { poses = PosesCheque(champs, v); });
    std::vector<QRectF> pieces;
    etapes.push_back([&] { pieces = PiecesChamps(m, 1, 1, poses); });
    for (int i = 0; i < 5; ++i)
        etapes.push_back([&, i] {
            const Champ* c = ChampNo(champs, i);
            if (!c || !c->Aff) return;
            print::Printer& p = print::printer();
            const QPoint pos = PositionChamp(m, 1, 1, c->PosL, c->PosH);
            p.SetCurrentX(pos.x());
            p.SetCurrentY(pos.y());
            PoliceChamp(*c);
            for (size_t k = 0; k < poses.size() && k < pieces.size(); ++k)
                if (poses[k].champ == c)
                    ImprimeDansEtiquette(pieces[k], pos, poses[k].lignes, poses[k].entier);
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

std::vector<ChampAPoser> PosesCage(const std::vector<Champ>& champs, const std::vector<QString>& valeurs,
                                   const OptionsNoms& o) {
    std::vector<ChampAPoser> poses;
    for (const Champ& c : champs) {
        if (!c.Aff || c.Seq < 0 || c.Seq >= static_cast<int>(valeurs.size())) continue;
        const QString& v = valeurs[static_cast<size_t>(c.Seq)];
        // Field 6 is ticked label by label: only a cage for sale shows it. An empty value
        // prints nothing, not even its constant.
        if (v.isEmpty()) continue;
        const bool lignesMultiples = c.Seq == 8 || c.Seq == 9 || (c.Seq == 2 && o.deuxLignes);
        std::vector<QStringList> lignes =
            LignesDe(lignesMultiples && c.Constante.size() > 1 ? c.Constante + " " + v : v);
        // On one line the constant, then the value.
        if (!lignesMultiples && !c.Constante.isEmpty()) lignes.front().prepend(c.Constante + " ");
        // The cage number, the sale price, the weights, the rings and the collection number print
        // whole or not at all.
        const bool entier = c.Seq == 0 || c.Seq == 3 || c.Seq == 8 || c.Seq == 9 || c.Seq == 10;
        poses.push_back({&c, std::move(lignes), entier});
    }
    return poses;
}

void Coupes::Ajoute(const Modele& m, const std::vector<ChampAPoser>& champs, int fois) {
    const std::vector<ChampCoupe> champsCoupes = ChampsCoupes(m, champs);
    if (champsCoupes.empty() || fois <= 0) return;
    etiquettes += fois;
    for (const ChampCoupe& k : champsCoupes) {
        const QString& titre = champs[k.index].champ->Titre;
        if (!titres.contains(titre)) titres << titre;
        std::vector<Compte>& liste = k.rien ? absents : coupes;
        auto it = std::find_if(liste.begin(), liste.end(), [&](const Compte& c) { return c.titre == titre; });
        if (it == liste.end()) it = liste.insert(liste.end(), {titre, 0});
        it->etiquettes += fois;
    }
}

namespace {

// The label's size as the model window shows it: millimetres to the hundredth at most.
QString TailleModele(const Modele& m) {
    const QLocale l;
    const auto mm = [&l](double v) { return l.toString(std::round(v * 100) / 100, 'g', 6); };
    return mm(m.Largeur) + QStringLiteral(" x ") + mm(m.Hauteur) + QStringLiteral(" mm");
}

} // namespace

QString Coupes::Texte(const Modele& m, int total) const {
    if (titres.isEmpty()) return {};
    const QString ou = total > 0 ? QStringLiteral("sur %1 étiquette%2 sur %3 (%4)")
                                       .arg(etiquettes)
                                       .arg(etiquettes > 1 ? QStringLiteral("s") : QString())
                                       .arg(total)
                                       .arg(TailleModele(m))
                                 : QStringLiteral("sur l'étiquette (%1)").arg(TailleModele(m));
    const auto phrase = [](QString t) {
        if (!t.endsWith(QLatin1Char('.'))) t += QLatin1Char('.');
        return t;
    };
    QString texte = phrase(QStringLiteral("Champs cochés qui ne tiennent pas en entier ") + ou +
                           QStringLiteral(" : ") + titres.join(QStringLiteral(", ")));
    if (absents.empty()) return texte;
    // Which print in part and which print nothing at all, each on how many labels.
    const auto liste = [total](const std::vector<Compte>& l) {
        QStringList t;
        for (const Compte& c : l)
            t << (total > 0 ? QStringLiteral("%1 (%2 sur %3)").arg(c.titre).arg(c.etiquettes).arg(total)
                            : c.titre);
        return t.join(QStringLiteral(", "));
    };
    if (!coupes.empty())
        texte += QStringLiteral("\r\n") + phrase(QStringLiteral("Coupés : ") + liste(coupes));
    return texte + QStringLiteral("\r\n") + phrase(QStringLiteral("Rien d'imprimé : ") + liste(absents));
}

QString Coupes::Suite(const QString& coupes, const QString& sinon) const {
    return absents.empty() ? coupes : sinon;
}

bool ImprimeMalgreCoupes(const Coupes& c, const Modele& m, int total) {
    if (c.titres.isEmpty()) return true;
    return ModVOLYRA::Message(c.Texte(m, total) +
                                  c.Suite(QStringLiteral("\r\nIls seront coupés. Imprimer quand même ?"),
                                          QStringLiteral("\r\nImprimer quand même ?")),
                              ui::vbYesNo | ui::vbQuestion, ModVOLYRA::TitreApplication()) == ui::vbYes;
}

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

std::vector<QStringList> LignesAdresse(const Champ& c, const QString& valeur) {
    if (c.Constante.isEmpty()) return LignesDe(valeur);
    return {{c.Constante + QLatin1Char(' ') + valeur}};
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
            ImprimeEtiquette(m, place.colonne, place.ligne, PosesCage(champs, valeurs, o));
        });
        if (!suite) return run.Faites();
        if (annule && annule()) break;
    }
    run.Fin();
    return run.Faites();
}

Coupes CoupesCages(const std::vector<QStringList>& lignes, const Modele& m, const std::vector<Champ>& champs,
                   const OptionsNoms& o) {
    Coupes c;
    for (const QStringList& ligne : lignes) c.Ajoute(m, PosesCage(champs, ValeursCage(ligne, o), o));
    return c;
}

int Print_Detail_Cage2(const std::vector<QStringList>& lignes, const Modele& m,
                       const std::vector<Champ>& champs, const OptionsNoms& o,
                       const std::function<bool()>& annule) {
    if (!ImprimeMalgreCoupes(CoupesCages(lignes, m, champs, o), m, static_cast<int>(lignes.size())))
        return -1;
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
    const int debut = std::max(premiere, 1);
    const int fin = std::min<int>(derniere, static_cast<int>(lignes.size()));
    // A cheque whose amount or order finds no room on the model is told before anything prints.
    Voly_Eti::Coupes coupes;
    for (int r = debut; r <= fin; ++r)
        coupes.Ajoute(m, Voly_Eti::PosesCheque(champs, Voly_Eti::ValeursDuCheque(lignes[r - 1].Montant,
                                                                                 lignes[r - 1].Nom, jour,
                                                                                 QStringLiteral("."))));
    if (!Voly_Eti::ImprimeMalgreCoupes(coupes, m, fin - debut + 1)) return false;
    if (!ModVOLYRA::LancePrint(false)) return false;
    const Voly_Eti::SurLaFeuille feuille;
    const ModVOLYRA::TravailImpression travail;
    print::Printer& p = print::printer();
    for (int r = debut; r <= fin; ++r) {
        if (r > debut) p.NewPage();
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
