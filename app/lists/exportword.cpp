/*
 * Turns an export choice into a query, a tab-separated header and one text line per record, then
 * types them into a word-processor document. The header and the lines walk the same field numbers
 * under the same visibility test, which keeps the values under their names. The sort fields pass
 * through one filter that serves both the ORDER BY and the value given back for the progress
 * display. The typing step takes finished lines, so it needs no database.
 */
#include "app/lists/exportword.h"

#include "core/app/etat.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"

#include <QDateTime>
#include <QLocale>

namespace VolyraLists {

namespace {
// Indexed by the ChampExport values, so the order must follow that enum: ExpTel is 7 and gives
// "Tel".
const char* const Noms[NbrChampsExport] = {"Nom", "Adr1", "Adr2",   "CdP",      "Ville",    "Pays",
                                           "Ind", "Tel",  "DerPrt", "DerAchat", "NEleveur", "Mail"};
// The phone columns that follow "Tel"; the judges' table has none of them.
const char* const AutresTelephones[] = {"Portable", "Bureau", "Fax"};

// Gives a fragment that continues an open Where, hence the leading And and the trailing space.
// "Mbr" with FiltreOui becomes "And (Mbr=-1) ", since a yes is compared as -1.
QString condition(const char* champ, Filtre f) {
    if (f == FiltreTous) return {};
    return QStringLiteral("And (%1=%2) ").arg(QLatin1String(champ), f == FiltreOui ? "-1" : "0");
}

// The sort fields chosen that are offered ones: nothing else reaches the query.
QStringList triRetenu(const ChoixExport& c) {
    // The order of the choice is kept, because the first field retained leads the sort.
    QStringList tri;
    for (const QString& t : c.Tri)
        if (ChampsTri().contains(t)) tri << t;
    return tri;
}

QString texte(const QVariant& v) {
    // A null still fills its column with an empty text, so the tabs after it line up.
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime)
        return QLocale().toString(v.toDateTime().date(), QLocale::ShortFormat);
    return v.toString();
}
} // namespace

QString NomChamp(int champ) {
    return QString::fromLatin1(Noms[champ]);
}

// These eight fields, 0 to 7, are the ones ChampVisible shows for any table, so the sort does not
// depend on the table chosen.
QStringList ChampsTri() {
    QStringList l;
    for (int i = ExpNom; i <= ExpTel; ++i) l << NomChamp(i);
    return l;
}

QString NomTable(TableExport t) {
    switch (t) {
    case TableExport::Acheteur:
        return QStringLiteral("Acheteur");
    case TableExport::Juge:
        return QStringLiteral("Juge");
    default:
        return QStringLiteral("Eleveur");
    }
}

bool ChampVisible(TableExport t, int champ) {
    if (champ < ExpDerPrt) return true;
    switch (t) {
    case TableExport::Eleveur:
        return champ != ExpDerAchat;
    case TableExport::Acheteur:
        // Buyers thus keep fields 9 and 11 of the last four, and lose 8 and 10.
        return champ == ExpDerAchat || champ == ExpMail;
    case TableExport::Juge:
        return false;
    case TableExport::EleveurEtAcheteur:
        return true;
    }
    return false;
}

bool FiltresMembre(TableExport t) {
    return t == TableExport::Eleveur || t == TableExport::EleveurEtAcheteur;
}

bool FiltresTag(TableExport t) {
    return t != TableExport::Juge;
}

QString LegendeTag(int n) {
    const QString defaut = QStringLiteral("Tag %1").arg(n);
    const QString t =
        ModVOLYRA::LitTables(QStringLiteral("PM"), QStringLiteral("Tag%1").arg(n), 0, defaut).toString();
    // A text of spaces alone counts as no caption; any other is returned untrimmed.
    return t.trimmed().isEmpty() ? defaut : t;
}

