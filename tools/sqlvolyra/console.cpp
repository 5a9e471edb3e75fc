#include "tools/sqlvolyra/console.h"

#include "core/common/baseregistre.h"
#include "core/common/fonction.h"
#include "platform/crypto/ansi.h"
#include "platform/error/runerror.h"
#include "platform/shell/shell.h"
#include "platform/sidefile/sidefile.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstring>

namespace sqlvolyra {

namespace {
const QString CRLF = QStringLiteral("\r\n");
const QString Aucun = QStringLiteral("AUCUN");

QString Identifiant(const QString& nom) {
    QString n = nom;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}
} // namespace

QString DossierJob() {
    const shell::Version v = shell::ProgramVersion();
    const QStringList cles = {QStringLiteral("SOFTWARE\\Volyra%1.%2").arg(v.Major).arg(v.Minor),
                              QStringLiteral("SOFTWARE\\Volyra4.6"), QStringLiteral("SOFTWARE\\Volyra4.5"),
                              QStringLiteral("SOFTWARE\\Volyra4")};
    for (const QString& cle : cles) {
        const QString dossier =
            BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, cle, QStringLiteral("DossierJob"), Aucun);
        if (dossier != Aucun) return ModFonction::AjouteBackslash(dossier);
    }
    return ModFonction::AjouteBackslash(shell::ProgramFolder());
}

QString FichierIniConsole(const QStringList& arguments, const QString& dossierJob) {
    const QString argument = arguments.join(QLatin1Char(' '));
    if (!argument.isEmpty() && ModFonction::DossierExiste(argument))
        return ModFonction::AjouteBackslash(argument) + QStringLiteral("VOLYRA.INI");
    return ModFonction::AjouteBackslash(dossierJob) + QStringLiteral("VOLYRA.INI");
}

void EnregistrePgm() {
    const QString cle = QStringLiteral("Software\\Varko\\SQLVolyra");
    if (BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, cle, QStringLiteral("Pgm"), Aucun) != Aucun) return;
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, cle, QStringLiteral("Pgm"),
                                       ModFonction::AjouteBackslash(shell::ProgramFolder()) +
                                           QStringLiteral("SQLVolyra.Exe"));
}

namespace {
// Where the comment that starts at i ends (past its last character), or -1 when none starts
// there: "--" up to the end of its line (the line break stays), "/*" up to "*/" or the end of
// the text, as SQLite reads them.
qsizetype FinCommentaire(const QString& texte, qsizetype i) {
    if (i + 1 >= texte.size()) return -1;
    if (texte[i] == QLatin1Char('-') && texte[i + 1] == QLatin1Char('-')) {
        const qsizetype n = texte.indexOf(QLatin1Char('\n'), i + 2);
        return n < 0 ? texte.size() : n;
    }
    if (texte[i] == QLatin1Char('/') && texte[i + 1] == QLatin1Char('*')) {
        const qsizetype n = texte.indexOf(QStringLiteral("*/"), i + 2);
        return n < 0 ? texte.size() : n + 2;
    }
    return -1;
}

bool Blanc(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

// The statement without the blanks and comments in front of it.
QString SansCommentaireEnTete(const QString& instruction) {
    qsizetype i = 0;
    while (i < instruction.size()) {
        if (Blanc(instruction[i])) {
            ++i;
            continue;
        }
        const qsizetype fin = FinCommentaire(instruction, i);
        if (fin < 0) break;
        i = fin;
    }
    return instruction.mid(i);
}
} // namespace

QStringList DecoupeInstructions(const QString& texte) {
    QStringList segments;
    QString courant;
    // Only what will run is kept: a text of nothing but ";" or of short pieces costs no memory
    // beyond its own, however long it is.
    const auto coupe = [&] {
        if (AExecuter(courant)) segments << courant;
        courant.clear();
    };
    QChar fin; // the character that closes the literal in progress, or none
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        if (!fin.isNull()) {
            // A doubled quote inside a literal closes and reopens it: the same rule holds.
            if (c == fin) fin = QChar();
        } else if (const qsizetype finCommentaire = FinCommentaire(texte, i); finCommentaire >= 0) {
            // A quote or a ";" inside a comment neither opens a literal nor cuts the text.
            courant += QStringView(texte).mid(i, finCommentaire - i);
            i = finCommentaire - 1;
            continue;
        } else if (c == QLatin1Char(';')) {
            coupe();
            continue;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            fin = c;
        } else if (c == QLatin1Char('[')) {
            fin = QLatin1Char(']');
        }
        courant += c;
    }
    coupe();
    return segments;
}

