#include "app/letters/envoi.h"

#include "core/app/pdf.h"
#include "core/app/saisie.h"
#include "core/common/gestionerr.h"
#include "core/common/postrunner.h"
#include "platform/mailer/mailorder.h"
#include "platform/sidefile/output.h"
#include "platform/sidefile/replace.h"
#include "platform/sidefile/sidefile.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace VolyraLetters {

namespace {

QString cheminCle(const QString& cheminPdf) {
    return cheminPdf + QStringLiteral(".cle");
}

QString sousDossier(const QString& dossierPdf, const char* sous, const QString& fichier) {
    return QDir(dossierPdf).filePath(QString::fromLatin1(sous) + QLatin1Char('/') + fichier);
}

// The file the window itself put in place; a file of the same name is replaced, in one step once
// the copy is whole and on the disk, so a kill or a power cut never leaves half a document under its
// name. A full disk is told as such (3026), and nothing half-copied stays behind.
void copie(const QString& source, const QString& cible) {
    dao::CopyPlainFile(source, cible, true);
}

struct Ligne {
    QString adresse, fichier, objet, texte;
};

// The rows still waiting: not handed over to an order file.
const QString EnAttenteSeulement = QStringLiteral("(Ordre IS NULL OR Ordre = '')");

Destinataire cherche(dao::Database& db, const QString& condition, const QVariant& valeur,
                     const QString& nom) {
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT CodeEle, Mail FROM Eleveur WHERE ") + condition,
                         dao::dbOpenSnapshot, {valeur});
    if (rs.Eof()) return {};
    return {true, rs.Value(0).toInt(), nom, rs.Value(1).toString(), nom};
}

} // namespace

// The mail folder is the show's, open to every station: a key is put in place whole by a rename
// over its name, so whatever stood there (a link, a pipe) is replaced and never written through.
void NoteCle(const QString& document, const QString& titre, const QString& cle) {
    const QString chemin = cheminCle(ModPdfCreator::FichierPdf(document, titre));
    sidefile::Replacement f(QFile::encodeName(chemin));
    if (!f.Open() || !f.Write(cle.toUtf8()) || !f.Commit())
        throw std::runtime_error(QStringLiteral("Impossible d'écrire %1 (%2)")
                                     .arg(chemin, QString::fromLocal8Bit(std::strerror(errno)))
                                     .toStdString());
}

namespace {
// A breeder's number, with room to spare.
constexpr qsizetype MaxCle = 256;
} // namespace

// Read only from a regular file under its name, never through a link nor from a pipe, and within
// what a key holds. One that cannot be read so is said in the log; the file is then matched by its
// title, as one without a key.
QString CleFichier(const QString& cheminPdf) {
    const QString chemin = cheminCle(cheminPdf);
    const sidefile::Content c = sidefile::Read(QFile::encodeName(chemin), MaxCle);
    if (c.found == sidefile::Found::Usable && c.error == 0) return QString::fromUtf8(c.bytes).trimmed();
    if (c.found == sidefile::Found::Missing && c.error == ENOENT) return {};
    const QString raison = c.found == sidefile::Found::Other
                               ? QStringLiteral("ce n'est pas un fichier ordinaire (un lien, un tube, un "
                                                "dossier ou un périphérique)")
                           : c.error == EFBIG ? QStringLiteral("plus de %1 octets").arg(MaxCle)
                                              : QString::fromLocal8Bit(std::strerror(c.error));
    ModGestionErr::EcritLog(QStringLiteral("Clé du destinataire illisible : %1 (%2) : le destinataire est "
                                           "cherché par le nom du fichier")
                                .arg(chemin, raison));
    return {};
}

namespace {
// A queued document leaves with its key, or the key stays behind in the folder.
void SupprimePdf(const QString& chemin) {
    QFile::remove(chemin);
    QFile::remove(cheminCle(chemin));
}
} // namespace

