/*
 * Turns the typed boxes of a label sheet into numbers and back, works out how much of the page the
 * sheet takes, and writes the model to Etiq. The table Tailles fixes the order of the eight sizes,
 * which the two readers and the writing follow. LitSaisie gives a model or a refusal, while
 * SaisieApproximative puts 0 for what it cannot read. EnregistreModele passes the loaded row
 * through SaisieDe and SaisieApproximative, so that it compares the typed model with what the
 * boxes first showed.
 */
#include "app/labels/gestion_modele.h"

#include "app/labels/disposition.h"
#include "core/app/ecarts.h"
#include "core/common/fonction.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace Voly_Eti {

namespace {

// The printer page as the label window measures it: twips ÷ 568 is centimetres.
constexpr double TwipsParCm = 568;
// A queue gives the paper's size rounded to its own unit, whole points at the coarsest: A4's
// 210 mm come as 595 pt, 209,95 mm at 56.68 twips a millimetre. A sheet that fits the paper
// within half a point fits it.
constexpr double ArrondiPapier = 10; // twips

// QString::number writes a point whatever the locale, so the user's own separator is put in
// afterwards.
QString separateur(QString t) {
    return t.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// A size box: its caption, its text, its field of Etiq and the value written there (Single sizes,
// 16-bit counts).
struct Boite {
    const char* legende;
    QString SaisieModele::*texte;
    const char* champ;
    QVariant (*valeur)(const Modele&);
};
// The cast to float gives the shown and the typed value the same precision before they are
// compared or stored.
template <double Modele::*membre> QVariant simple(const Modele& m) {
    return static_cast<float>(m.*membre);
}
template <int Modele::*membre> QVariant entier(const Modele& m) {
    return m.*membre;
}
// The order is a contract: remplit takes its values by these positions, and compte and taille tell
// the kinds of box apart by index. A row moved or added here must be followed there and in the
// arrays of 8.
const Boite Tailles[] = {
    {"Hauteur mm", &SaisieModele::Hauteur, "Hauteur", simple<&Modele::Hauteur>},
    {"Largeur mm", &SaisieModele::Largeur, "Largeur", simple<&Modele::Largeur>},
    {"Nbr en Largeur", &SaisieModele::NbrLar, "NbrLar", entier<&Modele::NbrLar>},
    {"Nbr en Hauteur", &SaisieModele::NbrHaut, "NbrHaut", entier<&Modele::NbrHaut>},
    {"Espacement Larg.", &SaisieModele::EspLar, "EspLar", simple<&Modele::EspLar>},
    {"Espacement Haut.", &SaisieModele::EspHaut, "EspHaut", simple<&Modele::EspHaut>},
    {"Marge Gauche", &SaisieModele::MarGauche, "MarGauche", simple<&Modele::MarGauche>},
    {"Marge Haut", &SaisieModele::MarHaut, "MarHaut", simple<&Modele::MarHaut>},
};
const QString Nom = QStringLiteral("Nom");

// The counts must already be limited by the caller, since converting a double too large for an int
// is undefined; both callers keep them to 99 at most. The sizes are rounded to single precision
// even though the fields are doubles.
void remplit(Modele& m, const double v[8]) {
    m.Hauteur = static_cast<float>(v[0]);
    m.Largeur = static_cast<float>(v[1]);
    m.NbrLar = static_cast<int>(v[2]);
    m.NbrHaut = static_cast<int>(v[3]);
    m.EspLar = static_cast<float>(v[4]);
    m.EspHaut = static_cast<float>(v[5]);
    m.MarGauche = static_cast<float>(v[6]);
    m.MarHaut = static_cast<float>(v[7]);
}

bool compte(size_t k) {
    return k == 2 || k == 3;
}
// The label's own height and width.
bool taille(size_t k) {
    return k < 2;
}

// Single precision, as the sheet's sums are made.
float etendue(float marge, int nombre, float taille, float espace) {
    // There is one gap fewer than labels, and max keeps a count of 0 from giving a negative gap.
    // With a margin of 5, 3 labels of 60 and gaps of 2: 5 + 2 × 2 + 3 × 60 = 189.
    return marge + static_cast<float>(std::max(nombre - 1, 0)) * espace + static_cast<float>(nombre) * taille;
}

// A total line: the sheet's extent along one side and what remains of the page.
QString total(float marge, int nombre, float taille, float espace, int page, const char* reste) {
    // On a page of 210, an extent of 189 leaves 21.0; the remainder goes below 0 when the sheet is
    // larger than the page.
    const float t = etendue(marge, nombre, taille, espace);
    return TexteNombre(t) + QString::fromUtf8(reste) + TexteNombre(page - t, 1);
}

} // namespace

std::optional<double> NombreSaisi(const QString& texte) {
    const QString t = texte.trimmed();
    // Two separators are refused even when they differ, so "1.234,5" is no number rather than a
    // guess at thousands.
    if (t.isEmpty() || t.count(QLatin1Char(',')) + t.count(QLatin1Char('.')) > 1) return std::nullopt;
    // isDigit also accepts the digits of other scripts, hence the limit to ASCII. Signs and
    // exponents are refused here too, which is why LitSaisie takes off a minus before calling.
    for (QChar c : t)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char(',') && c != QLatin1Char('.'))
            return std::nullopt;
    if (t == QLatin1String(",") || t == QLatin1String(".")) return std::nullopt;
    QString p = t;
    p.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = p.toDouble(&ok);
    // 1000000 is the largest number accepted.
    if (!ok || !std::isfinite(v) || v > 1e6) return std::nullopt;
    return v;
}

