/*
 * Opens the database named by NomBase in two phases. The first works on a local Ouverture object:
 * it compares the version stored in the database with the program's, opens the recordsets and
 * repairs one index, so a refusal or an error there leaves the shared recordsets alone. Adopte
 * then closes the former database and moves the new one into the shared state. The second phase is
 * a list of steps that load the options from settings rows and create some missing rows from INI
 * values or defaults. BaseOuverte turns true after both phases have passed.
 */
#include "core/app/ouverture.h"

#include "core/app/etat.h"
#include "core/app/recents.h"
#include "core/app/tables.h"
#include "core/app/testlook.h"
#include "core/common/apiini.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "schema/labels.h"
#include "schema/version.h"
#include "schema/work_lock.h"

#include <QLocale>

#include <cmath>

namespace ModVOLYRA {

using ModGestionErr::Erreur;

int VersionProgramme() {
    // The parts are joined as text, not added: 4 and 7 give "4" + "0" + "7", read back as 407.
    // This is the form compared with the number in the version row.
    const shell::Version v = shell::ProgramVersion();
    return (QString::number(v.Major) + QLatin1Char('0') + QString::number(v.Minor)).toInt();
}

int VersionPropriete() {
    const shell::Version v = shell::ProgramVersion();
    return (QString::number(v.Major) + QString::number(v.Minor)).toInt();
}

// With a program at 407, a base at 406 gives MiseANiveau, 408 gives TropRecente and 407 Ouverture.
// A base without a version row comes in as 0 and so takes the upgrade path.
DecisionVersion Decision(int versionBase, int versionProgramme) {
    if (versionBase < versionProgramme) return DecisionVersion::MiseANiveau;
    if (versionBase > versionProgramme) return DecisionVersion::TropRecente;
    return DecisionVersion::Ouverture;
}

// "C:/Expo/show.mdb" gives the drive "C:", the folder "C:/Expo/", the name "show" and the
// extension "mdb". The folder keeps its final slash, which the TestLook path built in
// DeuxiemePhase relies on.
void ExtraireElement(const QString& chemin) {
    ElementLecteur = chemin.left(2);
    const int sep = chemin.lastIndexOf(QLatin1Char('/'));
    ElementNom = sep < 0 ? chemin : chemin.mid(sep + 1);
    ElementDossier = sep < 0 ? QString() : chemin.left(sep + 1);
    // The name is cut at its first point; without a point the extension is the text "0", not an
    // empty one.
    const int dot = ElementNom.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        ElementExtension = QStringLiteral("0");
    } else {
        ElementExtension = ElementNom.mid(dot + 1);
        ElementNom = ElementNom.left(dot);
    }
}

namespace {

const QString kInitFiles = QStringLiteral("Init_Files");

// A 16-bit integer as the numbers of the settings rows are read: halves to even.
int EntierCourt(const QVariant& v) {
    // The range is tested after rounding, so 32767.4 passes as 32767 while 32768 raises error 6.
    // 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v.toDouble());
    if (r < -32768 || r > 32767) throw Erreur(6, QStringLiteral("Dépassement de capacité"));
    return static_cast<int>(r);
}

// A number typed in the user's format (a point is also taken); anything else is an error.
double Nombre(const QString& text) {
    bool ok = false;
    // The user's format is tried first, then the neutral one: on a French system "2,5" and "2.5"
    // both give 2.5. An empty text fails both and raises error 13.
    double d = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok) d = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok) throw Erreur(13, QStringLiteral("Type incompatible"));
    return d;
}

// Finds the default row of a settings key. The keys are decoded as UTF-8 because some, such as
// "N°", are not plain ASCII; an unknown key raises error 5 rather than giving an empty row.
const schema::SettingRow& Ligne(const char* pos, const char* arg) {
    for (const schema::SettingRow& r : schema::DefaultSettingRows())
        if (r.pos == QString::fromUtf8(pos) && r.arg == QString::fromUtf8(arg)) return r;
    throw Erreur(5, QStringLiteral("Ligne de paramètre inconnue %1/%2")
                        .arg(QString::fromUtf8(pos), QString::fromUtf8(arg)));
}

