/*
 * Completes the label layout table Etiq2, under two different keys. AjoutEuro_Etiq2 searches the
 * index CodeSeq by code and number, while Ver_Add_Etiq2 searches the index Clef, whose key begins
 * with the model. Both look for the key first and add a row only on NoMatch, so a repeated run
 * adds nothing twice. VerifieEtiquettes opens the tables, takes one model from Etiq and sends the
 * default rows one at a time through Ver_Add_Etiq2.
 */
#include "tools/schemalift/steps/etiquettes.h"

#include "tools/schemalift/cadre.h"

namespace schemalift {

namespace {

struct Prix2 {
    const char* code;
    int seq;
    bool under;
    int size, color;
};

} // namespace

void AjoutEuro_Etiq2(dao::Database& db, Journal& journal) {
    Cadre c(db, journal, 0);
    dao::Recordset rs;
    c.Log(QStringLiteral("Ouverture table Etiq2"));
    // Seek needs a table recordset with a current index, so a failure of either line ends the
    // function before the loop.
    if (!c.Essaie([&] {
            rs = db.OpenRecordset(QStringLiteral("Etiq2"), dao::dbOpenTable);
            rs.SetIndex(QStringLiteral("CodeSeq"));
        }))
        return;
    // Row 1/7 is written in size 12 with color 255, row VT/8 underlined in size 24 with color 0;
    // the other layout values are the same for both.
    static const Prix2 lignes[] = {{"1", 7, false, 12, 255}, {"VT", 8, true, 24, 0}};
    for (const Prix2& p : lignes) {
        const QString cle = QStringLiteral("%1/%2").arg(QLatin1String(p.code)).arg(p.seq);
        c.Log(QStringLiteral("Test CodeSeq %1 pour Prix 2").arg(cle));
        c.Essaie([&] {
            rs.Seek("=", QString::fromLatin1(p.code), p.seq);
            if (rs.NoMatch()) {
                c.Log(QStringLiteral("Ajout CodeSeq ") + cle);
                const schema::LabelRow row{p.code, p.seq, "Prix 2", true,    "Prix/2", 53,     0,
                                           61,     true,  false,    p.under, p.size,   p.color};
                AjouteLigne(rs, schema::LabelRowValues(row, QString()));
            } else if (rs.Value(QStringLiteral("Titre")).toString() == QLatin1String("Prix Euro")) {
                // Reached for the exact title "Prix Euro"; a row with another title, "Prix 2"
                // included, keeps it.
                c.Log(QStringLiteral("Change Prix Euro => Prix 2"));
                rs.Edit();
                rs.SetValue(QStringLiteral("Titre"), QStringLiteral("Prix 2"));
                rs.Update();
            }
        });
    }
    rs.Close();
}

void Ver_Add_Etiq2(dao::Recordset& tEtiq2, const QString& codeEt, const schema::LabelRow& row,
                   Journal& journal) {
    const QString modele = schema::LabelRowModel(row, codeEt);
    // The same model serves for the search and for the new row, so a row added here is the one the
    // next search finds.
    tEtiq2.Seek("=", {modele, QString::fromLatin1(row.code), row.seq});
    if (!tEtiq2.NoMatch()) return;
    journal.Message(QStringLiteral("Ajout Enregistrement Cd_Et:%1 Code:%2 Seq:%3 Titre:%4")
                        .arg(modele, QString::fromLatin1(row.code))
                        .arg(row.seq)
                        .arg(QString::fromUtf8(row.titre)));
    AjouteLigne(tEtiq2, schema::LabelRowValues(row, modele));
}

void VerifieEtiquettes(const QString& nomBase, const QString& fichierJournal, Journal& journal,
                       const ModGestionErr::Demande& demande, const std::function<void()>& fin) {
    dao::Database db;
    dao::Recordset etiq, etiq2;
    // The steps share db, etiq and etiq2 by reference and run in list order: the recordsets need
    // the database opened before them.
    std::vector<ModGestionErr::Etape> etapes = {
        [&] { journal.OuvreFichier(fichierJournal); },
        [&] {
            journal.Message(QStringLiteral("Ouvre Base de donnée"));
            db = dao::DBEngine::OpenDatabase(nomBase);
        },
        [&] {
            journal.Message(QStringLiteral("Ouvre Table Etiq"));
            etiq = db.OpenRecordset(
                QStringLiteral("SELECT Code FROM Etiq WHERE Code <> 'CHEQU' AND Code <> 'Enve'"));
        },
        [&] {
            journal.Message(QStringLiteral("Ouvre Table Etiq2"));
            etiq2 = db.OpenRecordset(QStringLiteral("Etiq2"), dao::dbOpenTable);
            etiq2.SetIndex(QStringLiteral("Clef"));
        },
        [&] {
            journal.Message(QStringLiteral("Debut Test"));
            // etiq can still be closed here if its own step failed, and Eof means that there is no
            // model to complete; both raise DAO error 3021, "no current record".
            if (!etiq.isOpen() || etiq.Eof()) throw dao::Error(3021, dao::ErrorText(3021));
            // Only the model of the first row is completed.
            const QString modele = etiq.Value(0).toString();
            // Each row has its own Etapes call, so an error concerns that row and not the loop as
            // a whole.
            for (const schema::LabelRow& row : schema::DefaultLabelRows())
                ModGestionErr::Etapes(QStringLiteral("Ver_Add_Etiq2"),
                                      {[&] { Ver_Add_Etiq2(etiq2, modele, row, journal); }}, demande);
        },
        [&] {
            // Calling an empty std::function would throw, so a caller may pass none.
            if (fin) fin();
        },
        [&] {
            journal.Message(QStringLiteral("Fin Test fermeture Table, Bd et Log"));
            if (etiq.isOpen()) etiq.Close();
            if (etiq2.isOpen()) etiq2.Close();
            if (db.isOpen()) db.Close();
            journal.FermeFichier();
        },
    };
    ModGestionErr::Etapes(QStringLiteral("CmdEtiq2_Click"), etapes, demande);
    // Repeats the call of the closing step, for a run that stopped before reaching it.
    journal.FermeFichier();
}

} // namespace schemalift
