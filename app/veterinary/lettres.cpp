/*
 * Gathers the rows and address of a letter to a veterinary service and prints it as a framed
 * two-column table. The Selection functions return one row per breeder and category, and the
 * Adresse functions return the service's block. The caller puts both in a Lettre, with the
 * NomsCategories names in the MiseEnPage. ImprimeLettre then works from these alone, without the
 * database. It moves the cursor of the shared printer down row by row, opening pages as needed, so
 * the order of its calls is the layout.
 */
#include "app/veterinary/lettres.h"

#include "core/app/impression.h"
#include "core/common/gestionerr.h"
#include "platform/print/printer.h"

#include <QLocale>

namespace VolyraVeterinary {

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Ends on "AND ", so a condition must follow. The inner join leaves out a breeder without any
// InsDet row, and selection() reads the columns by position.
const QString Selection = QStringLiteral(
    "SELECT Eleveur.Nom, Eleveur.NEleveur, Eleveur.CdP, Eleveur.Ville, substr(InsDet.CodeAni, 1, 1) AS Cat, "
    "Count(InsDet.CodeAni) FROM Eleveur INNER JOIN InsDet ON Eleveur.CodeEle = InsDet.CodeEle WHERE "
    "Eleveur.Prt <> 0 "
    "AND ");
// Grouping on CodeEle keeps two breeders of the same name apart in the counts. The order matters
// to ImprimeLettre, which writes a name only when it differs from the row before.
const QString Groupe =
    QStringLiteral(" GROUP BY Eleveur.CodeEle, Eleveur.Nom, Eleveur.NEleveur, Eleveur.CdP, "
                   "Eleveur.Ville, substr(InsDet.CodeAni, 1, 1) ORDER BY Eleveur.CdP, Eleveur.Nom, Cat");

// The condition goes into the SQL as text, so it must hold only fixed text and "?" marks, with
// `valeurs` in the order of those marks.
std::vector<LigneLettre> selection(dao::Database& db, const QString& condition, const QVariantList& valeurs) {
    std::vector<LigneLettre> out;
    dao::LecteurCedant lecteur(db);
    dao::Recordset rs = db.OpenRecordset(Selection + condition + Groupe, dao::dbOpenSnapshot, valeurs);
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick())
        out.push_back({rs.Value(0).toString(), rs.Value(1).toString(), rs.Value(2).toString(),
                       rs.Value(3).toString(), rs.Value(4).toString(), rs.Value(5).toInt()});
    return out;
}

// Nom, Adr1, Adr2 and Adr3 when longer than one character, CdP and Ville.
QString bloc(const dao::Recordset& rs) {
    // Fields are read by name, so the query must carry them all. The last line has no CR LF: a
    // caller that adds the country puts one first.
    QString b = rs.Value(QStringLiteral("Nom")).toString() + CRLF +
                rs.Value(QStringLiteral("Adr1")).toString() + CRLF;
    for (const char* n : {"Adr2", "Adr3"}) {
        const QString a = rs.Value(QString::fromLatin1(n)).toString();
        // A field holding a single blank counts as empty and leaves no blank line in the block.
        if (a.size() > 1) b += a + CRLF;
    }
    return b + rs.Value(QStringLiteral("CdP")).toString() + QLatin1Char(' ') +
           rs.Value(QStringLiteral("Ville")).toString();
}

const QString ChampsAdresse =
    QStringLiteral("SELECT Nom, Adr1, Adr2, Adr3, CdP, Ville, Pays FROM SerVet WHERE ");

} // namespace

std::vector<PaysParticipants> PaysDesParticipants(dao::Database& db) {
    std::vector<PaysParticipants> out;
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Pays, Count(Nom) FROM Eleveur WHERE Prt <> 0 GROUP BY Pays ORDER BY Pays"),
        dao::dbOpenSnapshot);
    // The country stays a QVariant so that Null and the empty text, two separate groups here,
    // reach CocheParDefaut as different values.
    for (; !rs.Eof(); rs.MoveNext()) out.push_back({rs.Value(0), rs.Value(1).toInt()});
    return out;
}

bool CocheParDefaut(const QVariant& pays) {
    // Must come before toString(), which turns Null into an empty text that would then be ticked.
    if (pays.isNull()) return false;
    const QString p = pays.toString();
    return p.isEmpty() || p.toUpper() == QLatin1String("FRANCE");
}

