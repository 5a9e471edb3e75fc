#pragma once
// The files that the registration web site loads: ExportTab.XML (cage types, categories, limits,
// fees, control switches) and ExportAnimaux.XML (races). Each section is one query on the show
// database: one element per row, one attribute per field, so that a new field of the schema
// reaches the site without a change here.
#include "platform/dao/dao.h"

#include <QLocale>
#include <QString>
#include <vector>

class QXmlStreamWriter;

namespace VolyraIO {

// One section: the query and the name of its row element (the container adds "s").
struct SectionExport {
    QString requete;
    QString element;
};
// The six sections of ExportTab.XML and the one of ExportAnimaux.XML, in the order written.
const std::vector<SectionExport>& SectionsExportTab();
const std::vector<SectionExport>& SectionsExportAnimaux();

// "True" or "False", whatever the regional settings.
QString FormatBoolean(bool valeur);
// A field's value as the site reads it: Booleans by FormatBoolean, numbers and dates in the
// exchange locale, texts as stored. Null gives a null text (no attribute).
QString TexteChamp(const QVariant& valeur, int type, const QLocale& locale);

// Writes one section under the element open in `w`: the rows go into a container named element
// + "s", written only when the query returns a row (or directly under the open element without
// container). False, with "Erreur ExportTab …" logged, when the query or a value failed; what
// was written then is to be thrown away.
bool ExportTab(QXmlStreamWriter& w, dao::Database& db, const QString& requete, const QString& element,
               bool avecConteneur, const QLocale& locale);

// ExportTab.XML and ExportAnimaux.XML at `chemin`, replaced whole or left as they were: true
// only when the file was written.
bool Export(dao::Database& db, const QString& chemin);
bool ExportAnimaux(dao::Database& db, const QString& chemin);

} // namespace VolyraIO
