#include "app/registrations/inscription.h"

#include "core/app/ecritsici.h"
#include "core/app/etat.h"
#include "core/app/formats.h"
#include "core/app/tables.h"
#include "core/app/travail.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>

namespace VolyraRegistrations {

namespace {

using ModGestionErr::EcritLog;

dao::Recordset Lecture(dao::Database& db, const QString& sql, const QVariantList& p = {}) {
    return db.OpenRecordset(sql, dao::dbOpenSnapshot, p);
}

dao::Currency Monnaie(const QVariant& v) {
    if (v.typeId() == qMetaTypeId<dao::Currency>()) return v.value<dao::Currency>();
    return dao::Currency::fromDouble(v.toDouble());
}

// A settings row, none when missing.
std::optional<QVariant> Reglage(dao::Database& db, const char* pos, const char* arg, const char* champ) {
    dao::Recordset rs = Lecture(
        db, QStringLiteral("SELECT %1 FROM Tables WHERE Pos = ? AND Arg = ?").arg(QLatin1String(champ)),
        {QString::fromUtf8(pos), QString::fromUtf8(arg)});
    if (rs.Eof()) return std::nullopt;
    return rs.Value(0);
}

Eleveur EleveurDe(const dao::Recordset& rs) {
    Eleveur e;
    e.code = rs.Value(QStringLiteral("CodeEle")).toInt();
    e.nom = rs.Value(QStringLiteral("Nom")).toString();
    e.pol = rs.Value(QStringLiteral("Pol")).toString();
    e.adr1 = rs.Value(QStringLiteral("Adr1")).toString();
    e.adr2 = rs.Value(QStringLiteral("Adr2")).toString();
    e.cdp = rs.Value(QStringLiteral("CdP")).toString();
    e.ville = rs.Value(QStringLiteral("Ville")).toString();
    e.membre = rs.Value(QStringLiteral("Mbr")).toBool();
    e.prt = rs.Value(QStringLiteral("Prt")).toBool();
    e.derPrt = rs.Value(QStringLiteral("DerPrt"));
    e.grp = rs.Value(QStringLiteral("Grp")).toInt();
    return e;
}

std::optional<Eleveur> UnEleveur(dao::Database& db, const char* champ, const QVariant& valeur) {
    dao::Recordset rs =
        Lecture(db,
                QStringLiteral("SELECT CodeEle, Nom, Pol, Adr1, Adr2, CdP, Ville, Mbr, Prt, DerPrt, "
                               "Grp FROM Eleveur WHERE %1 = ?")
                    .arg(QLatin1String(champ)),
                {valeur});
    if (rs.Eof()) return std::nullopt;
    return EleveurDe(rs);
}

// The window's long lists, read straight from their statements.
QStringList Noms(dao::Database& db, const QString& sql, const QVariantList& p = {}) {
    QStringList out;
    for (dao::Lignes l(db, sql, p); l.Suivante();) out << l.Texte(0);
    return out;
}

std::vector<ItemRace> Races(dao::Database& db, const QString& sql, const QVariantList& p = {}) {
    std::vector<ItemRace> out;
    for (dao::Lignes l(db, sql, p); l.Suivante();)
        out.push_back({NomComplet(l.Texte(1), l.Texte(2)), l.Texte(0).toLong()});
    return out;
}

const QString kLigneTravail = QStringLiteral(
    "SELECT DetailId, CodeAni, NomAni1, NomAni2, Taille, Type, TypeNom, Jeune, PrtGPE, Vendu, Gratuit, PrV, "
    "PVe, "
    "Ale, NCage, NREC, NbrPoint, CodeJuge, NCollec, CageID, Champion FROM Detail WHERE CodeEle = ?");

LigneTravail LigneDe(const dao::Recordset& rs) {
    LigneTravail l;
    l.detailId = rs.Value(0).toInt();
    l.codeAni = rs.Value(1).toString();
    l.nomAni1 = rs.Value(2).toString();
    l.nomAni2 = rs.Value(3).toString();
    l.taille = rs.Value(4).toString();
    l.type = rs.Value(5).toString();
    l.typeNom = rs.Value(6).toString();
    l.jeune = rs.Value(7).toBool();
    l.prtGPE = rs.Value(8).toBool();
    l.vendu = rs.Value(9).toBool();
    l.gratuit = rs.Value(10).toBool();
    l.prv = Monnaie(rs.Value(11));
    l.pve = Monnaie(rs.Value(12));
    l.ale = rs.Value(13);
    l.ncage = rs.Value(14);
    l.nrec = rs.Value(15);
    l.nbrPoint = rs.Value(16);
    l.codeJuge = rs.Value(17);
    l.ncollec = rs.Value(18);
    l.cageID = rs.Value(19);
    l.champion = rs.Value(20);
    return l;
}

} // namespace

// ---- Settings and lists at start ------------------------------------------------------------

QString LitParametres(dao::Database& db, Parametres& p) {
    p.gpeDiv10 = Reglage(db, "PM", "GPEDIV10", "\"ON\"").value_or(false).toBool();
    const struct {
        const char* arg;
        double* cible;
        const char* message;
    } frais[] = {{"FIXE", &p.tarif.fraisFixe, "Fraix Fixe Non Trouvé\r\nF1 pour Aide"},
                 {"REDUC", &p.tarif.reductionPct, "Reduction en % Non Trouvé"},
                 {"REDUC2", &p.tarif.reductionFixe, "Reduction Fixe Non Trouvé"}};
    for (const auto& f : frais) {
        const std::optional<QVariant> v = Reglage(db, "FR", f.arg, "Nbr");
        if (!v) return QString::fromUtf8(f.message);
        *f.cible = v->toDouble();
    }
    p.devises = {QStringLiteral(".. - Pas de devise")};
    for (dao::Recordset rs = Lecture(db, QStringLiteral("SELECT Arg, Txt FROM Tables WHERE Pos = 'DV' AND "
                                                        "\"ON\" = 0 ORDER BY Arg"));
         !rs.Eof(); rs.MoveNext())
        p.devises << ModVOLYRA::FormatLongueur(rs.Value(0).toString(), 2) + QStringLiteral(" - ") +
                         rs.Value(1).toString();
    p.tailles.clear();
    for (dao::Recordset rs =
             Lecture(db, QStringLiteral("SELECT Arg, Txt FROM Tables WHERE Pos = 'TC' ORDER BY Arg"));
         !rs.Eof(); rs.MoveNext())
        p.tailles << rs.Value(0).toString() + QStringLiteral(" - ") + rs.Value(1).toString();
    p.modes.clear();
    for (dao::Recordset rs =
             Lecture(db, QStringLiteral("SELECT Arg, Txt FROM Tables WHERE Pos = 'ME' ORDER BY Arg"));
         !rs.Eof(); rs.MoveNext()) {
        bool ok = false;
        const int32_t n = rs.Value(0).toString().trimmed().toInt(&ok);
        if (!ok) throw ModGestionErr::Erreur(13, QStringLiteral("Type incompatible"));
        p.modes.push_back({rs.Value(1).toString(), n});
    }
    p.tarif.types.clear();
    for (dao::Recordset rs =
             Lecture(db, QStringLiteral("SELECT Type, Nom, Prix FROM TypeCage ORDER BY Type"));
         !rs.Eof(); rs.MoveNext())
        p.tarif.types.push_back({rs.Value(0).toString(), rs.Value(1).toString(), Monnaie(rs.Value(2))});
    p.ctrlGPE = Reglage(db, "PM", "CtrlGPE", "\"ON\"").value_or(true).toBool();
    return {};
}

bool PrepareTravail() {
    const QString chemin = ModVOLYRA::CheminTravail();
    if (QFileInfo::exists(chemin) && QFileInfo(chemin).size() > 500000) {
        EcritLog(QStringLiteral("Taille base de travail superieur & 500Ko ") + chemin);
        if (ModVOLYRA::TravailOuvert) {
            for (dao::Recordset* rs : {&ModVOLYRA::RsTravEntete, &ModVOLYRA::RsTravDetail,
                                       &ModVOLYRA::RsTravBague, &ModVOLYRA::RsTravCatalogue})
                if (rs->isOpen()) rs->Close();
            ModVOLYRA::DbTravail.Close();
            ModVOLYRA::TravailOuvert = false;
        }
        const QString copie = MonDossierJob + QStringLiteral("WorkInscription.BAK");
        if (QFileInfo::exists(copie) && !QFile::remove(copie))
            EcritLog(QStringLiteral("Erreur supression WorkInscription.BAK Erreur N° 75 Erreur d'accès "
                                    "au chemin/fichier"));
        EcritLog(QStringLiteral("CompactDatabase ") + chemin);
        // Held by the engine from the compaction's first read to the rename.
        dao::ExclusiveUse seul(chemin);
        dao::DBEngine::CompactDatabase(chemin, copie);
        // The compacted copy, on the disk, takes the work file's name in one step: killed at any
        // moment, the station finds its work file whole, the old one or the new; the old journal
        // goes once the rename is done.
        EcritLog(QStringLiteral("Suppression ") + chemin);
        EcritLog(QStringLiteral("Renome ") + copie + QStringLiteral(" en ") + chemin);
        try {
            dao::ReplaceWith(copie, chemin);
        } catch (const dao::Error& e) {
            EcritLog(e.Description());
            throw ModGestionErr::Erreur(75, QStringLiteral("Erreur d'accès au chemin/fichier"), chemin);
        }
    }
    return ModVOLYRA::OuvreFichierTravail();
}

Numerotation LitNumerotation(dao::Database& db) {
    Numerotation n;
    const std::optional<QVariant> v = Reglage(db, "N°", "CAGE", "Nbr");
    if (v && v->toDouble() > 0) {
        n.faite = true;
        n.derniere = static_cast<int32_t>(std::nearbyint(v->toDouble()));
    }
    return n;
}

// ---- Loading ---------------------------------------------------------------------------------

void VideTravail(dao::Database& travail) {
    // One commit for the three tables: a registration is never left half emptied.
    dao::Transaction tr(travail, true);
    for (const char* t : {"Entete", "Detail", "Bague"})
        travail.Execute(QStringLiteral("DELETE FROM ") + QLatin1String(t), {}, dao::dbFailOnError);
    tr.Commit();
}

namespace {
const QString kCageIDChargement = QStringLiteral("CageIDChargement");
}

namespace {
const QString kValeursChargees = QStringLiteral("ValeursChargees");

QJsonValue EnJson(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QJsonValue(QJsonValue::Null);
    if (v.userType() == qMetaTypeId<dao::Currency>()) return v.value<dao::Currency>().toDouble();
    if (v.typeId() == QMetaType::Float) return static_cast<double>(v.toFloat());
    return QJsonValue::fromVariant(v);
}
QJsonObject Champs(const dao::Recordset& rs, const QStringList& noms) {
    QJsonObject o;
    for (const QString& n : noms) o.insert(n, EnJson(rs.Value(n)));
    return o;
}
QVariantMap DeJson(const QJsonObject& o) {
    QVariantMap m;
    for (auto it = o.begin(); it != o.end(); ++it)
        m.insert(it.key(), it.value().isNull() ? QVariant() : it.value().toVariant());
    return m;
}
QString CleBague(const QVariant& cageId, const QVariant& bagueId) {
    return cageId.toString() + QLatin1Char('/') + bagueId.toString();
}
// This run of the program: the moment of its writes kept with a load means nothing to another run.
const QString& Execution() {
    static const QString e = QString::number(QRandomGenerator::system()->generate64(), 36);
    return e;
}
} // namespace

const QStringList& ChampsCage() {
    static const QStringList c{"CDV",    "Gratuit", "Jeune",  "CodeAni",  "PrV",
                               "PrtGPE", "Type",    "Taille", "Champion", "NCollec"};
    return c;
}
const QStringList& ChampsBague() {
    static const QStringList c{"NBague", "Poids"};
    return c;
}
const QStringList& ChampsEntete() {
    static const QStringList c{"PrP", "Don", "Valeur", "CDV", "NbC", "Txt", "Grp", "ModeExp", "ModeRet"};
    return c;
}

std::optional<ValeursChargees> LitValeursChargees(dao::Database& travail) {
    if (!travail.HasProperty(kValeursChargees)) return std::nullopt;
    const QJsonObject o =
        QJsonDocument::fromJson(travail.GetProperty(kValeursChargees).toString().toUtf8()).object();
    if (o.isEmpty()) return std::nullopt;
    ValeursChargees v;
    const QJsonObject cages = o.value(QStringLiteral("cages")).toObject();
    for (auto it = cages.begin(); it != cages.end(); ++it)
        v.cages.emplace(it.key().toLongLong(), DeJson(it.value().toObject()));
    const QJsonObject bagues = o.value(QStringLiteral("bagues")).toObject();
    for (auto it = bagues.begin(); it != bagues.end(); ++it) {
        const QStringList cle = it.key().split(QLatin1Char('/'));
        if (cle.size() == 2)
            v.bagues.emplace(std::pair{cle[0].toLongLong(), cle[1].toLongLong()},
                             DeJson(it.value().toObject()));
    }
    if (const QJsonValue e = o.value(QStringLiteral("entete")); e.isObject()) v.entete = DeJson(e.toObject());
    if (o.value(QStringLiteral("execution")).toString() == Execution())
        v.momentIci = o.value(QStringLiteral("moment")).toString().toULongLong();
    return v;
}

std::optional<qlonglong> CageIDChargement(dao::Database& travail) {
    if (!travail.HasProperty(kCageIDChargement)) return std::nullopt;
    return travail.GetProperty(kCageIDChargement).toLongLong();
}

Chargement ChargeInscription(dao::Database& show, dao::Database& travail, int32_t codeEle,
                             const Tarif& tarif) {
    Chargement c;
    dao::Transaction tr(travail, true);
    VideTravail(travail);
    // Read before the cages: one stored in between is then loaded and above the mark, never taken
    // for one the user removed.
    const QVariant marque = show.Scalar(QStringLiteral("SELECT COALESCE(MAX(CageID), 0) FROM InsDet"));
    if (travail.HasProperty(kCageIDChargement))
        travail.SetProperty(kCageIDChargement, marque);
    else
        travail.CreateProperty(kCageIDChargement, dao::dbLong, marque);
    const QVariant code = codeEle;
    dao::Recordset ent = Lecture(show,
                                 QStringLiteral("SELECT Grp, PrP, PrD, Don, NbC, CuV, Txt, NbrPoint, Memo, "
                                                "Recompense, ModeExp, ModeRet, Valeur, CDV, CuVDev, Retour, "
                                                "Achat FROM InsEnt WHERE CodeEle = ?"),
                                 {code});
    c.creation = ent.Eof();
    QJsonObject charges{{QStringLiteral("entete"), c.creation ? QJsonValue() : Champs(ent, ChampsEntete())},
                        {QStringLiteral("execution"), Execution()},
                        {QStringLiteral("moment"), QString::number(ModVOLYRA::MomentIci())}};
    QJsonObject cages, bagues;
    QVariantList entete{code, PremierCageIDTemporaire, c.creation};
    if (c.creation) {
        entete << 0 << 0 << 0 << 0 << 0 << 0 << QString() << 0 << QString() << 0 << 0 << 0 << 0 << QString()
               << 0 << false << 0;
    } else {
        for (int i = 0; i < 17; ++i) entete << ent.Value(i);
        dao::Recordset rs =
            Lecture(show,
                    QStringLiteral("SELECT InsDet.*, Animaux.Nom AS RaceNom, Animaux.Nom2 AS "
                                   "RaceNom2 FROM InsDet LEFT JOIN Animaux ON InsDet.CodeAni = "
                                   "Animaux.CodeAni WHERE InsDet.CodeEle = ? ORDER BY InsDet.Seq"),
                    {code});
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString type = rs.Value(QStringLiteral("Type")).toString();
            const int slot = tarif.Slot(type);
            QVariant typeNom;
            if (slot < 0)
                ++c.typesInconnus;
            else
                typeNom = tarif.types[static_cast<size_t>(slot)].nom;
            QVariant nom1 = rs.Value(QStringLiteral("RaceNom"));
            if (nom1.isNull()) {
                nom1 = QStringLiteral("Race non trouvé");
                c.raceInconnue = true;
            }
            QVariant nom2 = rs.Value(QStringLiteral("RaceNom2"));
            if (nom2.isNull()) nom2 = QStringLiteral("ERREUR");
            QVariantList v{code, typeNom, nom1, nom2};
            for (const char* f : {"Jeune", "CodeAni", "PrV", "Taille", "Type", "Ale", "NCage", "NRec",
                                  "PrtGPE", "PVe", "Vendu", "NbrVente", "Gratuit", "NbrPoint", "CodeJuge",
                                  "Champion", "CageID", "NCollec", "NumeroPH"})
                v << rs.Value(QString::fromLatin1(f));
            travail.Execute(
                QStringLiteral("INSERT INTO Detail (CodeEle, TypeNom, NomAni1, NomAni2, Jeune, CodeAni, "
                               "PrV, Taille, Type, Ale, NCage, NREC, PrtGPE, PVe, Vendu, NbrVente, "
                               "Gratuit, NbrPoint, CodeJuge, Champion, CageID, NCollec, NumeroPH) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?)"),
                v, dao::dbFailOnError);
            const QVariant cageId = rs.Value(QStringLiteral("CageID"));
            // Vendu besides: a cage sold after the load is never removed unseen.
            cages.insert(cageId.toString(), Champs(rs, ChampsCage() + QStringList{QStringLiteral("Vendu")}));
            for (dao::Recordset b =
                     Lecture(show,
                             QStringLiteral("SELECT CageID, BagueID, NBague, Poids, CodeAch FROM "
                                            "Bague WHERE CageID = ?"),
                             {cageId});
                 !b.Eof(); b.MoveNext()) {
                travail.Execute(QStringLiteral("INSERT INTO Bague (CageID, BagueID, NBague, Poids, CodeAch, "
                                               "\"Delete\") VALUES (?, ?, ?, ?, ?, 0)"),
                                {b.Value(0), b.Value(1), b.Value(2), b.Value(3), b.Value(4)},
                                dao::dbFailOnError);
                bagues.insert(CleBague(b.Value(0), b.Value(1)), Champs(b, ChampsBague()));
            }
        }
    }
    charges.insert(QStringLiteral("cages"), cages);
    charges.insert(QStringLiteral("bagues"), bagues);
    const QString texte = QString::fromUtf8(QJsonDocument(charges).toJson(QJsonDocument::Compact));
    if (travail.HasProperty(kValeursChargees))
        travail.SetProperty(kValeursChargees, texte);
    else
        travail.CreateProperty(kValeursChargees, dao::dbMemo, texte);
    travail.Execute(
        QStringLiteral("INSERT INTO Entete (CodeEle, LastCageID, Creation, Grp, Prp, PrD, Don, Nbc, "
                       "CuV, Txt, NbrPoint, Memo, Recompense, ModeExp, ModeRet, Valeur, CdV, CuVDev, "
                       "Retour, Achat) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?)"),
        entete, dao::dbFailOnError);
    tr.Commit();
    return c;
}