namespace {
// `source` moved to `cible` in one step, over a file of that name, only while the name `source`
// still leads to the file the move began with: the mail folder is open to every station, and a
// link another account puts at that name meanwhile is never moved into the queue (nor is one that
// stood there: the mail program would send what it leads to). The file replaced keeps its name
// until the move is done. False, its cause in the log.
bool deplace(const QString& source, const QString& cible) {
    const QByteArray de = QFile::encodeName(source);
    const int fd = ::open(de.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat debut {};
    bool supplante = false, ok = false, ordinaire = false;
    QByteArray gardeSous;
    // Why the file could not even be held (0 once it is): the system's words, not the placing's.
    const int pasTenu = fd < 0 ? errno : ::fstat(fd, &debut) != 0 ? errno : 0;
    if (pasTenu == 0) {
        ordinaire = S_ISREG(debut.st_mode);
        if (ordinaire)
            ok = sidefile::ExchangeInto(de, QFile::encodeName(cible), debut, &supplante, &gardeSous);
    }
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (!ok)
        ModGestionErr::EcritLog(QStringLiteral("%1 non déplacé vers %2 : %3")
                                    .arg(source, cible,
                                         pasTenu != 0 ? QString::fromLocal8Bit(std::strerror(pasTenu))
                                         : !ordinaire ? QStringLiteral("ce n'est pas un fichier ordinaire")
                                                      : sidefile::NotPlaced(err, supplante, gardeSous)));
    return ok;
}
} // namespace

bool DeplacePdf(const QString& source, const QString& cible) {
    if (!deplace(source, cible)) return false;
    QFile::remove(cheminCle(cible));
    if (QFile::exists(cheminCle(source))) deplace(cheminCle(source), cheminCle(cible));
    return true;
}

QString TitreFichier(const QString& document, const QString& fichier) {
    return fichier.mid(document.size() + 1).chopped(4);
}

Destinataire DestinataireEleveur(dao::Database& db, const QString& cheminPdf, const QString& document) {
    bool ok = false;
    const int code = CleFichier(cheminPdf).toInt(&ok);
    if (ok) {
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle = ?"),
                                             dao::dbOpenSnapshot, {code});
        const QString nom = rs.Eof() ? QString() : rs.Value(0).toString();
        if (!rs.Eof()) return cherche(db, QStringLiteral("CodeEle = ?"), code, nom);
    }
    const QString fichier = QFileInfo(cheminPdf).fileName();
    const QString titre = TitreFichier(document, fichier);
    Destinataire d = cherche(db, QStringLiteral("Nom = ?"), titre, titre);
    // A letter split by category carries its digit and "_" before the name.
    if (!d.trouve && titre.size() > 2 && titre.at(0).isDigit() &&
        fichier.at(document.size()) == QLatin1Char('_') && titre.at(1) == QLatin1Char('_'))
        d = cherche(db, QStringLiteral("Nom = ?"), titre.mid(2), titre.mid(2));
    return d;
}

Destinataire DestinataireService(dao::Database& db, const QString& fichier, const QString& document) {
    const QString titre = TitreFichier(document, fichier);
    const bool departement = titre.size() == 2;
    const QString cherche = departement ? titre : titre.mid(3);
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT Mail, Nom FROM SerVet WHERE ") +
                             (departement ? QStringLiteral("CodeDep = ?") : QStringLiteral("Pays = ?")),
                         dao::dbOpenSnapshot, {cherche});
    if (rs.Eof()) return {false, 0, cherche, {}, {}};
    return {true, 0, cherche, rs.Value(0).toString(), rs.Value(1).toString()};
}

QStringList FichiersDuType(const QString& dossierPdf, const QString& document) {
    QStringList r;
    for (const QString& f : QDir(dossierPdf).entryList(QDir::Files, QDir::NoSort))
        if (f.startsWith(document, Qt::CaseInsensitive) &&
            f.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) && f.size() >= document.size() + 5)
            r << f;
    return r;
}

