#include "bench/programshow.h"

#include "core/app/etat.h"
#include "core/app/tables.h"
#include "schema/create.h"
#include "schema/showdb.h"

namespace bench {

void OpenProgramShow(const QString& path, const ShowSize& size, const std::vector<SettingRow>& settings) {
    dao::Database made = schema::CreateDatabase(path, schema::ShowDatabase());
    FillWithLayer(made, ShowRows(size));
    made.Close();
    ModVOLYRA::Db = dao::DBEngine::OpenDatabase(path);
    ModVOLYRA::RsTables = ModVOLYRA::Db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
    ModVOLYRA::RsTables.SetIndex(QStringLiteral("Clef"));
    for (const SettingRow& s : settings) ModVOLYRA::EcritTables(s.pos, s.arg, s.text, s.number, false);
    ModVOLYRA::NbrDecimal = 2;
}

void CloseProgramShow() {
    ModVOLYRA::RsTables.Close();
    ModVOLYRA::Db.Close();
}

} // namespace bench