std::optional<int32_t> InscriptionEnCours(dao::Database& travail) {
    dao::Recordset rs =
        Lecture(travail, QStringLiteral("SELECT CodeEle FROM Entete ORDER BY CodeEle LIMIT 1"));
    if (rs.Eof()) return std::nullopt;
    return rs.Value(0).toInt();
}

// ---- Lines -----------------------------------------------------------------------------------

std::optional<Entete> LitEntete(dao::Database& travail, int32_t codeEle) {
    dao::Recordset rs =
        Lecture(travail,
                QStringLiteral("SELECT Creation, Grp, Prp, PrD, Don, Nbc, Txt, ModeExp, ModeRet, "
                               "Valeur, CdV, LastCageID FROM Entete WHERE CodeEle = ?"),
                {codeEle});
    if (rs.Eof()) return std::nullopt;
    Entete e;
    e.creation = rs.Value(0).toBool();
    e.grp = rs.Value(1);
    e.prp = rs.Value(2);
    e.prd = rs.Value(3);
    e.don = rs.Value(4);
    e.nbc = rs.Value(5);
    e.txt = rs.Value(6);
    e.modeExp = rs.Value(7);
    e.modeRet = rs.Value(8);
    e.valeur = rs.Value(9);
    e.cdv = rs.Value(10);
    e.lastCageID = rs.Value(11).toInt();
    return e;
}

