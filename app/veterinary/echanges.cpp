#include "app/veterinary/echanges.h"

#include "core/app/saisie.h"
#include "core/common/apiini.h"
#include "core/common/gestionerr.h"
#include "core/common/lecturexml.h"
#include "core/common/postrunner.h"
#include "libs/squeezer/zipcls.h"
#include "platform/crypto/ansi.h"
#include "platform/sidefile/replace.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QXmlStreamWriter>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace VolyraVeterinary {

namespace {

// No address file of the services comes near this (a hundred services take some 30 KB).
constexpr qint64 TailleMaxXml = qint64(16) << 20;
constexpr qint64 LongueurMaxLigne = 4096; // a line of a text file; longer ones are rejected
const QString CRLF = QStringLiteral("\r\n");

// Attributes of a DSV element, in the order of the table.
const char* const Attributs[] = {"Nom",  "Dep", "Adr1", "Adr2", "Adr3",    "Cdp", "Ville",
                                 "Pays", "Ind", "Tel",  "Fax",  "DtModif", "Mail"};

// The fields one import line writes: name and value, in order.
using Valeurs = std::vector<std::pair<QString, QVariant>>;

// A line or element left out: listed among the first ones, else only counted.
void Rejette(ResultatImport& r, const QString& entree) {
    if (++r.rejetes <= RejetsListes) r.rejets += entree + CRLF;
}

// The end of the list, once the import is over: the count of those not listed; the list goes to
// the log. `autres` and `toutes` say "(%1 autres … non listé(e)s)" and "%1 … rejeté(e)s".
void FinRejets(ResultatImport& r, const QString& chemin, const QString& autres, const QString& toutes) {
    if (r.rejetes == 0) return;
    if (r.rejetes > RejetsListes) r.rejets += autres.arg(r.rejetes - RejetsListes) + CRLF;
    ModGestionErr::EcritLog(QStringLiteral("Importation DSV ") + chemin + QStringLiteral(" : ") +
                            toutes.arg(r.rejetes) + CRLF + r.rejets);
}

// Writes a service row, added when its code is new; the sizes of SerVet's text fields checked
// first, so that a value that does not fit is a rejected line rather than a failed import.
class Ecrivain {
public:
    explicit Ecrivain(dao::Database& db) : db_(db), def_(db.GetTableDef(QStringLiteral("SerVet"))) {}

    bool Existe(const QString& code) {
        return !db_.Scalar(QStringLiteral("SELECT 1 FROM SerVet WHERE CodeDep = ?"), {code}).isNull();
    }
    QVariant DtModif(const QString& code) {
        return db_.Scalar(QStringLiteral("SELECT DtModif FROM SerVet WHERE CodeDep = ?"), {code});
    }
    // The reason a value does not fit, or "".
    QString Refus(const QString& code, const Valeurs& v) const {
        Valeurs tout = v;
        tout.emplace_back(QStringLiteral("CodeDep"), code);
        for (const auto& [nom, valeur] : tout) {
            const dao::Field* f = def_.field(nom);
            if (!f || f->Type != dao::dbText || valeur.isNull()) continue;
            const QString t = valeur.toString();
            if (f->Size > 0 && t.size() > f->Size)
                return QStringLiteral("Valeur trop longue pour ") + nom +
                       QStringLiteral(" (%1 caractères maximum) ").arg(f->Size);
            if (t.isEmpty() && !f->AllowZeroLength)
                return QStringLiteral("Valeur obligatoire pour ") + nom + QLatin1Char(' ');
        }
        return {};
    }
    void Ecrit(const QString& code, const Valeurs& v, bool nouveau) {
        QStringList noms;
        QVariantList valeurs;
        for (const auto& [nom, valeur] : v) {
            noms << nom;
            valeurs << valeur;
        }
        valeurs << code;
        if (nouveau) {
            QStringList marques(noms.size() + 1, QStringLiteral("?"));
            db_.Execute(QStringLiteral("INSERT INTO SerVet (") + noms.join(QStringLiteral(", ")) +
                            QStringLiteral(", CodeDep) VALUES (") + marques.join(QStringLiteral(", ")) +
                            QLatin1Char(')'),
                        valeurs, dao::dbFailOnError);
        } else {
            for (QString& n : noms) n += QStringLiteral(" = ?");
            db_.Execute(QStringLiteral("UPDATE SerVet SET ") + noms.join(QStringLiteral(", ")) +
                            QStringLiteral(" WHERE CodeDep = ?"),
                        valeurs, dao::dbFailOnError);
        }
    }

