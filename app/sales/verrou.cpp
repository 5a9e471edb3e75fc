#include "app/sales/verrou.h"

#include "core/common/gestionerr.h"
#include "platform/shell/shell.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSysInfo>

namespace VolyraSales {

namespace {
const QDateTime JourUn(QDate(1899, 12, 31), QTime(0, 0));
const QString kSchema = QStringLiteral("verrous");

// The one release of a lock row, in the lock database itself (`schema` empty) or through a show
// connection it is attached to ("verrous.").
void Libere(dao::Database& db, const QString& schema, int32_t ncage, const QString& poste) {
    db.Execute(QStringLiteral("UPDATE ") + schema +
                   QStringLiteral("Look SET Look = 0, TypeLook = '', Texte = '', DateLook = ? WHERE NCage = "
                                  "? AND Texte = ?"),
               {JourUn, ncage, poste}, dao::dbFailOnError);
}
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
    Libere(look, QString(), ncage, poste);
}

VerrousAttaches::VerrousAttaches(dao::Database& show, const QString& fichier) : show_(show) {
    if (fichier.isEmpty()) return;
    // The lock database has no key, whatever the show's: an empty key, not the show's.
    show_.Execute(QStringLiteral("ATTACH DATABASE ? AS ") + kSchema + QStringLiteral(" KEY ''"), {fichier},
                  dao::dbFailOnError);
    attache_ = true;
}

VerrousAttaches::~VerrousAttaches() {
    if (!attache_) return;
    try {
        show_.Execute(QStringLiteral("DETACH DATABASE ") + kSchema, {}, dao::dbFailOnError);
    } catch (const std::exception& e) {
        ModGestionErr::EcritLog(QStringLiteral("VerrousAttaches DETACH : ") + QString::fromUtf8(e.what()));
    }
}

void VerrousAttaches::Libere(int32_t ncage, const QString& poste) {
    if (attache_) VolyraSales::Libere(show_, kSchema + QLatin1Char('.'), ncage, poste);
}

QString TexteVerrouTenu(const Verrou& v) {
    return QStringLiteral("Cage en cours de ventes par ") + NomAffiche(v.poste) + QStringLiteral(" le ") +
           v.date.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString QuestionReprise(int32_t ncage, const Verrou& v) {
    return QStringLiteral("La cage N° %1 est restée verrouillée par ce poste (%2) depuis le %3.\r\nReprendre "
                          "ce verrou ?")
        .arg(ncage)
        .arg(NomAffiche(v.poste), v.date.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}

QString IdentitePoste(const QString& ordinateur, const QString& utilisateur, const QByteArray& machine) {
    QString id = ordinateur + QStringLiteral(" (") + utilisateur + QLatin1Char(')');
    if (!machine.isEmpty())
        id +=
            QStringLiteral(" #") +
            QString::fromLatin1(QCryptographicHash::hash(machine, QCryptographicHash::Sha1).toHex().left(8));
    return id;
}

QString NomAffiche(const QString& poste) {
    static const QRegularExpression marque(QStringLiteral(" #[0-9a-f]{8}$"));
    return QString(poste).remove(marque);
}

QString NomPoste() {
    if (!posteImpose().isEmpty()) return posteImpose();
    static const QString id =
        IdentitePoste(shell::ComputerName(), shell::UserName(), QSysInfo::machineUniqueId());
    return id;
}

void ImposeNomPoste(const QString& nom) {
    posteImpose() = nom;
}

} // namespace VolyraSales
