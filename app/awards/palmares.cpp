/*
 * Reads the caged animals that hold a listed award and types them into a document. LitPalmares
 * fixes the order, by award and then race code, and EcritPalmares walks the rows as they come
 * without sorting them again. The text of each cage is left to LigneCage.
 */
#include "app/awards/palmares.h"

namespace VolyraAwards {

std::vector<LignePalmares> LitPalmares(dao::Database& db) {
    std::vector<LignePalmares> v;
    dao::LecteurCedant lecteur(db);
    // The inner joins drop a cage whose award or breeder is not found, while the left joins keep
    // one whose category or race is missing. The category is matched on the first two characters
    // of the race code.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT InsDet.NCage, RecompenseV3.NomRec, InsDet.CodeAni, Eleveur.Nom, Eleveur.Pol, "
                       "Categorie.NomCat, Animaux.Nom AS NomAni, Animaux.Nom2, Animaux.CodeAni AS Race "
                       "FROM ((InsDet INNER JOIN RecompenseV3 ON InsDet.NRec = RecompenseV3.NRec) "
                       "INNER JOIN Eleveur ON InsDet.CodeEle = Eleveur.CodeEle) "
                       "LEFT JOIN Categorie ON Categorie.CodeCat = substr(InsDet.CodeAni, 1, 2) "
                       "LEFT JOIN Animaux ON Animaux.CodeAni = InsDet.CodeAni "
                       "WHERE RecompenseV3.Ordre > 0 ORDER BY RecompenseV3.Ordre, InsDet.CodeAni"),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        LignePalmares l;
        l.NCage = rs.Value(0).toLongLong();
        l.NomRec = rs.Value(1).toString();
        l.CodeAni = rs.Value(2).toString();
        l.Nom = rs.Value(3).toString();
        l.Pol = rs.Value(4).toString();
        l.Categorie = rs.Value(5).toString();
        // Column 8 is the race code from the joined table, null when the left join found no race;
        // Race then stays empty.
        if (!rs.Value(8).isNull()) {
            l.Race = rs.Value(6).toString().trimmed();
            const QString nom2 = rs.Value(7).toString().trimmed();
            // A Nom2 of one character, such as a lone blank, adds nothing; "Coq" and "Doré" give
            // "Coq Doré".
            if (rs.Value(7).toString().size() > 1) l.Race += QLatin1Char(' ') + nom2;
        }
        v.push_back(std::move(l));
        lecteur.Tick();
    }
    return v;
}

QString LigneCage(const LignePalmares& l, bool categorie, bool race) {
    QString t = QStringLiteral("Cage N° ") + QString::number(l.NCage) + QLatin1Char('\t');
    // A part that is left out takes its tab with it, so with neither part the line is "Cage N°
    // 12", one tab, then the breeder.
    if (categorie && !l.Categorie.isNull() && !l.Categorie.isEmpty()) t += l.Categorie + QLatin1Char('\t');
    if (race && !l.Race.isEmpty()) t += l.Race + QLatin1Char('\t');
    return t + l.Pol + QLatin1Char(' ') + l.Nom;
}

void EcritPalmares(word::Document& doc, const std::vector<LignePalmares>& lignes, bool categorie, bool race,
                   const std::function<void(int, int)>& avance) {
    const QString crlf = QStringLiteral("\r\n");
    QString titre;
    int fait = 0;
    for (const LignePalmares& l : lignes) {
        // A cage's paragraph is ended when the next one begins: the list does not end on an
        // empty bullet.
        if (fait > 0) doc.TypeText(crlf);
        if (fait == 0 || l.NomRec != titre) {
            titre = l.NomRec;
            doc.SetStyle(QStringLiteral("Titre 1"));
            // The line break closes the heading's paragraph before the style changes for the cages
            // below it.
            doc.TypeText(titre + crlf);
            doc.SetStyle(QStringLiteral("Liste à puces"));
        }
        doc.TypeText(LigneCage(l, categorie, race));
        if (avance) avance(++fait, static_cast<int>(lignes.size()));
    }
    doc.HomeKey();
}

} // namespace VolyraAwards