    // Writes the service when its values fit, else lists it as rejected (`avant` and `apres` frame
    // the reason in the list).
    void Importe(ResultatImport& r, const QString& code, const Valeurs& v, bool nouveau, const QString& avant,
                 const QString& apres) {
        if (const QString refus = Refus(code, v); !refus.isEmpty()) {
            Rejette(r, avant + refus + apres);
            return;
        }
        Ecrit(code, v, nouveau);
        ++r.services;
    }

private:
    dao::Database& db_;
    dao::TableDef def_;
};

QDateTime jourSeul(const QDate& d) {
    return QDateTime(d, QTime(0, 0));
}

// The digits of a phone field as typed, in order (blanks and separators dropped, leading zeros
// kept); "0" when there is none.
QString chiffres(const QString& t) {
    QString out;
    for (const QChar c : t)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
    return out.isEmpty() ? QStringLiteral("0") : out;
}

// The lines of a peer's text file, Windows-1252, each without its CR LF (or LF), read one at a
// time; a line longer than the bound is handed over cut, with `tropLongue`.
bool parcourtLignes(const QString& chemin, const Avance& avance,
                    const std::function<void(const QString& ligne, bool tropLongue)>& ligne, QString& refus) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) {
        refus = QStringLiteral("Le fichier ") + chemin + QStringLiteral(" ne peut pas être lu : ") +
                f.errorString();
        return false;
    }
    const qint64 taille = f.size();
    qint64 lus = 0;
    while (!f.atEnd()) {
        QByteArray b = f.readLine(LongueurMaxLigne + 2);
        lus += b.size();
        bool tropLongue = false;
        if (!b.endsWith('\n') && !f.atEnd()) {
            tropLongue = true;
            // The rest of the line is skipped piece by piece.
            while (!f.atEnd()) {
                const QByteArray reste = f.readLine(LongueurMaxLigne + 2);
                lus += reste.size();
                if (reste.endsWith('\n')) break;
            }
        }
        if (b.endsWith('\n')) b.chop(1);
        if (b.endsWith('\r')) b.chop(1);
        ligne(ansi::ToUnicode(b), tropLongue);
        if (avance) avance(lus, taille);
    }
    return true;
}

} // namespace

QString AdresseParDefaut(const QString& codeDep) {
    return APIINI::GetINIString(QStringLiteral("PrefixeMailDSV"), QStringLiteral("ddpp")).trimmed() +
           codeDep + QLatin1Char('@') +
           APIINI::GetINIString(QStringLiteral("DomaineMailDSV"), QStringLiteral("agriculture.gouv.fr"))
               .trimmed();
}

QString AdresseSupport() {
    return APIINI::GetINIString(QStringLiteral("MailSupport"), QString()).trimmed();
}

namespace {
QString formatDate() {
    QString f = QLocale().dateFormat(QLocale::ShortFormat);
    if (!f.contains(QStringLiteral("yyyy"))) f.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return f;
}
} // namespace

QString DateEchange(const QDate& d) {
    return QLocale().toString(d, formatDate());
}

