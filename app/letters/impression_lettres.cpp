// The confirmation and cage-return letters: each letter's cage query, its columns and cells, the
// return letter's prize money and money box, one print job per letter, and in PDF mode the
// addressee's key noted beside the file.
#include "app/letters/dessin_lettre.h"
#include "app/letters/envoi.h"
#include "app/letters/reglages.h"
#include "app/letters/totaux.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/impression.h"
#include "core/app/progression.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/print/printer.h"
#include "platform/ui/dialogs.h"

namespace VolyraLetters {

namespace {

enum class Sorte { Confirmation, Retour };

const QString CRLF = QStringLiteral("\r\n");

// The columns of the letter from the window's settings; a printed column whose width does not
// read as a number stops the letter, as it cannot be placed.
std::vector<ColonneTableau> Colonnes(const ReglagesLettre& r, int nombre) {
    std::vector<ColonneTableau> out;
    for (int i = 0; i < nombre; ++i) {
        const ColonneLettre& c = r.colonnes[static_cast<size_t>(i)];
        ColonneTableau t{c.imprime, c.titre, 0};
        if (c.imprime) {
            const auto mm = c.mm();
            if (!mm)
                throw ModGestionErr::Erreur(13,
                                            QStringLiteral("Largeur de la colonne « %1 » illisible : « %2 »")
                                                .arg(c.titre, c.largeur));
            t.mm = *mm;
        }
        out.push_back(t);
    }
    return out;
}

QString Nombre(const QVariant& v) {
    return print::NumberText(v.toLongLong());
}

QString Montant(const QVariant& v) {
    const dao::Currency m = ModVOLYRA::MontantDe(v);
    return m > dao::Currency{} ? FormatMontant(m.toDouble()) : QString();
}

QString Drapeau(const QVariant& v, const char* oui, const char* non) {
    return QString::fromUtf8(v.toBool() ? oui : non);
}

// The cage query of a letter, every value bound: the breeder, the range of race codes of the
// category, the order.
struct Requete {
    QString sql;
    QVariantList parametres;
};

Requete RequeteCages(Sorte s, const ReglagesLettre& r, int codeEle, std::optional<int> categorie) {
    const bool bagues = r.colonnes[s == Sorte::Confirmation ? 1 : 2].imprime;
    Requete q;
    q.sql = QStringLiteral(
        "SELECT InsDet.NCage, InsDet.Jeune, InsDet.Prv, InsDet.PrtGpe, InsDet.NCollec, InsDet.Vendu, "
        "InsDet.NRec, Animaux.Nom, Animaux.Nom2, Animaux.Nom3, Animaux.Nom4, TypeCage.Nom, TypeCage.NbrA, ");
    q.sql += s == Sorte::Retour ? QStringLiteral("RecompenseV3.CodeRec, RecompenseV3.Montant, ")
                                : QStringLiteral("NULL, NULL, ");
    q.sql += bagues ? QStringLiteral("Bague.NBague ") : QStringLiteral("NULL ");
    q.sql += QStringLiteral("FROM InsDet INNER JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni ");
    if (bagues) q.sql += QStringLiteral("LEFT JOIN Bague ON InsDet.CageID = Bague.CageID ");
    // The confirmation lists the cages of a known type; the return letter leaves the cell empty.
    q.sql += s == Sorte::Confirmation
                 ? QStringLiteral("INNER JOIN TypeCage ON InsDet.Type = TypeCage.Type ")
                 : QStringLiteral(
                       "LEFT JOIN TypeCage ON InsDet.Type = TypeCage.Type "
                       "LEFT JOIN RecompenseV3 ON InsDet.NRec = RecompenseV3.NRec AND InsDet.NRec > 0 ");
    q.sql += QStringLiteral("WHERE InsDet.CodeEle = ?");
    q.parametres << codeEle;
    if (categorie) {
        q.sql += QStringLiteral(" AND InsDet.CodeAni BETWEEN ? AND ?");
        q.parametres << QString::number(*categorie) + QStringLiteral("00000")
                     << QString::number(*categorie) + QStringLiteral("99999");
    }
    // A sold flag left empty counts as unsold; sold (-1) come first.
    q.sql += QStringLiteral(" ORDER BY ");
    if (s == Sorte::Retour && r.separerVendue) q.sql += QStringLiteral("COALESCE(InsDet.Vendu, 0), ");
    q.sql += r.idemSaisie ? QStringLiteral("InsDet.Seq") : QStringLiteral("InsDet.NCage, InsDet.Seq");
    if (bagues) q.sql += QStringLiteral(", Bague.BagueID");
    return q;
}

enum Champ {
    NCage,
    Jeune,
    Prv,
    PrtGpe,
    NCollec,
    Vendu,
    NRec,
    Nom,
    Nom2,
    Nom3,
    Nom4,
    TypeNom,
    NbrA,
    CodeRec,
    MontantRec,
    NBague
};

struct Ligne {
    std::array<QVariant, NBague + 1> v;
};

std::vector<Ligne> LitCages(dao::Database& db, const Requete& q) {
    std::vector<Ligne> out;
    dao::Recordset rs = db.OpenRecordset(q.sql, dao::dbOpenSnapshot, q.parametres);
    for (; !rs.Eof(); rs.MoveNext()) {
        Ligne l;
        for (int i = 0; i <= NBague; ++i) l.v[static_cast<size_t>(i)] = rs.Value(i);
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<Cellule> CellulesConfirmation(const Ligne& l, bool nomRace12) {
    const auto& v = l.v;
    return {{Nombre(v[NCage]), Placement::Numero},
            {v[NBague].toString(), Placement::Droite},
            {v[TypeNom].toString()},
            {Drapeau(v[Jeune], "J", "A"), Placement::Drapeau},
            {NomRace(v[Nom], v[Nom2], v[Nom3], v[Nom4], nomRace12), Placement::Race},
            {Montant(v[Prv]), Placement::Droite},
            {Drapeau(v[PrtGpe], "O", "N"), Placement::Drapeau},
            {v[NCollec].toLongLong() > 0 ? Nombre(v[NCollec]) : QString(), Placement::Numero}};
}

std::vector<Cellule> CellulesRetour(const Ligne& l, bool nomRace12) {
    const auto& v = l.v;
    return {{Nombre(v[NCage]), Placement::Numero},
            {Drapeau(v[Vendu], "Oui", "Non")},
            {v[NBague].toString(), Placement::Droite},
            {v[TypeNom].toString()},
            {Drapeau(v[Jeune], "J", "A"), Placement::Drapeau},
            {NomRace(v[Nom], v[Nom2], v[Nom3], v[Nom4], nomRace12), Placement::Race},
            {Drapeau(v[PrtGpe], "O", "N"), Placement::Drapeau},
            {v[CodeRec].toString(), Placement::Drapeau},
            {Montant(v[Prv]), Placement::Droite}};
}

// The rows of the table: which are ring lines, and the blank lines that end each cage with
// "Saut ligne Nbr Ani.". The confirmation knows a ring line only by its printed cage number;
// the return letter always.
std::vector<RangLettre> Rangs(Sorte s, const ReglagesLettre& r, const std::vector<Ligne>& lignes) {
    std::vector<RangLettre> out;
    out.reserve(lignes.size());
    const bool parNumero = s == Sorte::Retour || r.colonnes[0].imprime;
    const bool blancs = s == Sorte::Confirmation && r.sautNbrA;
    qlonglong courante = 0;
    size_t debutCage = 0;
    const auto finCage = [&] {
        if (!blancs || out.empty()) return;
        const int rangs = static_cast<int>(out.size() - debutCage);
        const int n = std::max(0, lignes[debutCage].v[NbrA].toInt() - rangs);
        out.back().blancs = n;
        out.back().lignes += n;
    };
    for (const Ligne& l : lignes) {
        RangLettre rang;
        rang.bague = parNumero && EstLigneBague(l.v[NCage], courante);
        rang.cellules =
            s == Sorte::Confirmation ? CellulesConfirmation(l, r.nomRace12) : CellulesRetour(l, r.nomRace12);
        if (!rang.bague) {
            finCage();
            debutCage = out.size();
            if (parNumero) courante = l.v[NCage].toLongLong();
        }
        out.push_back(std::move(rang));
    }
    finCage();
    return out;
}

// The prize money of the cages listed on this letter (ring lines add nothing).
dao::Currency RecompenseLettre(const std::vector<Ligne>& lignes, const std::vector<RangLettre>& rangs) {
    dao::Currency total;
    for (size_t i = 0; i < lignes.size(); ++i)
        if (!rangs[i].bague && lignes[i].v[NRec].toInt() > 0 && !lignes[i].v[MontantRec].isNull())
            total += ModVOLYRA::MontantDe(lignes[i].v[MontantRec]);
    return total;
}

// What the head of the letter reads of the breeder and his registration; false without breeder.
bool LitEleveur(dao::Database& db, const ReglagesLettre& r, const LettreCourante& l, ContenuLettre& c,
                QString& nom) {
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Pol, Nom, Adr1, Adr2, CdP, Ville, Pays, NEleveur FROM Eleveur "
                       "WHERE CodeEle = ?"),
        dao::dbOpenSnapshot, {l.codeEle});
    if (rs.Eof()) return false;
    nom = rs.Value(1).toString();
    c.adresse = BlocAdresse(rs.Value(0), rs.Value(1), rs.Value(2), rs.Value(3), rs.Value(4), rs.Value(5),
                            rs.Value(6));
    if (r.nEleveur)
        c.nEleveur = QStringLiteral("N° Eleveur : ") +
                     (ModVOLYRA::GestionNEleveur ? rs.Value(7).toString() : QString::number(l.codeEle));
    c.memo = db.Scalar(QStringLiteral("SELECT Memo FROM InsEnt WHERE CodeEle = ?"), {l.codeEle});
    return true;
}

// A registration table of an old version, without its memo field.
bool SansMemo(dao::Database& db) {
    return db.OpenRecordset(QStringLiteral("SELECT * FROM InsEnt WHERE 1 = 0"), dao::dbOpenSnapshot)
               .FieldCount() == 9;
}

int Imprime(Sorte s, dao::Database& db, const ReglagesLettre& r, const LettreCourante& l, EtatLettres& e,
            std::optional<int> categorie, const QString& prefixe) {
    const bool retour = s == Sorte::Retour;
    const QString titreErreur =
        retour ? QStringLiteral("Voly_Let.Imprime_Retour") : QStringLiteral("Voly_Let.Imprime_Confirm");
    int resultat = 0;
    bool fin = false; // the letter ended before printing
    ContenuLettre c;
    FormeLettre f;
    QString nom;
    std::vector<Ligne> lignes;
    std::optional<Disposition> d;
    Totaux totaux;

    const auto debut = [&] {
        if (retour && SansMemo(db)) {
            ModVOLYRA::Message(
                QStringLiteral("Imprime_Retour, Le Champ Mémo de la table InsEnt n'existe pas") + CRLF +
                QStringLiteral("Executer le programme SCHEMALIFT pour mettre à niveau votre base de "
                               "donnée"));
            fin = true;
            return;
        }
        ++e.nbrDocuments;
    };

    const auto lecture = [&] {
        if (!LitEleveur(db, r, l, c, nom)) {
            fin = true;
            return;
        }
        if (e.statut)
            e.statut((retour ? QStringLiteral("Edition Lettre ")
                             : QStringLiteral("Edition Lettre Confirmation ")) +
                     nom);
        lignes = LitCages(db, RequeteCages(s, r, l.codeEle, categorie));
        if (lignes.empty()) {
            // The activity stays on the status line: the run reports the breeder without cage.
            fin = true;
            return;
        }
        resultat = static_cast<int>(lignes.size());
        c.titre = prefixe + nom;
        c.association = ModVOLYRA::NomAssociation;
        c.police = ModVOLYRA::NomPolice;
        c.texteLT = r.texteLT;
        c.texte1 = r.texte1;
        c.texte2 = r.texte2;
        c.groupage = l.adresseGroupage;
        c.positionMemo = r.memo;
        c.margeGauche = ModVOLYRA::MargeGauche;
        c.mrgSecu = r.mrgSecu;
        c.ligne = r.ligne;
        c.plusHauteur = r.ligne ? r.plusHauteur : 0;
        c.colonnes = Colonnes(r, retour ? 9 : 8);
        if (!retour && l.avecDevise) c.colonnes[5].titre = l.libelleDevise;
        c.rangs = Rangs(s, r, lignes);
        if (retour) {
            f.yTableau = 5100;
            f.apresEntete = 60;
            f.colonneBague = 2;
            f.reliquat = Reliquat::NouvellePage;
            f.reserveFin = 36;
        } else {
            f.trace = QStringLiteral("Imprime_Confirm ") + nom;
        }
    };

    const auto disposition = [&] {
        d = DisposeLettre(c, f);
        if (!d) {
            fin = true;
            return;
        }
        if (!retour) return;
        const auto ins = LitInscription(db, l.codeEle);
        if (!ins)
            throw ModGestionErr::Erreur(3021, QStringLiteral("Aucune inscription pour l'éleveur ") + nom);
        Inscription i = *ins;
        ModGestionErr::EcritLog(QStringLiteral("RecompenseCalculee lettre=") +
                                QString::number(RecompenseLettre(lignes, c.rangs).toDouble()));
        // Compared with every awarded cage of his, whichever category this letter lists.
        const dao::Currency calculee = RecompenseCalculee(db, l.codeEle);
        if (RecompenseDiffere(i.recompenseEnregistree, calculee) && e.recompenseGardee != l.codeEle) {
            const dao::Currency enregistree = ModVOLYRA::MontantDe(i.recompenseEnregistree);
            if (ModVOLYRA::Message(QuestionRecompense(enregistree, calculee), ui::vbYesNo | ui::vbQuestion,
                                   c.titre) == ui::vbYes) {
                // The award desk may have recorded an amount meanwhile: it is kept and told.
                const Retenue t = RetientRecompense(db, l.codeEle, i.recompenseEnregistree, calculee, nom);
                if (!t.montant) throw ModGestionErr::Erreur(3021, t.avis);
                if (!t.avis.isEmpty()) ModVOLYRA::Message(t.avis, 0, c.titre);
                i.montants.Recompense = *t.montant;
            } else {
                e.recompenseGardee = l.codeEle;
            }
        }
        totaux = CalculeTotaux(i, {ModVOLYRA::ValeurActive, ModVOLYRA::ValeurAjoute}, ModVOLYRA::ValeurTexte,
                               {l.avecDevise, l.taux});
    };

    const auto impression = [&] {
        ModVOLYRA::TravailImpression travail;
        std::function<void()> boite;
        if (retour) boite = [&] { DessineTotaux(totaux, l.avecDevise, l.libelleDevise); };
        DessineLettre(c, f, *d, boite);
        print::printer().EndDoc();
        // The queue then finds the breeder by his key, whatever his name made of the file's.
        if (r.pdf) NoteCle(r.typeDocument, c.titre, QString::number(l.codeEle));
        if (e.statut) e.statut(QString());
    };

    // Each step needs the one before it done: after an ignored failure the letter ends there, as
    // nothing sound can be printed from a half-read letter; "Réessayer" runs the failed step again.
    int faites = 0;
    const auto etape = [&](int n, const std::function<void()>& f) -> ModGestionErr::Etape {
        return [&, n, f] {
            if (fin || faites < n) return;
            f();
            faites = n + 1;
        };
    };
    const bool fini = ModGestionErr::Etapes(
        titreErreur, {etape(0, debut), etape(1, lecture), etape(2, disposition), etape(3, impression)},
        ModVOLYRA::DemandeMessage(titreErreur));
    // "Abandonner" on a return letter stops the run after it.
    if (!fini && retour && Reponse == 3) AnnuleTraitement = true;
    return resultat;
}

} // namespace

int Imprime_Confirm(dao::Database& db, const ReglagesLettre& r, const LettreCourante& l, EtatLettres& e,
                    std::optional<int> categorie, const QString& prefixe) {
    return Imprime(Sorte::Confirmation, db, r, l, e, categorie, prefixe);
}

int Imprime_Retour(dao::Database& db, const ReglagesLettre& r, const LettreCourante& l, EtatLettres& e,
                   std::optional<int> categorie, const QString& prefixe) {
    return Imprime(Sorte::Retour, db, r, l, e, categorie, prefixe);
}

} // namespace VolyraLetters