std::vector<LigneTravail> LitLignes(dao::Database& travail, int32_t codeEle) {
    std::vector<LigneTravail> out;
    for (dao::Recordset rs =
             Lecture(travail, kLigneTravail + QStringLiteral(" ORDER BY DetailId"), {codeEle});
         !rs.Eof(); rs.MoveNext())
        out.push_back(LigneDe(rs));
    return out;
}

std::optional<LigneTravail> LitLigne(dao::Database& travail, int32_t codeEle, int32_t detailId) {
    dao::Recordset rs =
        Lecture(travail, kLigneTravail + QStringLiteral(" AND DetailId = ?"), {codeEle, detailId});
    if (rs.Eof()) return std::nullopt;
    return LigneDe(rs);
}

int32_t AjouteLigne(dao::Database& travail, int32_t codeEle, int32_t ncage) {
    dao::Transaction tr(travail, true);
    const QVariant last =
        travail.Scalar(QStringLiteral("SELECT LastCageID FROM Entete WHERE CodeEle = ?"), {codeEle});
    if (last.isNull())
        throw ModGestionErr::Erreur(3021, QStringLiteral("Aucun enregistrement en cours."),
                                    QStringLiteral("Entete"));
    travail.Execute(
        QStringLiteral("INSERT INTO Detail (CodeEle, CageID, Ale, NCage, NREC, Vendu, PVe, NbrVente, "
                       "NbrPoint, CodeJuge, Champion, NCollec, NumeroPH) VALUES (?, ?, 0, ?, 0, 0, 0, 0, "
                       "0, 0, 0, 0, 0)"),
        {codeEle, last.toInt(), ncage}, dao::dbFailOnError);
    const int32_t id = travail.Scalar(QStringLiteral("SELECT MAX(DetailId) FROM Detail")).toInt();
    travail.Execute(QStringLiteral("UPDATE Entete SET LastCageID = LastCageID + 1 WHERE CodeEle = ?"),
                    {codeEle}, dao::dbFailOnError);
    tr.Commit();
    return id;
}

