/*
 * Lists the registrations that have crates and prints one label per crate from that list.
 * RequeteCaisses feeds Print_Caisse1, which turns each record into a row of nine text cells;
 * Print_Caisse2 works from those rows alone. The first cell is the crate count that sets the
 * number of labels, and PosesCaisse maps the other cells to the fields of the label.
 */
#include "app/labels/caisses.h"

#include "app/labels/impression.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/impression.h"
#include "core/app/saisie.h"
#include "platform/ui/dialogs.h"

namespace Voly_Eti {

namespace {

constexpr int Colonnes = 9;

QString Texte(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// A telephone shown only when it has more than 4 characters.
QString Telephone(const QVariant& v) {
    const QString t = Texte(v);
    return t.size() > 4 ? ModVOLYRA::FormatTelephone(t, ModVOLYRA::MasqueTel) : QString();
}

} // namespace

Requete RequeteCaisses(const OptionsCaisses& o) {
    // The leader is joined only for a code above 0; a code naming nobody joins no row.
    Requete r;
    // The test on Grp stands in the join condition: in the WHERE clause it would drop the
    // exhibitors who have no leader. The two markers are bound in text order, Grp first, then Nbc.
    r.sql = QStringLiteral(
        "SELECT InsEnt.Nbc, Eleveur.Pol, Eleveur.Nom, Eleveur.Adr1, Eleveur.Adr2, Eleveur.CdP, "
        "Eleveur.Ville, "
        "Eleveur.Pays, Eleveur.Tel, Chef.CodeEle, Chef.Pol, Chef.Nom, Chef.Adr1, Chef.Adr2, Chef.CdP, "
        "Chef.Ville, "
        "Chef.Pays, Chef.Tel FROM (InsEnt INNER JOIN Eleveur ON InsEnt.CodeEle = Eleveur.CodeEle) LEFT JOIN "
        "Eleveur AS Chef ON (Chef.CodeEle = InsEnt.Grp AND InsEnt.Grp > ?) WHERE InsEnt.Nbc > ?");
    r.params = {0, 0};
    r.sql += o.trieCdP ? QStringLiteral(" ORDER BY Eleveur.CdP, InsEnt.Grp, Eleveur.CodeEle")
                       : QStringLiteral(" ORDER BY InsEnt.Grp, Eleveur.CodeEle");
    return r;
}

ColonnesListe ColonnesCaisses() {
    return {{QString(), QStringLiteral("Nom"), QStringLiteral("Nom Regroup."), QStringLiteral("Adresse"),
             QStringLiteral("Adresse"), QStringLiteral("CdP"), QStringLiteral("Ville"),
             QStringLiteral("Pays"), QStringLiteral("Tél.")},
            {200, 3000, 2500, 2500, 2500, 700, 2500, 2500, 1200}};
}

std::vector<QStringList> Print_Caisse1(dao::Database& db, const OptionsCaisses& o,
                                       const SuiviLecture& suivi) {
    bool lue = false;
    std::vector<QStringList> out = LitLignes(
        db, RequeteCaisses(o), QStringLiteral("Liste_Etiq.Print_Caisse"),
        [](const dao::Recordset& rs) {
            QStringList l(Colonnes);
            l[0] = QString::number(rs.Value(0).toInt());
            l[1] = Texte(rs.Value(1)) + QLatin1Char(' ') + Texte(rs.Value(2));
            for (int c = 3; c <= 7; ++c) l[c] = Texte(rs.Value(c));
            l[8] = Telephone(rs.Value(8));
            // Column 9 is the leader's code, null when the join found nobody. When it is set, the
            // leader's address cells replace the exhibitor's even where they are empty, so the two
            // addresses do not mix. Column c + 9 is the leader's twin of column c: 12 for Adr1 in
            // cell 3.
            if (!rs.Value(9).isNull()) {
                l[2] = Texte(rs.Value(10)) + QLatin1Char(' ') + Texte(rs.Value(11));
                for (int c = 3; c <= 7; ++c) l[c] = Texte(rs.Value(c + 9));
                const QString tel = Telephone(rs.Value(17));
                if (!tel.isEmpty()) l[8] = tel;
            }
            return l;
        },
        suivi, &lue);
    // An empty list is announced only when lue was set as well, so rows missing for another reason
    // do not bring this message.
    if (lue && out.empty())
        ui::dialogs().MsgBox(QStringLiteral("Aucune inscription avec des caisses"), ui::vbOKOnly,
                             ModVOLYRA::TitreApplication());
    return out;
}

int EtiquettesCaisses(const std::vector<QStringList>& lignes) {
    int n = 0;
    // Blank, non-numeric or negative counts give 0: cells "3", "" and "-1" make 3 labels.
    // Print_Caisse2 reads the cell the same way, which keeps its total and its loop in step.
    for (const QStringList& l : lignes) n += std::max(0, l.value(0).trimmed().toInt());
    return n;
}

std::vector<ChampAPoser> PosesCaisse(const std::vector<Champ>& champs, const QStringList& ligne) {
    // Print_Caisse1 puts a blank between Pol and Nom, so this cell is non-empty for a leader even
    // if both are empty.
    const bool chef = !ligne.value(2).isEmpty();
    // Fields 0 and 2 are headings: their constant alone.
    const QString valeurs[10] = {QString(),      ligne.value(1), QString(),      ligne.value(2),
                                 ligne.value(3), ligne.value(4), ligne.value(5), ligne.value(6),
                                 ligne.value(7), ligne.value(8)};
    std::vector<ChampAPoser> poses;
    // Each pose takes the address of its field, so champs must outlive the result.
    for (const Champ& c : champs) {
        // Seq indexes valeurs, hence the range test. From Seq 3 on, the cell is Seq - 1: field 6
        // takes cell 5, the postcode.
        if (!c.Aff || c.Seq < 0 || c.Seq > 9) continue;
        if ((c.Seq == 2 || c.Seq == 3) && !chef) continue;
        // The postcode and the telephone number print whole or not at all.
        poses.push_back({&c, LignesAdresse(c, valeurs[c.Seq]), c.Seq == 6 || c.Seq == 9});
    }
    return poses;
}

int Print_Caisse2(const std::vector<QStringList>& lignes, const Modele& m, const std::vector<Champ>& champs,
                  const std::function<bool()>& annule) {
    const int total = EtiquettesCaisses(lignes);
    if (total == 0) return 0;
    Coupes coupes;
    for (const QStringList& ligne : lignes) {
        const int n = std::max(0, ligne.value(0).trimmed().toInt());
        if (n == 0) continue;
        coupes.Ajoute(m, PosesCaisse(champs, ligne), n); // each of the line's crates
    }
    if (!ImprimeMalgreCoupes(coupes, m, total)) return -1;
    if (!ModVOLYRA::LancePrint(false)) return -1;
    RunEtiquettes run(QStringLiteral("Voly_Eti.Print_Caisse"), m, QStringLiteral("Arial"), 4);
    if (!run.Ouvre()) return 0;
    for (const QStringList& ligne : lignes) {
        const std::vector<ChampAPoser> poses = PosesCaisse(champs, ligne);
        for (int k = std::max(0, ligne.value(0).trimmed().toInt()); k > 0; --k) {
            const bool suite = run.Etiquette(
                [&](const Place& place) { ImprimeEtiquette(m, place.colonne, place.ligne, poses); });
            if (!suite) return 0;
        }
        // Leaving the loop, not the method, lets Fin end the job and the labels already made be
        // counted.
        if (annule && annule()) break;
    }
    return run.Fin() ? run.Faites() : 0;
}

} // namespace Voly_Eti