Traitement TraiteFichier(dao::Database& db, dao::Database& travail, const QString& dossierPdf,
                         const QString& document, const QString& fichier, const QString& objet,
                         const QString& texte, const QString& association) {
    const QString chemin = QDir(dossierPdf).filePath(fichier);
    const bool service = document == QStringLiteral("LDSV");
    const Destinataire d =
        service ? DestinataireService(db, fichier, document) : DestinataireEleveur(db, chemin, document);
    auto deplace = [&](const char* sous) {
        const QString cible = sousDossier(dossierPdf, sous, fichier);
        if (QFile::exists(cible)) ModGestionErr::EcritLog(QStringLiteral("Supprime ") + cible);
        ModGestionErr::EcritLog(QStringLiteral("Deplace ") + chemin + QStringLiteral(" vers ") + cible);
        if (!DeplacePdf(chemin, cible))
            throw std::runtime_error(("Impossible de déplacer " + fichier + " vers " + sous).toStdString());
    };
    if (!d.trouve) {
        const QString ligne = QStringLiteral("Nom non trouvé pour fichier ") + fichier;
        ModGestionErr::EcritLog(ligne);
        deplace("Erreur");
        return {false, ligne};
    }
    if (!ModVOLYRA::ControleMail(d.adresse)) {
        deplace("NoMail");
        return {false, QStringLiteral("Mauvaise adresse ") + d.nom + QLatin1Char(' ') + d.adresse};
    }
    // The default texts carry the markers for every kind: a service's are replaced too, by its name.
    Ajoute_Attente(travail, d.adresse, fichier, Remplace_Champs(objet, d.libelle, association),
                   Remplace_Champs(texte, d.libelle, association));
    deplace("Attente");
    return {true, d.nom + QLatin1Char(' ') + d.adresse + QLatin1Char(' ') + fichier};
}

std::vector<EnAttente> LitAttente(dao::Database& travail, const QString& dossierPdf) {
    std::vector<EnAttente> r, perdus;
    {
        dao::Recordset rs =
            travail.OpenRecordset(QStringLiteral("SELECT Adresse, Fichier FROM EnvoiMail WHERE ") +
                                      EnAttenteSeulement + QStringLiteral(" ORDER BY Adresse, Fichier"),
                                  dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            EnAttente a{rs.Value(0).toString(), rs.Value(1).toString()};
            (QFile::exists(sousDossier(dossierPdf, "Attente", a.fichier)) ? r : perdus).push_back(a);
        }
    }
    if (!perdus.empty()) {
        dao::Transaction t(travail);
        for (const EnAttente& a : perdus)
            travail.Execute(QStringLiteral("DELETE FROM EnvoiMail WHERE Adresse = ? AND Fichier = ?"),
                            {a.adresse, a.fichier}, dao::dbFailOnError);
        t.Commit();
        for (const EnAttente& a : perdus)
            QFile::remove(cheminCle(sousDossier(dossierPdf, "Attente", a.fichier)));
    }
    return r;
}

int NombreAttente(dao::Database& travail) {
    return travail.Scalar(QStringLiteral("SELECT COUNT(*) FROM EnvoiMail WHERE ") + EnAttenteSeulement)
        .toInt();
}

std::function<void(const char*)> PointEnvoi;

namespace {

void point(const char* etape) {
    if (PointEnvoi) PointEnvoi(etape);
}

struct Remise {
    QString adresse, fichier;
};

} // namespace