QString ValeurIni(const schema::SettingRow& r) {
    return APIINI::GetINIString(r.iniKey, r.iniDefault);
}

// Creates a missing settings row with its defaults, the INI value given for the column it feeds.
void CreeLigne(const schema::SettingRow& r, const QVariant& valeurIni = QVariant()) {
    QString txt = r.txt;
    double nbr = r.nbr;
    // The INI value replaces the one column that iniColumn names, and the other keeps its default.
    // Called without a value, as for PG/01, the row is written with its defaults alone.
    if (valeurIni.isValid() && r.iniColumn == schema::SettingRow::Txt) txt = valeurIni.toString();
    if (valeurIni.isValid() && r.iniColumn == schema::SettingRow::Nbr) nbr = valeurIni.toDouble();
    EcritTables(r.pos, r.arg, txt, nbr, r.on);
}

// The box of the first phase of the opening, by Jet's error number.
void BoiteErreurOuverture(const ModGestionErr::InfoErreur& e) {
    QString text;
    switch (e.Number) {
    case 3000:
    case 3011:
    case 3024:
    case 3043:
    case 3044:
    case 3078: // a missing table, as the database layer reports it for a recordset
        // The number is filled in before the description, so a percent sign inside the engine's
        // message is not taken for a place marker.
        text = QStringLiteral("Impossible d'ouvrir ce Fichier\nErreur N° %1\n%2")
                   .arg(e.Number)
                   .arg(e.Description);
        break;
    case 3031:
        // The engine cannot tell a damaged file from one protected by a password.
        text = QStringLiteral("Fichier ") + NomBase +
               QStringLiteral(" est endommagé ou protégé par un mot de passe");
        break;
    // Errors raised by the program itself also end here, such as 53 or 75 when SchemaLift is
    // missing or does not start.
    default:
        text = QStringLiteral("Init_Files Erreur N° %1\n%2").arg(e.Number).arg(e.Description);
        break;
    }
    ui::dialogs().MsgBox(text, ui::vbOKOnly, TitreApplication());
}

struct Partage {
    dao::Recordset* rs;
    const char* table;
    const char* index;
};

// Ties each shared recordset to its table and, where one is named, to the index set on it at
// opening. Row i goes with partages[i] of Ouverture, both in PremierePhase and in Adopte, so a new
// shared table needs just a row here.
const Partage kPartages[] = {
    {&RsAnimaux, "Animaux", nullptr},
    {&RsEleveur, "Eleveur", nullptr},
    {&RsJuge, "Juge", nullptr},
    {&RsInsDet, "InsDet", nullptr},
    {&RsInsEnt, "InsEnt", nullptr},
    {&RsRecompense, "RecompenseV3", "NRec"},
    {&RsEmballage, "Emballage", "CodeEmb"},
    {&RsCategorie, "Categorie", "CodeCat"},
    {&RsBague, "Bague", "Clef"},
    {&RsSociete, "Societe", nullptr},
    {&RsTypeCage, "TypeCage", "Type"},
};
constexpr int kNbPartages = sizeof(kPartages) / sizeof(kPartages[0]);

// The database being opened and its recordsets, held apart until the first phase has passed,
// so that a failed or refused opening leaves the shared state as it was.
struct Ouverture {
    // Declared first, the database is destroyed last, after the recordsets opened from it.
    dao::Database db;
    dao::Recordset tables;
    std::array<dao::Recordset, kNbPartages> partages;
};