bool EcritLigne(dao::Database& travail, int32_t codeEle, int32_t detailId, const ValeursLigne& v) {
    travail.Execute(
        QStringLiteral("UPDATE Detail SET CodeAni = ?, TypeNom = ?, Jeune = ?, NomAni1 = ?, NomAni2 = ?, "
                       "PrV = ?, Taille = ?, Type = ?, PrtGPE = ?, Gratuit = ?, Champion = ?, NCollec = ? "
                       "WHERE CodeEle = ? AND DetailId = ?"),
        {v.codeAni, v.typeNom, v.jeune, v.nomAni1, v.nomAni2, QVariant::fromValue(v.prv), v.taille, v.type,
         v.prtGPE, v.gratuit, v.champion, v.ncollec, codeEle, detailId},
        dao::dbFailOnError);
    return travail.RecordsAffected() == 1;
}

void SupprimeLigne(dao::Database& travail, int32_t codeEle, int32_t detailId) {
    dao::Transaction tr(travail, true);
    const QVariant cageId = travail.Scalar(
        QStringLiteral("SELECT CageID FROM Detail WHERE CodeEle = ? AND DetailId = ?"), {codeEle, detailId});
    travail.Execute(QStringLiteral("DELETE FROM Detail WHERE CodeEle = ? AND DetailId = ?"),
                    {codeEle, detailId}, dao::dbFailOnError);
    if (!cageId.isNull())
        travail.Execute(QStringLiteral("DELETE FROM Bague WHERE CageID = ?"), {cageId}, dao::dbFailOnError);
    tr.Commit();
}

