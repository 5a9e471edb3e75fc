#include "core/testkit/fixture.h"

#include "core/app/ouverture.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/profile/profile.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QFile>

namespace testkit {

void AjouteGraines(dao::Database& db) {
    dao::Transaction t(db);
    const char* eleveur = "INSERT INTO Eleveur (CodeEle, Nom, Ville, NSoc, Eleveur) VALUES (?, ?, ?, 1, ?)";
    db.Execute(eleveur, {1, "DUPONT Jean", "Lyon", true}, dao::dbFailOnError);
    db.Execute(eleveur, {2, "MARTIN Paul", "Rennes", true}, dao::dbFailOnError);
    const char* race = "INSERT INTO Animaux (CodeAni, Nom, Taille) VALUES (?, ?, ?)";
    db.Execute(race, {"110101", "Coq Gaulois", "G"}, dao::dbFailOnError);
    db.Execute(race, {"120202", "Lapin Bélier", "M"}, dao::dbFailOnError);
    db.Execute("INSERT INTO TypeCage (Type, Nom, Prix) VALUES ('1', 'Simple', 3)", {}, dao::dbFailOnError);
    db.Execute("INSERT INTO Tables (Pos, Arg, Txt) VALUES ('TC', 'G', 'Grande')", {}, dao::dbFailOnError);
    for (int e = 1; e <= Graines::Eleveurs; ++e)
        db.Execute("INSERT INTO InsEnt (CodeEle, Nbc) VALUES (?, ?)", {e, e == 1 ? 2 : 1},
                   dao::dbFailOnError);
    const char* cage =
        "INSERT INTO InsDet (CodeEle, CodeAni, Taille, Type, Seq, NCage) VALUES (?, ?, ?, '1', ?, ?)";
    db.Execute(cage, {1, "110101", "G", 1, 1}, dao::dbFailOnError);
    db.Execute(cage, {1, "120202", "M", 2, 2}, dao::dbFailOnError);
    db.Execute(cage, {2, "110101", "G", 1, 3}, dao::dbFailOnError);
    const QVariant id = db.Scalar("SELECT CageID FROM InsDet WHERE NCage = 1");
    for (const char* n : {"FR-1", "FR-2"})
        db.Execute("INSERT INTO Bague (CageID, NBague, Poids) VALUES (?, ?, 1.5)", {id, n},
                   dao::dbFailOnError);
    t.Commit();
}

void VolyraTest::SetUp() {
    using namespace ModVOLYRA;
    EtatInitial();
    DossierPgm = bin;
    MonDossierJob = job;
    MonDossierVoly = shows;
    MesDocumentsPerso = home.documents() + "/";
    SectionIni = "VOLYRA";
    FichierIni = job + "Volyra.INI";
    CleRegistre = "SOFTWARE\\Volyra4";
    NomFichierLog = job + "Log_Voly12025.TXT";
    ModGestionErr::OuvreLog(true);
    if (fenetreFactice) Principale = &fenetre;
    FinProcessus = [this] { ++fins; };
}

void VolyraTest::TearDown() {
    ModVOLYRA::EtatInitial();
    ModGestionErr::FermeLog();
    // Nothing of this test may be called once it is gone.
    ModVOLYRA::FinProcessus = [] { ADD_FAILURE() << "end of the process asked for outside a test"; };
}

print::RecordingBackend& VolyraTest::enregistreur() const {
    if (!enregistreur_) enregistreur_ = &print::InstallRecording(print::printer());
    return *enregistreur_;
}

QString VolyraTest::nouvelleBase(const QString& nom, const QString& connect) {
    const QString path = shows + nom;
    schema::CreateDatabase(path, schema::ShowDatabase(), connect).Close();
    return path;
}

QString VolyraTest::showAvecDonnees(const QString& nom) {
    const QString path = shows + nom;
    dao::Database db = schema::CreateDatabase(path, schema::ShowDatabase());
    AjouteGraines(db);
    db.Close();
    return path;
}

void VolyraTest::ouvre(const QString& path) {
    ModVOLYRA::NomBase = path;
    ModVOLYRA::Init_Files();
}

void VolyraTest::executeSur(const QString& path, const QString& sql, const QVariantList& params) {
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    db.Execute(sql, params, dao::dbFailOnError);
    db.Close();
}

void VolyraTest::ecritLigne(const QString& path, const QString& pos, const QString& arg, const QVariant& txt,
                            const QVariant& nbr, bool on) {
    executeSur(path, "DELETE FROM Tables WHERE Pos = ? AND Arg = ?", {pos, arg});
    executeSur(path, "INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"ON\") VALUES (?, ?, ?, ?, ?)",
               {pos, arg, txt, nbr, on});
}

void VolyraTest::supprimeLigne(const QString& path, const QString& pos, const QString& arg) {
    executeSur(path, "DELETE FROM Tables WHERE Pos = ? AND Arg = ?", {pos, arg});
}

QVariant VolyraTest::ligne(const QString& path, const QString& pos, const QString& arg,
                           const QString& column) {
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    const QVariant v = db.Scalar(
        QStringLiteral("SELECT \"%1\" FROM Tables WHERE Pos = ? AND Arg = ?").arg(column), {pos, arg});
    db.Close();
    return v;
}

QStringList VolyraTest::log() const {
    QFile f(NomFichierLog);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QString& l : QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts))
        out << l.mid(l.indexOf('\t') + 1);
    return out;
}

QString VolyraTest::ini(const QString& key, const QString& def) const {
    return profile::GetPrivateProfileString("VOLYRA", key, def, 2048, FichierIni);
}

QStringList VolyraTest::boites() const {
    QStringList out;
    for (const ui::Question& q : dialogs.Asked()) out << q.text;
    return out;
}

} // namespace testkit