QDate LitDateEchange(const QString& texte) {
    const QString t = texte.trimmed();
    for (const QString& f : {formatDate(), QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy")}) {
        const QDate d = QLocale().toDate(t, f);
        if (d.isValid()) return d;
    }
    return QDate::fromString(t.left(10), Qt::ISODate);
}

Format FormatDe(const QString& chemin) {
    const QString fin = chemin.right(3).toUpper();
    if (fin == QLatin1String("XML")) return Format::Xml;
    if (fin == QLatin1String("CSV")) return Format::Csv;
    return Format::Fixe;
}

void ExportXML(dao::Database& db, const QString& chemin, const QString& version) {
    // A stream writer, not the DOM: the DOM keeps attributes in a hash and would write them in
    // another order at each run.
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartElement(QStringLiteral("SerVet"));
    w.writeAttribute(QStringLiteral("VersionVolyra"), version);
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Nom, CodeDep, Adr1, Adr2, Adr3, CdP, Ville, "
                                                        "Pays, Ind, Tel, Fax, DtModif, Mail FROM SerVet "
                                                        "ORDER BY CodeDep"),
                                         dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        w.writeStartElement(QStringLiteral("DSV"));
        for (int i = 0; i < 13; ++i) {
            const QVariant v = rs.Value(i);
            w.writeAttribute(QString::fromLatin1(Attributs[i]),
                             i == 11 ? (v.isNull() ? QString() : DateEchange(v.toDate())) : v.toString());
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    // The declaration with the version alone; the file is UTF-8.
    xml = QByteArrayLiteral("<?xml version=\"1.0\"?>\n") + xml.trimmed() + '\n';
    // The job folder is open to every station: a link under the name is replaced, never written
    // through.
    sidefile::Replacement f(QFile::encodeName(chemin));
    if (!f.Open() || !f.Write(xml) || !f.Commit())
        throw std::runtime_error((QStringLiteral("Le fichier ") + chemin +
                                  QStringLiteral(" n'a pas pu être écrit : ") +
                                  QString::fromLocal8Bit(std::strerror(errno)))
                                     .toStdString());
}

bool ArchiveExport(const QString& xml, const QString& zip, QString& erreur) {
    if (QFileInfo::exists(zip)) {
        ModGestionErr::EcritLog(QStringLiteral("Supprime fichier Zip Existant"));
        QFile::remove(zip);
    }
    ModGestionErr::EcritLog(QStringLiteral("ZIP fichier"));
    Squeezer::ZIPcls z;
    const bool ok = z.LoadZip() && z.AddFile(xml, Squeezer::WithoutPath, false) && z.CrtZip(zip, true);
    if (!ok) erreur = z.MsgErreur;
    return ok;
}

bool CommandeExport(const QString& expediteur, const QString& destinataire, const QString& association,
                    const QString& texte, const QString& zip) {
    ModPostRunner2::AjouteMail(expediteur, destinataire,
                               QStringLiteral("Envoi ExportDSV.XML : ") + association, texte, 0, zip,
                               QString(), false, false, true);
    ModPostRunner2::SansAttente = 1;
    return ModPostRunner2::CallPostRunner();
}

ResultatImport ImportXML(dao::Database& db, const QString& chemin) {
    ResultatImport r;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) {
        r.refus = QStringLiteral("Le fichier ") + chemin + QStringLiteral(" ne peut pas être lu : ") +
                  f.errorString();
        return r;
    }
    if (f.size() > TailleMaxXml) {
        r.refus = QStringLiteral("Le fichier ") + chemin +
                  QStringLiteral(" est trop volumineux pour un fichier DSV");
        return r;
    }
    // Each element written as it is read, in one transaction kept only when the whole file is
    // read: a refused file imports nothing.
    Ecrivain ecrivain(db);
    dao::Transaction t(db, true);
    const auto importe = [&](const QXmlStreamAttributes& a) {
        const auto attribut = [&](const char* nom, const QString& defaut = QString()) {
            const QString n = QString::fromLatin1(nom);
            if (!a.hasAttribute(n)) {
                ModGestionErr::EcritLog(QStringLiteral("Erreur LectureAttribut pour ") + n);
                return defaut;
            }
            return a.value(n).toString();
        };
        const QString code = attribut("Dep");
        QString texteDate = attribut("DtModif", QStringLiteral("01/01/2020"));
        // An empty date reads as the default, as a missing one does.
        const QDate date = texteDate.trimmed().isEmpty() ? QDate(2020, 1, 1) : LitDateEchange(texteDate);
        const QString repere = QStringLiteral("DSV ") + code + QLatin1Char(' ');
        if (!date.isValid()) {
            Rejette(r, repere + QStringLiteral("Date invalide ") + texteDate);
            return;
        }
        const bool nouveau = !ecrivain.Existe(code);
        if (!nouveau) {
            const QVariant stocke = ecrivain.DtModif(code);
            if (stocke.isNull() || date <= stocke.toDate()) return;
        }
        Valeurs v;
        for (const char* n : {"Nom", "Adr1", "Adr2", "Adr3", "Ville", "Pays", "Ind"})
            v.emplace_back(QString::fromLatin1(n), attribut(n));
        v.emplace_back(QStringLiteral("CdP"), attribut("Cdp"));
        v.emplace_back(QStringLiteral("DtModif"), jourSeul(date));
        for (const char* n : {"Tel", "Fax"}) {
            const QString tel = attribut(n);
            if (ModVOLYRA::EstNumerique(tel)) v.emplace_back(QString::fromLatin1(n), tel);
        }
        const QString mail = attribut("Mail");
        v.emplace_back(QStringLiteral("Mail"), mail.isEmpty() ? AdresseParDefaut(code) : mail);
        ecrivain.Importe(r, code, v, nouveau, repere, QString());
    };
    ModLectureXml::ElementsXml dsv;
    dsv.nom = QStringLiteral("DSV");
    const ModLectureXml::LectureXml lecture = ModLectureXml::ParcourtElements(
        f, dsv, [&](const ModLectureXml::ElementXml& e) { importe(e.attributs); });
    if (!lecture.raison.isEmpty()) {
        r = ResultatImport();
        r.refus =
            QStringLiteral("Le fichier ") + chemin +
            (lecture.ligne > 0 ? QStringLiteral(" n'est pas un fichier XML valide (ligne %1, colonne %2) : ")
                                     .arg(lecture.ligne)
                                     .arg(lecture.colonne)
                               : QStringLiteral(" ne peut pas être lu : ")) +
            lecture.raison;
        ModGestionErr::EcritLog(r.refus);
        return r; // the transaction is rolled back
    }
    ModGestionErr::EcritLog(QStringLiteral("DSV.length=%1").arg(lecture.elements));
    t.Commit();
    FinRejets(r, chemin, QStringLiteral("(%1 autres services non listés)"),
              QStringLiteral("%1 services rejetés"));
    return r;
}

