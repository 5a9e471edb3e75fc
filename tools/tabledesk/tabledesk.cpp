/*
 * Reads and edits the rows of `Tables` for a caller that holds the database and a keyed recordset.
 * Lists and grid rows come from snapshots; a single row is found by Seek on Pos and Arg and loaded
 * into a Detail. That Detail comes back at saving, so that the write can compare what was loaded
 * with what is now asked. A new row goes through the recordset, an existing one through statements
 * on the database. The recordset needs its index set before a row is loaded or deleted, as
 * OuvreTables does.
 */
#include "tools/tabledesk/tabledesk.h"

#include "core/common/avisecarts.h"
#include "core/common/baseregistre.h"
#include "core/common/fonction.h"
#include "platform/error/runerror.h"
#include "platform/shell/shell.h"

#include <map>
#include <optional>

namespace ModTableDesk {

namespace {

// Guards the writing functions by raising; the reading ones answer the same two Pos values with an
// empty result instead.
void verifiePoste(const QString& pos) {
    if (PosteCache(pos) || PosteInterdit(pos))
        throw RunError(runerror::BadCall, QStringLiteral("Poste Interdit"));
}

// On success the recordset stands on the row, which ChargeDetail then reads and SupprimeDetail
// deletes.
bool seek(dao::Recordset& rs, const QString& pos, const QString& arg) {
    rs.Seek(QStringLiteral("="), pos, arg);
    return !rs.NoMatch();
}

// The "Nombre" box read as a number (decimal comma); none when it does not read as one.
std::optional<double> nombre(const QString& texte) {
    bool ok = false;
    // "2,5" becomes "2.5" and converts; "1,2,3" becomes "1.2.3" and fails. The untouched text is
    // then searched for a point, so that a typed "2.5" is refused although it converts.
    const double n = QString(texte).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || texte.contains(QLatin1Char('.'))) return std::nullopt;
    return n;
}

// Words the values named in the notice of EcritChangements, with numbers written as the user typed
// them.
QString texteEcart(const QVariant& v) {
    // A number as the "Nombre" box shows it (decimal comma).
    if (!v.isNull() && (v.typeId() == QMetaType::Float || v.typeId() == QMetaType::Double)) return Texte(v);
    return ModAvisEcarts::TexteValeur(v);
}

} // namespace

QString DossierIni(const QStringList& arguments) {
    QString dossier = BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Volyra4"),
                                                  QStringLiteral("DossierJob"), QStringLiteral("AUCUN"));
    // The arguments are joined with spaces, so that an unquoted folder holding a space, received
    // as two arguments, becomes one path again.
    if (dossier == QLatin1String("AUCUN"))
        dossier = !arguments.isEmpty() && !arguments.join(QLatin1Char(' ')).isEmpty()
                      ? arguments.join(QLatin1Char(' '))
                      : shell::ProgramFolder();
    return ModFonction::AjouteBackslash(dossier);
}

// Case is ignored, so "mp" is hidden as well.
bool PosteCache(const QString& pos) {
    return pos.compare(QLatin1String("MP"), Qt::CaseInsensitive) == 0;
}

bool PosteInterdit(const QString& pos) {
    return pos.compare(QLatin1String("SC"), Qt::CaseInsensitive) == 0;
}

dao::Recordset OuvreTables(dao::Database& db) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
    // Seek searches the current index, so it is set before the recordset is handed out.
    rs.SetIndex(QStringLiteral("Clef"));
    return rs;
}

QStringList ListePostes(dao::Database& db) {
    QStringList out;
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Pos FROM Tables GROUP BY Pos ORDER BY Pos"),
                                         dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString pos = rs.Value(0).toString();
        // "SC" stays in this list; it is turned away by the functions that take a Pos.
        if (!PosteCache(pos)) out << pos;
    }
    return out;
}

std::vector<Ligne> LignesPoste(dao::Database& db, const QString& pos) {
    std::vector<Ligne> out;
    if (PosteCache(pos) || PosteInterdit(pos)) return out;
    // ON is a reserved word of SQL, hence the quotes around that column.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Arg, Txt, Nbr, \"On\" FROM Tables WHERE Pos = ? ORDER BY Arg"),
        dao::dbOpenSnapshot, {pos});
    for (; !rs.Eof(); rs.MoveNext())
        out.push_back({rs.Value(0).toString(), rs.Value(1), rs.Value(2), rs.Value(3)});
    return out;
}

QString Texte(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return QString();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("Vrai") : QStringLiteral("Faux");
    // Seven significant digits hide the noise of a Float widened to Double: a stored 0.1 shows as
    // "0,1", not as "0,1000000015".
    if (v.typeId() == QMetaType::Float || v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 7).replace(QLatin1Char('.'), QLatin1Char(','));
    return v.toString();
}

