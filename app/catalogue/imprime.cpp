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

// Sample texts of the cells by column, for the printout and for the estimate.
const char* const EchantillonImpression[NbrColonnes] = {
    "WWW", "PH02", "WWW", "WWWWWWWWWWWWWWWW", "WWW", " A ", "000.00E  ", "1234 5 6 7", "2500", "555", "55"};
const char* const EchantillonEstimation[NbrColonnes] = {
    "WWW", "99 ", "WWW", "WWWWWWWWWWWWWWWW", "WWW", " A ", "000.00E  ", "1234567  ", "2500", "555", "555"};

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

void PrinterFont(print::Printer& p, const PoliceNiveau& f,
                 const std::function<void(const QString&)>& absente) {
    if (!PoliceExiste(f.Police)) {
        if (absente) absente(f.Police);
        return;
    }
    p.SetFontName(f.Police);
    if (f.Size > 0) p.SetFontSize(f.Size);
    p.SetFontBold(f.Bold);
    p.SetFontItalic(f.Italic);
    p.SetFontUnderline(f.Under);
    p.SetFontStrikethru(f.Strike);
    p.SetForeColor(couleur(f.Color));
}

int CalculLargeur(print::Printer& p, const MiseEnPage& m, const Options& o) {
    PrinterFont(p, m.Niveaux[4].Font, {});
    std::array<double, NbrColonnes> notes{};
    for (int c = 1; c <= NbrColonnes; ++c) {
        const int pos = o.PosColonne[c - 1];
        if (pos >= 1 && pos <= NbrColonnes)
            notes[pos - 1] = arrondi(p.TextWidth(QString::fromUtf8(EchantillonEstimation[c - 1])));
    }
    double s = 0;
    for (int pos = 0; pos < o.NbrImprimees() && pos < NbrColonnes; ++pos) s += notes[pos];
    return static_cast<int>(arrondi((p.ScaleWidth() - arrondi(twips(m.MargeGauche) + m.NbrColonne * s)) /
                                    print::TwipsParMillimetre));
}

SortieImprimante::SortieImprimante(print::Printer& p, const MiseEnPage& m, const Options& o,
                                   std::function<void(const QString&)> policeAbsente)
    : p_(p), m_(m), o_(o), absente_(std::move(policeAbsente)) {
    margeHaut_ = arrondi(twips(m.MargeHaut));
    margeGauche_ = arrondi(twips(m.MargeGauche));
    largeurColonne_ = arrondi((p.ScaleWidth() - margeGauche_) / m.NbrColonne);
    limiteBas_ = arrondi(p.ScaleHeight() - twips(m.MargeBas));
}

void SortieImprimante::police(int niveau) {
    PrinterFont(p_, m_.Niveaux[niveau].Font, absente_);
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
    for (int c = 1; c <= NbrColonnes; ++c) {
        const int pos = o_.PosColonne[c - 1];
        if (pos >= 1 && pos <= NbrColonnes)
            largeurPos_[pos - 1] = arrondi(p_.TextWidth(QString::fromUtf8(EchantillonImpression[c - 1])));
    }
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

void SortieImprimante::ligneTitre(const QString& texte, double x) {
    // A heading wider than the rest of its column is brought down to fit it, clear of the next.
    ModVOLYRA::ImprimeCellule(p_, texte, x, droite() - x, p_.FontSize());
    p_.Print();
}

void SortieImprimante::Titre(const Entete& e) {
    const int l = e.Niveau;
    const Niveau& n = m_.Niveaux[l];
    if ((l == 0 || l == 1) && !n.Aff) return;
    sautColonne(limiteBas_ - Reserve(l));
    police(l);
    p_.SetCurrentY(p_.CurrentY() + twips(n.PosH));
    const QString constante = l != 2 && !n.Constante.isEmpty() ? n.Constante + QLatin1Char(' ') : QString();
    if (l == 1 && e.Race.DeuxNoms) {
        ligneTitre(constante + e.Race.Noms[0], gauche(l));
        ligneTitre(e.Race.Noms[1], gauche(l));
    } else {
        ligneTitre(constante + e.Texte, gauche(l));
    }
    p_.SetCurrentY(p_.CurrentY() + twips(n.PosB));
}

void SortieImprimante::Cage(const Cellules& cellules) {
    const Niveau& n = m_.Niveaux[4];
    sautColonne(limiteBas_ - Reserve(4));
    police(4);
    p_.SetCurrentY(p_.CurrentY() + twips(n.PosH));
    double x = arrondi(gauche(4));
    if (m_.Trais) x += 57;
    const int posPrix = o_.PosColonne[6];
    const double y = p_.CurrentY(), taille = p_.FontSize(), bord = droite();
    for (int pos = 1; pos <= o_.NbrImprimees() && pos <= NbrColonnes; ++pos) {
        const QString& t = cellules[pos - 1];
        p_.SetCurrentY(y);
        // Each cell within its own width and the column: a longer text is brought down to fit,
        // the price still ending one blank before its cell's edge.
        const double largeur = std::min(largeurPos_[pos - 1], bord - x);
        if (pos == posPrix) {
            const double blanc = p_.TextWidth(QStringLiteral(" "));
            ModVOLYRA::ImprimeCelluleADroite(p_, t, x + largeur - blanc, largeur - blanc, taille);
        } else {
            ModVOLYRA::ImprimeCellule(p_, t, x, largeur, taille);
        }
        x += largeurPos_[pos - 1];
    }
    p_.Print();
    p_.SetCurrentY(p_.CurrentY() + twips(n.PosB));
}

void SortieImprimante::Fin() {
    yMaxiPage_ = std::max(yMaxiPage_, arrondi(p_.CurrentY()));
    if (m_.Trais) traitColonnes();
    p_.EndDoc();
}

} // namespace VolyraCatalogue