// ---- Checks of a line ------------------------------------------------------------------------

std::optional<Race> ChercheRace(dao::Database& db, const QString& code) {
    dao::Recordset rs = Lecture(
        db, QStringLiteral("SELECT CodeAni, Nom, Nom2, Taille, Champion FROM Animaux WHERE CodeAni = ?"),
        {code});
    if (rs.Eof()) return std::nullopt;
    return Race{rs.Value(0).toString(), rs.Value(1).toString(), rs.Value(2).toString(),
                rs.Value(3).toString(), rs.Value(4).toInt()};
}

Verification VerifieLigne(dao::Database& db, const SaisieLigne& s) {
    Verification v;
    QString code;
    if (s.raceChoisie) {
        code = ModVOLYRA::FormatNumero(static_cast<float>(*s.raceChoisie), 6, 0);
    } else if (s.code.isEmpty()) {
        v.message = QStringLiteral("Choisissez une race");
        return v;
    } else {
        code = ModVOLYRA::FormatNumero(static_cast<float>(s.code.toLong()), 6, 0);
    }
    const std::optional<Race> race = ChercheRace(db, code);
    if (!race) {
        v.message = QStringLiteral("Animal Inconnu");
        return v;
    }
    v.race = *race;
    const std::optional<QVariant> taille = Reglage(db, "TC", s.taille.left(1).toUtf8().constData(), "\"ON\"");
    if (!taille) {
        v.message = QStringLiteral("Taille Non Trouvée") + s.taille;
        return v;
    }
    if (taille->toBool()) {
        v.message = QStringLiteral("Taille en cours de suppresion") + s.taille;
        return v;
    }
    if (s.type.isEmpty()) v.message = QStringLiteral("Type de Cage Obligatoire");
    return v;
}

