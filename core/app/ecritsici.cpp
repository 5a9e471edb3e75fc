#include "core/app/ecritsici.h"

#include "platform/dao/writeback.h"

#include <QHash>

namespace ModVOLYRA {

namespace {

struct Ecrit {
    QVariant valeur;
    quint64 moment = 0;
};

quint64 gMoment = 0;

// By show, field and row: one value per row this program wrote, so bounded by the show's rows.
QHash<QString, Ecrit>& ecrits() {
    static QHash<QString, Ecrit> h;
    return h;
}

QString cleDe(const dao::Database& db, const QString& champ, const QVariant& cle) {
    return db.Name() + QLatin1Char('\n') + champ + QLatin1Char('\n') + cle.toString();
}

} // namespace

quint64 MomentIci() {
    return gMoment;
}

void NoteEcritIci(const dao::Database& db, const QString& champ, const QVariant& cle,
                  const QVariant& valeur) {
    ecrits().insert(cleDe(db, champ, cle), {valeur, ++gMoment});
}

QString AUnAutrePoste(const dao::Database& db, const QString& champ, const QVariant& cle,
                      const QVariant& stocke, quint64 affiche) {
    const auto it = ecrits().constFind(cleDe(db, champ, cle));
    if (it != ecrits().cend() && it->moment > affiche && dao::SameValue(it->valeur, stocke)) return {};
    return QStringLiteral(" à un autre poste");
}

} // namespace ModVOLYRA