// Called once the database is closed again. Any answer but Yes returns with nothing written; an
// error on the way to starting SchemaLift climbs to Init_Files, which shows it.
void MiseANiveau(int versionBase, int versionProgramme) {
    const QString message =
        QStringLiteral("Cette base de donnée est à la version %1 le programme est à la version %2"
                       "\n\nExecuter le programme SchemaLift pour mettre à niveau votre base de "
                       "donnée\n\npour Executer le programme SchemaLift, cliquez sur le bouton OUI")
            .arg(versionBase)
            .arg(versionProgramme);
    Reponse = ui::dialogs().MsgBox(message, ui::vbYesNo + ui::vbQuestion, NomBase);
    if (Reponse != ui::vbYes) return;
    // SchemaLift receives only RAPPEL on its command line, not the path; the path is recorded
    // under the INI key Fichier before the start.
    MajFichiersRecents();
    APIINI::WriteINIString(SectionIni, QStringLiteral("Fichier"), NomBase, FichierIni);
    const QString programme = shell::FindProgram(DossierPgm, QStringLiteral("SchemaLift.EXE"));
    if (programme.isEmpty())
        throw Erreur(53, QStringLiteral("Fichier introuvable"), QStringLiteral("SchemaLift"));
    QString erreur;
    if (!shell::StartProgram(programme, {QStringLiteral("RAPPEL")}, &erreur, DossierPgm))
        throw Erreur(75, erreur, QStringLiteral("SchemaLift"));
    // Reached only when SchemaLift has started, so a failed start leaves this program running.
    ModFonction::FermeTout();
}

// Up to the repair of the honour-prize index. False when the database is not to be opened.
bool PremierePhase(Ouverture& o) {
    o.db = dao::DBEngine::OpenDatabase(NomBase);
    o.tables = o.db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
    // Seek works on the current index, so the index is set first. When no row matches, the version
    // counts as 0.
    o.tables.SetIndex(QStringLiteral("Clef"));
    o.tables.Seek(QStringLiteral("="), schema::VersionRowPos, schema::VersionRowArg);
    const int versionBase = o.tables.NoMatch() ? 0 : EntierCourt(o.tables.Value(QStringLiteral("Nbr")));
    const int versionProgramme = VersionProgramme();
    switch (Decision(versionBase, versionProgramme)) {
    case DecisionVersion::MiseANiveau:
        // The recordset and the database are closed before the question, so this program no longer
        // holds the file when SchemaLift starts.
        o.tables.Close();
        o.db.Close();
        MiseANiveau(versionBase, versionProgramme);
        return false;
    case DecisionVersion::TropRecente:
        ui::dialogs().MsgBox(
            QStringLiteral("Impossible d'ouvrir une base de donnée plus récente que le programme\n\n"
                           "Cette base de donnée est à la version %1\nLe programme est à la version %2")
                .arg(versionBase)
                .arg(versionProgramme),
            ui::vbExclamation, TitreApplication());
        o.tables.Close();
        o.db.Close();
        return false;
    case DecisionVersion::Ouverture:
        break;
    }
    // A property that differs from the program's number only warns, and the opening goes on; a
    // missing property passes without a message.
    const QVariant propriete = o.db.GetProperty(schema::VersionPropertyName);
    if (!propriete.isNull() && propriete.toInt() != VersionPropriete())
        ui::dialogs().MsgBox(QStringLiteral("ATTENTION propriété version diverge de version table"),
                             ui::vbExclamation, TitreApplication());
    for (int i = 0; i < kNbPartages; ++i) {
        o.partages[i] = o.db.OpenRecordset(QString::fromLatin1(kPartages[i].table), dao::dbOpenTable);
        if (kPartages[i].index) o.partages[i].SetIndex(QString::fromLatin1(kPartages[i].index));
    }
    const dao::TableDef prixH = o.db.GetTableDef(QStringLiteral("PrixH"));
    const dao::Index* codePH = prixH.index(QStringLiteral("CodePH"));
    if (!codePH) dao::Raise(3265, {QStringLiteral("CodePH")});
    // A unique index would refuse two PrixH rows with the same CodePH. It is dropped and created
    // again under the same name and field, without asking for uniqueness.
    if (codePH->Unique) {
        ModGestionErr::EcritLog(QStringLiteral("Modification index CodePH de la table PrixH"));
        o.db.DeleteIndex(QStringLiteral("PrixH"), QStringLiteral("CodePH"));
        o.db.CreateIndex(QStringLiteral("PrixH"),
                         dao::Index(QStringLiteral("CodePH"), {QStringLiteral("CodePH")}));
    }
    return true;
}