QString NomsCategorie(dao::Database& db, const QString& code, bool* trouvee) {
    QString texte;
    dao::Recordset cat =
        Lecture(db, QStringLiteral("SELECT NomCat FROM Categorie WHERE CodeCat = ?"), {code.left(1)});
    if (trouvee) *trouvee = !cat.Eof();
    texte = cat.Eof() ? QStringLiteral("Catégorie ") + code.left(1) + QStringLiteral(" non trouvé")
                      : cat.Value(0).toString();
    dao::Recordset groupe =
        Lecture(db, QStringLiteral("SELECT NomCat FROM Categorie WHERE CodeCat = ?"), {code.left(2)});
    if (!groupe.Eof()) texte += QLatin1Char('/') + groupe.Value(0).toString();
    return texte;
}

// ---- Defaults --------------------------------------------------------------------------------

Defauts LitDefauts() {
    Defauts d;
    const struct {
        const char* arg;
        bool* cible;
    } lignes[] = {{"GRATUIT", &d.gratuit}, {"GPE", &d.gpe}, {"JEUNE", &d.jeune}};
    for (const auto& l : lignes)
        if (ModVOLYRA::ChercheTables(QStringLiteral("DF"), QString::fromLatin1(l.arg)))
            *l.cible = ModVOLYRA::RsTables.Value(QStringLiteral("On")).toBool(); // empty reads "Non"
    return d;
}

