/*
 * Carries the sale layout between its rows and the window, and prints the cages for sale from it.
 * LitMiseEnPage gives the fields with their rows as stored, and EnregistreMiseEnPage compares
 * against these and renews them. For a run, CagesAVendre supplies the cages and ValeursCage turns
 * each into values indexed by field number, the same index as the layout's; ImprimePages places
 * them as designed, ImprimeListe sets fields 2 to 6 in columns. Both runs go through document,
 * which ends the print job. Positions are doubled on paper because the preview is half scale.
 */
#include "app/lists/pages.h"

#include "core/app/ecarts.h"
#include "core/app/impression.h"
#include "core/app/monnaie.h"
#include "core/app/sanserreur.h"
#include "core/app/tables.h"
#include "platform/print/printer.h"

#include <QLocale>
#include <QSizeF>
#include <algorithm>
#include <cmath>

namespace VolyraLists {

namespace {

const QString Numero = QStringLiteral("N°");
const QString CodeVT = QStringLiteral("VT");
// The window's caption, which names it in what the user is told.
const QString Legende = QStringLiteral("Liste Cages à Vendre");

// The values of a layout row the window writes, with their captions in what the user is told:
// positions and size as whole numbers, the fields being integers.
const ModVOLYRA::ChampDisposition<ChampPage> ValeursPage[] = {
    {"PosH", "Position Verticale",
     [](const ChampPage& c) { return QVariant(static_cast<int>(Arrondi(c.PosH))); }},
    {"PosL", "Position Horizontal",
     [](const ChampPage& c) { return QVariant(static_cast<int>(Arrondi(c.PosL))); }},
    {"Police", "Police", [](const ChampPage& c) { return QVariant(c.Police); }},
    {"Bold", "Gras", [](const ChampPage& c) { return QVariant(c.Bold); }},
    {"Italic", "Italique", [](const ChampPage& c) { return QVariant(c.Italic); }},
    {"Under", "Souligné", [](const ChampPage& c) { return QVariant(c.Under); }},
    {"Strike", "Barré", [](const ChampPage& c) { return QVariant(c.Strike); }},
    {"Color", "Couleur", [](const ChampPage& c) { return QVariant(static_cast<qlonglong>(c.Color)); }},
    {"Size", "Taille", [](const ChampPage& c) { return QVariant(static_cast<int>(Arrondi(c.Size))); }},
    {"Constante", "Constante", [](const ChampPage& c) { return QVariant(c.Constante); }},
    {"Aff", "Imprimé", [](const ChampPage& c) { return QVariant(c.Aff); }},
};

// The field's font for both measuring and printing; a size of 0 or less becomes 10. The colour is
// not part of it and is set apart with SetForeColor.
print::PrintFont police(const ChampPage& c) {
    print::PrintFont f;
    f.name = c.Police;
    f.size = c.Size > 0 ? c.Size : 10;
    f.bold = c.Bold;
    f.italic = c.Italic;
    f.underline = c.Under;
    f.strikethrough = c.Strike;
    return f;
}

// Ends the document however the run ends, so the pages done are printed; the run's own error
// wins over one of the ending.
template <class F> void document(F&& f) {
    // Declared before the try so that it lives until EndDoc has run, on either way out.
    const ModVOLYRA::TravailImpression travail;
    print::Printer& p = print::printer();
    try {
        f(p);
    } catch (...) {
        ModVOLYRA::SansErreur(QStringLiteral("Voly_Lvt.EndDoc"), [&] { p.EndDoc(); });
        throw;
    }
    p.EndDoc();
}

// The constant (two characters or more) and the value from x, brought down to end before `fin`.
void imprimeChamp(print::Printer& p, int n, const ChampPage& c, const QVariant& valeur, double x,
                  double fin) {
    // The separating blank belongs to the constant, so it is counted wherever the width is
    // measured.
    const QString constante = c.Constante.size() >= 2 ? c.Constante + QLatin1Char(' ') : QString();
    const double taille = p.FontSize();
    // The top and bottom texts can hold several lines, so they take the memo route: the value
    // starts where the constant left the cursor and has only the width that remains up to fin.
    if (n == ChampDebut || n == ChampFin) {
        if (!constante.isEmpty()) ModVOLYRA::ImprimeCellule(p, constante, x, fin - x, taille);
        const double suite = constante.isEmpty() ? x : p.CurrentX();
        ModVOLYRA::ImprimeMemoCellule(p, valeur.toString(), std::lround(suite), fin - suite, taille);
    } else {
        // The constant and the value in the one size at which both fit, each its own text.
        const double s = ModVOLYRA::TailleAuLarge(p, constante + valeur.toString(), fin - x, taille);
        // A size of 0 or less means that no size makes the text fit; nothing is printed then and
        // the text is reported instead.
        if (s > 0) {
            p.SetFontSize(s);
            p.SetCurrentX(x);
            if (!constante.isEmpty()) p.Print(constante, false);
            p.Print(valeur.toString());
        } else {
            ModVOLYRA::SignaleNonImprime(constante + valeur.toString());
        }
        // ImprimePages sets the font once, measures the value and calls this a second time for the
        // lower copy. Without the restored size, the height and the second copy would start from
        // the reduced one.
        p.SetFontSize(taille);
    }
}

// Where each printed field of a designed page must end: a little before the nearest field that
// starts to its right on one of its lines, else at the printable edge. The fields' places are the
// user's; only their lengths are bounded, so that no value runs into the next field.
std::array<double, NbrChamps> finsDesChamps(const PageVente& page,
                                            const std::array<QVariant, NbrChamps>& valeurs, double bord) {
    // Box of a printed field in twips: left edge, top and bottom. With imprime false the field
    // neither gets a bound nor gives one to others.
    struct Place {
        bool imprime = false;
        double x = 0, haut = 0, bas = 0;
    };
    std::array<Place, NbrChamps> places;
    for (int n = 0; n < NbrChamps; ++n) {
        const auto& c = page.Champs[static_cast<size_t>(n)];
        const QVariant& v = valeurs[static_cast<size_t>(n)];
        // The same test as in the loop of ImprimePages, so a field that will not be printed never
        // shortens its neighbour.
        if (!c || !c->Aff || v.isNull()) continue;
        const double lignes = static_cast<double>(print::SplitLines(v.toString()).size());
        // Doubled from preview to paper: PosH 50 gives 50 × 56.68 × 2 = 5668 twips. The bottom
        // then adds one line height, at the field's full size, for each line of the value.
        const double haut = c->PosH * TwipsMm * 2;
        places[static_cast<size_t>(n)] = {true, c->PosL * TwipsMm * 2, haut,
                                          haut + lignes * print::MeasureFont(police(*c)).lineHeight};
    }
    std::array<double, NbrChamps> fins;
    fins.fill(bord);
    for (size_t a = 0; a < places.size(); ++a) {
        if (!places[a].imprime) continue;
        // Two fields share a line when their vertical spans overlap; one that starts exactly where
        // the other ends does not count. The strict test on x leaves out the field itself and any
        // that starts at the same place. With fields at 1000 and 5668 on one line, the first must
        // end at 5608.
        for (const Place& b : places)
            if (b.imprime && b.x > places[a].x && b.haut < places[a].bas && places[a].haut < b.bas)
                fins[a] = std::min(fins[a], b.x - 60);
    }
    return fins;
}

} // namespace

// Red is in the lowest byte: 255 is pure red and 16711680 (255 × 65536) pure blue. Bits above the
// third byte are ignored.
QColor CouleurQt(long rgb) {
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

// Inverse of CouleurQt: red 255 with green 128 gives 255 + 32768 = 33023. Transparency is dropped.
long CouleurRGB(const QColor& c) {
    return c.red() + c.green() * 256L + c.blue() * 65536L;
}

// Relies on the default floating-point rounding mode: 12.5 gives 12 and 13.5 gives 14, where
// std::round would give 13 and 14. The layout values saved and the printed widths both depend on
// it.
double Arrondi(double v) {
    return std::nearbyint(v);
}

MiseEnPage LitMiseEnPage(dao::Database& db, LignesStockees* stockees) {
    MiseEnPage m;
    // The bounds on Seq are what keep the index n below inside the arrays of NbrChamps entries.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT * FROM Etiq2 WHERE CodeEt = 'VT' AND Code = 'VT' AND Seq >= 0 AND Seq < 8 "
                       "ORDER BY Seq"),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        ChampPage c;
        c.Titre = rs.Value("Titre").toString();
        c.Aff = rs.Value("Aff").toBool();
        c.Constante = rs.Value("Constante").toString();
        // A null Police or Size leaves the default of ChampPage, Arial or 10; the other columns
        // turn null into empty, false or 0.
        if (!rs.Value("Police").isNull()) c.Police = rs.Value("Police").toString();
        c.Bold = rs.Value("Bold").toBool();
        c.Italic = rs.Value("Italic").toBool();
        c.Under = rs.Value("Under").toBool();
        c.Strike = rs.Value("Strike").toBool();
        c.Color = static_cast<long>(rs.Value("Color").toLongLong());
        if (!rs.Value("Size").isNull()) c.Size = rs.Value("Size").toDouble();
        c.PosH = rs.Value("PosH").toDouble();
        c.PosL = rs.Value("PosL").toDouble();
        const auto n = static_cast<size_t>(rs.Value("Seq").toInt());
        m[n] = c;
        // Taken while the recordset is still on this row. An entry whose Seq has no row is not
        // touched, so what the caller had there remains.
        if (stockees) (*stockees)[n] = dao::StoredValues(rs);
    }
    return m;
}