LectureModele LitSaisie(const SaisieModele& s) {
    double v[8];
    // A cheque model may have counts of 0; any other needs at least 1.
    const int compteMini = EstCheque(s.Code) ? 0 : 1;
    for (size_t k = 0; k < std::size(Tailles); ++k) {
        const QString quoi = QString::fromUtf8(Tailles[k].legende);
        const QString t = (s.*Tailles[k].texte).trimmed();
        // A sign pasted into the box: the number is read all the same, to say what is wrong with it.
        const bool negatif = t.startsWith(QLatin1Char('-'));
        std::optional<double> x = NombreSaisi(negatif ? t.mid(1) : t);
        // Subtracting from 0.0 turns "-0" into plain 0, so a gap or margin typed that way is
        // accepted. "-5" becomes -5 and gets the refusal about its range, while "--5" still has a
        // sign after the first is removed and is no number.
        if (x && negatif) x = 0.0 - *x;
        QString refus;
        if (compte(k)) {
            // "2,5", "100" and an empty box all get this one message; "2,0" passes, being whole.
            if (!x || std::floor(*x) != *x || *x < compteMini || *x > 99)
                refus =
                    QStringLiteral("« %1 » doit être un nombre entier de %2 à 99.").arg(quoi).arg(compteMini);
        } else if (!x) {
            refus = QStringLiteral("« %1 » doit être un nombre (en mm).").arg(quoi);
        } else if (taille(k) && *x <= 0) {
            refus = QStringLiteral("« %1 » doit être plus grand que 0 (en mm).").arg(quoi);
        } else if (*x < 0) {
            refus = QStringLiteral("« %1 » ne peut pas être négatif (en mm).").arg(quoi);
        }
        // The first box refused, in the order of Tailles, ends the reading, so v is complete
        // whenever remplit is reached.
        if (!refus.isEmpty()) return {std::nullopt, refus};
        v[k] = *x;
    }
    Modele m;
    m.Code = s.Code;
    m.Nom = s.Nom;
    remplit(m, v);
    return {m, QString()};
}

Modele SaisieApproximative(const SaisieModele& s) {
    double v[8];
    for (size_t k = 0; k < std::size(Tailles); ++k) {
        const double x = NombreSaisi(s.*Tailles[k].texte).value_or(0);
        // A count of 3.7 is taken as 3 and one of 150 as 99. A number with a minus is not read by
        // NombreSaisi and has become 0 above.
        v[k] = compte(k) ? std::min(std::floor(x), 99.0) : x;
    }
    Modele m;
    m.Code = s.Code;
    m.Nom = s.Nom;
    remplit(m, v);
    return m;
}

SaisieModele SaisieDe(const Modele& m) {
    // The values follow the order in which SaisieModele declares its fields, which differs from a
    // lookup by name: a field moved there must be moved here.
    return {m.Code,
            m.Nom,
            TexteNombre(m.Hauteur),
            TexteNombre(m.Largeur),
            QString::number(m.NbrLar),
            QString::number(m.NbrHaut),
            TexteNombre(m.EspLar),
            TexteNombre(m.EspHaut),
            TexteNombre(m.MarGauche),
            TexteNombre(m.MarHaut)};
}

