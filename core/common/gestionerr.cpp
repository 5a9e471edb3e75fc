/*
 * Turns exceptions into a number, a description and a source, logs them, and lets the user choose
 * how to go on. Etapes runs a list of steps; when one throws, InfoDe reads the exception and the
 * handler asks, by default through GestionErreur, which writes the error and the answer to the
 * log. The answer is kept in the global Reponse and decides whether the step is repeated, skipped
 * or the run ended. One Log object serves the whole program, and OuvreLog sets whether it stays
 * open or is reopened for each line.
 */
#include "core/common/gestionerr.h"
#include "platform/error/runerror.h"

#include "core/common/globals.h"
#include "platform/dao/dao.h"
#include "platform/sidefile/sidefile.h"
#include "platform/ui/dialogs.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <fcntl.h>
#include <unistd.h>

namespace ModGestionErr {

// The base class carries the description as UTF-8 for what(); info_ keeps all three parts for
// InfoDe.
Erreur::Erreur(int number, const QString& description, const QString& source)
    : std::runtime_error(description.toStdString()), info_{number, description, source} {}

InfoErreur InfoDe(std::exception_ptr e) {
    if (!e) return {};
    try {
        // Rethrown so that the handlers can sort it by type. The precise types must stay ahead of
        // std::exception: Erreur derives from it, and would lose its number and source there.
        std::rethrow_exception(e);
    } catch (const dao::Error& err) {
        // The engine's own words are for the log; the user reads the French text.
        if (!err.Technique().isEmpty())
            EcritLog(QStringLiteral("Erreur %1 %2").arg(err.Number()).arg(err.Technique()));
        return {err.Number(), err.Description(), err.Source()};
    } catch (const Erreur& err) {
        return err.Info();
    } catch (const RunError& err) {
        return {err.Number(), err.Description(), QString()};
    } catch (const std::exception& err) {
        return {0, QString::fromUtf8(err.what()), QString()};
    } catch (...) {
        return {0, QStringLiteral("Erreur inconnue"), QString()};
    }
}

InfoErreur ErreurCourante() {
    // Of use only while an exception is being handled; elsewhere there is none and the result is a
    // default InfoErreur.
    return InfoDe(std::current_exception());
}

namespace {

struct Log {
    QFile file;
    bool numbered = false; // a handle is taken (it may have failed to open)
    // When true, EcritLog opens the file for a line and closes it again after it.
    bool append = false;
};

Log& log() {
    static Log l;
    return l;
}

// The log lies in a folder other programs and stations write in: a link, a pipe or another name
// of a file (the show's, perhaps) under its name is neither followed nor written.
bool openLog(Log& l, QIODevice::OpenMode mode) {
    // A QFile must be closed before its name is changed.
    if (l.file.isOpen()) l.file.close();
    l.file.setFileName(NomFichierLog);
    // Set before any failure can return. In append mode, the line that follows a failed open is
    // not written but clears the flag, and the one after it tries again.
    l.numbered = true;
    if (NomFichierLog.isEmpty()) return false;
    const QByteArray name = QFile::encodeName(NomFichierLog);
    sidefile::Options options;
    options.mode = 0666;
    sidefile::Found found = sidefile::Found::Missing;
    const int fd = sidefile::Open(name, options, &found);
    if (fd < 0) {
        if (found == sidefile::Found::Other)
            sidefile::Tell(name, "le journal du programme n'y est pas écrit");
        return false;
    }
    // Several stations add to one log: each line goes at its end, whoever wrote last.
    if ((mode & QIODevice::Truncate) ? ::ftruncate(fd, 0) != 0 : ::fcntl(fd, F_SETFL, O_APPEND) != 0) {
        ::close(fd);
        return false;
    }
    // The QFile now owns the descriptor and closes it; the failure above had to close it by hand.
    return l.file.open(fd, mode, QFileDevice::AutoCloseHandle);
}

QString stamp() {
    const QLocale loc = QLocale::system();
    return loc.toString(QDate::currentDate(), QLocale::ShortFormat) + QStringLiteral(" - ") +
           QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

void OuvreLog(bool Ajout) {
    Log& l = log();
    l.append = Ajout;
    const auto mode =
        Ajout ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate);
    if (openLog(l, mode)) return;
    // An existing folder means that the file itself could not be opened (75); otherwise the path
    // is at fault (76). The box only informs: the program goes on, and lines are skipped while the
    // file is not open.
    const bool folder = QFileInfo(QFileInfo(NomFichierLog).absolutePath()).isDir();
    const int number = folder ? 75 : 76;
    const QString description =
        folder ? QStringLiteral("Erreur d'accès au chemin/fichier") : QStringLiteral("Chemin introuvable");
    ui::dialogs().MsgBox(QStringLiteral("Erreur N° %1\n%2\nFileEspion=%3\nNum_File_Log=1")
                             .arg(number)
                             .arg(description, NomFichierLog),
                         ui::vbCritical, QStringLiteral("Ouverture_fichier_Log"));
}

void EcritLog(const QString& texte) {
    Log& l = log();
    if (l.append && !l.numbered) openLog(l, QIODevice::WriteOnly | QIODevice::Append);
    if (l.numbered && l.file.isOpen()) {
        l.file.write((stamp() + QLatin1Char('\t') + texte + QStringLiteral("\r\n")).toUtf8());
        // Hands the line to the system at once, so that it is not lost in the buffer if the
        // program ends abruptly.
        l.file.flush();
    }
    // Closing after each line leaves the file free between two lines; clearing the flag makes the
    // next call reopen it.
    if (l.append) {
        l.file.close();
        l.numbered = false;
    }
}

void FermeLog() {
    Log& l = log();
    // The append mode is left as it was: a later line reopens the file in that mode, and is
    // dropped in the other.
    l.file.close();
    l.numbered = false;
}

bool LogEnAjout() {
    return log().append;
}

int GestionErreur(const InfoErreur& err, const QString& titre, const QString& extra, bool ask) {
    // Logged before the box opens, so the error is on record even if the box is never answered.
    EcritLog(titre + QStringLiteral(" Erreur N° ") + QString::number(err.Number) + QLatin1Char(' ') +
             err.Description + QLatin1Char(' ') + err.Source + QLatin1Char(' ') + extra);
    const QString text = QStringLiteral("Erreur N° ") + QString::number(err.Number) + QLatin1Char('\n') +
                         err.Description + QLatin1Char('\n') + err.Source + QLatin1Char('\n') + extra;
    if (!ask) {
        ui::dialogs().ErrorBox(text, titre, false);
        return 0;
    }
    const int answer = ui::dialogs().ErrorBox(text, titre, true);
    switch (answer) {
    case ui::vbAbort:
        EcritLog(QStringLiteral("Reponse Abort"));
        break;
    case ui::vbRetry:
        EcritLog(QStringLiteral("Reponse Retry"));
        break;
    case ui::vbIgnore:
        EcritLog(QStringLiteral("Reponse Ignore"));
        break;
    default:
        EcritLog(QStringLiteral("Reponse ?=") + QString::number(answer));
        break;
    }
    return answer;
}

int GestionErreur(const QString& titre, const QString& extra, bool ask) {
    // To be called from a catch block, where ErreurCourante still finds the exception.
    return GestionErreur(ErreurCourante(), titre, extra, ask);
}

Demande DemandeGestionErreur(const QString& titre, const QString& extra) {
    return [titre, extra](const InfoErreur& e) { return GestionErreur(e, titre, extra, true); };
}

Demande DemandeBoite(const QString& titre, const QString& prefixe) {
    return [titre, prefixe](const InfoErreur& e) {
        // Unlike GestionErreur, this box writes nothing to the log and leaves out the source.
        return ui::dialogs().MsgBox(prefixe + QString::number(e.Number) + QLatin1Char('\n') + e.Description,
                                    ui::vbAbortRetryIgnore + ui::vbQuestion, titre);
    };
}

bool Etapes(const QString& titre, const std::vector<Etape>& etapes, const Demande& demande) {
    // An empty handler is replaced by the one that logs and shows the error box.
    const Demande ask = demande ? demande : DemandeGestionErreur(titre);
    std::size_t i = 0;
    while (i < etapes.size()) {
        InfoErreur err;
        try {
            etapes[i]();
            // Moves on only once the step has returned, so Retry runs the same step again from its
            // beginning: a step must bear being run twice.
            ++i;
            continue;
        } catch (...) {
            err = ErreurCourante();
        }
        // Asked outside the catch block, with err as a copy; an exception thrown by the handler
        // itself leaves Etapes.
        Reponse = ask(err);
        if (Reponse == ui::vbRetry) continue;
        if (Reponse == ui::vbIgnore) {
            ++i;
            continue;
        }
        // Abort, or any answer other than Retry and Ignore, stops here: the steps left are not
        // run, and those done are not undone.
        return false;
    }
    // Also reached with an empty list or after ignored errors: if the second of three steps fails
    // and is ignored, the third runs and the result is still true.
    return true;
}

} // namespace ModGestionErr
