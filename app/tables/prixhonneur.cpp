/*
 * Reads, saves, generates and deletes the honour prizes of table PrixH. Each write makes its
 * checks against the table and its changes in one transaction, and returns a message before Commit
 * when a check fails. A single prize goes through EnregistrePrixHonneur, a run of numbers through
 * GenereSeriePrix, and both insert with the same helper. Deletion depends on two signs that a
 * prize is given: the mark Fait and a cage in InsDet that carries its number.
 */
#include "app/tables/prixhonneur.h"

#include "app/tables/lignes.h"
#include "app/tables/nombres.h"

namespace VolyraTables {

namespace {
const QString Numero = QStringLiteral("Numéro de prix honneur obligatoire");

// A new prize starts as not given: Fait is written as false whatever p.Fait holds.
void insere(dao::Database& db, const PrixHonneur& p) {
    db.Execute(QStringLiteral("INSERT INTO PrixH (NumeroPH, CodePH, NomPH, Fait) VALUES (?, ?, ?, ?)"),
               {p.NumeroPH, p.CodePH, p.NomPH, false}, dao::dbFailOnError);
}

PrixHonneur prixDe(const dao::Recordset& rs) {
    // The values follow the order of the fields in PrixHonneur. The last one keeps the row as
    // read, which EnregistrePrixHonneur later needs to tell what was changed since.
    return {rs.Value(QStringLiteral("NumeroPH")).toInt(), rs.Value(QStringLiteral("CodePH")).toString(),
            rs.Value(QStringLiteral("NomPH")).toString(), rs.Value(QStringLiteral("Fait")).toBool(),
            dao::StoredValues(rs)};
}
} // namespace

std::vector<PrixHonneur> ListePrixHonneur(dao::Database& db) {
    std::vector<PrixHonneur> out;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT * FROM PrixH ORDER BY NumeroPH"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(prixDe(rs));
    return out;
}

std::optional<PrixHonneur> LitPrixHonneur(dao::Database& db, int numero) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM PrixH WHERE NumeroPH = ?"),
                                         dao::dbOpenSnapshot, {numero});
    if (rs.Eof()) return std::nullopt;
    return prixDe(rs);
}

// Expects a real prize number: 0 in InsDet means no prize and would match cages that hold none.
// When several cages carry the prize, the lowest cage number is given.
std::optional<long> CageDuPrix(dao::Database& db, int numero) {
    const QVariant v = db.Scalar(
        QStringLiteral("SELECT NCage FROM InsDet WHERE NumeroPH = ? ORDER BY NCage LIMIT 1"), {numero});
    if (v.isNull()) return std::nullopt;
    return v.toLongLong();
}

QString EnregistrePrixHonneur(dao::Database& db, const QString& numeroTexte, const QString& code,
                              const QString& nom, bool creation, const PrixHonneur* chargee, QString* avis) {
    const std::optional<double> n = LitNombre(numeroTexte);
    // Three tests share out the messages: an empty text, a word or 0 stops here, 40000 stops at
    // the limit, and 2,5 or -3 is refused by LitEntier.
    if (!n || *n == 0) return Numero;
    if (*n > NumeroPrixMaxi)
        return QStringLiteral("Numéro de prix honneur supérieur à la limite autorisé (32766)");
    const std::optional<int> numero = LitEntier(numeroTexte, 1, NumeroPrixMaxi);
    if (!numero) return QStringLiteral("Le numéro de prix honneur doit être un nombre entier de 1 à 32766");
    if (nom.isEmpty()) return QStringLiteral("Nom Obligatoire");
    if (code.isEmpty()) return QStringLiteral("Code Obligatoire");
    dao::Transaction t(db, true);
    // This one read serves twice: a null result means that the prize is not there, and otherwise
    // the stored code is compared with the typed one.
    const QVariant codeActuel =
        db.Scalar(QStringLiteral("SELECT CodePH FROM PrixH WHERE NumeroPH = ?"), {*numero});
    if (!creation && codeActuel.isNull())
        return RefusAbsente(chargee, QStringLiteral("Prix %1").arg(*numero));
    // A series made without Unique gives one code to several prizes. Testing the code only when it
    // changes lets the name of such a prize be corrected without a refusal.
    const bool codeChange =
        creation || codeActuel.isNull() || dao::CompareText(codeActuel.toString(), code) != 0;
    if (codeChange &&
        db.Scalar(QStringLiteral("SELECT COUNT(*) FROM PrixH WHERE CodePH = ? AND NumeroPH <> ?"),
                  {code, *numero})
                .toInt() > 0)
        return QStringLiteral("Ce code de prix honneur Existe déja");
    // This comes after the test of the code, so a new prize whose number and code are both taken
    // gets the message about the code.
    if (creation && !codeActuel.isNull()) return QStringLiteral("Ce numero de prix honneur Existe déja");
    // There are three ways to write: an insert, a rewrite of the changed fields when the loaded
    // prize has this same number, or a plain update of code and name when there is no loaded copy
    // to compare with.
    if (creation)
        insere(db, {*numero, code, nom, false});
    else if (chargee && chargee->NumeroPH == *numero) {
        // The honour prizes tab owns CodePH and NomPH (Fait is the award entry's); only those
        // changed since the load are written.
        const QString refus =
            ReecritLigne(db, QStringLiteral("PrixH"), {{QStringLiteral("NumeroPH"), *numero}},
                         {dao::ChangeOf(chargee->Stocke, QStringLiteral("CodePH"), chargee->CodePH, code),
                          dao::ChangeOf(chargee->Stocke, QStringLiteral("NomPH"), chargee->NomPH, nom)},
                         QStringLiteral("Prix %1").arg(*numero),
                         {{QStringLiteral("CodePH"), QStringLiteral("Code")},
                          {QStringLiteral("NomPH"), QStringLiteral("Nom")}},
                         avis);
        // A refusal leaves before Commit. Fields kept from another station are no refusal: they
        // are only named in avis, and the save goes on.
        if (!refus.isEmpty()) return refus;
    } else
        db.Execute(QStringLiteral("UPDATE PrixH SET CodePH = ?, NomPH = ? WHERE NumeroPH = ?"),
                   {code, nom, *numero}, dao::dbFailOnError);
    t.Commit();
    return {};
}