QString TexteNombre(double v) {
    return ModFonction::TexteSimple(static_cast<float>(v));
}

QString TexteNombre(double v, int decimales) {
    // No "-0,0" for a remainder that is nothing.
    const double arrondi = std::nearbyint(v * std::pow(10, decimales)) / std::pow(10, decimales);
    return separateur(QString::number(arrondi == 0 ? 0.0 : arrondi, 'f', decimales));
}

int PageMm(double twips) {
    // At 568 twips a centimetre, 11906 twips give 209.6, so 210, and 16838 give 296.4, so 296.
    // RefusPage does not use these figures; it works from the twips.
    return static_cast<int>(ArrondiPair(twips / TwipsParCm * 10));
}

QString TextePage(int pageLarg, int pageHaut) {
    return QStringLiteral("Page = ") + TexteNombre(pageLarg, 1) + QStringLiteral(" X ") +
           TexteNombre(pageHaut, 1);
}

QString TexteHauteur(const Modele& m, int pageHaut) {
    return total(static_cast<float>(m.MarHaut), m.NbrHaut, static_cast<float>(m.Hauteur),
                 static_cast<float>(m.EspHaut), pageHaut, " reste en marge bas = ");
}

QString TexteLargeur(const Modele& m, int pageLarg) {
    return total(static_cast<float>(m.MarGauche), m.NbrLar, static_cast<float>(m.Largeur),
                 static_cast<float>(m.EspLar), pageLarg, " reste en marge droite = ");
}

int Echelle(double placeHaut, double placeLarg, int pageHaut, int pageLarg) {
    if (pageHaut <= 0 || pageLarg <= 0) return EchelleDefaut;
    // The smaller ratio lets both sides fit: 9000 over 297 is 30.3 and 6000 over 210 is 28.6, so
    // the scale is 28. It stays at least 1 however little room there is.
    return std::max(1, static_cast<int>(std::floor(std::min(placeHaut / pageHaut, placeLarg / pageLarg))));
}

std::vector<QLineF> Esquisse(const Modele& m, int echelle) {
    const double e = echelle;
    const auto r = [](double v) { return static_cast<double>(ArrondiPair(v)); };
    std::vector<QLineF> l;
    const int colonnes = std::clamp(m.NbrLar, 0, 99), lignes = std::clamp(m.NbrHaut, 0, 99);
    const double gauche = m.MarGauche * e, haut = m.MarHaut * e;
    // A gap is counted after each label, the last one included, so the frame reaches one gap
    // further than etendue: 3 × (2 + 60) + 5 = 191 where the sheet takes 189.
    const double droite = r((colonnes * (m.EspLar + m.Largeur) + m.MarGauche) * e);
    const double bas = r((lignes * (m.EspHaut + m.Hauteur) + m.MarHaut) * e);
    l.emplace_back(gauche, haut, droite, haut);
    l.emplace_back(gauche, haut, gauche, bas);
    // Along one side: the far edge of each label, then the far edge of the gap after it.
    const auto traits = [&](double marge, double taille, double espace, int n, const auto& trait) {
        // Each place is computed from the rounded one before it, so the lines stay on whole twips.
        // With a gap of 0 the two lines of a pair fall on the same place.
        double p = r((taille + marge) * e);
        for (int k = 0; k < n; ++k) {
            trait(p);
            const double p2 = r(espace * e + p);
            trait(p2);
            p = r(taille * e + p2);
        }
    };
    traits(m.MarHaut, m.Hauteur, m.EspHaut, lignes, [&](double y) { l.emplace_back(gauche, y, droite, y); });
    traits(m.MarGauche, m.Largeur, m.EspLar, colonnes, [&](double x) { l.emplace_back(x, haut, x, bas); });
    return l;
}