namespace {

const QString PeutEtreParti = QStringLiteral(" : ce mail a pu partir et peut être reçu deux fois");
const QString ArretAvant = QStringLiteral("PostRunner3 arrêté avant cet envoi");
const QString ArretPendant = QStringLiteral("PostRunner3 arrêté pendant cet envoi") + PeutEtreParti;
const QString SansRegistre = QStringLiteral("PostRunner3 arrêté sans laisser de résultat") + PeutEtreParti;
const QString Incomplet = QStringLiteral("résultat de PostRunner3 incomplet") + PeutEtreParti;

// An order as it was handed over, with what its mail program recorded of each of its mails.
struct OrdreLu {
    std::optional<mailorder::Order> ordre;     // none when the file is gone or unreadable
    std::optional<mailorder::Record> registre; // none when nothing was recorded
    bool digne = true;                         // the record answers this order
    bool illisible = false;                    // a record is there but cannot be believed
    bool repris = false;                       // taken back here before any run took it
};

// A record is believed only whole and this order's: its digest is the order's, every line is a
// mail's outcome whose index lies in the order and comes once (a final record may stop short:
// the server could not be reached). A damaged one would apply outcomes
// to the wrong mails: a refused document leaving the queue as sent, a sent one queued again.
bool entier(const mailorder::Order& ordre, const mailorder::Record& registre) {
    if (registre.damaged || registre.mails.size() > ordre.Mails.size()) return false;
    QSet<int> vus;
    for (const mailorder::Outcome& o : registre.mails) {
        if (o.index < 0 || o.index >= ordre.Mails.size() || vus.contains(o.index)) return false;
        vus.insert(o.index);
    }
    return true;
}

OrdreLu litOrdre(const QString& chemin) {
    OrdreLu o;
    const auto xml = mailorder::ReadOrderBytes(chemin);
    if (xml) o.ordre = mailorder::ParseOrder(*xml);
    o.registre = mailorder::ReadRecord(chemin);
    // Something under a record's name that cannot be read (a link, a pipe, a file too big) is a
    // record that cannot be believed.
    o.illisible =
        !o.registre && (mailorder::StandingOf(mailorder::OutcomeFile(chemin)) != mailorder::Standing::None ||
                        mailorder::StandingOf(mailorder::ProgressFile(chemin)) != mailorder::Standing::None);
    if (o.registre) {
        o.digne = xml && !o.registre->digest.isEmpty() && o.registre->digest == mailorder::OrderDigest(*xml);
        // Without its order, a record cannot be checked against it.
        if (o.digne && (!o.ordre || !entier(*o.ordre, *o.registre))) o.illisible = true;
        if (o.registre->damaged) o.illisible = true;
    }
    return o;
}

// The outcome recorded for each mail of the order, by its index; none for a mail not recorded.
// Only for a record that is whole (`entier`).
std::vector<std::optional<mailorder::Outcome>> issuesParMail(const mailorder::Order& ordre,
                                                             const mailorder::Record& registre) {
    std::vector<std::optional<mailorder::Outcome>> r(static_cast<size_t>(ordre.Mails.size()));
    for (const mailorder::Outcome& o : registre.mails) r[static_cast<size_t>(o.index)] = o;
    return r;
}

// The mail of the order that carries this document to this address; -1 when none.
qsizetype mailDe(const mailorder::Order& ordre, const QString& adresse, const QString& piece) {
    const QString cible = QDir::cleanPath(piece);
    for (qsizetype i = 0; i < ordre.Mails.size(); ++i) {
        const mailorder::Mail& m = ordre.Mails[i];
        const bool pour = std::any_of(m.Destinataires.cbegin(), m.Destinataires.cend(),
                                      [&](const mailorder::Recipient& d) { return d.Adresse == adresse; });
        const bool porte = std::any_of(m.PiecesJointes.cbegin(), m.PiecesJointes.cend(),
                                       [&](const QString& pj) { return QDir::cleanPath(pj) == cible; });
        if (pour && porte) return i;
    }
    return -1;
}

struct Sort {
    bool envoye = false;
    QString raison; // told when not empty
};

// What became of one row handed over to an order whose run has ended: sent, or not (and why).
Sort sortDe(const OrdreLu& o, const QString& adresse, const QString& piece) {
    if (o.repris) return {}; // never tried: waits again
    // What the run did cannot be known: told, since the mail may have gone.
    if (o.illisible) return {false, QStringLiteral("résultat de PostRunner3 illisible") + PeutEtreParti};
    if (o.registre && !o.digne)
        return {false, QStringLiteral("résultat de PostRunner3 étranger à l'ordre") + PeutEtreParti};
    if (!o.ordre) return {false, QStringLiteral("ordre de PostRunner3 illisible") + PeutEtreParti};
    const qsizetype i = mailDe(*o.ordre, adresse, piece);
    if (i < 0) return {};
    // No record of a run that took the order: it may have gone as far as any mail.
    if (!o.registre) return {false, SansRegistre};
    const auto issues = issuesParMail(*o.ordre, *o.registre);
    const auto& issue = issues[static_cast<size_t>(i)];
    if (issue) {
        if (issue->sent) return {true, {}};
        return {false, issue->reason.isEmpty() ? QStringLiteral("non envoyé") : issue->reason};
    }
    // A record without its end (cut, or of an earlier run) tells what it names; where the run
    // stopped it cannot tell.
    if (!o.registre->whole) return {false, Incomplet};
    if (o.registre->complete) return {false, QStringLiteral("non envoyé")};
    // The run was stopped: the mails it recorded are those it tried, in order, and the one after
    // them was under way.
    qsizetype essayes = 0;
    while (essayes < qsizetype(issues.size()) && issues[static_cast<size_t>(essayes)]) ++essayes;
    return {false, i == essayes ? ArretPendant : ArretAvant};
}

// The rows handed over to an order, in the queue's order.
std::vector<Remise> remises(dao::Database& travail, const QString& ordre) {
    std::vector<Remise> r;
    dao::Recordset rs = travail.OpenRecordset(
        QStringLiteral("SELECT Adresse, Fichier FROM EnvoiMail WHERE Ordre = ? ORDER BY Adresse, Fichier"),
        dao::dbOpenSnapshot, {ordre});
    for (; !rs.Eof(); rs.MoveNext()) r.push_back({rs.Value(0).toString(), rs.Value(1).toString()});
    return r;
}

QString ligne(const Remise& r) {
    return r.adresse + QStringLiteral(" (") + r.fichier + QLatin1Char(')');
}

QStringList remisesDe(dao::Database& travail, const QString& ordre) {
    QStringList r;
    for (const Remise& remise : remises(travail, ordre)) r << ligne(remise);
    return r;
}

} // namespace

