#include "app/sales/verrou.h"

#include "platform/shell/shell.h"

namespace VolyraSales {

namespace {
const QDateTime JourUn(QDate(1899, 12, 31), QTime(0, 0));
QString& posteImpose() {
    static QString nom;
    return nom;
}
} // namespace

Verrou PrendVerrou(dao::Database& look, int32_t ncage, const QString& poste, bool reprise) {
    dao::Transaction t(look, true);
    const QDateTime maintenant = QDateTime::currentDateTime();
    // Free, or held by this station and taken over: the row becomes this station's.
    const int pris = look.Execute(
        QStringLiteral(
            "UPDATE Look SET Look = -1, TypeLook = 'Vente', Texte = ?, DateLook = ? WHERE NCage = ? "
            "AND (NOT (Look <> 0 AND TypeLook = 'Vente') OR (? <> 0 AND Texte = ?))"),
        {poste, maintenant, ncage, reprise ? 1 : 0, poste}, dao::dbFailOnError);
    if (pris == 0 &&
        look.Scalar(QStringLiteral("SELECT COUNT(*) FROM Look WHERE NCage = ?"), {ncage}).toInt() == 0)
        look.Execute(
            QStringLiteral("INSERT INTO Look (NCage, Look, TypeLook, Texte, DateLook) VALUES (?, -1, "
                           "'Vente', ?, ?)"),
            {ncage, poste, maintenant}, dao::dbFailOnError);
    else if (pris == 0) {
        Verrou v;
        dao::Recordset rs = look.OpenRecordset(
            QStringLiteral("SELECT Texte, DateLook FROM Look WHERE NCage = ?"), dao::dbOpenSnapshot, {ncage});
        v.poste = rs.Value(0).toString();
        v.date = rs.Value(1).toDateTime();
        return v;
    }
    t.Commit();
    return Verrou{true, poste, maintenant};
}

void LibereVerrou(dao::Database& look, int32_t ncage, const QString& poste) {
    look.Execute(
        QStringLiteral("UPDATE Look SET Look = 0, TypeLook = '', Texte = '', DateLook = ? WHERE NCage = "
                       "? AND Texte = ?"),
        {JourUn, ncage, poste}, dao::dbFailOnError);
}

QString TexteVerrouTenu(const Verrou& v) {
    return QStringLiteral("Cage en cours de ventes par ") + v.poste + QStringLiteral(" le ") +
           v.date.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString NomPoste() {
    return posteImpose().isEmpty() ? shell::ComputerName() : posteImpose();
}

void ImposeNomPoste(const QString& nom) {
    posteImpose() = nom;
}

} // namespace VolyraSales