// The opened database takes the place of the one before, which is closed.
void Adopte(Ouverture& o) {
    // This must come before the moves: FermeBase acts on the shared state, and called later it
    // would close the database just adopted.
    FermeBase();
    Db = std::move(o.db);
    RsTables = std::move(o.tables);
    for (int i = 0; i < kNbPartages; ++i) *kPartages[i].rs = std::move(o.partages[i]);
}

bool VraiFaux(const QString& text) {
    return Nombre(text) != 0;
}

// The number of digits of the last cage number, as it is written without blanks.
int Longueur(const QVariant& nbr) {
    // The value goes through single precision and is written with up to seven significant digits:
    // 125 gives 3, and 0 gives 1.
    const double v = static_cast<float>(nbr.toDouble());
    return static_cast<int>(QString::number(v, 'g', 7).size());
}

// Runs on the adopted database, since the steps read through RsTables and Db. The order counts:
// securite and MultiUtilisateur are set by early steps and used by later ones. ChercheTables
// leaves RsTables on the row found, so the columns are read before another search moves it.
bool DeuxiemePhase() {
    bool securite = false;
    const std::vector<ModGestionErr::Etape> etapes = {
        [] { NumerotationFaite = ChercheTables(QStringLiteral("AV"), QStringLiteral("N°")); },
        [] {
            ProtectionGeneration =
                VraiFaux(APIINI::GetINIString(QStringLiteral("Force_Protection"), QStringLiteral("0")));
            // What the opening writes is in force at once: a first session can number its cages.
            if (!ProtectionGeneration)
                ProtectionGeneration = APIINI::WriteINIString(SectionIni, QStringLiteral("Force_Protection"),
                                                              QStringLiteral("-1"), FichierIni);
        },
        [] {
            if (!ChercheTables(QStringLiteral("MP"), QStringLiteral("VOLYRA"))) {
                MultiUtilisateur = false;
                return;
            }
            NomAssociation = RsTables.Value(QStringLiteral("Txt")).toString();
            MultiUtilisateur = RsTables.Value(QStringLiteral("On")).toBool();
        },
        [] {
            // A missing row clears all three values. ValeurActive depends on the text alone,
            // whatever the On column says.
            const bool present = ChercheTables(QStringLiteral("TX"), QStringLiteral("VALEUR"));
            ValeurTexte = present ? RsTables.Value(QStringLiteral("Txt")).toString() : QString();
            ValeurAjoute = present && RsTables.Value(QStringLiteral("On")).toBool();
            ValeurActive = !ValeurTexte.isEmpty();
        },
        [] {
            const schema::SettingRow& r = Ligne("N°", "DECIMAL");
            if (ChercheTables(r.pos, r.arg)) {
                NbrDecimal = EntierCourt(RsTables.Value(QStringLiteral("Nbr")));
                return;
            }
            // Only a value from the INI file is brought into 0 to 2: 2.5 rounds to 2 and is kept,
            // 3 becomes 0. A row already in the database is taken as stored.
            int n = EntierCourt(Nombre(ValeurIni(r)));
            if (n < 0 || n > 2) n = 0;
            NbrDecimal = n;
            CreeLigne(r, n);
        },
        [] {
            const schema::SettingRow& r = Ligne("N°", "MasqueTel");
            if (ChercheTables(r.pos, r.arg)) {
                MasqueTel = RsTables.Value(QStringLiteral("Txt")).toString();
                MasqueTelActif = RsTables.Value(QStringLiteral("On")).toBool();
                return;
            }
            // The new row and the flag agree: the mask is off until the user sets it.
            MasqueTel = ValeurIni(r);
            CreeLigne(r, MasqueTel);
            MasqueTelActif = r.on;
        },
        [] {
            const schema::SettingRow& r = Ligne("N°", "MargeLeft");
            if (ChercheTables(r.pos, r.arg)) {
                MargeGauche = EntierCourt(RsTables.Value(QStringLiteral("Nbr")));
                return;
            }
            // The INI value is multiplied by ten, the stored one is not: 2.5 in the INI file
            // becomes 25 in both MargeGauche and the new row.
            MargeGauche = EntierCourt(Nombre(ValeurIni(r)) * 10);
            CreeLigne(r, MargeGauche);
        },
        [&securite] {
            if (ChercheTables(QStringLiteral("SC"), QStringLiteral("MP"))) {
                securite = RsTables.Value(QStringLiteral("On")).toBool();
                MotPasseSecurite = {RsTables.Value(QStringLiteral("Txt")).toString(),
                                    RsTables.Value(QStringLiteral("Nbr"))};
            } else {
                securite = false;
                MotPasseSecurite = {};
            }
            if (Principale) Principale->CocheSecurite(securite);
        },
        [] {
            const schema::SettingRow& r = Ligne("PG", "01");
            // The PG/01 row marks the repair as done. It is written after the UPDATE, so an UPDATE
            // that raises an error leaves no mark and the next opening tries again.
            if (ChercheTables(r.pos, r.arg)) return;
            Db.Execute(QStringLiteral("UPDATE Eleveur SET NEleveur = '' WHERE NEleveur IS NULL"));
            CreeLigne(r);
        },
        // The label layouts an earlier version seeded, whose fields printed over each other.
        [] { schema::UpgradeSeededLabelRows(Db); },
        [] {
            for (const char* arg : {"Tag1", "Tag2"}) {
                const schema::SettingRow& r = Ligne("PM", arg);
                if (!ChercheTables(r.pos, r.arg)) CreeLigne(r, ValeurIni(r));
            }
        },
        [] {
            ModeCasse =
                LitTables(QStringLiteral("PM"), QStringLiteral("Casse"), 0, QStringLiteral("No")).toString();
            Retenue = LitTables(QStringLiteral("N°"), QStringLiteral("RETENUE"), 2, false).toBool();
            CtrlCollec = LitTables(QStringLiteral("PM"), QStringLiteral("CtrlCol"), 2, true).toBool();
            LongueurNCage = Longueur(LitTables(QStringLiteral("N°"), QStringLiteral("CAGE"), 1, 0));
        },
        [&securite] {
            // The list is loaded before the protection is applied, with the state read from SC/MP
            // in an earlier step.
            ChargeListeSecurite();
            Securite(securite);
        },
        [] { GestionNEleveur = LitTables(QStringLiteral("NE"), 5, 2, false).toBool(); },
        [] { AfficheTitre(); },
        [] {
            NomTestLook = ElementDossier + QStringLiteral("TestLook.Exp");
            if (MultiUtilisateur) OuvreTestLook();
        },
    };
    return ModGestionErr::Etapes(kInitFiles, etapes, [](const ModGestionErr::InfoErreur& e) {
        ui::Beep();
        return ModGestionErr::GestionErreur(e, kInitFiles, QString(), true);
    });
}

} // namespace

void Init_Files() {
    if (NomBase.isEmpty()) {
        ui::dialogs().MsgBox(QStringLiteral("Nom de Fichier Obligatoire ???"), ui::vbOKOnly, kInitFiles);
        return;
    }
    // The path as the file is spelt on disk, so that the opening, the lock database beside it and
    // the recent files all name the file that exists.
    NomBase = shell::ResolveCase(NomBase);
    ModGestionErr::EcritLog(QStringLiteral("Ouverture base de donnée : ") + NomBase);
    // Done before the second phase, which needs ElementDossier to name the TestLook file.
    ExtraireElement(NomBase);
    // Stays false until the last line, so each early return below reports a database that is not
    // open.
    BaseOuverte = false;
    {
        Ouverture o;
        try {
            // False means that the user has already had a message, so no second box is shown.
            if (!PremierePhase(o)) return;
        } catch (...) {
            const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
            ui::Beep();
            BoiteErreurOuverture(e);
            return;
        }
        Adopte(o);
    }
    // The new database has been adopted by now; a failure here leaves BaseOuverte false and gives
    // the normal pointer back.
    if (!DeuxiemePhase()) {
        ui::PointeurNormal();
        return;
    }
    BaseOuverte = true;
}

} // namespace ModVOLYRA