QStringList RapprocheEnvois(dao::Database& travail, const QString& dossierPdf, QStringList* enCours) {
    QStringList ordres;
    {
        dao::Recordset rs = travail.OpenRecordset(
            QStringLiteral("SELECT DISTINCT Ordre FROM EnvoiMail WHERE NOT ") + EnAttenteSeulement,
            dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) ordres << rs.Value(0).toString();
    }
    QStringList nonEnvoyes;
    for (const QString& ordre : ordres) {
        // The final record says what became of every mail, even while its run is closing. Else a
        // run under way is left alone; an order that no run took is taken back here, so that the
        // mail program can no longer take it; one taken by a run that has ended is read.
        const bool fini = mailorder::StandingOf(mailorder::OutcomeFile(ordre)) == mailorder::Standing::File;
        const mailorder::RunState etat = fini ? mailorder::RunState::Ended : mailorder::StateOf(ordre);
        // A mail program being started on it holds its hand-over: it is about to take it.
        if (etat == mailorder::RunState::Running ||
            (etat == mailorder::RunState::NotTaken &&
             (mailorder::Launching(ordre) || !mailorder::Claim(ordre)))) {
            // Left to its run, and said: a run killed a moment ago may still hold it, and what it
            // did is told at a later reading.
            if (enCours) *enCours << remisesDe(travail, ordre);
            continue;
        }
        if (etat == mailorder::RunState::Ended) mailorder::RemoveTornRecords(ordre);
        QFile::remove(mailorder::LaunchFile(ordre));
        OrdreLu lu;
        if (etat == mailorder::RunState::Ended)
            lu = litOrdre(ordre);
        else
            lu.repris = true;
        std::vector<Remise> envoyes, rendus;
        for (const Remise& r : remises(travail, ordre)) {
            const Sort sort = sortDe(lu, r.adresse, sousDossier(dossierPdf, "Envoye", r.fichier));
            (sort.envoye ? envoyes : rendus).push_back(r);
            if (!sort.envoye && !sort.raison.isEmpty())
                nonEnvoyes << ligne(r) + QStringLiteral(" : ") + sort.raison;
        }
        // The queue first, in one step: a document leaves it only as sent, or goes back to it.
        dao::Transaction t(travail);
        for (const Remise& r : envoyes)
            travail.Execute(QStringLiteral("DELETE FROM EnvoiMail WHERE Adresse = ? AND Fichier = ?"),
                            {r.adresse, r.fichier}, dao::dbFailOnError);
        for (const Remise& r : rendus)
            travail.Execute(
                QStringLiteral("UPDATE EnvoiMail SET Ordre = '' WHERE Adresse = ? AND Fichier = ?"),
                {r.adresse, r.fichier}, dao::dbFailOnError);
        t.Commit();
        point("rapproche");
        for (const Remise& r : envoyes) SupprimePdf(sousDossier(dossierPdf, "Attente", r.fichier));
        for (const Remise& r : rendus) SupprimePdf(sousDossier(dossierPdf, "Envoye", r.fichier));
    }
    RetireEnvoyesRestes(travail, dossierPdf);
    return nonEnvoyes;
}