void EcritDefauts(const Defauts& d) {
    const QString texte = QStringLiteral("Valeur par defaut (Inscription)");
    ModVOLYRA::EcritTables(QStringLiteral("DF"), QStringLiteral("GRATUIT"), texte, 0, d.gratuit);
    ModVOLYRA::EcritTables(QStringLiteral("DF"), QStringLiteral("GPE"), texte, 0, d.gpe);
    ModVOLYRA::EcritTables(QStringLiteral("DF"), QStringLiteral("JEUNE"), texte, 0, d.jeune);
}

// ---- Lists and searches ----------------------------------------------------------------------

QStringList ListeEleveurs(dao::Database& db) {
    return Noms(db, QStringLiteral("SELECT Nom FROM Eleveur WHERE Eleveur = -1 ORDER BY Nom"));
}

QStringList ListeInscrits(dao::Database& db) {
    return Noms(db, QStringLiteral("SELECT Nom FROM Eleveur WHERE Prt = -1 AND Eleveur = -1 ORDER BY Nom"));
}

std::vector<ItemRace> ListeRaces(dao::Database& db) {
    return Races(db, QStringLiteral("SELECT CodeAni, Nom, Nom2 FROM Animaux ORDER BY Nom, Nom2"));
}

QStringList ChercheEleveurs(dao::Database& db, const QString& debut, bool eleveursSeulement) {
    return Noms(db,
                QStringLiteral("SELECT DISTINCT Nom FROM Eleveur WHERE Nom LIKE ? ESCAPE '\\'%1 ORDER BY Nom")
                    .arg(eleveursSeulement ? QStringLiteral(" AND Eleveur = -1") : QString()),
                {ModVOLYRA::MotifDebut(debut)});
}

