/*
 * Takes, frees and names the row that reserves a cage for one running program. PrendVerrou reads
 * the row and writes it in one transaction, relying on VerrouAbandonne to tell a dead holder from
 * a live one. That decision rests on the text built by IdentitePoste and cached by NomPoste, so
 * its format and the regular expressions that parse it must change together. LiberationVerrou
 * wraps LibereVerrou for a caller's write and takes the row back if that write ends in an
 * exception.
 */
#include "app/sales/verrou.h"

#include "core/app/etat.h"
#include "core/common/gestionerr.h"
#include "platform/shell/shell.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <exception>
#include <optional>
#include <unistd.h>

namespace VolyraSales {

namespace {
const QDateTime JourUn(QDate(1899, 12, 31), QTime(0, 0));
QString& posteImpose() {
    static QString nom;
    return nom;
}
// The same computer, user and machine, whatever the run of the program.
bool MemePoste(const QString& tenu, const QString& poste);
} // namespace

Verrou PrendVerrou(dao::Database& look, int32_t ncage, const QString& poste, bool reprise) {
    dao::Transaction t(look, true);
    const QDateTime maintenant = QDateTime::currentDateTime();
    // The block destroys the recordset before the row is written.
    std::optional<Verrou> tenu; // the row, when there is one: held or free
    {
        dao::Recordset rs = look.OpenRecordset(
            QStringLiteral("SELECT Look, TypeLook, Texte, DateLook FROM Look WHERE NCage = ?"),
            dao::dbOpenSnapshot, {ncage});
        if (!rs.Eof()) {
            Verrou v;
            // Both conditions count: a row flagged under another TypeLook is treated as free and
            // overwritten below.
            v.pris = rs.Value(0).toBool() && rs.Value(1).toString() == QLatin1String("Vente");
            v.poste = rs.Value(2).toString();
            v.date = rs.Value(3).toDateTime();
            tenu = v;
        }
    }
    if (!tenu) {
        look.Execute(
            QStringLiteral("INSERT INTO Look (NCage, Look, TypeLook, Texte, DateLook) VALUES (?, -1, "
                           "'Vente', ?, ?)"),
            {ncage, poste, maintenant}, dao::dbFailOnError);
    } else {
        if (tenu->pris) {
            // The two flags exclude each other: an abandoned row can be taken over with `reprise`,
            // while cePoste marks a holder of this station still running, which refuses even when
            // it is the caller itself.
            Verrou refus{false, tenu->poste, tenu->date, VerrouAbandonne(tenu->poste, poste)};
            refus.cePoste = !refus.abandonne && MemePoste(tenu->poste, poste);
            if (!reprise || !refus.abandonne) return refus;
        }
        look.Execute(
            QStringLiteral(
                "UPDATE Look SET Look = -1, TypeLook = 'Vente', Texte = ?, DateLook = ? WHERE NCage = ?"),
            {poste, maintenant, ncage}, dao::dbFailOnError);
    }
    t.Commit();
    return Verrou{true, poste, maintenant};
}

// The match is on the full identity, run mark included, so another run of the same station frees
// nothing here.
void LibereVerrou(dao::Database& look, int32_t ncage, const QString& poste) {
    look.Execute(
        QStringLiteral("UPDATE Look SET Look = 0, TypeLook = '', Texte = '', DateLook = ? WHERE NCage = ? "
                       "AND Texte = ?"),
        {JourUn, ncage, poste}, dao::dbFailOnError);
}

LiberationVerrou::LiberationVerrou(const QString& fichier)
    : fichier_(fichier), exceptions_(std::uncaught_exceptions()) {}

// Reuses the open lock database when its path matches; otherwise opens one once and keeps it for
// the destructor.
dao::Database& LiberationVerrou::verrous() {
    if (ModVOLYRA::DbLook.isOpen() && ModVOLYRA::DbLook.Name() == QFileInfo(fichier_).absoluteFilePath())
        return ModVOLYRA::DbLook;
    if (!propre_.isOpen()) propre_ = dao::DBEngine::OpenDatabase(fichier_);
    return propre_;
}

void LiberationVerrou::Libere(int32_t ncage, const QString& poste) {
    if (fichier_.isEmpty()) return;
    LibereVerrou(verrous(), ncage, poste);
    ncage_ = ncage;
    poste_ = poste;
    libere_ = true;
}

LiberationVerrou::~LiberationVerrou() {
    // Compared with the count at construction, so an exception already in flight then does not
    // count. Leaving without an exception never retakes the lock.
    if (!libere_ || std::uncaught_exceptions() == exceptions_) return;
    // The write did not go in: the cage is still shown at this desk.
    try {
        // Without `reprise`, a station that took the cage in between keeps it.
        PrendVerrou(verrous(), ncage_, poste_);
    } catch (const std::exception& e) {
        // An exception leaving a destructor during unwinding would end the program, so the failure
        // is only logged.
        ModGestionErr::EcritLog(QStringLiteral("LiberationVerrou cage %1 non reprise : ").arg(ncage_) +
                                QString::fromUtf8(e.what()));
    }
}

QString TexteVerrouTenu(const Verrou& v) {
    const QString par =
        v.cePoste ? QStringLiteral("une autre fenêtre de ce poste (") + NomAffiche(v.poste) + QLatin1Char(')')
                  : NomAffiche(v.poste);
    return QStringLiteral("Cage en cours de ventes par ") + par + QStringLiteral(" le ") +
           v.date.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString QuestionReprise(int32_t ncage, const Verrou& v) {
    return QStringLiteral("La cage N° %1 est restée verrouillée par ce poste (%2) depuis le %3.\r\nReprendre "
                          "ce verrou ?")
        .arg(ncage)
        .arg(NomAffiche(v.poste), v.date.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
}

QString IdentitePoste(const QString& ordinateur, const QString& utilisateur, const QByteArray& machine,
                      const QString& instance) {
    QString id = ordinateur + QStringLiteral(" (") + utilisateur + QLatin1Char(')');
    if (!machine.isEmpty())
        id +=
            QStringLiteral(" #") +
            QString::fromLatin1(QCryptographicHash::hash(machine, QCryptographicHash::Sha1).toHex().left(8));
    if (!instance.isEmpty()) id += QStringLiteral(" @") + instance;
    return id;
}

namespace {
// Group 1 is the whole mark, group 2 its first number: " @4242-123456-0f1e2d3c" gives
// "4242-123456-0f1e2d3c" and "4242".
const QRegularExpression& MarqueDuProgramme() {
    static const QRegularExpression m(QStringLiteral(" @((\\d+)-\\d+-[0-9a-f]*)$"));
    return m;
}
bool MemePoste(const QString& tenu, const QString& poste) {
    return QString(tenu).remove(MarqueDuProgramme()) == QString(poste).remove(MarqueDuProgramme());
}
} // namespace

QString NomAffiche(const QString& poste) {
    static const QRegularExpression marque(QStringLiteral(" #[0-9a-f]{8}$"));
    // The run mark goes first because the machine pattern is anchored at the end: "PC-EXPO (marie)
    // #1a2b3c4d @4242-123456-0f1e2d3c" becomes "PC-EXPO (marie)".
    return QString(poste).remove(MarqueDuProgramme()).remove(marque);
}

bool VerrouAbandonne(const QString& tenu, const QString& poste) {
    const QRegularExpressionMatch run = MarqueDuProgramme().match(tenu);
    if (!MemePoste(tenu, poste)) return false;
    // A run still going is another program of this station (or this one): never taken over.
    return !run.hasMatch() || shell::MarqueInstance(run.captured(2).toLongLong()) != run.captured(1);
}

QString NomPoste() {
    if (!posteImpose().isEmpty()) return posteImpose();
    // Made once per process: one started from this one (fork) is a run of its own.
    static QString id;
    static pid_t pour = 0;
    // A forked child inherits both statics, but its process number differs, so it builds its own
    // identity.
    if (pour != ::getpid()) {
        pour = ::getpid();
        id = IdentitePoste(shell::ComputerName(), shell::UserName(), QSysInfo::machineUniqueId(),
                           shell::MarqueInstance());
    }
    return id;
}

void ImposeNomPoste(const QString& nom) {
    posteImpose() = nom;
}

} // namespace VolyraSales
