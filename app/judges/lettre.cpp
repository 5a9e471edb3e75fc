/*
 * Prepares the letter to a judge: collects its values, finds its template and sets the form fields
 * of a Word document. ChampsLettre pairs each value with the name of the form field it goes to, so
 * these names must match those in the template whose path ModeleJuge gives. RempliLettre then sets
 * the pairs one by one and leaves the handling of a failed field to its caller.
 */
#include "app/judges/lettre.h"

#include "app/judges/juges.h"
#include "core/common/apiini.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/word/templates.h"

namespace VolyraJudges {

std::optional<std::vector<ChampLettre>> ChampsLettre(dao::Database& db, int codeJuge,
                                                     const QString& nomAssociation) {
    const auto juge = LitJuge(db, codeJuge);
    if (!juge) return std::nullopt;
    const QString entete =
        db.Scalar(QStringLiteral("SELECT Txt FROM Tables WHERE Pos = 'LT' AND Arg = 'TEXTE'")).toString();
    std::vector<ChampLettre> v{{QStringLiteral("NomAssociation"), nomAssociation},
                               {QStringLiteral("AdresseAssociation"), entete},
                               {QStringLiteral("Nom"), juge->Pol + QLatin1Char(' ') + juge->Nom},
                               {QStringLiteral("Adresse1"), juge->Adr1},
                               {QStringLiteral("Adresse2"), juge->Adr2},
                               {QStringLiteral("CodePostal"), juge->CdP},
                               {QStringLiteral("Ville"), juge->Ville},
                               {QStringLiteral("Pays"), juge->Pays}};
    // The filter lets through only the codes "0" to "9", which keeps the index into the ten places
    // of Spe in range. A digit without a row gives no fields.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT CodeCat, NomCat FROM Categorie WHERE length(CodeCat) = 1 AND CodeCat BETWEEN '0' AND "
            "'9' ORDER BY CodeCat"),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        const int c = rs.Value(0).toString().toInt();
        // Field names count from 1 and digits from 0: category 0 fills Cat1 and ON1, category 9
        // fills Cat10 and ON10.
        v.push_back({QStringLiteral("Cat%1").arg(c + 1), rs.Value(1).toString(), false});
        v.push_back({QStringLiteral("ON%1").arg(c + 1),
                     juge->Spe[static_cast<size_t>(c)] ? QStringLiteral("Oui") : QStringLiteral("Non"),
                     false});
    }
    return v;
}

QString ModeleJuge() {
    const QString cle = QStringLiteral("ModeleJuge");
    const QString defaut = MonDossierJob + word::TemplateFileName(word::TemplateKind::JudgeLetter);
    // A key written once (even empty) is the user's choice; only a first use writes the default.
    const QString absente = QStringLiteral("\u0001");
    // An empty value differs from the marker, so it is returned as it stands and the default file
    // is not looked for.
    if (const QString modele = APIINI::GetINIString(cle, absente); modele != absente) return modele;
    // A file already there is kept, with whatever the user changed in it.
    if (!ModFonction::FichierExiste(defaut)) {
        try {
            word::WriteTemplate(word::TemplateKind::JudgeLetter, defaut);
            ModGestionErr::EcritLog(QStringLiteral("Modèle lettre juge écrit : ") + defaut);
        } catch (const word::Error& e) {
            ModGestionErr::EcritLog(QStringLiteral("Modèle lettre juge non écrit : ") + e.Description());
        }
    }
    // Returned even when the writing failed, which is only logged, so the file may not exist.
    return defaut;
}

void RempliLettre(word::Document& doc, const std::vector<ChampLettre>& champs,
                  const std::function<bool(const ChampLettre&, const word::Error&)>& echec) {
    for (const ChampLettre& c : champs) {
        // Repeats the same field until it is set or `echec` returns false; there is no limit on
        // the attempts, `echec` alone decides.
        for (;;) {
            try {
                doc.SetFormResult(c.Nom, c.Valeur);
                break;
            } catch (const word::Error& e) {
                // Without a handler the first failure leaves the function, and the fields already
                // set stay set.
                if (!echec) throw;
                if (!echec(c, e)) break;
            }
        }
    }
}

} // namespace VolyraJudges