std::vector<LigneLettre> SelectionDepartement(dao::Database& db, const QString& code,
                                              const QStringList& pays) {
    // Without a country there is nothing to select, and the IN list below would have no mark.
    if (pays.isEmpty()) return {};
    // Both bounds are included: code "69" takes "69000" to "69999".
    QVariantList v{code + QStringLiteral("000"), code + QStringLiteral("999")};
    QStringList marques;
    // One mark per country, its value added after the two bounds: two countries give "IN (?, ?)"
    // and four bound values.
    for (const QString& p : pays) {
        v << p;
        marques << QStringLiteral("?");
    }
    return selection(db,
                     QStringLiteral("Eleveur.CdP BETWEEN ? AND ? AND Eleveur.Pays IN (") +
                         marques.join(QStringLiteral(", ")) + QLatin1Char(')'),
                     v);
}

std::vector<LigneLettre> SelectionPays(dao::Database& db, const QString& pays) {
    return selection(db, QStringLiteral("Eleveur.Pays = ?"), {pays});
}

QString AdresseDepartement(dao::Database& db, const QString& code) {
    dao::Recordset rs =
        db.OpenRecordset(ChampsAdresse + QStringLiteral("CodeDep = ?"), dao::dbOpenSnapshot, {code});
    if (rs.Eof()) {
        // Reading an address can thus write to the database. The next call for this code finds the
        // row and builds its block from it.
        db.Execute(QStringLiteral("INSERT INTO SerVet (CodeDep, Nom) VALUES (?, ?)"),
                   {code, QStringLiteral("Service Vétérinaire")}, dao::dbFailOnError);
        return QStringLiteral("Service Vétérinaire");
    }
    QString b = bloc(rs);
    const QString pays = rs.Value(QStringLiteral("Pays")).toString();
    if (pays.size() > 1) b += CRLF + pays;
    return b;
}

QString AdressePays(dao::Database& db, const QString& pays) {
    if (!pays.isEmpty()) {
        dao::Recordset rs = db.OpenRecordset(ChampsAdresse + QStringLiteral("Pays = ? ORDER BY CodeDep"),
                                             dao::dbOpenSnapshot, {pays});
        if (!rs.Eof()) return bloc(rs) + CRLF + rs.Value(QStringLiteral("Pays")).toString();
    }
    return CRLF.repeated(5) + pays;
}

QHash<QString, QString> NomsCategories(dao::Database& db) {
    QHash<QString, QString> out;
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT CodeCat, NomSerVet, NomCat FROM Categorie"),
                                         dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString vet = rs.Value(1).toString();
        // Keys are in upper case because ImprimeLettre looks them up that way; change both
        // together. Of two codes differing only in case, the last one read wins.
        out.insert(rs.Value(0).toString().toUpper(), vet.isEmpty() ? rs.Value(2).toString() : vet);
    }
    return out;
}

