/*
 * Gives any standard exception a run-time error number and a description, so that handlers can
 * report them all alike. NumberOf and DescriptionOf test the same types in the same order and must
 * stay in step; Raise throws a RunError carrying the number's French text.
 */
#include "platform/error/runerror.h"

#include <new>

int RunError::NumberOf(const std::exception& e) {
    if (const auto* r = dynamic_cast<const RunError*>(&e)) return r->Number();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return runerror::OutOfMemory;
    // An exception of another kind gets this number but keeps its own text in DescriptionOf.
    return runerror::BadCall;
}

QString RunError::DescriptionOf(const std::exception& e) {
    if (const auto* r = dynamic_cast<const RunError*>(&e)) return r->Description();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return runerror::Text(runerror::OutOfMemory);
    // what() is taken as UTF-8; other encodings would show wrong accents.
    return QString::fromUtf8(e.what());
}

namespace runerror {

QString Text(int number) {
    switch (number) {
    case BadCall:
        return QStringLiteral("Argument ou appel de procédure incorrect");
    case Overflow:
        return QStringLiteral("Dépassement de capacité");
    case OutOfMemory:
        return QStringLiteral("Mémoire insuffisante");
    case OutOfRange:
        return QStringLiteral("L'indice n'appartient pas à la sélection");
    case FileNotFound:
        return QStringLiteral("Fichier introuvable");
    case DiskFull:
        return QStringLiteral("Disque plein");
    case PermissionDenied:
        return QStringLiteral("Permission refusée");
    case PathFileAccess:
        return QStringLiteral("Erreur d'accès au chemin/fichier");
    case PathNotFound:
        return QStringLiteral("Chemin d'accès introuvable");
    case ObjectNotSet:
        return QStringLiteral("Variable objet ou variable de bloc With non définie");
    // Unlisted numbers get this general text, so Raise accepts any number.
    default:
        return QStringLiteral("Erreur définie par l'application ou par l'objet");
    }
}

void Raise(int number) {
    throw RunError(number, Text(number));
}

} // namespace runerror