QString RequeteExport(const ChoixExport& c) {
    QString q;
    switch (c.Table) {
    case TableExport::Eleveur:
        q = QStringLiteral("SELECT Eleveur.* FROM Eleveur Where ((Eleveur=-1) ");
        break;
    case TableExport::Acheteur:
        q = QStringLiteral("SELECT Eleveur.* FROM Eleveur Where ((Acheteur=-1) ");
        break;
    case TableExport::EleveurEtAcheteur:
        q = QStringLiteral("SELECT Eleveur.* FROM Eleveur Where ((Eleveur=-1) And (Acheteur=-1) ");
        break;
    case TableExport::Juge:
        q = QStringLiteral("SELECT Juge.* FROM Juge ");
        break;
    }
    if (FiltresMembre(c.Table)) q += condition("Mbr", c.Membre) + condition("Prt", c.Participant);
    // This step also closes the parenthesis opened by the three Eleveur queries; the judges' query
    // opens none and must stay out of both filter steps. Breeders with Membre at Oui and the rest
    // at Tous give "Where ((Eleveur=-1) And (Mbr=-1) ) ".
    if (FiltresTag(c.Table))
        q += condition("Tag1", c.Tag1) + condition("Tag2", c.Tag2) + QStringLiteral(") ");
    const QStringList tri = triRetenu(c);
    if (!tri.isEmpty()) q += QStringLiteral("ORDER BY ") + tri.join(QStringLiteral(", "));
    return q;
}

QString EnteteExport(const ChoixExport& c) {
    QStringList l;
    for (int i = 0; i < NbrChampsExport; ++i) {
        // Keep this test identical to the one in LignesExport: a field skipped in only one of them
        // would shift the columns that follow.
        if (!c.Champs[static_cast<size_t>(i)] || !ChampVisible(c.Table, i)) continue;
        l << NomChamp(i);
        if (i == ExpTel)
            for (const char* t : AutresTelephones) l << QString::fromLatin1(t);
    }
    return l.join(QLatin1Char('\t'));
}

QString TelephoneExport(const QVariant& v, const QString& masque) {
    const QString t = v.toString();
    if (t.trimmed().isEmpty()) return {};
    if (!ModVOLYRA::EstNumerique(t)) return t;
    // A number of 0 (or below) is no phone, mask or not; the mask applies only when in use.
    return t.toDouble() > 0 ? ModVOLYRA::FormatTelephone(t, masque) : QString();
}

std::vector<QString> LignesExport(dao::Database& db, const ChoixExport& c, std::vector<QString>* premiers) {
    std::vector<QString> out;
    const QStringList tri = triRetenu(c);
    const bool juge = c.Table == TableExport::Juge;
    dao::LecteurCedant lecteur(db);
    for (dao::Recordset rs = db.OpenRecordset(RequeteExport(c), dao::dbOpenSnapshot); !rs.Eof();
         rs.MoveNext(), lecteur.Tick()) {
        QStringList l;
        for (int i = 0; i < NbrChampsExport; ++i) {
            if (!c.Champs[static_cast<size_t>(i)] || !ChampVisible(c.Table, i)) continue;
            const QVariant v = rs.Value(NomChamp(i));
            if (i == ExpInd) {
                l << TelephoneExport(v, QStringLiteral("00 00"));
            } else if (i == ExpTel) {
                // The judges' three extra phones are written empty without reading the record,
                // because the header announces four phone columns for them too.
                l << TelephoneExport(v, ModVOLYRA::MasqueTel);
                for (const char* t : AutresTelephones)
                    l << (juge ? QString()
                               : TelephoneExport(rs.Value(QLatin1String(t)), ModVOLYRA::MasqueTel));
            } else {
                l << texte(v);
            }
        }
        out.push_back(l.join(QLatin1Char('\t')));
        // Pushed together with the line, so both vectors share their indexes when the caller's
        // starts empty. The value is read even if its field is not ticked for export.
        if (premiers) premiers->push_back(tri.isEmpty() ? QString() : texte(rs.Value(tri.first())));
    }
    return out;
}

int TapeExport(word::Document& doc, const QString& entete, const std::vector<QString>& lignes,
               const std::function<bool(int fait, int total)>& continuer) {
    doc.TypeText(entete + QStringLiteral("\r\n"));
    const int total = static_cast<int>(lignes.size());
    int fait = 0;
    for (const QString& l : lignes) {
        // Asked before a line is typed, with the count already done: for 3 lines it receives 0, 1
        // and 2, never 3. A refusal keeps what is typed, and the result is then below the total.
        if (continuer && !continuer(fait, total)) break;
        doc.TypeText(l + QStringLiteral("\r\n"));
        ++fait;
    }
    // Runs after a stop as well; with no line typed, it is the header's line end that goes.
    doc.TypeBackspace();
    return fait;
}

} // namespace VolyraLists
