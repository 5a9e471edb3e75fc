#include "core/common/postrunner.h"

#include "core/common/baseregistre.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "core/common/shelldoc.h"
#include "platform/mailer/mailorder.h"
#include "platform/shell/shell.h"
#include "platform/sidefile/replace.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ModPostRunner2 {

QString PgmPostRunner;
QString VersionPostRunner;
QString UserPostRunner;
int SansAttente = 0;
QString FichierOrdre;
bool AttributProgramme = true;

namespace {

const QString Crlf = QStringLiteral("\r\n");

struct Courrier {
    QString objet;
    bool html = false;
    bool accuse = false;
    QStringList lignes;
    QList<NomAdresse> destinataires;
    QStringList piecesJointes;
    QStringList copies;
};

struct Ordre {
    QString expediteur;
    int attente = 0;
    bool supprimePJ = false;
    QList<Courrier> courriers;
};

std::optional<Ordre> ordre;

QStringList lignesDe(const QString& liste) {
    if (liste.isEmpty()) return {};
    return liste.split(Crlf);
}

// The recipient, attachment and copy lists without their empty lines.
QStringList lignesNonVides(const QString& liste) {
    QStringList out;
    for (const QString& l : lignesDe(liste))
        if (!l.trimmed().isEmpty()) out << l;
    return out;
}

QString programme() {
    const shell::Version v = shell::ProgramVersion();
    const QString nom = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return (nom.isEmpty() ? QStringLiteral("Volyra4") : nom) +
           QStringLiteral(" V%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision);
}

void message(const QString& texte) {
    ui::dialogs().MsgBox(texte, ui::vbOKOnly, QCoreApplication::applicationName());
}

} // namespace

QString CleRegistrePostRunner() {
    return QStringLiteral("SOFTWARE\\Varko\\PostRunner3");
}

bool InitPgmMail(bool messages) {
    const QString aucun = QStringLiteral("AUCUN");
    PgmPostRunner = BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistrePostRunner(),
                                                QStringLiteral("Programme"), aucun);
    if (PgmPostRunner == aucun) {
        if (messages)
            message(QStringLiteral("Programme PostRunner3 non trouvé dans la base de registre "
                                   "HKEY_CURRENT_USER\\SOFTWARE\\Varko\\PostRunner3 - Programme"));
        return false;
    }
    if (ModFonction::FichierExiste(PgmPostRunner)) {
        VersionPostRunner = BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistrePostRunner(),
                                                        QStringLiteral("Version"), aucun);
        UserPostRunner = BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistrePostRunner(),
                                                     QStringLiteral("UserName"), aucun);
        return true;
    }
    if (messages)
        message(QStringLiteral("Programme PostRunner3.Exe n'existe pas") + Crlf + Crlf + PgmPostRunner);
    return false;
}

QString TexteBool(bool valeur) {
    return valeur ? QStringLiteral("True") : QStringLiteral("False");
}

NomAdresse SepareNomAdresse(const QString& ligne) {
    const QStringList parties = ligne.split(QLatin1Char('\t'));
    return {parties.size() > 1 ? parties[1] : QString(), parties[0]};
}

bool AjouteMail(const QString& expediteur, const QString& destinataires, const QString& objet,
                const QString& texte, int attente, const QString& piecesJointes, const QString& copies,
                bool html, bool accuse, bool supprimePJ) {
    Courrier c;
    c.objet = objet;
    c.html = html;
    c.accuse = accuse;
    c.lignes = lignesDe(texte);
    for (const QString& l : lignesNonVides(destinataires)) c.destinataires << SepareNomAdresse(l);
    c.piecesJointes = lignesNonVides(piecesJointes);
    c.copies = lignesNonVides(copies);
    if (!ordre) ordre = Ordre{expediteur, attente, supprimePJ, {}};
    ordre->courriers << c;
    return true;
}

bool OrdreEnAttente() {
    return ordre.has_value();
}

namespace {

// XML 1.0 cannot carry NUL and most control characters (a text cut from a fixed-size system
// field, a pasted value): they are left out rather than make the mail program refuse the order.
QString pourXml(const QString& texte) {
    return ModFonction::TexteXml(texte);
}

} // namespace

