#pragma once
// A main program without its window: folders in a temporary home, scripted dialogs, a stand-in
// for the main window, and the end of the process recorded instead of done.
#include "core/app/etat.h"
#include "core/app/ouverture.h"
#include "core/common/apiini.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/profile/profile.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

class FausseFenetre : public ModVOLYRA::FenetrePrincipale {
public:
    QString titre;
    QString statut;
    bool separateur = false;
    QStringList menus;
    bool coche = false;
    int page = 0;

    void AfficheTitreBloc(const QString& t) override { titre = t; }
    void AfficheStatut(const QString& t) override { statut = t; }
    void AfficheSeparateurFichiers() override { separateur = true; }
    void AjouteMenuFichier(const QString& c) override { menus << c; }
    void CocheSecurite(bool c) override { coche = c; }
    bool SecuriteCochee() const override { return coche; }
    int PageBoutons() const override { return page; }
};

class AppTest : public ::testing::Test {
protected:
    IsolatedHome home;
    ui::ScriptedDialogs dialogs;
    FausseFenetre fenetre;
    int fins = 0;
    QString job = home.folder("job");
    QString bin = home.folder("bin");
    QString shows = home.folder("shows");

    void SetUp() override {
        using namespace ModVOLYRA;
        DossierPgm = bin;
        MonDossierJob = job;
        MonDossierVoly = shows;
        SectionIni = "VOLYRA";
        FichierIni = job + "Volyra.INI";
        CleRegistre = "SOFTWARE\\Volyra4";
        NomFichierLog = job + "Log_Voly12025.TXT";
        ModGestionErr::OuvreLog(true);
        Principale = &fenetre;
        FinProcessus = [this] { ++fins; };
        NomBase.clear();
        BaseOuverte = false;
        FichiersRecents = {"NON", "NON", "NON"};
        MnuFiles = QStringList{"-"};
        NbrMenuFichiers = 0;
        FermetureEnCours = false;
        MultiUtilisateur = false;
        NomAssociation.clear();
        MotPasseSecurite = {};
        TravailOuvert = false;
    }

    void TearDown() override {
        using namespace ModVOLYRA;
        FermeBase();
        for (dao::Recordset* rs : {&RsTravEntete, &RsTravDetail, &RsTravBague, &RsTravCatalogue, &RsLook})
            if (rs->isOpen()) rs->Close();
        for (dao::Database* db : {&DbTravail, &DbLook})
            if (db->isOpen()) db->Close();
        Principale = nullptr;
    }

    // A fresh show database from the catalogue, closed.
    QString nouvelleBase(const QString& nom = "Expo.mdb", const QString& connect = QString()) {
        const QString path = shows + nom;
        schema::CreateDatabase(path, schema::ShowDatabase(), connect).Close();
        return path;
    }
    static void executeSur(const QString& path, const QString& sql, const QVariantList& params = {}) {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        db.Execute(sql, params, dao::dbFailOnError);
        db.Close();
    }
    static void ecritLigne(const QString& path, const QString& pos, const QString& arg, const QVariant& txt,
                           const QVariant& nbr, bool on) {
        executeSur(path, "DELETE FROM Tables WHERE Pos = ? AND Arg = ?", {pos, arg});
        executeSur(path, "INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"ON\") VALUES (?, ?, ?, ?, ?)",
                   {pos, arg, txt, nbr, on});
    }
    static void supprimeLigne(const QString& path, const QString& pos, const QString& arg) {
        executeSur(path, "DELETE FROM Tables WHERE Pos = ? AND Arg = ?", {pos, arg});
    }
    // One value of a settings row, Null when the row is missing.
    static QVariant ligne(const QString& path, const QString& pos, const QString& arg,
                          const QString& column) {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        const QVariant v = db.Scalar(
            QStringLiteral("SELECT \"%1\" FROM Tables WHERE Pos = ? AND Arg = ?").arg(column), {pos, arg});
        db.Close();
        return v;
    }
    // Opens path as the main program does.
    void ouvre(const QString& path) {
        ModVOLYRA::NomBase = path;
        ModVOLYRA::Init_Files();
    }

    QStringList log() const {
        QFile f(NomFichierLog);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        for (const QString& l : QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts))
            out << l.mid(l.indexOf('\t') + 1);
        return out;
    }
    QString ini(const QString& key, const QString& def = "ABSENT") const {
        return profile::GetPrivateProfileString("VOLYRA", key, def, 2048, FichierIni);
    }
    // The texts of the message boxes asked so far.
    QStringList boites() const {
        QStringList out;
        for (const ui::Question& q : dialogs.Asked()) out << q.text;
        return out;
    }
};
