#include "tools/tabledesk/tabledesk.h"

#include "core/common/baseregistre.h"
#include "core/common/fonction.h"
#include "platform/error/runerror.h"
#include "platform/shell/shell.h"

namespace ModTableDesk {

namespace {

void verifiePoste(const QString& pos) {
    if (PosteCache(pos) || PosteInterdit(pos))
        throw RunError(runerror::BadCall, QStringLiteral("Poste Interdit"));
}

bool seek(dao::Recordset& rs, const QString& pos, const QString& arg) {
    rs.Seek(QStringLiteral("="), pos, arg);
    return !rs.NoMatch();
}

} // namespace

QString DossierIni(const QStringList& arguments) {
    QString dossier = BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Volyra4"),
                                                  QStringLiteral("DossierJob"), QStringLiteral("AUCUN"));
    if (dossier == QLatin1String("AUCUN"))
        dossier = !arguments.isEmpty() && !arguments.join(QLatin1Char(' ')).isEmpty()
                      ? arguments.join(QLatin1Char(' '))
                      : shell::ProgramFolder();
    return ModFonction::AjouteBackslash(dossier);
}

bool PosteCache(const QString& pos) {
    return pos.compare(QLatin1String("MP"), Qt::CaseInsensitive) == 0;
}

bool PosteInterdit(const QString& pos) {
    return pos.compare(QLatin1String("SC"), Qt::CaseInsensitive) == 0;
}

dao::Recordset OuvreTables(dao::Database& db) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
    rs.SetIndex(QStringLiteral("Clef"));
    return rs;
}

QStringList ListePostes(dao::Database& db) {
    QStringList out;
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Pos FROM Tables GROUP BY Pos ORDER BY Pos"),
                                         dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString pos = rs.Value(0).toString();
        if (!PosteCache(pos)) out << pos;
    }
    return out;
}

std::vector<Ligne> LignesPoste(dao::Database& db, const QString& pos) {
    std::vector<Ligne> out;
    if (PosteCache(pos) || PosteInterdit(pos)) return out;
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
    if (v.typeId() == QMetaType::Float || v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 7).replace(QLatin1Char('.'), QLatin1Char(','));
    return v.toString();
}

Detail ChargeDetail(dao::Recordset& rs, const QString& pos, const QString& arg) {
    Detail d;
    if (PosteCache(pos) || PosteInterdit(pos) || !seek(rs, pos, arg)) return d;
    d.Trouve = true;
    d.Arg = arg;
    d.Txt = rs.Value(QStringLiteral("Txt")).toString();
    d.Nbr = Texte(rs.Value(QStringLiteral("Nbr")));
    const QVariant on = rs.Value(QStringLiteral("On"));
    d.On = !on.isNull() && on.toBool();
    return d;
}

void EnregistreDetail(dao::Recordset& rs, const QString& pos, const QString& arg, bool creation,
                      const QString& txt, const QString& nbr, bool on) {
    verifiePoste(pos);
    if (creation) {
        rs.AddNew();
        rs.SetValue(QStringLiteral("Pos"), pos);
        rs.SetValue(QStringLiteral("Arg"), arg);
    } else {
        if (!seek(rs, pos, arg)) dao::Raise(3021);
        rs.Edit();
    }
    rs.SetValue(QStringLiteral("Txt"), txt);
    bool ok = false;
    const double n = QString(nbr).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && !nbr.contains(QLatin1Char('.'))) rs.SetValue(QStringLiteral("Nbr"), n);
    rs.SetValue(QStringLiteral("On"), on);
    try {
        rs.Update();
    } catch (...) {
        rs.CancelUpdate();
        throw;
    }
}

void SupprimeDetail(dao::Recordset& rs, const QString& pos, const QString& arg) {
    verifiePoste(pos);
    if (!seek(rs, pos, arg)) return;
    rs.Delete();
}

} // namespace ModTableDesk
