/*
 * Gathers the names to index, writes them out as a concordance document, marks them in the
 * catalogue and puts the index at its end, then replaces the index's text with lines laid out by
 * the office suite. GenereIndex takes the list that Concordance returns. It does not save the
 * catalogue, while RemplitIndex lays out the file found under the catalogue's name, so the caller
 * must save between the two.
 */
#include "app/catalogue/indexdoc.h"

#include "platform/word/office.h"

#include <QHash>

namespace VolyraCatalogue {

QStringList Concordance(dao::Database& db, long premiere, long derniere, const Suivi& suivi) {
    QStringList noms;
    dao::LecteurCedant lecteur(db);
    QHash<QString, QString> categories, races;
    {
        dao::Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT CodeCat, NomCat FROM Categorie"), dao::dbOpenSnapshot);
        // The keys are put in upper case here and at the lookups below, so a code stored in
        // another case still finds its name.
        for (; !rs.Eof(); rs.MoveNext())
            categories.insert(rs.Value(0).toString().toUpper(), RTrim(rs.Value(1).toString()));
        dao::Recordset ra =
            db.OpenRecordset(QStringLiteral("SELECT CodeAni, Nom FROM Animaux"), dao::dbOpenSnapshot);
        for (; !ra.Eof(); ra.MoveNext())
            races.insert(ra.Value(0).toString().toUpper(), RTrim(ra.Value(1).toString()));
    }
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT CodeAni FROM InsDet WHERE NCage BETWEEN ? AND ? ORDER BY NCage, CodeAni, Type"),
        dao::dbOpenSnapshot, {static_cast<qlonglong>(premiere), static_cast<qlonglong>(derniere)});
    const long n = rs.RecordCount();
    bool annule = false;
    QString cat, race;
    for (long i = 1; !rs.Eof(); ++i) {
        if (suivi.Progression) suivi.Progression(static_cast<int>(i * 100 / n));
        const QString code = rs.Value(0).toString();
        // The first two characters of a race code are its category code. The comparison is with
        // the previous row alone: codes AB01, AB01, CD02, AB01 give the names of AB, AB01, CD,
        // CD02, AB and AB01, a category before its race.
        if (code.left(2) != cat) {
            cat = code.left(2);
            const QString t =
                categories.value(cat.toUpper(), QStringLiteral("Catégorie non trouvé CR") + cat);
            noms << t;
            if (suivi.Statut) suivi.Statut(cat + t);
        }
        if (code != race) {
            race = code;
            noms << races.value(code.toUpper(), code);
        }
        rs.MoveNext();
        lecteur.Tick();
        if (suivi.Annule && suivi.Annule()) {
            annule = true;
            break;
        }
    }
    if (suivi.Statut) suivi.Statut(QStringLiteral("Génération Index Eleveur dans Word"));
    dao::Recordset re = db.OpenRecordset(
        QStringLiteral("SELECT Nom FROM Eleveur WHERE Prt <> 0 ORDER BY Nom"), dao::dbOpenSnapshot);
    const long m = re.RecordCount();
    for (long i = 1; !re.Eof(); ++i) {
        if (suivi.Progression) suivi.Progression(static_cast<int>(i * 100 / m));
        noms << re.Value(0).toString();
        re.MoveNext();
        if (annule || (suivi.Annule && suivi.Annule())) break;
    }
    return noms;
}

void GenereIndex(word::Document& catalogue, const QStringList& noms, const QString& normal,
                 const QString& cheminIndexDoc) {
    word::Document concordance = word::Document::FromTemplate(normal);
    QList<QPair<QString, QString>> lignes;
    lignes.reserve(noms.size());
    for (const QString& nom : noms) {
        // The same name on both sides of the tab gives the two columns that ConvertToTable makes
        // of the text, so the rows are typed before it is called.
        concordance.TypeText(nom + QLatin1Char('\t') + nom + QStringLiteral("\r\n"));
        lignes.append({nom, nom});
    }
    concordance.ConvertToTable();
    concordance.SaveAs(cheminIndexDoc);
    // The entries of the table just saved, marked from the rows it was made of rather than read
    // back from the file: the same marks, without parsing some 40,000 rows again.
    catalogue.MarkIndexEntries(lignes);
    // The insertion point goes to the end first, so that the page break and the index land after
    // the whole text.
    catalogue.EndKey();
    catalogue.InsertPageBreak();
    word::IndexOptions options;
    options.columns = 2;
    options.runIn = false;
    options.rightAlignPageNumbers = false;
    catalogue.InsertIndex(options);
    catalogue.HomeKey();
}

bool RemplitIndex(word::Document& catalogue, QString* erreur) {
    if (word::OfficeProgram().isEmpty()) {
        if (erreur) *erreur = QStringLiteral("Aucune suite bureautique n'est installée");
        return false;
    }
    QStringList lignes;
    // The layout starts from the file saved under this name, not from the document in memory; when
    // it fails, the catalogue has not been changed yet.
    if (!word::LayOutIndex(catalogue.FullName(), &lignes, erreur)) return false;
    try {
        catalogue.FillIndex(lignes);
        catalogue.SaveAs(catalogue.FullName());
    } catch (const word::Error& e) {
        if (erreur) *erreur = e.Description();
        return false;
    }
    return true;
}

} // namespace VolyraCatalogue
