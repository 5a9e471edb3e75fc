/*
 * Reads the lowest and highest cage number of each race within each breeder group, and sends them
 * as headings and tab-separated lines to an output. ParcoursIndexRace drives the output through
 * Titre and Ligne and knows nothing of its medium; the Word and printer outputs are defined here.
 * The walk does not finish the output: the caller calls Fin afterwards, which saves the document
 * or ends the print job.
 */
#include "app/catalogue/indexrace.h"

#include "core/app/impression.h"
#include "core/common/gestionerr.h"
#include "platform/word/error.h"

namespace VolyraCatalogue {

SortieIndex::~SortieIndex() = default;

// Grouping by JouA gives a race one row per breeder group: young breeders' cages 5 and 9 and an
// adult's cage 7 make a row J 5 to 9 and a row A 7 to 7. The descending order puts J before A. The
// inner joins leave out cages whose race or breeder has no record.
std::vector<RaceIndexee> LitIndexRace(dao::Database& db) {
    // Cages not yet numbered (NCage 0) have no place in an index of cage numbers.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT InsDet.CodeAni, Min(InsDet.NCage) AS MinDeNCage, Max(InsDet.NCage) AS MaxDeNCage, "
            "Animaux.Nom, Animaux.Nom2, Eleveur.JouA "
            "FROM (InsDet INNER JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni) "
            "INNER JOIN Eleveur ON InsDet.CodeEle = Eleveur.CodeEle WHERE InsDet.NCage > 0 "
            "GROUP BY InsDet.CodeAni, Animaux.Nom, Animaux.Nom2, Eleveur.JouA "
            "ORDER BY Eleveur.JouA DESC, InsDet.CodeAni"),
        dao::dbOpenSnapshot);
    std::vector<RaceIndexee> out;
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back({rs.Value(0).toString(), static_cast<long>(rs.Value(1).toLongLong()),
                       static_cast<long>(rs.Value(2).toLongLong()), rs.Value(3).toString(), rs.Value(4),
                       rs.Value(5)});
    return out;
}

QString NomIndex(const RaceIndexee& r) {
    const QString nom2 = r.Nom2.toString();
    if (!r.Nom2.isNull() && !nom2.isEmpty()) return r.Nom.trimmed() + QLatin1Char(' ') + nom2;
    return r.Nom;
}

QString LigneIndex(const RaceIndexee& r) {
    return NomIndex(r) + QLatin1Char('\t') + QString::number(r.MinDeNCage) + QLatin1Char('\t') +
           QString::number(r.MaxDeNCage);
}

Resultat ParcoursIndexRace(dao::Database& db, SortieIndex& sortie, const Suivi& suivi) {
    Resultat res;
    dao::LecteurCedant lecteur(db);
    const std::vector<RaceIndexee> lignes = LitIndexRace(db);
    // The rows are all in memory by now, so the reader is ended before the output, which may be
    // slow, begins.
    lecteur.Fin();
    QString groupe;
    const auto n = static_cast<long>(lignes.size());
    for (long i = 0; i < n; ++i) {
        const RaceIndexee& r = lignes[i];
        // The group starts empty, so rows whose JouA is Null or empty at the start get no heading;
        // a later Null row stays under the heading in force.
        if (!r.JouA.isNull() && r.JouA.toString() != groupe) {
            groupe = r.JouA.toString();
            // Only "A" and "J" are written by the breeder editor; another value heads its group with itself.
            sortie.Titre(groupe == QLatin1String("A")   ? QStringLiteral("Eleveur adulte")
                         : groupe == QLatin1String("J") ? QStringLiteral("Eleveur Jeune")
                                                        : groupe);
        }
        if (suivi.Progression) suivi.Progression(static_cast<int>((i + 1) * 100 / n));
        sortie.Ligne(LigneIndex(r));
        // Cages counts index lines here, not cages. The line is sent and counted before the cancel
        // is looked at, so a cancelled walk still counts what it wrote.
        ++res.Cages;
        if (suivi.Annule && suivi.Annule()) {
            res.Annule = true;
            break;
        }
    }
    return res;
}

IndexWord::IndexWord(word::Document& doc, const QString& nomDoc, int max,
                     std::function<void(const QString&)> journal)
    : doc_(doc), nomDoc_(nomDoc), max_(max), journal_(std::move(journal)) {}

