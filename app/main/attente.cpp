/*
 * Gives the shared print font, mode values and base-36 table their single definition and starting
 * values; holds no logic.
 */
#include "app/main/attente.h"

namespace VolyraMain::Attente {

QString NomPolice = QStringLiteral("Arial");
int TaillePolice = 12;
QString TypeEtiquette;
int TypeLettre = 0;
bool ControleAffectation = false;
bool RecompenseNonSaisie = false;
bool AnimauxDepuisMenu = false;
bool SaisieInscription = false;
QString ChiffresBase36;
std::array<QChar, 35> TabChiffresBase36{};

} // namespace VolyraMain::Attente