QString RefusSuppressionPrix(dao::Database& db, int numero) {
    const bool fait =
        db.Scalar(QStringLiteral("SELECT Fait FROM PrixH WHERE NumeroPH = ?"), {numero}).toBool();
    // The cage is looked for even when Fait is set, because its message is the more useful one: it
    // tells the user which cage holds the prize.
    const std::optional<long> cage = CageDuPrix(db, numero);
    if (cage)
        return QStringLiteral("Ce prix d'honneur est attribué à la cage N° %1\nSuppression impossible")
            .arg(*cage);
    if (fait) return QStringLiteral("Ce prix d'honneur est déjà attribué\nSuppression impossible");
    return {};
}

QString SupprimePrixHonneur(dao::Database& db, int numero) {
    dao::Transaction t(db, true);
    // The test is made inside the transaction that deletes, so an answer obtained earlier from
    // RefusSuppressionPrix is not relied on.
    if (QString m = RefusSuppressionPrix(db, numero); !m.isEmpty()) return m;
    db.Execute(QStringLiteral("DELETE FROM PrixH WHERE NumeroPH = ?"), {numero}, dao::dbFailOnError);
    t.Commit();
    return {};
}

// Prize numbers and code numbers advance together. From 10 to 12 with first code number 1, code A
// and Unique, it creates prizes 10, 11 and 12 with codes A1, A2 and A3, and names that end in 1, 2
// and 3.
QString GenereSeriePrix(dao::Database& db, const SeriePrix& s, std::vector<PrixHonneur>* crees) {
    const std::optional<int> du = LitEntier(s.Du, 1, NumeroPrixMaxi);
    const std::optional<int> au = LitEntier(s.Au, 1, NumeroPrixMaxi);
    // The code number may start at 0, unlike the prize numbers.
    const std::optional<int> nCode = LitEntier(s.NumeroCode, 0, NumeroPrixMaxi);
    if (!du || !au || !nCode)
        return QStringLiteral("Les numéros de la série doivent être des nombres de 1 à 32766");
    if (*au < *du) return QStringLiteral("Le numéro de début doit etre inférieur au numéro de fin");
    // The last number has the most digits, so testing the lengths with it covers the whole series.
    // Both terms are at most 32766, so the sum fits an int.
    const int dernier = *nCode + (*au - *du);
    const QString code = s.Code.trimmed(), nom = s.Nom.trimmed();
    if (code.isEmpty() || (s.Unique && code.size() + QString::number(dernier).size() > 5))
        return QStringLiteral("La longueur du code doit etre entre 1 et 5");
    // The 1 counts the space before the number: with last number 100, a name of 46 characters just
    // fits (46 + 1 + 3 = 50).
    if (nom.isEmpty() || nom.size() + 1 + QString::number(dernier).size() > 50)
        return QStringLiteral("La longueur du nom doit etre entre 1 et 50");
    dao::Transaction t(db, true);
    const int existants =
        db.Scalar(QStringLiteral("SELECT COUNT(*) FROM PrixH WHERE NumeroPH BETWEEN ? AND ?"), {*du, *au})
            .toInt();
    // One number already taken refuses the whole series; gaps are not filled around it.
    if (existants > 0) return QStringLiteral("Au moins 1 prix existe avec un numéro de cette série");
    std::vector<PrixHonneur> nouveaux;
    for (int i = *du, n = *nCode; i <= *au; ++i, ++n) {
        const PrixHonneur p{i, s.Unique ? code + QString::number(n) : code,
                            nom + QLatin1Char(' ') + QString::number(n), false};
        insere(db, p);
        // These copies were not read from the table, so their Stocke stays empty.
        nouveaux.push_back(p);
    }
    t.Commit();
    // Handed over only after Commit, so the caller's list is left untouched by a refusal.
    if (crees) *crees = std::move(nouveaux);
    return {};
}

} // namespace VolyraTables