// When the row is not found, Trouve stays false and the other fields keep their defaults.
Detail ChargeDetail(dao::Recordset& rs, const QString& pos, const QString& arg) {
    Detail d;
    if (PosteCache(pos) || PosteInterdit(pos) || !seek(rs, pos, arg)) return d;
    d.Trouve = true;
    d.Arg = arg;
    d.Txt = rs.Value(QStringLiteral("Txt")).toString();
    d.Nbr = Texte(rs.Value(QStringLiteral("Nbr")));
    const QVariant on = rs.Value(QStringLiteral("On"));
    d.On = !on.isNull() && on.toBool();
    // Keeps the Nulls that Txt and On above flatten to "" and false; EnregistreDetail needs the
    // difference.
    d.Stocke = dao::StoredValues(rs);
    return d;
}

QString EnregistreDetail(dao::Database& db, dao::Recordset& rs, const QString& pos, const QString& arg,
                         const Detail* chargee, const QString& txt, const QString& nbr, bool on) {
    verifiePoste(pos);
    const std::optional<double> n = nombre(nbr);
    if (chargee) {
        const dao::StoredRow& s = chargee->Stocke;
        // Txt must stay at index 0 and On at index 1: the handling of Nulls below reads them by
        // position.
        std::vector<dao::FieldChange> champs{dao::ChangeOfText(s, QStringLiteral("Txt"), chargee->Txt, txt),
                                             dao::ChangeOf(s, QStringLiteral("On"), chargee->On, on)};
        // A text that is no number leaves Nbr out of the write, while Txt and On are still stored.
        if (n) {
            // The loaded number is read back from the text shown, so a box left alone compares
            // equal even where Texte rounded the stored value.
            const std::optional<double> montre = nombre(chargee->Nbr);
            champs.push_back(
                dao::ChangeOf(s, QStringLiteral("Nbr"), montre ? QVariant(*montre) : QVariant(), *n));
        }
        // The key as stored: the seek ignores case, the statement does not.
        const dao::RowKey cle{{QStringLiteral("Pos"), s.value(QStringLiteral("Pos"))},
                              {QStringLiteral("Arg"), s.value(QStringLiteral("Arg"))}};
        static const std::map<QString, QString> libelles{{QStringLiteral("Txt"), QStringLiteral("Texte")},
                                                         {QStringLiteral("Nbr"), QStringLiteral("Nombre")},
                                                         {QStringLiteral("On"), QStringLiteral("Oui/Non")}};
        dao::Transaction tr(db, true);
        const ModAvisEcarts::Reecriture r = ModAvisEcarts::EcritChangements(
            db, QStringLiteral("Tables"), cle, champs, pos + QLatin1Char('/') + arg, libelles, texteEcart);
        // OK stores the boxes' text and flag: a value loaded Null and left as shown ("" and "Non")
        // takes them, as long as it is still Null. A value loaded otherwise is the write-back's
        // alone: a Null another station stored since is its value, kept.
        QStringList nuls;
        QVariantList valeurs;
        if (champs[0].loaded.isNull()) {
            // COALESCE also leaves alone a text that the write-back has just stored.
            nuls << QStringLiteral("Txt = COALESCE(Txt, ?)");
            valeurs << txt;
        }
        if (champs[1].loaded.isNull()) {
            nuls << QStringLiteral("\"On\" = COALESCE(\"On\", ?)");
            valeurs << on;
        }
        // The values follow the order of `nuls`, then the two parts of the key for the WHERE
        // clause.
        if (!r.supprimee && !nuls.isEmpty())
            db.Execute(QStringLiteral("UPDATE Tables SET ") + nuls.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE Pos = ? AND Arg = ?"),
                       valeurs << cle[0].second << cle[1].second, dao::dbFailOnError);
        tr.Commit();
        return r.avis;
    }
    rs.AddNew();
    rs.SetValue(QStringLiteral("Pos"), pos);
    rs.SetValue(QStringLiteral("Arg"), arg);
    rs.SetValue(QStringLiteral("Txt"), txt);
    if (n) rs.SetValue(QStringLiteral("Nbr"), *n);
    rs.SetValue(QStringLiteral("On"), on);
    try {
        rs.Update();
    } catch (...) {
        // The recordset outlives this call, so the pending new row is dropped before the error
        // goes on to the caller.
        rs.CancelUpdate();
        throw;
    }
    return QString();
}

void SupprimeDetail(dao::Recordset& rs, const QString& pos, const QString& arg) {
    verifiePoste(pos);
    // A row already gone is no error: there is nothing left to delete.
    if (!seek(rs, pos, arg)) return;
    rs.Delete();
}

} // namespace ModTableDesk
