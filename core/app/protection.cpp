/*
 * Ties the options of the main window to their rows in Tables, and checks the password typed for
 * them. One fixed list of options drives both loops: ChargeListeSecurite creates missing rows and
 * sorts the options into two lists, and Securite turns each row's On into shown or hidden
 * controls. ChercheTables leaves the row it finds as the current one of RsTables, so its values
 * are read before the next lookup. The rows must exist before Securite applies the protection,
 * because a missing one raises an error there.
 */
#include "core/app/protection.h"

#include "core/app/etat.h"
#include "core/app/menus.h"
#include "core/app/ouverture.h"
#include "core/app/tables.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/crypto/crypto.h"
#include "platform/ui/dialogs.h"

#include <QListWidget>
#include <optional>

namespace ModVOLYRA {

namespace {

// Looked up by object name on each call, with no pointer kept. Null when there is no root or no
// such list; ChargeListeSecurite then still creates the missing rows and just shows nothing.
QListWidget* liste(const char* nom) {
    QObject* racine = RacineControles();
    return racine ? racine->findChild<QListWidget*>(QString::fromLatin1(nom)) : nullptr;
}

// The number travels with the item because the lists sort themselves: an item's position says
// nothing about its option.
void ajoute(QListWidget* liste, const QString& texte, int n) {
    if (!liste) return;
    auto* item = new QListWidgetItem(texte);
    item->setData(Qt::UserRole, n);
    liste->addItem(item);
}

} // namespace

// Built on the first call and never changed, so references to its elements stay valid. n is the
// Arg of the row: renumbering an option would attach it to another option's stored state. The
// captions start with a blank below 10 so that they sort as text, " 6" before "10"; that order
// differs from n, as n 24 carries " 1".
const std::vector<OptionProtegee>& OptionsProtegees() {
    static const std::vector<OptionProtegee> options = {
        {0, " 6 - Maintenance Tables", {"MnuMainTab", "CmdTable"}},
        {1, " 7 - Maintenance Animaux", {"MnuMainAni", "CmdAni"}},
        {2, " 8 - Maintenance Juge", {"MnuMaiJuge", "CmdJuge"}},
        {3, " 9 - Maintenance Eleveur", {"MnuMaiEle", "CmdEle"}},
        {4, "10 - Maintenance Inscription", {"MnuMaiIns", "CmdIns"}},
        {5, "11 - Comptage", {"MnuMaiCom", "CmdCompte"}},
        {6, "12 - Etiquette Eleveur", {"MnuMainEtiEle", "CmdEtiEle"}},
        {7, "13 - Etiquette Juge", {"MnuMainEtiJuge", "CmdEtiJuge"}},
        {8, "14 - Génération Numéro", {"MnuGenNum", "CmdNum"}},
        {9, "15 - Affectation Juge", {"MnuGenAfe", "CmdAfe"}},
        {10, "16 - Controle Affectation", {"MnuGenControle", "CmdControle"}},
        {11, "17 - Catalogue", {"MnuGenCatalog", "CmdCatalog"}},
        {12, "18 - Lettre Confirmation ", {"MnuGenLet", "CmdLet"}},
        {13, "19 - Service Vétérinaire", {"MnuGenVet", "CmdVet"}},
        {14, "20 - Etiquette Cage", {"MnuGenEtiCage", "CmdEtiCage"}},
        {15, "21 - Liste pour Montage", {"MnuGenLst"}},
        {16, "22 - Saisie Récompense", {"MnuGenRecompense", "CmdRecompense"}},
        {17, "23 - Récompense non Saisie", {"MnuGenRec2"}},
        {18, "24 - G.P.E", {"MnuGenGPE", "CmdGPE"}},
        {19, "25 - Liste cage à vendre", {"MnuVenListe", "CmdVenListe"}},
        {20, "26 - Vente", {"MnuVenGen", "CmdGenVen"}},
        {21, "27 - Lettre Retour", {"MnuVenLettre", "CmdVenLettre"}},
        {22, "28 - Etiquette Acheteur", {"MnuVenEti", "CmdVenEti"}},
        {23, "29 - Etiquette Caisse", {"MnuVenEtiCaisse", "CmdEtiCaisse"}},
        {24, " 1 - Ouvre Base de Donnée", {"MnuFicOuvre"}},
        {25, " 2 - Fermer Base de Donnée", {"MnuFicFermer"}},
        {26, " 3 - Parametrage", {"MnuFicPrm"}},
        {27, " 4 - Initialisation Expo", {"MnuFicInit"}},
        {28, " 5 - Compacter base de Donnée", {"MnuFicCompact"}},
        {29, "30 - Chèque retour", {"MnuVenCheque", "CmdCheque"}},
        {30, "31 - Saisie N° Bague", {"MnuGenBague", "CmdBague"}},
        {31, "32 - Menu module", {"MnuModuleS"}},
        {32, "33 - Onglet Copie", {}}, // the copy page of OngMnu
        {33,
         "34 - Menu fichier",
         {"MnuSaveRest", "MnuSndBase", "MnuFicParam", "MnuFicInit", "MnuFicCompact", "MnuFicExp",
          "MnuFicExcel", "MnuFicPolice", "MnuFicPrinter", "MnuFicMarge", "MnuB0", "MnuB2", "MnuB6",
          "MnuFiles"}},
        {34, "35 - Mémo éleveur", {"CmdMemo"}},
        {35, "36 - Tableau Affichage", {"CmdVenAffichage"}},
    };
    return options;
}

void ChargeListeSecurite() {
    QListWidget* protegees = liste("LstSecP");
    QListWidget* libres = liste("LstSecN");
    for (QListWidget* l : {protegees, libres}) {
        if (!l) continue;
        // Emptied first, so that a second call refreshes the lists instead of doubling their
        // items.
        l->clear();
        l->setSortingEnabled(true);
    }
    // The rows missing (all of them in a new show) written in one transaction: one disk sync, not
    // one per row. A row missing before the transaction is looked up again inside it, since
    // another station opening the show at the same moment may have made it meanwhile.
    std::optional<dao::Transaction> creation;
    for (const OptionProtegee& option : OptionsProtegees()) {
        const QString arg = QString::number(option.n);
        QString texte;
        bool protegee = false;
        bool trouvee = ChercheTables(QStringLiteral("SC"), arg);
        // The transaction starts at the first missing row, so a show that has all its rows writes
        // nothing. If SC/5 is the first one missing, it is looked up twice; SC/6 to SC/35 are
        // looked up once, already inside the transaction.
        if (!trouvee && !creation) {
            creation.emplace(Db, true);
            trouvee = ChercheTables(QStringLiteral("SC"), arg);
        }
        if (!trouvee) {
            texte = QString::fromUtf8(option.legende);
            RsTables.AddNew();
            RsTables.SetValue(QStringLiteral("Pos"), QStringLiteral("SC"));
            RsTables.SetValue(QStringLiteral("Arg"), arg);
            RsTables.SetValue(QStringLiteral("On"), false);
            RsTables.SetValue(QStringLiteral("Txt"), texte);
            RsTables.Update();
        } else {
            // An existing row keeps its own text: changing a caption in OptionsProtegees affects
            // new rows alone.
            texte = RsTables.Value(QStringLiteral("Txt")).toString();
            protegee = RsTables.Value(QStringLiteral("On")).toBool();
        }
        ajoute(protegee ? protegees : libres, texte, option.n);
    }
    if (creation) creation->Commit();
}

void Securite(const QVariant& appliquer) {
    const bool applique = !appliquer.isNull() && appliquer.toBool();
    std::vector<ModGestionErr::Etape> etapes;
    for (const OptionProtegee& option : OptionsProtegees()) {
        // One step per option. The option is captured by reference, which holds because the list
        // is static.
        etapes.push_back([&option, applique] {
            bool visible = true;
            if (applique) {
                if (!ChercheTables(QStringLiteral("SC"), QString::number(option.n)))
                    dao::Raise(3021); // no current record: the row went away while the database was open
                // On means protected, hence the negation: SC/17 with On true gives visible false
                // and hides MnuGenRec2. When protection is not applied, no row is read and visible
                // stays true.
                visible = !RsTables.Value(QStringLiteral("On")).toBool();
            }
            if (option.n == 32) ChangeVisiblePage(QStringLiteral("OngMnu"), 3, visible);
            for (const char* nom : option.noms) ChangeVisible(QString::fromLatin1(nom), visible);
        });
    }
    // An abort restores the pointer but undoes nothing: options already handled keep their new
    // visibility.
    if (!ModGestionErr::Etapes(QStringLiteral("Securite"), etapes) && Reponse == ui::vbAbort)
        ui::PointeurNormal();
}

void Securite(bool active) {
    // The explicit QVariant selects the other overload; a bare bool would make this function call
    // itself.
    Securite(QVariant(active));
}

QString CodeMotPasseSecurite(const QString& saisie) {
    return crypto::HashPassword(saisie);
}

bool VerifieMotPasseSecurite(const QString& saisie) {
    if (MotPasseSecurite.isEmpty()) return false;
    const QString& stocke = MotPasseSecurite.Texte;
    bool ok = false;
    // A Null or non-numeric form reads as 0 and so takes the plain comparison; exactly 1 leads to
    // the digest check.
    const int forme = MotPasseSecurite.Forme.isNull() ? 0 : MotPasseSecurite.Forme.toInt(&ok);
    if (forme != 1) return crypto::ConstantTimeEquals(saisie.toUtf8(), stocke.toUtf8());
    return crypto::VerifyPasswordHash(saisie, stocke);
}

} // namespace ModVOLYRA