namespace {
// A text import: every line handed to `ligne` inside one transaction, kept only when the file
// was read to its end.
using LectureLigne = std::function<void(Ecrivain&, ResultatImport&, const QString& ligne, bool tropLongue)>;
ResultatImport importeTexte(dao::Database& db, const QString& chemin, const Avance& avance,
                            const LectureLigne& ligne) {
    ResultatImport r;
    Ecrivain ecrivain(db);
    dao::Transaction t(db, true);
    const auto lue = [&](const QString& l, bool tropLongue) {
        // No text field holds a NUL: the line is left out, not the file.
        if (l.contains(QChar(0))) {
            Rejette(r, QStringLiteral("Caractère nul dans la ligne ") +
                           QString(l.left(32)).replace(QChar(0), QStringLiteral("<NUL>")));
            return;
        }
        ligne(ecrivain, r, l, tropLongue);
    };
    if (parcourtLignes(chemin, avance, lue, r.refus)) {
        t.Commit();
        FinRejets(r, chemin, QStringLiteral("(%1 autres lignes non listées)"),
                  QStringLiteral("%1 lignes rejetées"));
    }
    return r;
}
} // namespace

ResultatImport ImportCSV(dao::Database& db, const QString& chemin, const QDate& jour, const Avance& avance) {
    return importeTexte(db, chemin, avance,
                        [&](Ecrivain& ecrivain, ResultatImport& r, const QString& ligne, bool tropLongue) {
                            const QStringList c = ligne.split(QLatin1Char(';'));
                            if (tropLongue || c.size() < 8) {
                                Rejette(r, QStringLiteral("Erreur Nombre de colonne ") + ligne);
                                return;
                            }
                            QString code = c[0];
                            if (code.size() == 1) code.prepend(QLatin1Char('0'));
                            const QStringList adresse = c[3].split(QLatin1Char(','));
                            QString adr1 = adresse[0];
                            QString adr2 = adresse.size() >= 2 ? adresse[1] : QString();
                            const QString adr3 = adresse.size() >= 3 ? adresse[2] : QString();
                            if (adr1.size() > 30) {
                                adr2 = adr1.mid(30) + adr2;
                                adr1 = adr1.left(30);
                            }
                            const Valeurs v{
                                {QStringLiteral("Nom"), c[1].left(30)},
                                {QStringLiteral("Adr1"), adr1},
                                {QStringLiteral("Adr2"), adr2},
                                {QStringLiteral("Adr3"), adr3},
                                {QStringLiteral("CdP"), c[4]},
                                {QStringLiteral("Ville"), c[5]},
                                {QStringLiteral("Tel"), chiffres(c[6])},
                                {QStringLiteral("Fax"), chiffres(c[7])},
                                {QStringLiteral("Mail"), c[2].isEmpty() ? AdresseParDefaut(code) : c[2]},
                                {QStringLiteral("DtModif"), jourSeul(jour)}};
                            ecrivain.Importe(r, code, v, !ecrivain.Existe(code), QString(), ligne);
                        });
}