void IndexWord::style(const QString& nom) {
    try {
        doc_.SetStyle(nom);
    } catch (const word::Error& e) {
        if (e.Number() != word::ErrNoSuchMember) throw; // a missing style: the text keeps the one in force
    }
}

// The list style is left in force on return, which is why Ligne sets none. Headings do not count
// towards the periodic save.
void IndexWord::Titre(const QString& t) {
    style(QStringLiteral("Normal"));
    doc_.TypeText(t + QStringLiteral("\r\n"));
    style(QStringLiteral("Liste à puces"));
}

void IndexWord::Ligne(const QString& t) {
    if (nbrLigneWord_ > max_) {
        if (journal_)
            journal_(QStringLiteral("IndexRace Save normal NbrLigneWord=%1 NomDoc=%2")
                         .arg(nbrLigneWord_)
                         .arg(nomDoc_));
        doc_.SaveDraft(nomDoc_); // the last save waits for the disk
        nbrLigneWord_ = 0;
    }
    ++nbrLigneWord_;
    doc_.TypeText(t + QStringLiteral("\r\n"));
}

void IndexWord::Fin() {
    // Back to the plain style first, so that the closing empty paragraph is not a list item.
    style(QStringLiteral("Normal"));
    doc_.TypeText(QStringLiteral("\r\n"));
    if (journal_)
        journal_(QStringLiteral("IndexRace Save final1 NbrLigneWord=%1 NomDoc=%2")
                     .arg(nbrLigneWord_)
                     .arg(nomDoc_));
    doc_.SaveAs(nomDoc_);
    doc_.HomeKey();
}

IndexImprime::IndexImprime(print::Printer& p, int margeHautMm, int margeBasMm, int margeGaucheMm)
    : p_(p), haut_(std::nearbyint(margeHautMm * print::TwipsParMillimetre)),
      bas_(p.ScaleHeight() - margeBasMm * print::TwipsParMillimetre),
      gauche_(margeGaucheMm * print::TwipsParMillimetre) {
    // The position is set after the empty Print, so the first line starts at the top margin
    // whatever that call did to it.
    p_.Print();
    p_.SetCurrentY(haut_);
}

void IndexImprime::saut(double hauteur) {
    // A line ending exactly on the limit still fits. The height must be measured in the font about
    // to be printed, so callers set the font first.
    if (p_.CurrentY() + hauteur <= bas_) return;
    p_.NewPage();
    p_.SetCurrentY(haut_);
}

void IndexImprime::Titre(const QString& t) {
    print::PrintFont f{QStringLiteral("Arial"), 12, true};
    p_.SetFont(f);
    // A heading keeps at least its first race line with it.
    saut(3 * p_.TextHeight(t));
    // Half a line is left above the heading, on a new page too. For a heading 280 twips high, 840
    // were reserved: 140 of space, 280 of heading and 420 for the race line below.
    p_.SetCurrentY(p_.CurrentY() + p_.TextHeight(t) / 2);
    ModVOLYRA::ImprimeCellule(p_, t, gauche_, p_.ScaleWidth() - gauche_, p_.FontSize());
    p_.Print();
}

void IndexImprime::Ligne(const QString& t) {
    p_.SetFont(print::PrintFont{QStringLiteral("Arial"), 10});
    saut(p_.TextHeight(t));
    const QStringList cellules = t.split(QLatin1Char('\t'));
    // The height is kept and set again before each cell, so that the cells of a line stand level.
    const double y = p_.CurrentY();
    // Each cell's width is the distance to the next stop less a blank: 6700 twips less a blank for
    // the name, 1400 less a blank for the first number. The last stop is the page's right edge.
    const double tabs[4] = {gauche_ + 300, gauche_ + 7000, gauche_ + 8400, p_.ScaleWidth()};
    // Each cell ends a blank before the next one: a long race name is brought down to fit.
    const double blanc = p_.TextWidth(QStringLiteral(" "));
    for (int i = 0; i < cellules.size() && i < 3; ++i) {
        p_.SetCurrentY(y);
        ModVOLYRA::ImprimeCellule(p_, cellules[i], tabs[i], tabs[i + 1] - tabs[i] - blanc, 10);
    }
    p_.Print();
}

void IndexImprime::Fin() {
    p_.EndDoc();
}

} // namespace VolyraCatalogue
