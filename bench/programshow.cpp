/*
 * Puts a show file behind the ModVOLYRA globals that the timed routines read, with its settings
 * rows written. OpenSize holds the cage count of the generated show now open, so runs repeated at
 * one size share one opening; opening by path and closing both set it back to 0.
 */
#include "bench/programshow.h"

#include "bench/showmain.h"
#include "core/app/etat.h"
#include "core/app/tables.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"

namespace bench {

namespace {
int OpenSize = 0;
}

void OpenProgramShowOf(int cages, const std::vector<SettingRow>& settings) {
    // An unchanged size returns here without writing `settings` again: calls for 1000, 1000 and
    // 5000 cages open two shows.
    if (OpenSize == cages) return;
    CloseProgramShow();
    OpenProgramShow(CopyOfShow(cages, QStringLiteral("program%1.mdb").arg(cages)), settings);
    OpenSize = cages;
}

void OpenProgramShow(const QString& path, const std::vector<SettingRow>& settings) {
    OpenSize = 0;
    ModVOLYRA::Db = dao::DBEngine::OpenDatabase(path);
    ModVOLYRA::RsTables = ModVOLYRA::Db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
    ModVOLYRA::RsTables.SetIndex(QStringLiteral("Clef"));
    for (const SettingRow& s : settings) ModVOLYRA::EcritTables(s.pos, s.arg, s.text, s.number, false);
    ModVOLYRA::NbrDecimal = 2;
}

void ProgramInRunFolder() {
    using namespace ModVOLYRA;
    EtatInitial();
    const QString dossier = bench::Folder();
    DossierPgm = MonDossierJob = MonDossierVoly = MesDocumentsPerso = dossier;
    SectionIni = QStringLiteral("VOLYRA");
    FichierIni = dossier + QStringLiteral("Volyra.INI");
    CleRegistre = QStringLiteral("SOFTWARE\\Volyra4");
    NomFichierLog = dossier + QStringLiteral("Log_Bench.TXT");
    FinProcessus = [] {};
}

void CloseProgramShow() {
    OpenSize = 0;
    // The recordset goes before the database it was opened on.
    ModVOLYRA::RsTables.Close();
    ModVOLYRA::Db.Close();
}

} // namespace bench
