#pragma once
// The exchange files of the veterinary services' addresses: the XML export "ExportDSV.XML" and the
// three imports (XML, ";"-separated and fixed-length lines of 197 characters). Files from peers
// are untrusted: the XML file is refused over 16 MB, else read by the reader of untrusted XML
// files (core/common/lecturexml.h: no DTD, no entity other than the predefined ones, a nesting of
// 64 levels at most, bytes valid in its encoding), each element written as it is read, and a
// refused file imports nothing; the text files are read as Windows-1252, line by line (CR LF or
// LF). Memory stays that of one line or element whatever the file. A line or an element whose
// value does not fit its field, or a line holding a NUL character, is listed as rejected and the
// import goes on; the list holds the first hundred, then the count of the others, and goes to
// the log. Each import is one transaction: a failure of the database leaves nothing
// half-imported.
#include "platform/dao/dao.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace VolyraVeterinary {

// The default address of a service without mail: the prefix (INI key "PrefixeMailDSV", default
// "ddpp"), the code, "@" and the domain (INI key "DomaineMailDSV", default
// "agriculture.gouv.fr").
QString AdresseParDefaut(const QString& codeDep);
// The recipient of the export: INI key "MailSupport", as the main window's mail to support.
QString AdresseSupport();

// The date as the exchange file carries it: the station's short date, its year in four digits.
QString DateEchange(const QDate& d);
QDate LitDateEchange(const QString& texte);

// Every service as a DSV element of the root SerVet (attribute VersionVolyra), written whole to
// `chemin` (a temporary file put in place). Throws on a write failure.
void ExportXML(dao::Database& db, const QString& chemin, const QString& version);

// The archive `zip` holding the export `xml` under its bare name (a file left there goes
// first); false with the reason in `erreur`.
bool ArchiveExport(const QString& xml, const QString& zip, QString& erreur);
// The mail of the archive to `destinataire` added to the mail order ("Envoi ExportDSV.XML : " and
// the association; the installation's description as text; the archive deleted once sent) and
// handed to the mail program without waiting; false when it could not be handed over.
bool CommandeExport(const QString& expediteur, const QString& destinataire, const QString& association,
                    const QString& texte, const QString& zip);

// Rejected lines or elements listed at most.
constexpr int RejetsListes = 100;

struct ResultatImport {
    int services = 0;      // services added or changed
    QString rejets;        // the first lines or elements left out, each ending with CR LF, then
                           // the count of the others
    long long rejetes = 0; // lines or elements left out, all of them
    QString refus;         // the whole file refused (why), nothing imported
};

// Progress of a text import: bytes read, file size.
using Avance = std::function<void(qint64 lus, qint64 taille)>;

ResultatImport ImportXML(dao::Database& db, const QString& chemin);
ResultatImport ImportCSV(dao::Database& db, const QString& chemin, const QDate& jour,
                         const Avance& avance = {});
ResultatImport ImportFixe(dao::Database& db, const QString& chemin, const QDate& jour,
                          const Avance& avance = {});

// Which reader a chosen file goes to, by the end of its name: "XML", "CSV", anything else.
enum class Format { Xml, Csv, Fixe };
Format FormatDe(const QString& chemin);

} // namespace VolyraVeterinary
