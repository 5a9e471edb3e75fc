#pragma once
// User's registry files as a user or another program may place them, in the form the registry
// writes, for the tests of its bounds and its benchmark.
#include <QByteArray>

namespace registre_fichiers {

inline QByteArray Entete() {
    return "Volyra registry 1\n";
}

// One key `niveaux` levels deep, "a\A\a…" (3 bytes a level: names that differ in case compare
// character by character), with one value "v" = "fond".
inline QByteArray Profond(int niveaux) {
    QByteArray chemin = "a";
    for (int i = 1; i < niveaux; ++i) chemin += i % 2 ? "\\\\A" : "\\\\a";
    return Entete() + "\n[\"" + chemin + "\"]\n\"v\"=sz:\"fond\"\n";
}

// `cles` keys "SOFTWARE\K<i>" side by side, each with its value "v" = i.
inline QByteArray Cles(int cles) {
    QByteArray out = Entete();
    out.reserve(qsizetype(cles) * 40);
    for (int i = 0; i < cles; ++i)
        out += "\n[\"SOFTWARE\\\\K" + QByteArray::number(i) +
               "\"]\n\"v\"=dword:" + QByteArray::number(i, 16) + "\n";
    return out;
}

// `valeurs` values "V<i>" in the key "SOFTWARE\Volyra4", of `largeur` characters "x" each.
inline QByteArray Valeurs(int valeurs, int largeur = 1) {
    QByteArray out = Entete() + "\n[\"SOFTWARE\\\\Volyra4\"]\n";
    const QByteArray texte(largeur, 'x');
    out.reserve(out.size() + qsizetype(valeurs) * (largeur + 24));
    for (int i = 0; i < valeurs; ++i) out += "\"V" + QByteArray::number(i) + "\"=sz:\"" + texte + "\"\n";
    return out;
}

} // namespace registre_fichiers