QString RefusPage(const Modele& m, double largeurTwips, double hauteurTwips) {
    const auto refus = [](const char* quoi, float besoin, double pageTwips, const char* imprimante) {
        const long mm = ArrondiPair(besoin);
        // At 56.68 twips a millimetre, 210 mm need 11902.8 twips and fit a page of 11900 thanks to
        // the allowance of 10; 211 mm need 11959.5 and are refused. The need is rounded first, so
        // 210.4 mm counts as 210.
        if (mm * TwipsParMm <= pageTwips + ArrondiPapier) return QString();
        // The page in millimetres as a user reads a size: at most one decimal.
        const double page = std::nearbyint(pageTwips / TwipsParMm * 10) / 10;
        return QString::fromUtf8(quoi) + QString::number(mm) + QString::fromUtf8(imprimante) +
               TexteNombre(page);
    };
    const QString l = refus("Largeur ",
                            etendue(static_cast<float>(m.MarGauche), m.NbrLar, static_cast<float>(m.Largeur),
                                    static_cast<float>(m.EspLar)),
                            largeurTwips, " plus grande que largeur Imprimante ");
    // The height is checked only once the width fits, so one refusal is given at a time.
    if (!l.isEmpty()) return l;
    return refus("Hauteur ",
                 etendue(static_cast<float>(m.MarHaut), m.NbrHaut, static_cast<float>(m.Hauteur),
                         static_cast<float>(m.EspHaut)),
                 hauteurTwips, " plus grande que hauteur Imprimante ");
}

std::optional<ModeleCharge> ChargeModele(dao::Database& db, const QString& code) {
    ModeleCharge c;
    // The values and the stored row come from the same call, so that they describe the same state
    // of the model.
    std::optional<Modele> m = LitModele(db, code, &c.stocke);
    if (!m) return std::nullopt;
    c.modele = std::move(*m);
    return c;
}

EnregistrementModele EnregistreModele(dao::Database& db, const Modele& m, bool nouveau,
                                      const std::optional<ModeleCharge>& charge) {
    const QString code = CodeModele(m.Code);
    EnregistrementModele r;
    dao::Transaction t(db, true);
    // The lookup is inside the transaction with the write that depends on it. It returns the code
    // as stored, which then serves as the key of the update in place of the typed one.
    const QVariant existant = db.Scalar(QStringLiteral("SELECT Code FROM Etiq WHERE Code = ?"), {code});
    if (!existant.isNull() && nouveau) {
        r.refus = QStringLiteral("Code Existe déja");
        return r;
    }
    // A missing row is inserted even when nouveau is false, which brings back a model deleted
    // while it was being edited.
    if (existant.isNull()) {
        QStringList colonnes{QStringLiteral("Code"), Nom};
        QVariantList valeurs{code, m.Nom};
        // Names and values are added in the same pass, so each "?" meets its own column.
        for (const Boite& b : Tailles) {
            colonnes << QString::fromLatin1(b.champ);
            valeurs << b.valeur(m);
        }
        db.Execute(QStringLiteral("INSERT INTO Etiq (%1) VALUES (%2)")
                       .arg(colonnes.join(QStringLiteral(", ")),
                            QStringList(colonnes.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                   valeurs, dao::dbFailOnError);
    } else {
        // Without a loaded state, the row as it is now serves as the base; the dereference relies
        // on the lookup above having just found it.
        const ModeleCharge base = charge ? *charge : *ChargeModele(db, existant.toString());
        // What the editor writes had the user changed nothing: the boxes as the load filled them.
        const Modele montre = SaisieApproximative(SaisieDe(base.modele));
        std::vector<dao::FieldChange> changes{dao::ChangeOf(base.stocke, Nom, montre.Nom, m.Nom)};
        std::map<QString, QString> libelles{{Nom, Nom}};
        for (const Boite& b : Tailles) {
            const QString champ = QString::fromLatin1(b.champ);
            // Both values went through remplit, so a box left alone compares equal and only a
            // typed size differs.
            changes.push_back(dao::ChangeOf(base.stocke, champ, b.valeur(montre), b.valeur(m)));
            libelles[champ] = QString::fromUtf8(b.legende);
        }
        r.avis = ModVOLYRA::EcritChangements(db, QStringLiteral("Etiq"), {{QStringLiteral("Code"), existant}},
                                             changes, QStringLiteral("Modèle ") + code, libelles)
                     .avis;
    }
    // Read again before the commit, so the caller gets the row as written, other stations' kept
    // values included, to pass as charge at the next save.
    r.charge = ChargeModele(db, code);
    t.Commit();
    return r;
}

} // namespace Voly_Eti