ResultatImport ImportFixe(dao::Database& db, const QString& chemin, const QDate& jour, const Avance& avance) {
    return importeTexte(
        db, chemin, avance,
        [&](Ecrivain& ecrivain, ResultatImport& r, const QString& ligne, bool tropLongue) {
            if (tropLongue || ligne.size() != 197) {
                Rejette(r, QString::number(ligne.size()) + QLatin1Char(' ') + ligne.left(32));
                return;
            }
            const QString cdp = ligne.mid(92, 5);
            if (!ModVOLYRA::EstNumerique(cdp.trimmed())) {
                Rejette(r, QStringLiteral("Erreur Code postal ") + cdp + ligne.left(32));
                return;
            }
            const QString code = ligne.left(2);
            const bool nouveau = !ecrivain.Existe(code);
            Valeurs v;
            // A new service gets a name and the day's date; an existing one keeps both.
            if (nouveau) {
                v.emplace_back(QStringLiteral("Nom"), QStringLiteral("Dir. des Services Vétérinaires"));
                v.emplace_back(QStringLiteral("DtModif"), jourSeul(jour));
            }
            v.emplace_back(QStringLiteral("CdP"), cdp);
            v.emplace_back(QStringLiteral("Adr1"), ligne.mid(2, 30).trimmed());
            v.emplace_back(QStringLiteral("Adr2"), ligne.mid(32, 30).trimmed());
            v.emplace_back(QStringLiteral("Adr3"), ligne.mid(62, 30).trimmed());
            v.emplace_back(QStringLiteral("Ville"), ligne.mid(97, 30).trimmed());
            for (const auto& [nom, debut] : {std::pair{"Tel", 127}, std::pair{"Fax", 137}}) {
                const QString tel = ligne.mid(debut, 10);
                if (ModVOLYRA::EstNumerique(tel.trimmed())) v.emplace_back(QString::fromLatin1(nom), tel);
            }
            const QString mail = ligne.mid(147, 50).trimmed();
            v.emplace_back(QStringLiteral("Mail"), mail.isEmpty() ? AdresseParDefaut(code) : mail);
            ecrivain.Importe(r, code, v, nouveau, QString(), ligne.left(32));
        });
}

} // namespace VolyraVeterinary
