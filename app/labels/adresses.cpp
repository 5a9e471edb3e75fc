/*
 * Turns the label window's options into a parameterised query, reads the people it finds into
 * six-cell rows, and prints one label per row. Gathering and printing are separate passes: the
 * rows returned by the first are plain texts, and the second works from the rows it is handed
 * without going back to the database. The position of a cell in its row ties everything together,
 * since the column titles, the row builder and the Seq of a layout field all count the same six
 * cells from 0.
 */
#include "app/labels/adresses.h"

#include "app/labels/impression.h"
#include "core/app/fenetre.h"
#include "core/app/impression.h"

namespace Voly_Eti {

namespace {

// Print_Adresse1 reads these columns by position, so a change of order here must be made there
// too. Both Eleveur and Juge are queried with this one list.
const QString Personnes = QStringLiteral("Pol, Nom, Adr1, Adr2, CdP, Ville, Pays");

// One Yes/No condition of a group standing on "Oui" or "Non"; "Tous" (or any other index) adds
// nothing.
void Condition(Requete& r, const QString& champ, Choix c) {
    if (c != Oui && c != Non) return;
    // The text opens with AND, so the statement must already have its WHERE. The value is appended
    // in the same step, which keeps the parameters in the order of the question marks.
    r.sql += QStringLiteral(" AND Eleveur.") + champ + QStringLiteral(" = ?");
    r.params << (c == Oui);
}

QString Texte(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// Buyers with eleAch = Non and achat set give "Eleveur.Acheteur = ? AND Eleveur.Eleveur = ? AND
// Eleveur.Achat = ?" with true, false, true bound.
Requete RequeteAdresses(const OptionsAdresses& o) {
    Requete r;
    if (o.type == QLatin1String("5")) {
        r.sql = QStringLiteral("SELECT ") + Personnes + QStringLiteral(" FROM Juge");
    } else if (o.type == QLatin1String("2")) {
        r.sql =
            QStringLiteral("SELECT ") + Personnes + QStringLiteral(" FROM Eleveur WHERE Eleveur.Eleveur = ?");
        r.params << true;
        Condition(r, QStringLiteral("Acheteur"), o.eleAch);
        Condition(r, QStringLiteral("Mbr"), o.mbr);
        Condition(r, QStringLiteral("Prt"), o.prt);
        Condition(r, QStringLiteral("Tag1"), o.tag1);
        Condition(r, QStringLiteral("Tag2"), o.tag2);
    } else if (o.type == QLatin1String("3")) {
        r.sql = QStringLiteral("SELECT ") + Personnes +
                QStringLiteral(" FROM Eleveur WHERE Eleveur.Acheteur = ?");
        r.params << true;
        Condition(r, QStringLiteral("Eleveur"), o.eleAch);
        // "Achat = Oui" alone: its "Tous" takes everyone, there is no "Non".
        if (o.achat) Condition(r, QStringLiteral("Achat"), Oui);
        Condition(r, QStringLiteral("Tag1"), o.tag1);
        Condition(r, QStringLiteral("Tag2"), o.tag2);
    } else {
        // The empty sql is the signal on which Print_Adresse1 returns no rows without opening a
        // recordset.
        return r; // not an address label: nobody
    }
    r.sql += o.trieCdP ? QStringLiteral(" ORDER BY CdP, Nom") : QStringLiteral(" ORDER BY Nom");
    return r;
}

ColonnesListe ColonnesAdresses() {
    return {{QStringLiteral("Nom"), QStringLiteral("Adresse"), QStringLiteral("Adresse"),
             QStringLiteral("CdP"), QStringLiteral("Ville"), QStringLiteral("Pays")},
            {3000, 3000, 2500, 700, 2500, 2500}};
}

std::vector<QStringList> LitLignes(dao::Database& db, const Requete& q, const QString& titre,
                                   const std::function<QStringList(const dao::Recordset&)>& ligne,
                                   const SuiviLecture& suivi, bool* lue) {
    std::vector<QStringList> out;
    bool fin = false;
    ModVOLYRA::GardeEtape(
        titre,
        [&] {
            // A retry runs this whole block again, so rows kept from the failed attempt would
            // otherwise appear twice.
            out.clear();
            dao::LecteurCedant lecteur(db);
            dao::Recordset rs = db.OpenRecordset(q.sql, dao::dbOpenSnapshot, q.params);
            const long total = rs.RecordCount();
            for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick()) {
                out.push_back(ligne(rs));
                // Stopping here leaves only the loop, so a reading cut short by `suivi` still
                // counts as come through.
                if (suivi && suivi(static_cast<long>(out.size()), total, out.back())) break;
            }
            fin = true;
        },
        ModVOLYRA::Reprise::Permise, ModVOLYRA::DemandeMessage(titre));
    if (lue) *lue = fin;
    return out;
}

std::vector<QStringList> Print_Adresse1(dao::Database& db, const OptionsAdresses& o,
                                        const SuiviLecture& suivi) {
    const Requete q = RequeteAdresses(o);
    if (q.sql.isEmpty()) return {};
    return LitLignes(
        db, q, QStringLiteral("Liste_Etiq.Print_Adresse1"),
        [](const dao::Recordset& rs) {
            // Seven columns become six cells: Pol and Nom share cell 0, so each later column moves
            // down by one, CdP going from column 4 to cell 3.
            return QStringList{Texte(rs.Value(0)) + QLatin1Char(' ') + Texte(rs.Value(1)),
                               Texte(rs.Value(2)),
                               Texte(rs.Value(3)),
                               Texte(rs.Value(4)),
                               Texte(rs.Value(5)),
                               Texte(rs.Value(6))};
        },
        suivi);
}

std::vector<ChampAPoser> PosesAdresse(const std::vector<Champ>& champs, const QStringList& ligne) {
    std::vector<ChampAPoser> poses;
    // The postcode prints whole or not at all.
    for (const Champ& c : champs)
        if (c.Aff && c.Seq >= 0 && c.Seq <= 5)
            poses.push_back({&c, LignesAdresse(c, ligne.value(c.Seq)), c.Seq == 3});
    return poses;
}

int Print_Adresse2(const std::vector<QStringList>& lignes, const Modele& m, const std::vector<Champ>& champs,
                   const std::function<bool()>& annule) {
    if (lignes.empty()) return 0;
    Coupes coupes;
    // Every label is examined before anything is sent, so the question about cut fields covers the
    // whole run and comes ahead of the printer dialog.
    for (const QStringList& ligne : lignes) coupes.Ajoute(m, PosesAdresse(champs, ligne));
    if (!ImprimeMalgreCoupes(coupes, m, static_cast<int>(lignes.size()))) return -1;
    if (!ModVOLYRA::LancePrint(false)) return -1;
    RunEtiquettes run(QStringLiteral("Voly_Eti.Print_Adresse"), m, QString(), 4);
    if (!run.Ouvre()) return 0;
    for (const QStringList& ligne : lignes) {
        const bool suite = run.Etiquette([&](const Place& place) {
            ImprimeEtiquette(m, place.colonne, place.ligne, PosesAdresse(champs, ligne));
        });
        if (!suite) return 0;
        // Leaving the loop instead of returning lets Fin() close the job, and the label just
        // printed is counted.
        if (annule && annule()) break;
    }
    return run.Fin() ? run.Faites() : 0;
}

} // namespace Voly_Eti