QString Nettoie(const QString& segment) {
    qsizetype debut = 0, fin = segment.size();
    while (debut < fin && Blanc(segment[debut])) ++debut;
    while (fin > debut && Blanc(segment[fin - 1])) --fin;
    return segment.mid(debut, fin - debut);
}

bool AExecuter(const QString& instruction) {
    // Comments in front count for nothing: a segment that is only a comment has nothing to run.
    return Nettoie(SansCommentaireEnTete(instruction)).size() > 10;
}

QString Genre(const QString& instruction) {
    // The kind is the statement's, not that of a comment in front of it.
    return SansCommentaireEnTete(instruction).left(6).toUpper();
}

int ExecuteInstruction(dao::Database& db, const QString& instruction) {
    return db.Execute(instruction, {}, dao::dbFailOnError);
}

QString QuestionSuppression(const QString& instruction) {
    return QStringLiteral("Voulez vous vraiment supprimer des enregistrements") + CRLF + instruction;
}

QString MessageFinExecution(const QString& instruction, int lignes) {
    return QStringLiteral("Fin execution Requête") + CRLF + instruction + CRLF +
           QStringLiteral("Nombre de lignes concernées : ") + QString::number(lignes);
}

QString MessageErreurExecution(const QString& segment) {
    return QStringLiteral("Erreur exécution requête") + CRLF + segment;
}

QString MessageDecoupeImpossible() {
    return QStringLiteral("Mémoire insuffisante pour découper le texte en requêtes : aucune requête n'a été "
                          "exécutée.");
}

std::vector<Objet> Tables(const dao::Database& db) {
    std::vector<Objet> out;
    const std::vector<dao::TableDef> defs = db.TableDefs();
    for (int i = 0; i < static_cast<int>(defs.size()); ++i)
        if (defs[i].Attributes == 0) out.push_back({defs[i].Name, i});
    return out;
}

std::vector<Objet> Requetes(dao::Database& db) {
    std::vector<Objet> out;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY rowid"),
                         dao::dbOpenSnapshot);
    for (int i = 0; !rs.Eof(); ++i, rs.MoveNext()) out.push_back({rs.Value(0).toString(), i});
    return out;
}

QString TexteRequete(dao::Database& db, const QString& nom) {
    const QString sql =
        db.Scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?"), {nom})
            .toString();
    // The query itself, without the statement that saved it.
    static const QRegularExpression tete(
        QStringLiteral("^\\s*CREATE\\s+(TEMP\\w*\\s+)?VIEW\\s+.*?\\s+AS\\s+"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString texte = sql;
    texte.remove(tete);
    return texte;
}

QStringList Champs(const dao::Database& db, const QString& table) {
    QStringList out;
    for (const dao::Field& f : db.GetTableDef(table).Fields) out << f.Name;
    return out;
}

long NombreLignes(dao::Database& db, const QString& table) {
    return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + Identifiant(table)).toLongLong();
}

QString SelectTable(const QString& table) {
    return QStringLiteral("Select ") + table + QStringLiteral(".* From ") + table + QLatin1Char(';');
}

QString NomFichierRequete(const QString& nom) {
    if (nom.right(4).toUpper() == QLatin1String(".REQ")) return nom;
    return nom + QStringLiteral(".Req");
}

namespace {

QString Octets(qint64 n) {
    return QLocale(QLocale::French, QLocale::France).toString(n);
}

// `enregistre`: the size of the file the console would write, -1 when the file was not read to
// its end.
QString messageTropGrand(const QString& chemin, qint64 taille, qint64 enregistre) {
    return QStringLiteral(
               "Le fichier de requête %1 fait %2 octets ; sans ses lignes vides et en lignes CR LF, "
               "comme la console l'enregistre, il ")
               .arg(chemin, Octets(taille)) +
           (enregistre < 0 ? QString() : QStringLiteral("ferait %1 octets : il ").arg(Octets(enregistre))) +
           QStringLiteral("dépasse %1 octets (4 Mo), le plus que la console ouvre. Il n'a pas été ouvert.")
               .arg(Octets(TailleMaxFichierRequete));
}

} // namespace

QString LitFichierRequete(const QString& chemin) {
    QFile f(shell::ResolveCase(chemin));
    // A regular file only: neither a pipe, which would hold the console, nor the show under another name.
    if (!sidefile::OpenToRead(f)) throw RunError(53, QStringLiteral("Fichier introuvable : ") + chemin);
    // Line by line, in pieces: a file of empty lines costs nothing beyond the text it keeps, and
    // no more than the box takes is ever kept. Past that the file is only counted, so that the
    // refusal names the size the console would write.
    QByteArray texte; // the lines kept, in the file's bytes, joined by CR LF
    QByteArray ligne; // the line being read, while the text is kept
    bool trop = false;
    qint64 lignes = 0;  // the lines ended so far, as the console writes them joined by CR LF
    qint64 enCours = 0; // the bytes of the line being read
    bool finCr = false; // and whether its last byte is a CR, which goes with the LF after it
    // The size of the file the console would write: the line in progress joined by CR LF, without
    // the CR of its end, and the CR LF that ends the file.
    const auto enregistre = [&] {
        const qint64 l = enCours - (finCr ? 1 : 0);
        return lignes + (l > 0 ? (lignes == 0 ? 0 : 2) + l : 0) + 2;
    };
    const auto finDeLigne = [&] {
        const qint64 l = enCours - (finCr ? 1 : 0);
        if (l > 0) {
            lignes += (lignes == 0 ? 0 : 2) + l;
            if (!trop) {
                ligne.truncate(l);
                if (!texte.isEmpty()) texte += "\r\n";
                texte += ligne;
            }
        }
        ligne.truncate(0);
        enCours = 0;
        finCr = false;
    };
    char morceau[65536];
    qint64 luTotal = 0;
    bool auBout = true;
    for (;;) {
        const qint64 lus = f.read(morceau, sizeof morceau);
        if (lus < 0)
            throw RunError(57, QStringLiteral("Erreur d'entrée/sortie : ") + chemin + CRLF + f.errorString());
        if (lus == 0) break;
        luTotal += lus;
        for (const char *p = morceau, *fin = morceau + lus; p < fin;) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(fin - p)));
            const char* bout = nl ? nl : fin;
            if (bout > p) {
                enCours += bout - p;
                finCr = bout[-1] == '\r';
                if (!trop) ligne.append(p, bout - p);
            }
            if (!nl) break;
            finDeLigne();
            p = nl + 1;
        }
        if (!trop && enregistre() > TailleMaxFichierRequete) {
            trop = true;
            texte = QByteArray();
            ligne = QByteArray();
        }
        // A file of about the bound's size is counted to its end; a larger one is not read on, its
        // own size being past the bound already.
        if (trop && luTotal > 2 * TailleMaxFichierRequete) {
            auBout = false;
            break;
        }
    }
    if (auBout) finDeLigne();
    if (trop || enregistre() > TailleMaxFichierRequete)
        throw RequeteTropGrande(runerror::OutOfMemory,
                                messageTropGrand(chemin, f.size(), auBout ? enregistre() : -1));
    return ansi::ToUnicode(texte);
}