std::vector<ItemRace> ChercheRaces(dao::Database& db, const QString& debut) {
    return Races(
        db,
        QStringLiteral("SELECT CodeAni, Nom, Nom2 FROM Animaux WHERE Nom LIKE ? ESCAPE '\\' ORDER BY Nom"),
        {ModVOLYRA::MotifDebut(debut)});
}

std::optional<Eleveur> EleveurParNom(dao::Database& db, const QString& nom) {
    return UnEleveur(db, "Nom", nom);
}

std::optional<Eleveur> EleveurParCode(dao::Database& db, int32_t code) {
    return UnEleveur(db, "CodeEle", code);
}

ChoixEleveur ChoisitEleveur(dao::Database& db, const QString& texte) {
    ChoixEleveur c;
    c.eleveur = EleveurParNom(db, texte);
    if (c.eleveur || texte.trimmed().isEmpty()) return c;
    c.candidats = ChercheEleveurs(db, texte.trimmed(), true);
    if (c.candidats.size() == 1) {
        c.eleveur = EleveurParNom(db, c.candidats.front());
        c.candidats.clear();
    }
    return c;
}

// ---- Texts -----------------------------------------------------------------------------------

QString NomComplet(const QString& nom, const QString& nom2) {
    if (nom2.isEmpty()) return nom;
    return nom.trimmed() + QStringLiteral(" -/- ") + nom2.trimmed();
}

QString FormatMontant(const dao::Currency& montant) {
    // As the format pattern shows it: a half cent away from zero.
    const int64_t raw = montant.raw();
    const int64_t centimes = (raw < 0 ? -1 : 1) * ((std::llabs(raw) + 50) / 100);
    return QLocale(QLocale::French, QLocale::France).toString(static_cast<double>(centimes) / 100.0, 'f', 2);
}

QVariant PointsAffiches(const QVariant& points, bool div10) {
    if (!div10 || points.isNull()) return points;
    return static_cast<int>(std::nearbyint(points.toDouble() / 10.0));
}

} // namespace VolyraRegistrations
