#pragma once
// A window that shows two texts of Tables (a top and a bottom box) and saves both with one OK,
// driven as the user does with another station, a child process, writing between the load and the
// OK: the cases every such window passes. Untouched texts of every kind of line end stay byte for
// byte, another station's text is kept (told when the top was typed here too), a typed text keeps
// the stored CR LF, and a second OK writes nothing more.
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPlainTextEdit;
class QWidget;

namespace testkit {

struct FenetreDeuxTextes {
    QString pos, argHaut, argBas;
    QString ecart; // "<où>, <caption>" of the line that tells of the top text changed at both
    std::function<std::unique_ptr<QWidget>()> ouvre; // the window loaded, its text frame shown
    std::function<QPlainTextEdit*(QWidget&)> haut;
    std::function<void(QWidget&)> ok; // OK of the frame, then the frame shown again
};
// What the test's station gives: its show, its child station, the messages asked so far.
struct PosteTextes {
    dao::Database& db;
    std::function<void(const std::function<void()>&)> autrePoste;
    std::function<QStringList()> messages;
};
void VerifieDeuxTextes(const PosteTextes& poste, const FenetreDeuxTextes& f);

} // namespace testkit