ModVOLYRA::ReglageTables LigneEspace(double espace) {
    return {Numero, QStringLiteral("ESPACE"),         QStringLiteral("Espace Liste à Vendre"), espace,
            false,  QStringLiteral("Espace Haut/Bas")};
}

// Goes field by field over the rows loaded, then the spacing, and collects in avis what must be
// told. The result is empty when there is nothing to tell.
QString EnregistreMiseEnPage(dao::Database& db, const MiseEnPage& m, double espace,
                             MiseEnPageChargee& chargee, ModVOLYRA::ReglagesCharges& charges) {
    // Immediate: it reads what it then writes, and a transaction that has read cannot take the
    // write lock while another station writes.
    dao::Transaction t(db, true);
    ModVOLYRA::AvisReecritures avis;
    // The new state is built in a copy and handed to chargee only after the commit. If a write
    // throws, chargee still describes the layout as last loaded or saved, and the next save
    // compares against that.
    MiseEnPageChargee ecrite = chargee;
    for (int n = 0; n < NbrChamps; ++n) {
        const auto i = static_cast<size_t>(n);
        const auto& c = m[i];
        const auto& montre = chargee.Montree[i];
        // A field whose row the window did not load has nothing typed over a row.
        if (!c || !montre || !chargee.Stockees[i]) continue;
        // The values shown at the load are set against those of now, and the stored row goes along
        // so that a change made elsewhere can be recognised.
        const ModVOLYRA::LigneReecrite r =
            ModVOLYRA::EcritLigneDisposition(db, CodeVT, CodeVT, n, *chargee.Stockees[i],
                                             ModVOLYRA::ValeursDisposition(ValeursPage, *montre, *c),
                                             Legende + QStringLiteral(", ") + montre->Titre);
        avis.Ajoute(r);
        // The row returned by the write becomes the base of the next comparison; keeping the old
        // one would make this save look like another station's change.
        ecrite.Stockees[i] = r.stockee;
        ecrite.Montree[i] = c;
    }
    avis.ecarts << charges.Ecrit(Legende, {LigneEspace(espace)}, &avis.enregistres);
    t.Commit();
    chargee = ecrite;
    return avis.Texte();
}

