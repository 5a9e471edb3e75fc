#include "tools/volyra_io/exportation.h"

#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "tools/volyra_io/localeechange.h"

#include "platform/sidefile/replace.h"

#include <QFile>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>

namespace VolyraIO {

const std::vector<SectionExport>& SectionsExportTab() {
    static const std::vector<SectionExport> sections = {
        {QStringLiteral("SELECT * FROM TypeCage ORDER BY Type"), QStringLiteral("Type")},
        {QStringLiteral("SELECT * FROM Categorie ORDER BY CodeCat"), QStringLiteral("Cat")},
        {QStringLiteral("SELECT * FROM Cat_TypeCage ORDER BY Cat"), QStringLiteral("CatTypeCage")},
        {QStringLiteral("SELECT * FROM Tables WHERE Pos = 'FR' AND Arg = 'FIXE' ORDER BY Pos, Arg"),
         QStringLiteral("Frais")},
        {QStringLiteral("SELECT * FROM Tables WHERE Pos = 'FR' AND Arg LIKE 'REDUC%' ORDER BY Pos, Arg"),
         QStringLiteral("Reduction")},
        {QStringLiteral("SELECT * FROM Tables WHERE Pos = 'PM' AND Arg LIKE 'Ctrl%' ORDER BY Pos, Arg"),
         QStringLiteral("Controle")},
    };
    return sections;
}

const std::vector<SectionExport>& SectionsExportAnimaux() {
    static const std::vector<SectionExport> sections = {
        {QStringLiteral("SELECT * FROM Animaux ORDER BY CodeAni"), QStringLiteral("Race")}};
    return sections;
}

QString FormatBoolean(bool valeur) {
    return valeur ? QStringLiteral("True") : QStringLiteral("False");
}

QString TexteChamp(const QVariant& valeur, int type, const QLocale& locale) {
    if (valeur.isNull() || !valeur.isValid()) return QString();
    if (type == dao::dbBoolean || valeur.typeId() == QMetaType::Bool) return FormatBoolean(valeur.toBool());
    return ModFonction::CStr(valeur, locale, FormatDateEchange(locale));
}

bool ExportTab(QXmlStreamWriter& w, dao::Database& db, const QString& requete, const QString& element,
               bool avecConteneur, const QLocale& locale) {
    ModGestionErr::EcritLog(QStringLiteral("ExportTab ") + requete + QStringLiteral(" / ") + element);
    try {
        dao::Recordset rs = db.OpenRecordset(requete, dao::dbOpenSnapshot);
        const std::vector<dao::Field> champs = rs.Fields();
        bool conteneurOuvert = false;
        for (; !rs.Eof(); rs.MoveNext()) {
            // An empty container is never written: it starts with its first row.
            if (avecConteneur && !conteneurOuvert) {
                w.writeStartElement(element + QLatin1Char('s'));
                conteneurOuvert = true;
            }
            w.writeStartElement(element);
            for (int i = 0; i < static_cast<int>(champs.size()); ++i) {
                const QVariant v = rs.Value(i);
                if (v.isNull()) continue;
                w.writeAttribute(champs[i].Name,
                                 ModFonction::TexteXml(TexteChamp(v, champs[i].Type, locale)));
            }
            w.writeEndElement();
        }
        if (conteneurOuvert) w.writeEndElement();
        rs.Close();
        return true;
    } catch (...) {
        ModGestionErr::EcritLog(QStringLiteral("Erreur ExportTab ") +
                                ModGestionErr::ErreurCourante().Description);
        return false;
    }
}

namespace {

// The document of the sections in memory, then the file replaced whole: a failing section leaves
// an earlier file as it was, a failing save leaves no partial file. A save refused by the system
// goes to the error dialog (Retry writes again); the result says whether the file was written.
bool EcritExport(dao::Database& db, const QString& chemin, const std::vector<SectionExport>& sections,
                 const QString& titre) {
    const QLocale locale = LocaleEchange();
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(false);
    w.writeStartElement(QStringLiteral("ExportVolyra"));
    for (const SectionExport& s : sections) {
        if (!ExportTab(w, db, s.requete, s.element, true, locale)) {
            ModGestionErr::EcritLog(QStringLiteral("Erreur RetourFonction=False"));
            return false;
        }
    }
    w.writeEndElement();
    // The declaration names no encoding, as the site expects it; the file is UTF-8.
    const QByteArray document = QByteArrayLiteral("<?xml version=\"1.0\"?>") + xml;
    bool ecrit = false;
    ModGestionErr::Etapes(titre, {[&] {
                              // Put in place by a rename over the name: a link there is
                              // replaced, never written through.
                              sidefile::Replacement f(QFile::encodeName(chemin));
                              if (!f.Open() || !f.Write(document) || !f.Commit())
                                  throw ModGestionErr::Erreur(
                                      75, QStringLiteral("Impossible d'écrire ") + chemin +
                                              QStringLiteral(" : ") +
                                              QString::fromLocal8Bit(std::strerror(errno)));
                              ecrit = true;
                          }});
    return ecrit;
}

} // namespace

bool Export(dao::Database& db, const QString& chemin) {
    return EcritExport(db, chemin, SectionsExportTab(), QStringLiteral("Form1.Export"));
}

bool ExportAnimaux(dao::Database& db, const QString& chemin) {
    return EcritExport(db, chemin, SectionsExportAnimaux(), QStringLiteral("Form1.ExportAnimaux"));
}

} // namespace VolyraIO
