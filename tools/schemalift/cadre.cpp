/*
 * Runs the actions of an upgrade step and turns their errors into log lines and a verdict.
 * AjouteChamp, AjouteTable and Execute each hand one database call to Essaie, and Suite chains
 * several through it. Two results are kept apart: the returned bool says whether the action went
 * through, while echecs_, read through Reussi(), says whether the step has failed. An action can
 * therefore return false and leave the step successful.
 */
#include "tools/schemalift/cadre.h"

#include "platform/ui/dialogs.h"

namespace schemalift {

bool DejaFait(int number) {
    return number == 3010 || number == 3012 || number == 3191 || number == 3283 || number == 3284;
}

QString TexteVersion(int numero) {
    // First digit plus last two, so only three-digit numbers come out right: 404 gives "4" and
    // "04", joined as "4.04".
    const QString n = QString::number(numero);
    return n.left(1) + QLatin1Char('.') + n.right(2);
}

Cadre::Cadre(dao::Database& db, Journal& j, int numero)
    : Db(db), journal(j), nom_(QStringLiteral("Version") + QString::number(numero)),
      texte_(TexteVersion(numero)) {}

void Cadre::Debut() {
    Log(QStringLiteral("Début modification ") + texte_);
}

void Cadre::Fin() {
    Log(QStringLiteral("Fin modification ") + texte_);
}

bool Cadre::Essaie(const std::function<void()>& action, std::initializer_list<int> tolere) {
    bool ok = true;
    // The one driver of "log and go on": every error is answered with Ignore.
    ModGestionErr::Etapes(nom_, {action}, [&](const ModGestionErr::InfoErreur& e) {
        ok = false;
        // An error the hook takes over is neither logged nor added to echecs_ here, but ok is
        // already false, so the caller still learns that the action did not go through.
        if (prioritaire && prioritaire(e)) return ui::vbIgnore;
        const QString line = e.Number == 3191
                                 ? nom_ + QStringLiteral(" La base de Donnée à déja été modifiée")
                                 : QStringLiteral("Erreur %1 %2").arg(e.Number).arg(e.Description);
        Log(line);
        journal.Bip();
        bool accepted = DejaFait(e.Number);
        for (int n : tolere) accepted = accepted || n == e.Number;
        if (!accepted) echecs_ << line;
        return ui::vbIgnore;
    });
    return ok;
}

bool Cadre::Suite(std::initializer_list<std::function<void()>> actions) {
    for (const auto& a : actions)
        if (!Essaie(a)) {
            // A tolerated error such as 3191 leaves echecs_ empty although the later actions were
            // skipped; this entry makes the step fail then. When an entry exists already, the step
            // has failed and none is added.
            if (Reussi()) echecs_ << QStringLiteral("%1 interrompue").arg(nom_);
            return false;
        }
    return true;
}

void Cadre::Echec(const QString& raison) {
    Log(raison);
    journal.Bip();
    echecs_ << raison;
}

bool Cadre::AjouteChamp(const QString& table, const dao::Field& field, const QString& libelle) {
    Log(QStringLiteral("Ajout champs ") + (libelle.isEmpty() ? field.Name : libelle));
    return Essaie([&] { Db.AppendField(table, field); });
}

bool Cadre::AjouteTable(const dao::TableDef& def) {
    return Essaie([&] { Db.CreateTable(def); });
}

QString TexteRequete(const QString& sql, const QVariantList& params) {
    QString out;
    int n = 0;
    QChar quote;
    for (const QChar ch : sql) {
        // Inside a quoted literal a "?" is plain text. A doubled quote closes and reopens the
        // literal, which leaves the state right. With the value L'un, SET A=? WHERE B='?' becomes
        // SET A='L''un' WHERE B='?'.
        if (!quote.isNull()) {
            if (ch == quote) quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('?') && n < params.size()) {
            const QVariant& v = params[n++];
            if (v.isNull()) {
                out += QStringLiteral("NULL");
            } else if (v.typeId() == QMetaType::QString) {
                out += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                       QLatin1Char('\'');
            } else {
                out += v.toString();
            }
            continue;
        }
        out += ch;
    }
    return out;
}

bool Cadre::Execute(const QString& sql, const QVariantList& params, bool requete) {
    if (requete) Log(QStringLiteral("Requete de mise à jour : ") + TexteRequete(sql, params));
    return Essaie([&] { Db.Execute(sql, params, dao::dbFailOnError); });
}

void AjouteLigne(dao::Recordset& rs, const Valeurs& valeurs) {
    rs.AddNew();
    try {
        for (const auto& [name, value] : valeurs) rs.SetValue(name, value);
        rs.Update();
    } catch (...) {
        rs.CancelUpdate();
        throw;
    }
}

dao::Field Champ(const QString& name, int type, int size, bool zeroLength) {
    dao::Field f(name, type, size);
    f.AllowZeroLength = zeroLength;
    return f;
}

dao::Index Cle(const QString& name, const QString& fields, bool primary, bool unique) {
    return dao::Index(name, fields.split(QLatin1Char(';')), primary, unique);
}

} // namespace schemalift