// Index 1 asks for a row's number and index 0 for its text; a missing setting gives 0 or an empty
// text.
ReglagesPage LitReglagesPage() {
    ReglagesPage r;
    r.Espace = ModVOLYRA::LitTables(Numero, QStringLiteral("ESPACE"), 1, 0).toDouble();
    r.DerniereCage = ModVOLYRA::LitTables(Numero, QStringLiteral("CAGE"), 1, 0).toLongLong();
    r.Debut = ModVOLYRA::LitTables(QStringLiteral("TX"), QStringLiteral("DEBUT"), 0, QString()).toString();
    r.Fin = ModVOLYRA::LitTables(QStringLiteral("TX"), QStringLiteral("FIN"), 0, QString()).toString();
    return r;
}

QString EnregistreTextes(const ModVOLYRA::TexteCharge& debut, const QString& texteDebut,
                         const ModVOLYRA::TexteCharge& fin, const QString& texteFin) {
    return ModVOLYRA::AvisEcarts(ModVOLYRA::EcritTextesDepuis(
        Legende,
        {{debut, QStringLiteral("TX"), QStringLiteral("DEBUT"), QStringLiteral("Texte Début"), texteDebut},
         {fin, QStringLiteral("TX"), QStringLiteral("FIN"), QStringLiteral("Texte Fin"), texteFin}}));
}