QByteArray XmlOrdre() {
    if (!ordre) return {};
    // The declaration without encoding, as the mail program expects it; the file is UTF-8.
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartElement(QStringLiteral("PostRunner3"));
    if (AttributProgramme) w.writeAttribute(QStringLiteral("Programme"), programme());
    w.writeAttribute(QStringLiteral("Expediteur"), pourXml(ordre->expediteur));
    w.writeAttribute(QStringLiteral("Attente"), QString::number(static_cast<int16_t>(ordre->attente)));
    w.writeAttribute(QStringLiteral("DeletePJ"), TexteBool(ordre->supprimePJ));
    // This program's queue reads a progress appended to after each mail; the mail program writes
    // an order without this mark as the earlier builds' queues read it.
    w.writeAttribute(QLatin1String(mailorder::AppendsAttribute), QLatin1String(mailorder::AppendsValue));
    for (const Courrier& c : ordre->courriers) {
        w.writeStartElement(QStringLiteral("Mail"));
        w.writeAttribute(QStringLiteral("Objet"), pourXml(c.objet));
        w.writeAttribute(QStringLiteral("BodyHtml"), TexteBool(c.html));
        w.writeAttribute(QStringLiteral("AccuseRecep"), TexteBool(c.accuse));
        w.writeStartElement(QStringLiteral("Texte"));
        for (const QString& l : c.lignes) w.writeTextElement(QStringLiteral("Ligne"), pourXml(l));
        w.writeEndElement();
        if (!c.destinataires.isEmpty()) {
            w.writeStartElement(QStringLiteral("Destinataires"));
            for (const NomAdresse& d : c.destinataires) {
                w.writeStartElement(QStringLiteral("Destinataire"));
                w.writeAttribute(QStringLiteral("Nom"), pourXml(d.Nom));
                w.writeAttribute(QStringLiteral("Adresse"), pourXml(d.Adresse));
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        if (!c.piecesJointes.isEmpty()) {
            w.writeStartElement(QStringLiteral("PiecesJointes"));
            for (const QString& p : c.piecesJointes) w.writeTextElement(QStringLiteral("PJ"), pourXml(p));
            w.writeEndElement();
        }
        if (!c.copies.isEmpty()) {
            w.writeStartElement(QStringLiteral("DestinataireCCs"));
            for (const QString& a : c.copies) {
                w.writeStartElement(QStringLiteral("DestinataireCC"));
                w.writeAttribute(QStringLiteral("Nom"), pourXml(QString()));
                w.writeAttribute(QStringLiteral("Adresse"), pourXml(a));
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    return QByteArrayLiteral("<?xml version=\"1.0\"?>") + xml + '\n';
}

namespace {

QString DossierMailPrive() {
    const QString dossier = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                            QStringLiteral("/Volyra/Mail");
    QDir().mkpath(dossier);
    // The orders name addresses and attachments: for the user alone.
    QFile::setPermissions(dossier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dossier;
}

} // namespace

namespace {
// The job folder, else (none registered, or gone) a folder of the user's own, never the
// temporary folder that every user shares.
QString DossierOrdres() {
    QString dossier = DossierMail;
    if (dossier.size() < 4 || !ModFonction::DossierExiste(dossier)) dossier = DossierMailPrive();
    return ModFonction::AjouteBackslash(QDir::toNativeSeparators(dossier));
}
} // namespace

QStringList DossiersOrdres() {
    QStringList dossiers{DossierOrdres()};
    const QString prive = ModFonction::AjouteBackslash(QDir::toNativeSeparators(DossierMailPrive()));
    if (!dossiers.contains(prive)) dossiers << prive;
    return dossiers;
}

namespace {

// The order's name of this second; two orders within one second keep both files, the later one
// under "_1", "_2"…
QString baseOrdre() {
    const QDateTime t = QDateTime::currentDateTime();
    return DossierOrdres() + QStringLiteral("Mail") + QString::number(t.date().year()) +
           QString::number(t.date().dayOfYear()) + t.toString(QStringLiteral("HHmmss"));
}

QString nomOrdre(const QString& base, int rang) {
    return rang == 0 ? base + QStringLiteral(".XML") : base + QStringLiteral("_%1.XML").arg(rang);
}

std::runtime_error echecEcriture(const QString& nom, int erreur) {
    return std::runtime_error(QStringLiteral("Impossible d'écrire %1 (%2)")
                                  .arg(nom, QString::fromLocal8Bit(std::strerror(erreur)))
                                  .toStdString());
}

// The order written under the first name of its second that nothing holds (a file, or a link,
// dangling or not), taken with O_EXCL and never followed: the job folder may be shared, and
// another station's order of the same second keeps its name. The order is written whole beside
// it and renamed over that name, so the mail program never reads half an order.
QString EcritOrdre(const QByteArray& xml) {
    // The mail program's bounds, checked here as it checks them: an order it would refuse is
    // never handed over, and said so before anything is written.
    QString refus;
    if (!mailorder::OrderReadable(xml, &refus))
        throw std::runtime_error(
            QStringLiteral("L'ordre de mail n'est pas écrit : PostRunner3 le refuserait (%1). Aucun mail "
                           "n'est envoyé.")
                .arg(refus)
                .toStdString());
    const QString base = baseOrdre();
    QString nom;
    std::optional<sidefile::Reservation> pris;
    for (int rang = 0; !pris; ++rang) {
        nom = nomOrdre(base, rang);
        pris.emplace(QFile::encodeName(nom));
        if (pris->Take()) break;
        const int erreur = errno;
        pris.reset();
        if (erreur != EEXIST) throw echecEcriture(nom, erreur);
    }
    sidefile::Replacement ordre(QFile::encodeName(nom));
    if (ordre.Open() && ordre.Write(xml) && ordre.Commit()) {
        pris->Keep();
        return nom;
    }
    // The name given back, unless another program has put something else under it meanwhile.
    const int erreur = errno;
    pris.reset();
    throw echecEcriture(nom, erreur);
}

} // namespace

QString NomFichierMail() {
    const QString base = baseOrdre();
    // A name a link holds is no free name, even when the link leads nowhere.
    struct stat st {};
    int rang = 0;
    while (::lstat(QFile::encodeName(nomOrdre(base, rang)).constData(), &st) == 0) ++rang;
    return nomOrdre(base, rang);
}

namespace {

QStringList AdressesOrdre() {
    QStringList out;
    if (!ordre) return out;
    for (const Courrier& c : ordre->courriers) {
        for (const NomAdresse& d : c.destinataires) out << d.Adresse;
        out << c.copies;
    }
    out.removeDuplicates();
    return out;
}

// The addresses not served, the first twenty of them.
QString TexteAdresses(const QStringList& adresses) {
    constexpr int kMax = 20;
    QString texte = Crlf + QStringLiteral("Adresses non servies :");
    for (int i = 0; i < adresses.size() && i < kMax; ++i) texte += Crlf + adresses[i];
    if (adresses.size() > kMax) texte += Crlf + QStringLiteral("… et %1 autres").arg(adresses.size() - kMax);
    return texte;
}

QString TexteEchecEnvoi(int code, const QString& erreurs, const QStringList& adresses) {
    QString texte = code == 1
                        ? QStringLiteral("Des mails n'ont pas été envoyés par PostRunner3 :")
                        : QStringLiteral("Aucun mail n'a été envoyé par PostRunner3 (code %1) :").arg(code);
    if (!erreurs.isEmpty()) texte += Crlf + QString(erreurs).replace(QLatin1Char('\n'), Crlf);
    // The mail program names the addresses of each mail that failed; when nothing went out, all
    // the addresses of the order are said.
    if (code != 1 || erreurs.isEmpty()) texte += TexteAdresses(adresses);
    return texte;
}

// The mail program's exit code when no sender server is set.
constexpr int kSansServeur = 4;

// Nothing went out for want of a server: the user is offered the mail program's settings, which it
// shows when started without an order.
void ProposeParametres(const QStringList& adresses) {
    QString texte = QStringLiteral("Aucun mail n'a été envoyé : le serveur d'envoi de PostRunner3 n'est "
                                   "pas paramétré.") +
                    TexteAdresses(adresses);
    texte += Crlf + Crlf + QStringLiteral("Voulez-vous ouvrir les paramètres de PostRunner3 ?");
    if (ui::dialogs().MsgBox(texte, ui::vbYesNo | ui::vbQuestion, QCoreApplication::applicationName()) !=
        ui::vbYes)
        return;
    QString erreur;
    if (!shell::StartProgram(PgmPostRunner, {}, &erreur))
        message(QStringLiteral("Impossible de lancer PostRunner3 : ") + erreur);
}

// The runs started without waiting. The list is never destroyed: a run still sending when this
// program ends keeps its QProcess, whose destruction would stop it.
QList<QProcess*>& EnCours() {
    static auto* const enCours = new QList<QProcess*>;
    return *enCours;
}

// The application object goes: the runs that have ended are freed, heard from the event loop or
// not (the last turns of the loop may never have come), and no box is shown any more for them.
void FinProgramme() {
    for (QProcess* p : QList<QProcess*>(EnCours())) {
        QObject::disconnect(p, &QProcess::finished, nullptr, nullptr);
        if (p->state() == QProcess::NotRunning || p->waitForFinished(0)) delete p;
    }
}

// The mail program started without waiting: the window's thread goes on, and the end of the
// program is heard from the event loop, where a missing server is told and its settings offered
// as on the waiting route (other failures it tells itself). The process is never stopped from
// here: its channels are not pipes, so it sends on whether or not this program is still there.
void LanceSansAttendre(const QString& fichier, const QStringList& adresses) {
    static bool finInscrite = false;
    if (!finInscrite) {
        qAddPostRoutine([] {
            finInscrite = false;
            FinProgramme();
        });
        finInscrite = true;
    }
    auto* p = new QProcess;
    p->setProgram(PgmPostRunner);
    p->setArguments({fichier});
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(p, &QObject::destroyed, [p] { EnCours().removeOne(p); });
    QObject::connect(p, &QProcess::finished, p, [p, adresses](int code, QProcess::ExitStatus etat) {
        p->deleteLater();
        if (etat == QProcess::NormalExit && code == kSansServeur) ProposeParametres(adresses);
    });
    const QFileInfo programme(PgmPostRunner);
    QString erreur = QStringLiteral("Programme introuvable : ") + PgmPostRunner;
    if (programme.isFile() && programme.isExecutable()) {
        EnCours() << p;
        p->start();
        if (p->waitForStarted(-1)) return;
        erreur = QStringLiteral("Impossible de lancer %1 (%2)").arg(PgmPostRunner, p->errorString());
    }
    delete p;
    throw std::runtime_error(erreur.toStdString());
}

} // namespace

void AbandonneOrdre() {
    ordre.reset();
}

bool CallPostRunner(const std::function<void(const QString& fichierOrdre)>& remise) {
    int numero = 91;
    // Whatever happens, this order is not sent again with the next one.
    const auto vide = qScopeGuard([] { ordre.reset(); });
    try {
        if (!ordre) throw std::runtime_error("Variable objet ou variable de bloc With non définie");
        numero = 75;
        FichierOrdre = EcritOrdre(XmlOrdre());
        const QStringList adresses = AdressesOrdre();
        ordre.reset();
        if (remise) {
            try {
                remise(FichierOrdre);
            } catch (...) {
                QFile::remove(FichierOrdre);
                throw;
            }
        }
        numero = 53;
        if (SansAttente != 0) {
            LanceSansAttendre(FichierOrdre, adresses);
            return true;
        }
        // The mail program says by its exit code whether every mail went out (0), some failed (1),
        // none could be sent (2: the order unreadable or no server) or none went out (3: every
        // mail failed); a failure is never taken for a success.
        const ModShellSynchrone::Resultat r =
            ModShellSynchrone::ShellSynchroneResultat(PgmPostRunner, {FichierOrdre});
        if (!r.Lance) throw std::runtime_error(r.Erreurs.toStdString());
        if (r.Arrete) {
            message(QStringLiteral("L'envoi des mails a été arrêté à votre demande : PostRunner3 n'a "
                                   "peut-être pas envoyé tous les mails de ") +
                    FichierOrdre);
            return false;
        }
        if (r.Code == 0) return true;
        if (r.Code == kSansServeur) {
            ProposeParametres(adresses);
            return false;
        }
        message(TexteEchecEnvoi(r.Code, r.Erreurs, adresses));
        return false;
    } catch (const std::exception& e) {
        message(QStringLiteral("CallPostRunner Erreur : ") + QString::number(numero) + Crlf +
                QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace ModPostRunner2