void ImprimeLettre(const Lettre& l, const MiseEnPage& m, const std::function<bool(int, int)>& avance) {
    // The letter's job carries the service's code as its name, for this job alone.
    const ModVOLYRA::TravailImpression travail(l.titre);
    print::Printer& p = print::printer();
    // Millimetres from the left margin to twips from the left of the page: mm(0) is the margin
    // itself.
    const auto mm = [&](double v) { return (m.margeGauche + v) * print::TwipsParMillimetre; };
    const double gauche = m.margeGauche * print::TwipsParMillimetre;
    const double L = std::round(gauche);
    // A text within the page from x, its lines all in the size in which the widest fits.
    const auto memo = [&](const QString& t, double x) {
        return ModVOLYRA::ImprimeMemoCellule(p, t, std::lround(x), p.ScaleWidth() - x, p.FontSize());
    };
    // A cell from x to a little before `fin` (a rule of the frame), brought down to fit.
    const auto cellule = [&](const QString& t, double x, double fin) {
        ModVOLYRA::ImprimeCellule(p, t, x, fin - 60 - x, p.FontSize());
    };
    double yHautCadre = 0;
    // Closes the table on the current page, from yHautCadre, set by the page's heading, to 100
    // twips under the cursor. Its height is known only once the rows are printed, so it must run
    // before NewPage. The frame is 10500 twips wide, split at 6500.
    const auto cadre = [&] {
        const double yBas = p.CurrentY() + 100;
        p.SetDrawWidth(5);
        p.Line(L, yHautCadre, L + 10500, yHautCadre);
        p.Line(L, yBas, L + 10500, yBas);
        p.Line(L, yHautCadre, L, yBas);
        p.Line(L + 10500, yHautCadre, L + 10500, yBas);
        p.SetDrawWidth(2);
        p.Line(L + 6500, yHautCadre, L + 6500, yBas);
    };
    // The log shows the bare country: "00_SUISSE" becomes "SUISSE", while "69" stays as it is.
    ModGestionErr::EcritLog(QStringLiteral("Imprime lettre DSV ") +
                            (l.titre.startsWith(QStringLiteral("00_")) ? l.titre.mid(3) : l.titre));
    p.SetFontName(m.police);
    // The same size as before the bottom text at the end; were they to differ, the height reserved
    // below would be wrong.
    p.SetFontSize(12);
    // Measured in the font the bottom text is printed in.
    const double hauteurBas = std::round(p.TextHeight(m.bas) + 1000);
    p.Print();
    p.SetCurrentY(0);
    QString precedent;
    // Starting with nouvellePage true sends the first row through the page heading, while
    // `premiere` keeps that pass from framing and ending a page not yet begun.
    bool premiere = true, nouvellePage = true;
    const int total = static_cast<int>(l.lignes.size());
    for (int n = 0; n < total; ++n) {
        const LigneLettre& r = l.lignes[static_cast<size_t>(n)];
        // Tested before the row is printed. With a bottom text 600 twips high the reserve is 1600,
        // and a row that would start lower than that from the foot opens a new page.
        if (p.CurrentY() > p.Height() - hauteurBas) nouvellePage = true;
        if (nouvellePage) {
            if (!premiere) {
                cadre();
                p.NewPage();
                p.Print();
                p.SetCurrentY(0);
            }
            p.SetFontName(m.police);
            p.Print();
            p.SetFontSize(18);
            // The 60 added here cancels the 60 that `cellule` takes off, so the name may use the
            // full width.
            cellule(m.association, mm(5), p.ScaleWidth() + 60);
            p.Print();
            p.SetFontSize(12);
            memo(m.entete, mm(5));
            // The heights from here to the address are absolute, so a longer heading text does not
            // push the date or the address down.
            p.SetCurrentY(1700);
            p.SetCurrentX(mm(140));
            p.Print(QLocale().toString(m.jour, QLocale::ShortFormat));
            p.SetCurrentY(5160);
            p.SetCurrentX(p.Width() - 1000);
            p.Print(QStringLiteral("-"));
            // Back up from the mark at 5160: what follows flows down from here.
            p.SetCurrentY(2840);
            // Later pages leave out the address and the opening text, so their table starts higher
            // and holds more rows.
            if (premiere) {
                memo(l.adresse, mm(100));
                p.Print();
                p.Print();
                memo(m.haut, mm(5));
            }
            p.Print();
            // Taken before the column titles, so that the frame encloses them.
            yHautCadre = p.CurrentY();
            p.SetFontBold(true);
            p.SetFontSize(14);
            cellule(QStringLiteral("Eleveur"), mm(10), L + 6500);
            cellule(QStringLiteral("Animaux"), mm(125), L + 10500);
            p.Print();
            p.SetFontBold(false);
            p.SetCurrentY(p.CurrentY() + 100);
            p.SetDrawWidth(2);
            const double y = p.CurrentY();
            p.Line(gauche, y, L + 10500, y);
            p.SetCurrentY(y + 100);
            premiere = false;
        }
        p.SetFontSize(10);
        const QString nom = r.Nom.trimmed();
        // Names are compared trimmed. `precedent` outlives a page break, so a breeder whose rows
        // run on to the next page is not named again there.
        if (nom != precedent) {
            // No rule above the first breeder, nor at the top of a page, where the line under the
            // titles already separates.
            if (!precedent.isEmpty() && !nouvellePage) {
                const double yBas = p.CurrentY();
                p.Line(gauche, yBas, L + 10500, yBas);
                p.SetCurrentY(yBas + 57);
            }
            precedent = nom;
            // The breeder left of the frame's rule, his animals right of it, each brought down
            // to fit its side.
            const QString suite = nom + QLatin1Char(' ') + r.CdP + QLatin1Char(' ') + r.Ville;
            cellule(m.numeros ? r.NEleveur.trimmed() + QLatin1Char(' ') + suite : suite, mm(5), L + 6500);
        }
        const auto it = m.categories.constFind(r.Cat.toUpper());
        // The first test covers a function left unset, since calling an empty std::function
        // throws.
        const QString prefixe =
            m.nombre && m.nombre() ? QString::number(r.Nombre) + QLatin1Char(' ') : QString();
        // A category without a name prints its own letter. With "P" named "Pigeons", a row of Cat
        // "p" and Nombre 3 gives "3 Pigeons", or "Pigeons" without the count.
        cellule(prefixe + (it == m.categories.cend() ? r.Cat : *it), mm(120), L + 10500);
        p.Print();
        // Cleared only after the row, as the rule between breeders depends on it.
        nouvellePage = false;
        if (avance && avance(n + 1, total)) break;
    }
    // Reached at the last row or on a stop, so a letter cut short still gets its frame and bottom
    // text.
    cadre();
    p.SetFontSize(12);
    p.Print();
    memo(m.bas, mm(5));
    p.EndDoc();
}

} // namespace VolyraVeterinary