// The sheet holds two copies one above the other, each shown at half scale, hence a quarter of the
// height. The page is in twips and the spacing in millimetres: a page of 11900 by 16800 with 10 mm
// gives 5950 by about 4058.
QSizeF TaillePreview(double largeurPage, double hauteurPage, double espace) {
    return {largeurPage / 2, (hauteurPage - espace * TwipsMm) / 4};
}

// The position is in millimetres, the two sizes in twips. With a preview of 5953 and a label of
// 1000, position 100 (5668 twips) passes the limit of 4953 and becomes about 87.4. The negative
// test comes last because a label larger than the preview makes the limit itself negative; the
// result is then 1.
double PositionDansPreview(double pos, double taillePreview, double tailleLabel) {
    if (pos * TwipsMm > taillePreview - tailleLabel) pos = (taillePreview - tailleLabel) / TwipsMm;
    return pos < 0 ? 1 : pos;
}

// Both bounds are included, and de greater than a gives an empty list. A cage whose race or
// breeder has no row is left out by the inner joins.
std::vector<CageAVendre> CagesAVendre(dao::Database& db, qint32 de, qint32 a) {
    std::vector<CageAVendre> out;
    dao::LecteurCedant lecteur(db);
    // Every join is on a key: one row per cage. The cage type is left-joined so that a type
    // without its row prints an empty name instead of ending the run.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT InsDet.NCage, TypeCage.Nom, Animaux.Nom, InsDet.Pve, Eleveur.Pol, Eleveur.Nom "
            "FROM ((InsDet INNER JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni) "
            "INNER JOIN Eleveur ON InsDet.CodeEle = Eleveur.CodeEle) "
            "LEFT JOIN TypeCage ON InsDet.Type = TypeCage.Type "
            "WHERE InsDet.NCage BETWEEN ? AND ? AND InsDet.Pve > 0 ORDER BY InsDet.NCage, InsDet.CageID"),
        dao::dbOpenSnapshot, {de, a});
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick()) {
        CageAVendre c;
        c.NCage = rs.Value(0).toInt();
        c.Type = rs.Value(1).toString();
        // Kept as a variant, not text, so that a null name reaches the print loops as null and is
        // skipped there.
        c.Race = rs.Value(2);
        c.PVe = rs.Value(3).value<dao::Currency>();
        c.Eleveur = rs.Value(4).toString() + QLatin1Char(' ') + rs.Value(5).toString();
        out.push_back(c);
    }
    return out;
}

// Must keep the order of ValeursCage, since the preview fields are found by the same numbers.
std::array<QVariant, NbrChamps> ValeursExemple(const QString& association, const QString& debut,
                                               const QString& fin) {
    return {association,
            debut,
            QStringLiteral("398"),
            QStringLiteral("Femelle"),
            QStringLiteral("TEXAN TYPIQUE"),
            ModVOLYRA::TexteMonnaie(dao::Currency::fromInt(150), 0),
            QStringLiteral("DURAND Pierre Marie"),
            fin};
}

// The order is a contract: association, top text, cage number, type, race, price, breeder, bottom
// text. ChampDebut and ChampFin, the column widths and the special cases for fields 4 and 5 in
// ImprimeListe rely on these positions.
std::array<QVariant, NbrChamps> ValeursCage(const CageAVendre& c, const QString& association,
                                            const QString& debut, const QString& fin, int nbrDecimal) {
    // The cage number prints as the printer prints a number: its sign blank before it.
    return {association, debut,  print::NumberText(c.NCage),
            c.Type,      c.Race, ModVOLYRA::TexteMonnaie(c.PVe, ModVOLYRA::DecimalesMontant(nbrDecimal)),
            c.Eleveur,   fin};
}