int RetireEnvoyesRestes(dao::Database& travail, const QString& dossierPdf) {
    const QDir attente(QDir(dossierPdf).filePath(QStringLiteral("Attente")));
    QSet<QString> nommes;
    {
        dao::Recordset rs =
            travail.OpenRecordset(QStringLiteral("SELECT Fichier FROM EnvoiMail"), dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) nommes.insert(rs.Value(0).toString());
    }
    // The documents that no row names, with the time each was made.
    QMap<QString, QDateTime> restes;
    int retires = 0;
    for (const QFileInfo& f : attente.entryInfoList(QDir::Files, QDir::NoSort)) {
        const QString nom = f.fileName();
        if (nom.endsWith(QStringLiteral(".cle"))) {
            // A key whose document left: its removal was cut short.
            const QString pdf = nom.chopped(4);
            if (!nommes.contains(pdf) && !attente.exists(pdf) && QFile::remove(f.filePath())) ++retires;
            continue;
        }
        if (!nommes.contains(nom)) restes.insert(nom, f.lastModified());
    }
    if (restes.isEmpty()) return retires;
    const QDateTime plusAncien = *std::min_element(restes.cbegin(), restes.cend());
    const QString envoye = QDir::cleanPath(QDir(dossierPdf).filePath(QStringLiteral("Envoye")));
    // Only an order made after a document can have carried it: an older one sent an earlier
    // document of the same name.
    for (const QString& dossier : ModPostRunner2::DossiersOrdres()) {
        const QFileInfoList ordres =
            QDir(dossier).entryInfoList({QStringLiteral("Mail*.XML")}, QDir::Files, QDir::NoSort);
        for (const QFileInfo& fo : ordres) {
            if (restes.isEmpty()) return retires;
            if (fo.lastModified() < plusAncien) continue;
            if (mailorder::StateOf(fo.filePath()) == mailorder::RunState::NotTaken) continue;
            const OrdreLu lu = litOrdre(fo.filePath());
            if (!lu.ordre || !lu.registre || !lu.digne || lu.illisible) continue;
            const auto issues = issuesParMail(*lu.ordre, *lu.registre);
            for (size_t i = 0; i < issues.size(); ++i) {
                if (!issues[i] || !issues[i]->sent) continue;
                for (const QString& pj : lu.ordre->Mails[qsizetype(i)].PiecesJointes) {
                    const QFileInfo piece(QDir::cleanPath(pj));
                    const auto reste = restes.constFind(piece.fileName());
                    if (piece.path() != envoye || reste == restes.cend() || fo.lastModified() < *reste)
                        continue;
                    SupprimePdf(attente.filePath(piece.fileName()));
                    ModGestionErr::EcritLog(QStringLiteral("Supprime ") + attente.filePath(piece.fileName()) +
                                            QStringLiteral(" (envoyé par ") + fo.fileName() +
                                            QLatin1Char(')'));
                    restes.erase(reste);
                    ++retires;
                }
            }
        }
    }
    return retires;
}

const QString ObjetDefaut = QStringLiteral("Document pour notre Exposition |Nom");

QString TexteDefaut() {
    return QStringLiteral(
        "Bonjour |Nom\r\n\r\nVeuillez trouver ci-joint les documents relatif à l'exposition "
        "de |Asso\r\nCordialement\r\nSignature");
}

QString RtvMsg(const QString& texte, const QString& marque, const QString& remplace) {
    const qsizetype i = texte.indexOf(marque, 0, Qt::CaseSensitive);
    if (i < 0 || marque.isEmpty()) return texte;
    return texte.left(i) + remplace + texte.mid(i + marque.size());
}

QString Remplace_Champs(const QString& texte, const QString& nom, const QString& association) {
    return RtvMsg(RtvMsg(texte, QStringLiteral("|Nom"), nom), QStringLiteral("|Asso"), association);
}

