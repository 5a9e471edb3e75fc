/*
 * Turns an error number and its arguments into a French message and throws it as an exception.
 * Raise asks ErrorText for the wording, which fills in a template from a table built once and only
 * read afterwards, then hands number and text to the Error constructor. Code that needs its own
 * wording can throw Error directly, as the copy functions do for 3246 and 3045, numbers the table
 * doesn't hold.
 */
#include "platform/dao/dao.h"

#include <QHash>

namespace dao {
namespace {

// The templates by error number, with |1 standing for the caller's first argument. A template
// without a marker, such as 3021, ignores whatever arguments come with it. The reference stays
// valid until static objects are destroyed at exit.
const QHash<int, QString>& texts() {
    // Built on the first call, which C++ makes safe when several threads arrive together. Entries
    // need no order, but a number listed twice would keep only its later text.
    static const QHash<int, QString> t = {
        {6, QStringLiteral("Dépassement de capacité.")},
        {7, QStringLiteral("Mémoire insuffisante.")},
        {3000, QStringLiteral("|1")},
        {3010, QStringLiteral("La table « |1 » existe déjà.")},
        {3011, QStringLiteral("Le moteur de base de données n'a pas pu trouver l'objet « |1 ».")},
        {3012, QStringLiteral("L'objet « |1 » existe déjà.")},
        {3020, QStringLiteral("Update ou CancelUpdate sans AddNew ni Edit.")},
        {3021, QStringLiteral("Aucun enregistrement en cours.")},
        {3022, QStringLiteral("Les modifications apportées à la table n'ont pas été effectuées car elles "
                              "auraient créé des doublons dans l'index, la clé primaire ou la relation.")},
        {3024, QStringLiteral("Fichier « |1 » introuvable.")},
        {3026, QStringLiteral("Espace disque insuffisant pour écrire « |1 ».")},
        {3027,
         QStringLiteral("Mise à jour impossible ; la base de données ou l'objet est en lecture seule.")},
        {3031, QStringLiteral("Mot de passe non valide.")},
        {3035, QStringLiteral("Ressources système dépassées.")},
        {3043, QStringLiteral("Erreur de disque ou de réseau sur « |1 ».")},
        {3049, QStringLiteral("Impossible d'ouvrir la base de données « |1 » : le fichier est endommagé.")},
        {3051, QStringLiteral("Le moteur de base de données ne peut pas ouvrir le fichier « |1 » : le "
                              "droit de le lire et d'y écrire est nécessaire.")},
        {3075, QStringLiteral("Erreur de syntaxe dans l'instruction SQL.")},
        {3034,
         QStringLiteral("Vous avez tenté de valider ou d'annuler une transaction sans l'avoir commencée.")},
        {3044, QStringLiteral("« |1 » n'est pas un chemin d'accès valide.")},
        {3058, QStringLiteral("L'index ou la clé primaire ne peut pas contenir une valeur Null (|1).")},
        {3061, QStringLiteral("Trop peu de paramètres : « |1 » est inconnu.")},
        {3078,
         QStringLiteral("Le moteur de base de données ne peut pas trouver la table source ou la requête "
                        "« |1 ».")},
        {3159, QStringLiteral("Signet non valide.")},
        {3163, QStringLiteral("Le champ est trop petit pour accepter la quantité de données que vous essayez "
                              "d'ajouter (|1).")},
        {3164, QStringLiteral("Le champ « |1 » ne peut pas être mis à jour.")},
        {3167, QStringLiteral("L'enregistrement est supprimé.")},
        {3191, QStringLiteral("Impossible de définir le champ « |1 » plus d'une fois.")},
        {3200, QStringLiteral("L'enregistrement ne peut pas être supprimé ou modifié car la table « |1 » "
                              "comprend des enregistrements connexes.")},
        {3201,
         QStringLiteral("Vous ne pouvez pas ajouter ou modifier un enregistrement car un enregistrement "
                        "connexe est requis dans la table « |1 ».")},
        {3204, QStringLiteral("La base de données « |1 » existe déjà.")},
        {3219, QStringLiteral("Opération non valide.")},
        {3251, QStringLiteral("L'opération n'est pas prise en charge pour ce type d'objet.")},
        {3260, QStringLiteral("Mise à jour impossible ; les données sont verrouillées par un autre poste.")},
        {3019, QStringLiteral("Opération non valide sans index en cours.")},
        {3265, QStringLiteral("Élément « |1 » non trouvé dans cette collection.")},
        {3270, QStringLiteral("Propriété « |1 » non trouvée.")},
        {3284, QStringLiteral("L'index « |1 » existe déjà.")},
        {3314, QStringLiteral("Le champ « |1 » ne peut pas contenir de valeur Null car sa propriété Required "
                              "est définie à True. Entrez une valeur dans ce champ.")},
        {3315, QStringLiteral("Le champ « |1 » ne peut pas être une chaîne de longueur nulle.")},
        {3317, QStringLiteral("Une valeur est refusée par une règle de la table « |1 ».")},
        {3343, QStringLiteral("Format de base de données « |1 » non reconnu.")},
        {3349, QStringLiteral("Dépassement de capacité d'un champ numérique.")},
        {3356,
         QStringLiteral("La base de données « |1 » est déjà ouverte en mode exclusif par un autre poste.")},
        {3367, QStringLiteral("Impossible d'ajouter. Un objet nommé « |1 » existe déjà dans la collection.")},
        {3420, QStringLiteral("Objet non valide ou plus défini.")},
        {3421, QStringLiteral("Erreur de conversion du type de données (|1).")},
        {3800, QStringLiteral("« |1 » n'est pas un index de cette table.")},
    };
    return t;
}

} // namespace

// what() carries the number and the description in UTF-8, such as "3021 Aucun enregistrement en
// cours.", while description_ keeps the text alone. The description is substituted last, so a %1
// inside a file name is left as it is.
Error::Error(int number, const QString& description, const QString& source, const QString& technique)
    : std::runtime_error(QStringLiteral("%1 %2").arg(number).arg(description).toStdString()), number_(number),
      description_(description), source_(source), technique_(technique) {}

QString ErrorText(int number, const QStringList& args) {
    // An unlisted number still gets a message: the general sentence followed by the first
    // argument. The number isn't in that text; it travels in the Error itself.
    QString t = texts().value(number, QStringLiteral("Erreur du moteur de base de données |1"));
    for (int i = 0; i < 3; ++i) {
        QString marker = QStringLiteral("|%1").arg(i + 1);
        // A marker with no argument becomes empty, so a short list never leaves a raw |1 in the
        // message. Arguments after the third are ignored.
        t.replace(marker, i < args.size() ? args[i] : QString());
    }
    // Drops the parentheses left by a missing detail: 3421 without arguments gives "données ()."
    // and then "données."
    t.replace(QStringLiteral(" ()"), QString());
    // The general sentence without an argument would otherwise end in a space.
    return t.trimmed();
}

// Never returns normally, so callers can use it as a guard and go on without a return after it. It
// passes no source or technique; a caller with engine details to report constructs Error itself.
void Raise(int number, const QStringList& args) {
    throw Error(number, ErrorText(number, args));
}

} // namespace dao