QString TexteDuChamp(const QString& texte) {
    QString out;
    out.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i)
        if (texte[i] != QLatin1Char('\r') || i + 1 == texte.size() || texte[i + 1] != QLatin1Char('\n'))
            out += texte[i];
    return out;
}

QString TexteSaisi(const QString& brut) {
    QString out = brut;
    for (QChar& c : out)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    return out;
}

bool EcritFichierRequete(const QString& chemin, const QString& texte, QString& erreur) {
    if (!ansi::IsRepresentable(texte)) {
        erreur = QStringLiteral(
            "La requête contient des caractères que le fichier de requête ne peut pas garder : "
            "elle n'a pas été enregistrée.");
        return false;
    }
    const QByteArray octets = ansi::FromUnicode(texte + CRLF);
    if (octets.size() > TailleMaxFichierRequete) {
        erreur =
            QStringLiteral("La requête ferait un fichier de %1 octets : la console n'ouvre pas de fichier de "
                           "requête de plus de %2 octets (4 Mo). Elle n'a pas été enregistrée.")
                .arg(Octets(octets.size()), Octets(TailleMaxFichierRequete));
        return false;
    }
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(octets) < 0 || !f.commit()) {
        erreur = QStringLiteral("Impossible d'écrire le fichier ") + chemin + CRLF + f.errorString();
        return false;
    }
    return true;
}

Resultat LitResultat(dao::Database& db, const QString& instruction) {
    Resultat r;
    dao::Recordset rs = db.OpenRecordset(instruction);
    for (const dao::Field& f : rs.Fields()) {
        r.noms << f.Name;
        r.types.push_back(f.Type);
    }
    const int n = rs.FieldCount();
    while (!rs.Eof()) {
        QVariantList ligne;
        ligne.reserve(n);
        for (int i = 0; i < n; ++i) ligne << rs.Value(i);
        r.lignes.push_back(std::move(ligne));
        rs.MoveNext();
    }
    return r;
}

QString TexteCellule(const QVariant& valeur) {
    if (valeur.isNull() || !valeur.isValid()) return QStringLiteral("NULL");
    return ModFonction::CStr(valeur);
}

} // namespace sqlvolyra