void ImprimePages(const std::vector<CageAVendre>& cages, const PageVente& page, const QString& association,
                  int nbrDecimal, const SuiviImpression& suivi) {
    document([&](print::Printer& p) {
        const long total = static_cast<long>(cages.size());
        long fait = 0;
        for (const CageAVendre& cage : cages) {
            const auto valeurs = ValeursCage(cage, association, PrtMemo::LignesMemo(page.Debut),
                                             PrtMemo::LignesMemo(page.Fin), nbrDecimal);
            p.Print();
            p.SetCurrentY(0);
            // Worked out again for each cage, because the number of lines in a value and whether
            // it is null change which fields meet.
            const auto fins = finsDesChamps(page, valeurs, p.ScaleWidth());
            for (int n = 0; n < NbrChamps; ++n) {
                const auto& c = page.Champs[static_cast<size_t>(n)];
                const QVariant& v = valeurs[static_cast<size_t>(n)];
                if (!c || !c->Aff || v.isNull()) continue;
                const double x = c->PosL * TwipsMm * 2;
                p.SetFont(police(*c));
                p.SetForeColor(CouleurQt(c->Color));
                p.SetCurrentY(c->PosH * TwipsMm * 2);
                imprimeChamp(p, n, *c, v, x, fins[static_cast<size_t>(n)]);
                // The doubled position, 145 and the spacing are all millimetres: PosH 10 with a
                // spacing of 5 gives 170 mm, or 9635.6 twips.
                double y2 = (c->PosH * 2 + 145 + page.Espace) * TwipsMm;
                const double h = p.TextHeight(v.toString());
                // A lower copy that would end less than 1000 twips above the bottom is moved up to
                // end exactly there. On a height of 16000, a text 200 high meant for 15500 goes to
                // 14800.
                if (y2 + h + 1000 > p.ScaleHeight()) y2 = p.ScaleHeight() - (h + 1000);
                p.SetCurrentY(y2);
                imprimeChamp(p, n, *c, v, x, fins[static_cast<size_t>(n)]);
            }
            p.SetForeColor(Qt::black);
            p.NewPage();
            if (suivi.Avance) suivi.Avance(++fait, total);
            // Asked only between sheets, so a cancelled run keeps whole sheets and still leaves
            // through EndDoc. Either callback may be empty.
            if (suivi.Annule && suivi.Annule()) break;
        }
    });
}

// Shares the width among the ticked columns in proportion to the base widths. With all five ticked
// the total is 160, so 192 mm of usable width gives 18, 30, 60, 24 and 60. Each is rounded on its
// own, so the sum can differ from the width by a few millimetres.
std::array<int, NbrChamps> LargeursColonnes(const PageVente& page, double largeurUtile, int margeGauche) {
    std::array<int, NbrChamps> l{0, 0, 15, 25, 50, 20, 50, 0};
    const auto coche = [&](int n) {
        const auto& c = page.Champs[static_cast<size_t>(n)];
        return c && c->Aff;
    };
    int total = 0;
    for (int n = 2; n <= 6; ++n)
        if (coche(n)) total += l[static_cast<size_t>(n)];
    // Nothing ticked: returning here avoids a division by zero, and ImprimeListe skips every
    // unticked column whatever its width.
    if (total == 0) return l;
    const double utile = largeurUtile / TwipsMm - margeGauche;
    for (int n = 2; n <= 6; ++n)
        if (coche(n))
            l[static_cast<size_t>(n)] =
                static_cast<int>(Arrondi(static_cast<double>(l[static_cast<size_t>(n)]) / total * utile));
    return l;
}