void Ajoute_Attente(dao::Database& travail, const QString& adresse, const QString& fichier,
                    const QString& objet, const QString& texte) {
    dao::Transaction t(travail);
    travail.Execute(QStringLiteral("DELETE FROM EnvoiMail WHERE Adresse = ? AND Fichier = ?"),
                    {adresse, fichier}, dao::dbFailOnError);
    travail.Execute(
        QStringLiteral("INSERT INTO EnvoiMail (Dt, Adresse, Fichier, Objet, Texte) VALUES (?, ?, ?, ?, ?)"),
        {QDateTime::currentDateTime(), adresse, fichier, objet, texte}, dao::dbFailOnError);
    t.Commit();
}

bool EnvoiMailAttente(dao::Database& travail, const QString& dossierPdf, const Envoi& e) {
    // Whatever happens below, no mail of this run is left in the pending order for the next one.
    const auto vide = qScopeGuard([] { ModPostRunner2::AbandonneOrdre(); });
    std::vector<Ligne> lignes;
    {
        dao::Recordset rs = travail.OpenRecordset(
            QStringLiteral("SELECT Adresse, Fichier, Objet, Texte FROM EnvoiMail WHERE ") +
                EnAttenteSeulement + QStringLiteral(" ORDER BY Adresse, Fichier"),
            dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            lignes.push_back({rs.Value(0).toString(), rs.Value(1).toString(), rs.Value(2).toString(),
                              rs.Value(3).toString()});
    }
    // The copies handed to the mail program are removed again unless the order was handed over.
    std::vector<QString> copies;
    bool remis = false;
    const auto annule = qScopeGuard([&] {
        if (!remis)
            for (const QString& c : copies) QFile::remove(c);
    });
    // Every copy is made before the first mail is put into the order.
    for (const Ligne& l : lignes) {
        const QString envoye = sousDossier(dossierPdf, "Envoye", l.fichier);
        copie(sousDossier(dossierPdf, "Attente", l.fichier), envoye);
        copies.push_back(envoye);
    }
    point("copies");
    bool ordre = false;
    QString adresse, pieces, objet, texte;
    auto ajoute = [&] {
        ModGestionErr::EcritLog(QStringLiteral("Envoi mail à ") + adresse);
        if (ModPostRunner2::AjouteMail(e.expediteur, adresse, objet, texte, e.attente, pieces, QString(),
                                       false, e.accuse, false))
            ordre = true;
    };
    for (size_t i = 0; i < lignes.size(); ++i) {
        const Ligne& l = lignes[i];
        if (l.adresse != adresse) {
            if (!adresse.isEmpty()) ajoute();
            adresse = l.adresse;
            pieces = copies[i];
            objet = l.objet;
            texte = l.texte;
        } else {
            pieces += QStringLiteral("\r\n") + copies[i];
        }
    }
    if (!adresse.isEmpty()) ajoute();
    if (!ordre) return false;
    // The rows are marked as handed over to the order file in one step, before the mail program
    // can start on it: they never go into another order, and once the program has said what it
    // sent they leave the queue or come back to it (`RapprocheEnvois`).
    QString fichierOrdre;
    const auto marque = [&](const QString& valeur) {
        dao::Transaction t(travail);
        for (const Ligne& l : lignes)
            travail.Execute(
                QStringLiteral("UPDATE EnvoiMail SET Ordre = ? WHERE Adresse = ? AND Fichier = ?"),
                {valeur, l.adresse, l.fichier}, dao::dbFailOnError);
        t.Commit();
    };
    ModPostRunner2::SansAttente = 1;
    std::unique_ptr<mailorder::LaunchHold> lancement;
    remis = ModPostRunner2::CallPostRunner([&](const QString& f) {
        lancement = mailorder::HoldForLaunch(f);
        marque(f);
        fichierOrdre = f;
        point("remis");
    });
    lancement.reset(); // the mail program, when started, holds it on
    if (!remis) {
        // The program was not started on it: the order is taken back, so that nothing sends it
        // later, and the documents wait again.
        if (!fichierOrdre.isEmpty()) {
            mailorder::Claim(fichierOrdre);
            QFile::remove(mailorder::LaunchFile(fichierOrdre));
            marque(QString());
        }
        ui::dialogs().MsgBox(QStringLiteral("Erreur Appel PostRunner3"), ui::vbOKOnly,
                             QCoreApplication::applicationName());
        return false;
    }
    point("lance");
    return true;
}

} // namespace VolyraLetters
