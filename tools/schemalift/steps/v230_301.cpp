// Steps 2.30 and 3.01: the new breeder fields and the award table made from the settings rows RC;
// the buyers merged into the breeders, invoice numbers, the annex sale tables and the new
// registration fields.
#include "tools/schemalift/detection.h"
#include "tools/schemalift/steps/etapes.h"
#include "tools/schemalift/steps/etiquettes.h"

#include <cmath>
#include <map>

namespace schemalift {

namespace {

const QString kEleveur = QStringLiteral("Eleveur");
// Fills DerAchat of the existing breeders, and DerPrt of the breeders made from buyers.
const QString k1900 = QStringLiteral("1900-01-01 00:00:00");

// The settings row Pos/Arg: true when it exists.
bool ExisteReglage(dao::Database& db, const QString& pos, const QString& arg) {
    return db.Scalar(QStringLiteral("SELECT count(*) FROM Tables WHERE Pos = ? AND Arg = ?"), {pos, arg})
               .toInt() > 0;
}

// Writes Nbr into the settings row, creating it with its text (and On) when missing.
void EcritCompteur(dao::Database& db, const QString& arg, int nbr, const QString& txt, const QVariant& on) {
    // An existing counter row keeps its text and its ON; Nbr alone changes.
    if (ExisteReglage(db, QStringLiteral("N°"), arg)) {
        db.Execute(QStringLiteral("UPDATE Tables SET Nbr = ? WHERE Pos = 'N°' AND Arg = ?"), {nbr, arg},
                   dao::dbFailOnError);
        return;
    }
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
    Valeurs v{{QStringLiteral("Pos"), QStringLiteral("N°")},
              {QStringLiteral("Arg"), arg},
              {QStringLiteral("Txt"), txt},
              {QStringLiteral("Nbr"), nbr}};
    // A null `on` leaves the field ON out of the new row. FusionneAcheteurs passes false for
    // ELEVEUR, NumeroteFactures passes null for FACTURE.
    if (!on.isNull()) v.emplace_back(QStringLiteral("ON"), on);
    AjouteLigne(rs, v);
}

} // namespace

// Adds the new fields first, then creates Recompense, and last moves the RC rows of Tables into
// it. The RC rows are deleted at the very end, so a failure before that leaves the source of the
// awards in place for another run.
void Version230(Cadre& c) {
    c.Debut();
    // Step 3.01 makes the same call; the rows are searched by key, so the second call finds them
    // and adds none.
    AjoutEuro_Etiq2(c.Db, c.journal);
    c.Log(QStringLiteral("Ouverture table InsDet"));
    const bool note =
        c.AjouteChamp(QStringLiteral("InsDet"), Champ(QStringLiteral("NoteRec"), dao::dbInteger));
    c.Log(QStringLiteral("Initialisation Note InsDet"));
    // Only a field this run created: grades given since a first run stay.
    if (note) c.Execute(QStringLiteral("UPDATE InsDet SET NoteRec = 0"));
    c.Log(QStringLiteral("Ouverture table Eleveur"));
    // The field may be there already. The update below goes by Null and not by who created the
    // field, so the result of AjouteChamp is not needed.
    if (!TestChamp(c.Db, kEleveur, QStringLiteral("Pol")))
        c.AjouteChamp(kEleveur, Champ(QStringLiteral("Pol"), dao::dbText, 3));
    c.Log(QStringLiteral("Initialise champs Pol à M."));
    // This update and the one for Pays run on each pass, unlike the one for NoteRec; the Null test
    // is what protects a title or country already entered.
    c.Execute(QStringLiteral("UPDATE Eleveur SET Pol = 'M.' WHERE Pol IS NULL"));
    c.Log(QStringLiteral("Initialise champs pays à blanc"));
    c.Execute(QStringLiteral("UPDATE Eleveur SET Pays = '' WHERE Pays IS NULL"));
    // The final `true` allows empty text in Fax, Portable, Bureau and Memo. FusionneAcheteurs
    // stores empty text in these four fields and depends on it.
    for (const dao::Field& f :
         {Champ(QStringLiteral("Fax"), dao::dbText, 10, true),
          Champ(QStringLiteral("Portable"), dao::dbText, 10, true),
          Champ(QStringLiteral("Bureau"), dao::dbText, 10, true),
          Champ(QStringLiteral("Tag1"), dao::dbBoolean), Champ(QStringLiteral("Tag2"), dao::dbBoolean),
          Champ(QStringLiteral("Memo"), dao::dbMemo, 0, true)})
        c.AjouteChamp(kEleveur, f);

    dao::TableDef t(QStringLiteral("Recompense"));
    // The widths 3 and 30 are repeated in the length test of the conversion loop below; change
    // them together.
    t.Fields = {Champ(QStringLiteral("CodeRec"), dao::dbText, 3),
                Champ(QStringLiteral("NomRec"), dao::dbText, 30),
                Champ(QStringLiteral("Montant"), dao::dbCurrency),
                Champ(QStringLiteral("Mini"), dao::dbInteger),
                Champ(QStringLiteral("Maxi"), dao::dbInteger),
                Champ(QStringLiteral("ASupprimer"), dao::dbBoolean)};
    t.Indexes = {Cle(QStringLiteral("CodeRec"), QStringLiteral("CodeRec"), true, true)};
    // The result is not used: if a first run created the table already, the loop below decides
    // code by code what is still to be added.
    CreeTableJournal(c, t, QStringLiteral("Création table Recompense"),
                     {QStringLiteral("Création Index CodeRec")}, QStringLiteral("Ajout table Recompense"));

    c.Log(QStringLiteral("Ouverture table Tables"));
    dao::Recordset rc;
    if (!c.Essaie([&] {
            // ON is a reserved word in SQL, hence the brackets. The order by rowid makes the first
            // stored row win when two rows carry the same code.
            rc = c.Db.OpenRecordset(
                QStringLiteral("SELECT Arg, Txt, Nbr, [ON] FROM Tables WHERE Pos = 'RC' ORDER BY rowid"),
                dao::dbOpenSnapshot);
        }))
        return;
    if (rc.Eof()) {
        // This step logs its own end: (1) when there was no RC row to convert, (2) when the
        // conversion was gone through.
        c.Log(QStringLiteral("Fin modification 2.30 (1)"));
        return;
    }
    c.Log(QStringLiteral("Ouverture table Recompense"));
    c.Log(QStringLiteral("Ajout Recompense"));
    c.Essaie([&] {
        dao::Recordset rec = c.Db.OpenRecordset(QStringLiteral("Recompense"), dao::dbOpenTable);
        for (; !rc.Eof(); rc.MoveNext()) {
            const QString code = rc.Value(QStringLiteral("Arg")).toString();
            const QString nom = rc.Value(QStringLiteral("Txt")).toString();
            // A Null code or name becomes empty text in toString and passes this test; a code such
            // as "ABCD", with 4 characters, does not.
            if (code.size() > 3 || nom.size() > 30) {
                // Echec does not leave the loop, so one run logs all the rows that are too long.
                // It also makes Reussi() false below, which keeps the RC rows from being deleted.
                c.Echec(QStringLiteral(
                            "Récompense « %1 » (« %2 ») : code de 3 caractères et nom de 30 caractères au "
                            "plus attendus, la ligne RC est conservée")
                            .arg(code, nom));
                continue;
            }
            // Converted by a first run: the award as it is now stays.
            if (c.Db.Scalar(QStringLiteral("SELECT count(*) FROM Recompense WHERE CodeRec = ?"), {code})
                    .toInt() > 0) {
                // Also reached when two RC rows share a code: the count finds the award that the
                // first one has just added, and the second is passed over.
                c.Log(QStringLiteral("Récompense %1 déjà présente").arg(code));
                continue;
            }
            const QVariant nbr = rc.Value(QStringLiteral("Nbr"));
            // The ON of the settings row becomes ASupprimer and its Nbr the amount. A row with Arg
            // "GP", Nbr 50 and ON false gives the award GP with Montant 50, not marked, with Mini
            // and Maxi at 0.
            AjouteLigne(rec, {{QStringLiteral("CodeRec"), code},
                              {QStringLiteral("NomRec"), nom},
                              {QStringLiteral("Montant"), nbr.isNull() ? QVariant(0) : nbr},
                              {QStringLiteral("ASupprimer"), rc.Value(QStringLiteral("ON")).toBool()},
                              {QStringLiteral("Mini"), 0},
                              {QStringLiteral("Maxi"), 0}});
        }
    });
    // The settings rows go only once every award is in the table.
    if (c.Reussi()) {
        c.Log(QStringLiteral("Suppression recompense dans la table Tables"));
        c.Execute(QStringLiteral("DELETE FROM Tables WHERE Pos = 'RC'"));
    }
    c.Log(QStringLiteral("Fin modification 2.30 (2)"));
}

namespace {

// Stages 5 to 9 of step 3.01: the buyers become breeders (a buyer whose name is a breeder's is
// that breeder), their sale lines follow, the last breeder code is kept in N°/ELEVEUR and the
// table Acheteur goes. Nothing of it when Acheteur is gone already.
void FusionneAcheteurs(Cadre& c) {
    const QString acheteur = QStringLiteral("Acheteur");
    c.Log(QStringLiteral("Ouverture Recordset Acheteur"));
    if (!TestTable(c.Db, acheteur)) {
        c.Log(QStringLiteral("Table Acheteur absente : les acheteurs sont déjà dans la table Eleveur"));
        return;
    }
    c.Log(QStringLiteral("Ouverture Recordset Eleveur"));
    c.Log(QStringLiteral("Recherche dernier N° Eleveur"));
    // Last breeder code in use. It grows with each breeder added below and is written back to
    // N°/ELEVEUR after the loop.
    long compteur = 0;
    bool present = false;
    if (!c.Essaie([&] {
            present = ExisteReglage(c.Db, QStringLiteral("N°"), QStringLiteral("ELEVEUR"));
            const QVariant nbr =
                c.Db.Scalar(QStringLiteral("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'ELEVEUR'"));
            // Worked example: a counter of 40 and a highest code of 57 give 57, so the first new
            // breeder gets 58. With neither a counter row nor a breeder both values convert to 0,
            // and the first code is 1.
            const QVariant max = c.Db.Scalar(QStringLiteral("SELECT max(CodeEle) FROM Eleveur"));
            // After the highest code and the counter, so that no new code repeats one in use.
            compteur = std::max<long>(std::lround(nbr.toDouble()), max.toInt());
            if (present) c.Log(QStringLiteral("Edit poste N° Eleveur"));
            // Case 0 means that the counter row and breeders exist, 2 that breeders exist without
            // the row, 3 that there is neither. A counter row with an empty Eleveur logs no case.
            if (!max.isNull() || !present)
                c.Log(QStringLiteral("Initialisation N° eleveur à %1 (cas %2)")
                          .arg(compteur)
                          .arg(present        ? 0
                               : max.isNull() ? 3
                                              : 2));
            if (!present) c.Log(QStringLiteral("Ajout poste N° Eleveur"));
        }))
        return;

    c.Log(QStringLiteral("Ajout acheteur dans table Eleveur"));
    // Old buyer code → breeder code; the sale lines follow in one pass, each line at most once.
    std::map<qlonglong, QVariant> codes;
    // One block for both halves: the first loop builds the map of codes, the second applies it to
    // the sale lines. An exception in either makes `fusion` false, and the table Acheteur stays.
    const bool fusion = c.Essaie([&] {
        dao::Recordset achs =
            c.Db.OpenRecordset(QStringLiteral("SELECT * FROM Acheteur ORDER BY rowid"), dao::dbOpenSnapshot);
        // Leaves the lambda without an error, so the counter is still written and the empty table
        // dropped below.
        if (achs.Eof()) return;
        dao::Recordset ele = c.Db.OpenRecordset(kEleveur, dao::dbOpenTable);
        // The Seek in the loop compares with this index, so buyers and breeders are matched by
        // name alone.
        ele.SetIndex(QStringLiteral("Nom"));
        for (; !achs.Eof(); achs.MoveNext()) {
            auto val = [&](const char* f) { return achs.Value(QString::fromLatin1(f)); };
            QVariant code;
            ele.Seek("=", val("Nom"));
            if (ele.NoMatch()) {
                // 32767 is the highest value of a dbInteger, the type of Ventes.CodeAch, which
                // receives these codes. The return is no exception and leaves `fusion` true, which
                // is why the test after the block asks Reussi() as well.
                if (compteur >= 32767) {
                    c.Echec(QStringLiteral("Acheteur %1 : plus de code éleveur libre (32767 au plus)")
                                .arg(val("Nom").toString()));
                    return;
                }
                // Incremented before use, so compteur remains the last code given: from 57 the
                // buyer gets 58 and compteur is 58.
                code = static_cast<int>(++compteur);
                // The flags are the reverse of those Version301 gives the existing breeders:
                // Eleveur false, Acheteur true. The buyer's DerPrt goes into DerAchat, while the
                // DerPrt of the new row starts at k1900.
                AjouteLigne(ele, {{QStringLiteral("CodeEle"), code},
                                  {QStringLiteral("Nom"), val("Nom")},
                                  {QStringLiteral("Adr1"), val("Adr1")},
                                  {QStringLiteral("Adr2"), val("Adr2")},
                                  {QStringLiteral("Ville"), val("Ville")},
                                  {QStringLiteral("Pays"), val("Pays")},
                                  {QStringLiteral("CdP"), val("CdP")},
                                  {QStringLiteral("Ind"), val("Ind")},
                                  {QStringLiteral("Tel"), val("Tel")},
                                  {QStringLiteral("Prt"), false},
                                  {QStringLiteral("Mbr"), false},
                                  {QStringLiteral("Grp"), 0},
                                  {QStringLiteral("DerPrt"), k1900},
                                  {QStringLiteral("Pol"), val("Pol")},
                                  {QStringLiteral("Fax"), QString(QLatin1String(""))},
                                  {QStringLiteral("Portable"), QString(QLatin1String(""))},
                                  {QStringLiteral("Bureau"), QString(QLatin1String(""))},
                                  {QStringLiteral("Tag1"), false},
                                  {QStringLiteral("Tag2"), false},
                                  {QStringLiteral("Memo"), QString(QLatin1String(""))},
                                  {QStringLiteral("Eleveur"), false},
                                  {QStringLiteral("Acheteur"), true},
                                  {QStringLiteral("Achat"), val("Achat")},
                                  {QStringLiteral("DerAchat"), val("DerPrt")}});
            } else {
                // The buyer takes over the breeder's code. The breeder keeps address, telephone,
                // title and the flag Eleveur; just the three purchase fields are written.
                code = ele.Value(QStringLiteral("CodeEle"));
                ele.Edit();
                ele.SetValue(QStringLiteral("Achat"), val("Achat"));
                ele.SetValue(QStringLiteral("Acheteur"), true);
                ele.SetValue(QStringLiteral("DerAchat"), val("DerPrt"));
                ele.Update();
            }
            // A buyer without a code cannot be named by a sale line, so it needs no entry. emplace
            // keeps the first entry should a code come twice.
            if (!val("CodeAch").isNull()) codes.emplace(val("CodeAch").toLongLong(), code);
        }
        c.Log(QStringLiteral("Fermer table Eleveur"));
        // Old and new codes come from the same range of numbers, so one UPDATE per buyer could
        // move a line twice. With 3 → 58 and 58 → 61, a line of buyer 3 would become 58 and then
        // 61; read once and looked up once, it ends at 58.
        dao::Recordset ventes = c.Db.OpenRecordset(QStringLiteral("Ventes"), dao::dbOpenTable);
        for (; !ventes.Eof(); ventes.MoveNext()) {
            const QVariant ancien = ventes.Value(QStringLiteral("CodeAch"));
            if (ancien.isNull()) continue;
            auto it = codes.find(ancien.toLongLong());
            // A code that belongs to no buyer is left as it is.
            if (it == codes.end()) continue;
            ventes.Edit();
            ventes.SetValue(QStringLiteral("CodeAch"), it->second);
            ventes.Update();
        }
    });
    // Checked before the counter is written: after an incomplete merge neither N°/ELEVEUR nor the
    // table Acheteur is touched.
    if (!fusion || !c.Reussi()) return;
    c.Log(QStringLiteral("Mise à jour N° Eleveur dans tables"));
    c.Essaie([&] {
        EcritCompteur(c.Db, QStringLiteral("ELEVEUR"), static_cast<int>(compteur),
                      QStringLiteral("Dernier Numero Eleveur"), false);
    });
    c.Log(QStringLiteral("Ferme table Acheteur"));
    c.Log(QStringLiteral("Suppression tables Acheteur"));
    // The drop comes last and depends on the counter having been written, since the old buyer
    // codes exist nowhere else once the table is gone.
    if (c.Reussi()) c.Essaie([&] { c.Db.DeleteTable(acheteur); });
}

// Stage 11: one invoice number per buyer for the sale lines without one. A second run numbers only
// the lines still without a number, after the numbers in use, and leaves N°/FACTURE alone when it
// numbered none.
void NumeroteFactures(Cadre& c) {
    c.Log(QStringLiteral("Ouverture Recordset Ventes"));
    c.Essaie([&] {
        // The order by CodeAch brings the lines of one buyer together, so a change of code is
        // enough to tell that a new invoice begins.
        dao::Recordset rs = c.Db.OpenRecordset(QStringLiteral("SELECT * FROM Ventes ORDER BY CodeAch, rowid"),
                                               dao::dbOpenDynaset);
        if (rs.Eof()) return;
        c.Log(QStringLiteral("Initialisation N° de facture dans ventes"));
        // Starts from at least 1, and a new buyer increments it first. With no number in use,
        // lines without a buyer read first take 1; buyers 5, 5 and 9 then take 2, 2 and 3, and
        // N°/FACTURE becomes 3.
        long facture = std::max(1, c.Db.Scalar(QStringLiteral("SELECT max(NFacture) FROM Ventes")).toInt());
        // As the start value is 0, a line with code 0 at the head of the list opens no invoice and
        // is treated like one without a buyer.
        qlonglong precedent = 0;
        bool numerote = false;
        for (; !rs.Eof(); rs.MoveNext()) {
            // A line passed over does not change `precedent`, so a buyer who has numbered lines
            // gets a new number for the others: with 12 as the highest number in use, they take
            // 13.
            if (!rs.Value(QStringLiteral("NFacture")).isNull()) continue;
            const QVariant code = rs.Value(QStringLiteral("CodeAch"));
            if (!code.isNull() && code.toLongLong() != precedent) {
                // NFacture is a dbInteger as well. The test precedes the increment, so 32767
                // itself can still be given; the return then skips the writing of the counter.
                if (facture >= 32767) {
                    c.Echec(QStringLiteral("Plus de N° de facture libre (32767 au plus)"));
                    return;
                }
                ++facture;
                precedent = code.toLongLong();
                c.Log(QStringLiteral("Acheteur :%1 = N° de facture : %2").arg(precedent).arg(facture));
            }
            rs.Edit();
            rs.SetValue(QStringLiteral("NFacture"), static_cast<int>(facture));
            rs.Update();
            numerote = true;
        }
        rs.Close();
        c.Log(QStringLiteral("Mémorisation dernier N° de facture"));
        if (numerote)
            EcritCompteur(c.Db, QStringLiteral("FACTURE"), static_cast<int>(facture),
                          QStringLiteral("Dernier N° de facture pour vente cages"), QVariant());
    });
}

// Stage 15: the new registration fields, each filled only when this run created it.
void InitialiseInscriptions(Cadre& c, bool valeur, bool cdv, bool cuvdev, bool retour) {
    c.Log(QStringLiteral("Ouverture Recordset InsEnt"));
    // On a repeated run all four fields exist, and the values entered since are not gone through
    // at all.
    if (!valeur && !cdv && !cuvdev && !retour) return;
    c.Essaie([&] {
        dao::Recordset rs = c.Db.OpenRecordset(QStringLiteral("InsEnt"), dao::dbOpenTable);
        if (rs.Eof()) return;
        c.Log(QStringLiteral("Initialisation CDV/Valeur/CuVDev"));
        for (; !rs.Eof(); rs.MoveNext()) {
            const QVariant ele = rs.Value(QStringLiteral("CodeEle"));
            const QVariant credit0 = rs.Value(QStringLiteral("CUV"));
            const double cuv = credit0.metaType() == QMetaType::fromType<dao::Currency>()
                                   ? credit0.value<dao::Currency>().toDouble()
                                   : credit0.toDouble();
            // When CDV was there before this run, its stored value serves for the conversion
            // below; otherwise it is Null here and the first cage supplies it.
            QVariant devise = rs.Value(QStringLiteral("CDV"));
            if (cdv) {
                // The currency of the breeder's first cage.
                const QVariant premiere = c.Db.Scalar(
                    QStringLiteral("SELECT CDV FROM InsDet WHERE CodeEle = ? ORDER BY rowid LIMIT 1"), {ele});
                // A breeder without cages, or whose first cage has no currency, keeps the value
                // read from the registration.
                if (!premiere.isNull()) devise = premiere;
                if (!devise.toString().isEmpty())
                    c.Log(QStringLiteral("Code devise à %1 pour %2").arg(devise.toString(), ele.toString()));
            }
            // Stays 0 when the registration has no currency, and CuVDev is then written as 0 and
            // not left Null.
            double credit = 0;
            if (cuvdev && !devise.toString().isEmpty()) {
                const double taux =
                    c.Db.Scalar(QStringLiteral("SELECT Nbr FROM Tables WHERE Pos = 'DV' AND Arg = ?"),
                                {devise})
                        .toDouble();
                // A missing DV row converts to a rate of 0; the test then avoids a division by
                // zero and leaves the credit at 0. A CUV of 130 at a rate of 6.5 gives 20.
                if (taux > 0) credit = cuv / taux;
            }
            // The flags decide field by field, so a field that existed before this run keeps its
            // value even when its neighbours are filled.
            rs.Edit();
            if (cdv) rs.SetValue(QStringLiteral("CDV"), devise);
            if (valeur) rs.SetValue(QStringLiteral("Valeur"), 0);
            if (cuvdev) rs.SetValue(QStringLiteral("CuVDev"), credit);
            if (retour) rs.SetValue(QStringLiteral("Retour"), false);
            rs.Update();
        }
        c.Log(QStringLiteral("Fermeture Recordset InsEnt"));
    });
}

} // namespace

// The order of the stages matters. The purchase fields must be in Eleveur before FusionneAcheteurs
// writes them, and the merge must be over before NumeroteFactures, which groups the sale lines by
// CodeAch and has to see the breeder codes. NFacture is added between the two, since the numbering
// reads and writes it.
void Version301(Cadre& c) {
    c.Debut();
    AjoutEuro_Etiq2(c.Db, c.journal);
    c.Log(QStringLiteral("Ouverture table Tables"));
    c.Log(QStringLiteral("Ouverture table Eleveur"));
    // Each result says whether this run created the field, and each guards its own update below,
    // so a run that finds some of the fields fills in just the others.
    const bool eleveur = c.AjouteChamp(kEleveur, Champ(QStringLiteral("Eleveur"), dao::dbBoolean));
    const bool acheteur = c.AjouteChamp(kEleveur, Champ(QStringLiteral("Acheteur"), dao::dbBoolean));
    const bool achat = c.AjouteChamp(kEleveur, Champ(QStringLiteral("Achat"), dao::dbBoolean));
    const bool derAchat = c.AjouteChamp(kEleveur, Champ(QStringLiteral("DerAchat"), dao::dbDate));
    // Every row so far is a breeder who bought nothing; a second run keeps the merged buyers' flags.
    c.Log(QStringLiteral("Initialise Eleveur Oui/Non"));
    // -1 is how DAO databases store True in a Boolean field.
    if (eleveur) c.Execute(QStringLiteral("UPDATE Eleveur SET Eleveur = -1"));
    if (acheteur) c.Execute(QStringLiteral("UPDATE Eleveur SET Acheteur = 0"));
    if (achat) c.Execute(QStringLiteral("UPDATE Eleveur SET Achat = 0"));
    if (derAchat) c.Execute(QStringLiteral("UPDATE Eleveur SET DerAchat = ?"), {k1900});
    FusionneAcheteurs(c);

    c.Log(QStringLiteral("Ouverture table Ventes"));
    // The result is not needed: NumeroteFactures recognises the lines to number by their Null
    // NFacture.
    c.AjouteChamp(QStringLiteral("Ventes"), Champ(QStringLiteral("NFacture"), dao::dbInteger));
    NumeroteFactures(c);

    dao::TableDef emb(QStringLiteral("Emballage"));
    emb.Fields = {
        Champ(QStringLiteral("CodeEmb"), dao::dbInteger), Champ(QStringLiteral("NomEmb"), dao::dbText, 30),
        Champ(QStringLiteral("Prix"), dao::dbCurrency), Champ(QStringLiteral("ASupprimer"), dao::dbBoolean)};
    emb.Indexes = {Cle(QStringLiteral("CodeEmb"), QStringLiteral("CodeEmb"), true, true)};
    CreeTableJournal(c, emb, QStringLiteral("Création Table Emballage"),
                     {QStringLiteral("Création Index CodeEmb")}, QStringLiteral("Ajout table Emballage"));
    dao::TableDef ve(QStringLiteral("VenteEmballage"));
    ve.Fields = {
        Champ(QStringLiteral("NFacture"), dao::dbInteger),  Champ(QStringLiteral("CodeAch"), dao::dbInteger),
        Champ(QStringLiteral("CodeEmb"), dao::dbInteger),   Champ(QStringLiteral("NbrEmb"), dao::dbInteger),
        Champ(QStringLiteral("TypeVente"), dao::dbText, 2), Champ(QStringLiteral("Paiment"), dao::dbText, 1),
        Champ(QStringLiteral("Valeur"), dao::dbCurrency),   Champ(QStringLiteral("Date"), dao::dbDate)};
    // Date is part of the key, so that the same CodeEmb can appear more than once on one invoice,
    // at different times.
    ve.Indexes = {Cle(QStringLiteral("NFacture"), QStringLiteral("NFacture;CodeEmb;Date"), true, true)};
    CreeTableJournal(c, ve, QStringLiteral("Création Table VenteEmballage"),
                     {QStringLiteral("Création Index NFacture")},
                     QStringLiteral("Ajout table VenteEmballage"));

    const QString insent = QStringLiteral("InsEnt");
    c.Log(QStringLiteral("Ouverture table InsEnt"));
    const bool valeur = c.AjouteChamp(insent, Champ(QStringLiteral("Valeur"), dao::dbCurrency));
    // Three characters, with empty text allowed. InitialiseInscriptions fills it from the CDV of
    // the breeder's cages.
    const bool cdv = c.AjouteChamp(insent, Champ(QStringLiteral("CDV"), dao::dbText, 3, true));
    const bool cuvdev = c.AjouteChamp(insent, Champ(QStringLiteral("CuVDev"), dao::dbSingle));
    const bool retour = c.AjouteChamp(insent, Champ(QStringLiteral("Retour"), dao::dbBoolean));
    InitialiseInscriptions(c, valeur, cdv, cuvdev, retour);

    c.Log(QStringLiteral("Ajout poste TX VALEUR"));
    c.Essaie([&] {
        // Leaves the lambda and not the step, so an existing rate keeps its value and Fin() is
        // still reached.
        if (ExisteReglage(c.Db, QStringLiteral("TX"), QStringLiteral("VALEUR"))) return;
        dao::Recordset rs = c.Db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
        AjouteLigne(rs, {{QStringLiteral("Pos"), QStringLiteral("TX")},
                         {QStringLiteral("Arg"), QStringLiteral("VALEUR")},
                         {QStringLiteral("Nbr"), 0},
                         {QStringLiteral("ON"), true},
                         {QStringLiteral("Txt"), QString(QLatin1String(""))}});
    });
    c.Fin();
}

} // namespace schemalift