void ImprimeListe(const std::vector<CageAVendre>& cages, const PageVente& page, const QString& association,
                  int nbrDecimal, const ReglagesListe& r, const SuiviImpression& suivi) {
    document([&](print::Printer& p) {
        // The page heading sets only the font's name and size, so the four styles are cleared here
        // first.
        p.SetFontBold(false);
        p.SetFontItalic(false);
        p.SetFontUnderline(false);
        p.SetFontStrikethru(false);
        const auto largeurs = LargeursColonnes(page, p.ScaleWidth(), r.MargeGauche);
        const auto coche = [&](int n) {
            const auto& c = page.Champs[static_cast<size_t>(n)];
            return c && c->Aff;
        };
        const auto largeur = [&](int n) { return largeurs[static_cast<size_t>(n)] * TwipsMm; };
        // The 5 mm held back keep neighbouring columns apart: a column of 18 mm leaves 13 mm for
        // its text.
        const auto place = [&](int n) { return (largeurs[static_cast<size_t>(n)] - 5) * TwipsMm; };
        const double marge = r.MargeGauche * TwipsMm;
        const QLocale l;
        // True at the start so that the first cage brings the title and captions; an empty list
        // prints neither.
        bool nouvellePage = true;
        const long total = static_cast<long>(cages.size());
        long fait = 0;
        for (const CageAVendre& cage : cages) {
            auto v = ValeursCage(cage, association, page.Debut, page.Fin, nbrDecimal);
            // Tested before the row is begun, so a row and its rule stay on one page.
            if (p.CurrentY() > p.ScaleHeight() - 500) {
                p.NewPage();
                nouvellePage = true;
            }
            if (nouvellePage) {
                p.SetFontName(r.Police);
                p.SetFontSize(8);
                p.Print();
                p.SetFontSize(14);
                p.SetCurrentX(25 * TwipsMm);
                p.Print(QStringLiteral("Liste des cages à vendre le ") +
                        l.toString(r.Maintenant.date(), QLocale::ShortFormat) + QStringLiteral(" à ") +
                        l.toString(r.Maintenant.time(), QLocale::ShortFormat));
                // Ends the title's size of 14; the captions and all rows of the page use the
                // list's size.
                p.SetFontSize(r.Taille);
                p.Print();
                double x = marge;
                const double y = p.CurrentY();
                for (int n = 2; n <= 6; ++n) {
                    if (!coche(n)) continue;
                    if (!v[static_cast<size_t>(n)].isNull()) {
                        p.SetCurrentY(y);
                        ModVOLYRA::ImprimeCellule(p, page.Champs[static_cast<size_t>(n)]->Titre, x, place(n),
                                                  p.FontSize());
                    }
                    x += largeur(n);
                }
                // Back to the captions' line before the line feed, so the first row starts one
                // line below it wherever the cells left the cursor.
                p.SetCurrentY(y);
                p.Print();
                nouvellePage = false;
            }
            double x = marge;
            const double y = p.CurrentY();
            // The race loses characters from its end until it is narrower than its place, so it
            // keeps the list's size instead of being reduced. It is measured in the font set by
            // the page heading.
            if (coche(4) && !v[4].isNull()) {
                QString race = v[4].toString();
                while (!race.isEmpty() && p.TextWidth(race) >= (largeurs[4] - 5) * TwipsMm) race.chop(1);
                v[4] = race;
            }
            for (int n = 2; n <= 6; ++n) {
                if (!coche(n)) continue;
                const QVariant& t = v[static_cast<size_t>(n)];
                if (!t.isNull()) {
                    // Each cell within its column less 5 mm, the price ending there; a longer
                    // text than the race (cut above) is brought down to fit.
                    const QString s = t.toString();
                    p.SetCurrentY(y);
                    if (n == 5)
                        ModVOLYRA::ImprimeCelluleADroite(p, s, x + place(n), place(n), p.FontSize());
                    else
                        ModVOLYRA::ImprimeCellule(p, s, x, place(n), p.FontSize());
                }
                // Advances for a null value too, or the cells after it would slide under the wrong
                // captions.
                x += largeur(n);
            }
            p.SetCurrentY(y);
            p.Print();
            const double trait = p.CurrentY() + 25;
            // After the loop x is the right edge of the last ticked column, so the rule spans
            // exactly the columns.
            p.Line(marge, trait, x, trait);
            p.SetCurrentX(0);
            // Where the next row starts, and the height that the page test reads for the next
            // cage.
            p.SetCurrentY(trait + 25);
            if (suivi.Avance) suivi.Avance(++fait, total);
            if (suivi.Annule && suivi.Annule()) break;
        }
    });
}

} // namespace VolyraLists
