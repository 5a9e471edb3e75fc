#pragma once
#include "platform/dao/dao.h"
#include <QString>
#include <functional>
namespace VolyraIO {
struct ContexteImport {
    dao::Database* db = nullptr;                  // the show database opened at start-up
    std::function<void(const QString&)> ecritLog; // one line into the exchange log
    bool logDetail = false;                       // "Log détaillée"
    bool anomalie = false;                        // raised by the import, read by the button
    QString refus; // why the file was refused whole (French, with its line and column); empty when read
    QString nomFenetre = QStringLiteral("Form1"); // title prefix of the error dialogs
};
// Reads every registration of the XML file into the show database. True when the run reached its end
// (also after ignored failures), false on Abort.
bool ImportInscriptions(ContexteImport& ctx, const QString& cheminXml);
// The question after a refused file: refused, nothing imported, why and where; open the log?
QString QuestionFichierRefuse(const QString& cheminXml, const QString& refus);
} // namespace VolyraIO
