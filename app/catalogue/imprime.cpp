#include "app/catalogue/imprime.h"

#include "core/app/impression.h"

#include <QFont>
#include <QFontDatabase>
#include <algorithm>
#include <cmath>

namespace VolyraCatalogue {

namespace {

// Rounded as the runtime rounds: a half to the even neighbour.
double arrondi(double v) {
    return std::nearbyint(v);
}
double twips(int mm) {
    return mm * print::TwipsParMillimetre;
}

// Sample texts of the cells by column: the printout's, which the width question measures too, so
// that it tells the room the printout lacks.
const char* const Echantillon[NbrColonnes] = {
    "WWW", "PH02", "WWW", "WWWWWWWWWWWWWWWW", "WWW", " A ", "000.00E  ", "1234 5 6 7", "2500", "555", "55"};

constexpr int ColonneNom = 4, ColonnePrix = 7;

// How the value of a column is fitted: a name may keep its beginning; every other value (a code,
// a number, a ring) reads as another one when cut, so it prints whole or not at all. The price
// stands on its cell's right edge.
ModVOLYRA::RegleCellule RegleColonne(int colonne) {
    return {colonne == ColonnePrix ? ModVOLYRA::Alignement::Droite : ModVOLYRA::Alignement::Gauche,
            ModVOLYRA::TailleLisible, colonne != ColonneNom};
}

// Where a cell of `largeur` twips lets its value end: the rule keeps a blank clear of the end a
// value is not aligned to; the price, aligned to its right end, ends a blank before it, so that it
// never touches the next cell.
double FinCellule(int colonne, double largeur, double blanc) {
    return colonne == ColonnePrix ? largeur - blanc : largeur;
}

QColor couleur(long c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

} // namespace

int Reserve(int niveau) {
    static constexpr int Reserves[5] = {2500, 2000, 1500, 1500, 1200};
    return Reserves[niveau];
}

bool PoliceExiste(const QString& nom) {
    print::InstallFontSubstitutes();
    if (QFontDatabase::hasFamily(nom)) return true;
    for (const QString& s : QFont::substitutes(nom))
        if (QFontDatabase::hasFamily(s)) return true;
    return false;
}

namespace {

void AppliquePolice(print::Printer& p, const PoliceNiveau& f) {
    p.SetFontName(f.Police);
    if (f.Size > 0) p.SetFontSize(f.Size);
    p.SetFontBold(f.Bold);
    p.SetFontItalic(f.Italic);
    p.SetFontUnderline(f.Under);
    p.SetFontStrikethru(f.Strike);
    p.SetForeColor(couleur(f.Color));
}

} // namespace

void PrinterFont(print::Printer& p, const PoliceNiveau& f,
                 const std::function<void(const QString&)>& absente) {
    if (!PoliceExiste(f.Police)) {
        if (absente) absente(f.Police);
        return;
    }
    AppliquePolice(p, f);
}

Rangee RangeeCage(print::Printer& p, const MiseEnPage& m, const Options& o, const Largeurs* valeurs) {
    PrinterFont(p, m.Niveaux[4].Font, {});
    Rangee r;
    for (int c = 1; c <= NbrColonnes; ++c) {
        const int pos = o.PosColonne[c - 1];
        if (pos >= 1 && pos <= NbrColonnes)
            r.Largeur[pos - 1] = arrondi(p.TextWidth(QString::fromUtf8(Echantillon[c - 1])));
    }
    const int n = std::min(o.NbrImprimees(), NbrColonnes);
    for (int pos = 0; pos < n; ++pos) r.Total += r.Largeur[pos];
    const double margeGauche = arrondi(twips(m.MargeGauche));
    const double colonne = arrondi((p.ScaleWidth() - margeGauche) / m.NbrColonne);
    r.Place = colonne - arrondi(twips(m.Niveaux[4].PosL)) - (m.Trais ? 57 : 0);
    if (r.Total > r.Place) {
        r.Manque = m.NbrColonne * (r.Total - r.Place);
        const double f = std::max(r.Place, 0.0) / r.Total;
        for (int pos = 0; pos < n; ++pos) r.Largeur[pos] *= f;
    } else if (valeurs) {
        const double blanc = p.TextWidth(QStringLiteral(" "));
        Largeurs besoin{};
        double total = 0;
        for (int pos = 0; pos < n; ++pos)
            total += besoin[pos] = std::max(0.0, (*valeurs)[pos] + blanc - r.Largeur[pos]);
        const double f = total > 0 ? std::min(1.0, (r.Place - r.Total) / total) : 0;
        for (int pos = 0; pos < n; ++pos) r.Largeur[pos] += besoin[pos] * f;
    }
    return r;
}

int CalculLargeur(print::Printer& p, const MiseEnPage& m, const Options& o) {
    const Rangee r = RangeeCage(p, m, o);
    return static_cast<int>(arrondi(m.NbrColonne * (r.Place - r.Total) / print::TwipsParMillimetre));
}

int MillimetresManquants(const Rangee& r) {
    return r.Manque > 0 ? static_cast<int>(std::ceil(r.Manque / print::TwipsParMillimetre)) : 0;
}

bool Omissions::Vide() const {
    const auto nul = [](const auto& a) {
        return std::all_of(a.begin(), a.end(), [](int v) { return v == 0; });
    };
    return nul(CellulesCoupees) && nul(CellulesAbsentes) && nul(TitresCoupes) && nul(TitresAbsents);
}

bool Omissions::ComprisDans(const Omissions& autre) const {
    const auto sous = [](const auto& a, const auto& b) {
        return std::equal(a.begin(), a.end(), b.begin(), [](int x, int y) { return x <= y; });
    };
    return sous(CellulesCoupees, autre.CellulesCoupees) && sous(CellulesAbsentes, autre.CellulesAbsentes) &&
           sous(TitresCoupes, autre.TitresCoupes) && sous(TitresAbsents, autre.TitresAbsents);
}

QString Omissions::Texte(const Titres& titres) const {
    const auto liste = [&](const std::array<int, NbrColonnes>& cellules, const std::array<int, 4>& entetes) {
        QStringList l;
        for (int c = 0; c < NbrColonnes; ++c)
            if (cellules[c] > 0)
                l << QStringLiteral("%1 (%2 sur %3)").arg(titres[c]).arg(cellules[c]).arg(Lignes);
        for (int n = 0; n < 4; ++n)
            if (entetes[n] > 0)
                l << QStringLiteral("%1 (%2 sur %3)").arg(LegendeNiveau(n)).arg(entetes[n]).arg(Entetes[n]);
        return l.join(QStringLiteral(", "));
    };
    QStringList lignes;
    if (const QString c = liste(CellulesCoupees, TitresCoupes); !c.isEmpty())
        lignes << QStringLiteral("Coupés : ") + c + QLatin1Char('.');
    if (const QString r = liste(CellulesAbsentes, TitresAbsents); !r.isEmpty())
        lignes << QStringLiteral("Rien d'imprimé : ") + r + QLatin1Char('.');
    return lignes.join(QLatin1Char('\n'));
}

Comptage CompteOmissions(dao::Database& db, print::Printer& p, const MiseEnPage& m, const Options& o) {
    SortieImprimante s = SortieImprimante::Compte(p, m, o);
    Parcours(db, o, s, {});
    return s.Termine();
}

QString QuestionLargeur(const Rangee& r, const Omissions& omis, const Titres& titres) {
    const int manque = MillimetresManquants(r);
    if (manque == 0) return {};
    const QString omises = omis.Texte(titres);
    return QStringLiteral("Ces parametres risque d'entrainer un recouvrement des colonnes\nil manque environ "
                          "%1Mm\n")
               .arg(manque) +
           (omises.isEmpty() ? QString() : omises + QLatin1Char('\n')) +
           QStringLiteral("Voulez vous abandonner ?");
}

SortieImprimante::SortieImprimante(print::Printer& p, const MiseEnPage& m, const Options& o,
                                   std::function<void(const QString&)> policeAbsente)
    : p_(p), m_(m), o_(o), absente_(std::move(policeAbsente)) {
    margeHaut_ = arrondi(twips(m.MargeHaut));
    margeGauche_ = arrondi(twips(m.MargeGauche));
    largeurColonne_ = arrondi((p.ScaleWidth() - margeGauche_) / m.NbrColonne);
    limiteBas_ = arrondi(p.ScaleHeight() - twips(m.MargeBas));
    nbrPositions_ = std::min(o.NbrImprimees(), NbrColonnes);
    for (int c = 1; c <= NbrColonnes; ++c) {
        const int pos = o.PosColonne[c - 1];
        if (pos >= 1 && pos <= NbrColonnes) colonneA_[pos - 1] = c;
    }
}

SortieImprimante SortieImprimante::Compte(print::Printer& p, const MiseEnPage& m, const Options& o) {
    SortieImprimante s(p, m, o);
    s.dessine_ = false;
    return s;
}

Comptage SortieImprimante::Termine() {
    Comptage c;
    police(4);
    const print::PrintFont f = p_.Font();
    for (int pos = 0; pos < nbrPositions_; ++pos)
        for (auto it = valeurs_[pos].cbegin(); it != valeurs_[pos].cend(); ++it)
            c.PlusLarges[pos] = std::max(c.PlusLarges[pos], print::MeasureLine(f, it.key()));
    rangee_ = RangeeCage(p_, m_, o_, &c.PlusLarges);
    blanc_ = p_.TextWidth(QStringLiteral(" "));
    // Each value fitted once, counted on every line it stands on.
    for (int pos = 0; pos < nbrPositions_; ++pos) {
        const int col = colonneA_[pos];
        if (col == 0) continue;
        for (auto it = valeurs_[pos].cbegin(); it != valeurs_[pos].cend(); ++it) {
            const ModVOLYRA::CelluleAjustee a = ModVOLYRA::AjusteCellule(
                f, it.key(), 0, FinCellule(col, rangee_.Largeur[pos], blanc_), RegleColonne(col));
            if (!a.entiere)
                (a.texte.isEmpty() ? omis_.CellulesAbsentes : omis_.CellulesCoupees)[col - 1] += it.value();
        }
    }
    c.Omis = omis_;
    return c;
}

void SortieImprimante::police(int niveau) {
    // Whether a font exists is asked of the system once a run: it costs more than a line.
    const PoliceNiveau& f = m_.Niveaux[niveau].Font;
    auto it = polices_.constFind(f.Police);
    if (it == polices_.cend()) it = polices_.insert(f.Police, PoliceExiste(f.Police));
    if (!it.value()) {
        if (absente_) absente_(f.Police);
        return;
    }
    AppliquePolice(p_, f);
}

double SortieImprimante::gauche(int niveau) const {
    return twips(m_.Niveaux[niveau].PosL) + colonne_ * largeurColonne_ + margeGauche_;
}

void SortieImprimante::Debut() {
    p_.Print();
    p_.SetCurrentY(margeHaut_);
    colonne_ = 0;
    yMaxiPage_ = 0;
    police(4);
    rangee_ = RangeeCage(p_, m_, o_, plusLarges_ ? &*plusLarges_ : nullptr);
    blanc_ = p_.TextWidth(QStringLiteral(" "));
}

void SortieImprimante::sautColonne(double limite) {
    const double y = p_.CurrentY();
    if (y <= limite) return;
    yMaxiPage_ = std::max(yMaxiPage_, arrondi(y));
    if (colonne_ == m_.NbrColonne - 1) {
        colonne_ = 0;
        if (m_.Trais) traitColonnes();
        p_.NewPage();
        yMaxiPage_ = 0; // the lines of the next page end where its own text ends
    } else {
        ++colonne_;
    }
    p_.SetCurrentY(margeHaut_);
}

void SortieImprimante::traitColonnes() {
    const QColor avant = p_.ForeColor();
    p_.SetForeColor(Qt::black);
    for (int i = 1; i < m_.NbrColonne; ++i) {
        const double x = arrondi(margeGauche_ + (p_.ScaleWidth() - margeGauche_) / m_.NbrColonne * i);
        p_.Line(x, margeHaut_, x, yMaxiPage_);
    }
    p_.SetForeColor(avant);
}

double SortieImprimante::droite() const {
    return margeGauche_ + (colonne_ + 1) * largeurColonne_;
}

SortieImprimante::Tenue SortieImprimante::ligneTitre(const QString& texte, double x) {
    // A heading wider than the rest of its column is fitted to it by the rule, a blank clear of
    // the next column.
    const ModVOLYRA::CelluleAjustee c = ModVOLYRA::AjusteCellule(
        p_.Font(), texte, x, droite(), {ModVOLYRA::Alignement::Gauche, ModVOLYRA::TailleLisible, false});
    if (dessine_) {
        if (!c.texte.isEmpty()) {
            const double taille = p_.FontSize();
            p_.SetFontSize(c.taille);
            p_.SetCurrentX(c.x);
            p_.Print(c.texte, false);
            p_.SetFontSize(taille);
        }
        p_.Print();
    }
    return c.entiere ? Tenue::Entiere : c.texte.isEmpty() ? Tenue::Absente : Tenue::Coupee;
}

void SortieImprimante::Titre(const Entete& e) {
    const int l = e.Niveau;
    const Niveau& n = m_.Niveaux[l];
    if ((l == 0 || l == 1) && !n.Aff) return;
    if (dessine_) sautColonne(limiteBas_ - Reserve(l));
    police(l);
    if (dessine_) p_.SetCurrentY(p_.CurrentY() + twips(n.PosH));
    const QString constante = l != 2 && !n.Constante.isEmpty() ? n.Constante + QLatin1Char(' ') : QString();
    Tenue tenue;
    if (l == 1 && e.Race.DeuxNoms) {
        // One heading on two lines: not printed when neither line is, else in part when one is not whole.
        const Tenue premiere = ligneTitre(constante + e.Race.Noms[0], gauche(l));
        const Tenue seconde = ligneTitre(e.Race.Noms[1], gauche(l));
        tenue = premiere == seconde ? premiere : Tenue::Coupee;
    } else {
        tenue = ligneTitre(constante + e.Texte, gauche(l));
    }
    ++omis_.Entetes[l];
    if (tenue == Tenue::Coupee) ++omis_.TitresCoupes[l];
    if (tenue == Tenue::Absente) ++omis_.TitresAbsents[l];
    if (dessine_) p_.SetCurrentY(p_.CurrentY() + twips(n.PosB));
}

void SortieImprimante::Cage(const Cellules& cellules) {
    const Niveau& n = m_.Niveaux[4];
    ++omis_.Lignes;
    if (!dessine_) {
        for (int pos = 1; pos <= nbrPositions_; ++pos)
            if (!cellules[pos - 1].isEmpty()) ++valeurs_[pos - 1][cellules[pos - 1]];
        return;
    }
    sautColonne(limiteBas_ - Reserve(4));
    police(4);
    p_.SetCurrentY(p_.CurrentY() + twips(n.PosH));
    double x = arrondi(gauche(4));
    if (m_.Trais) x += 57;
    const double y = p_.CurrentY(), taille = p_.FontSize();
    const print::PrintFont police = p_.Font();
    // A level-4 font that does not exist leaves the line in the font before it: the cells
    // fitted in another font are fitted again.
    if (!(police == policeAjustees_)) {
        for (auto& h : ajustees_) h.clear();
        policeAjustees_ = police;
    }
    for (int pos = 1; pos <= nbrPositions_; ++pos) {
        const QString& t = cellules[pos - 1];
        const double largeur = rangee_.Largeur[pos - 1];
        const int c = colonneA_[pos - 1];
        if (!t.isEmpty() && c > 0) {
            // Each cell within its width, a blank clear of the next one; a position's cells all
            // have the same width in the same font, so a value met again is fitted once.
            QHash<QString, ModVOLYRA::CelluleAjustee>& deja = ajustees_[pos - 1];
            auto it = deja.constFind(t);
            if (it == deja.cend()) {
                if (deja.size() >= 4096) deja.clear();
                it = deja.insert(t, ModVOLYRA::AjusteCellule(police, t, 0, FinCellule(c, largeur, blanc_),
                                                             RegleColonne(c)));
            }
            const ModVOLYRA::CelluleAjustee& a = it.value();
            if (!a.entiere) ++(a.texte.isEmpty() ? omis_.CellulesAbsentes : omis_.CellulesCoupees)[c - 1];
            if (!a.texte.isEmpty()) {
                if (a.taille != taille) p_.SetFontSize(a.taille);
                p_.SetCurrentY(y);
                p_.SetCurrentX(x + a.x);
                p_.Print(a.texte, false);
                if (a.taille != taille) p_.SetFontSize(taille);
            }
        }
        x += largeur;
    }
    p_.SetCurrentY(y);
    p_.Print();
    p_.SetCurrentY(p_.CurrentY() + twips(n.PosB));
}

void SortieImprimante::Fin() {
    yMaxiPage_ = std::max(yMaxiPage_, arrondi(p_.CurrentY()));
    if (m_.Trais) traitColonnes();
    p_.EndDoc();
}

} // namespace VolyraCatalogue
