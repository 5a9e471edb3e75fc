/*
 * Checks a window that edits two texts stored as rows of Tables, through the callbacks its caller
 * supplies. Each case rewrites both rows, opens the window, may change the top text from another
 * station and then in the window, and presses OK twice. Stored texts and messages are compared
 * after each press.
 */
#include "core/testkit/textes.h"

#include "core/app/etat.h"

#include <QPlainTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace testkit {

void VerifieDeuxTextes(const PosteTextes& poste, const FenetreDeuxTextes& f) {
    const QString ecart = "Modifié sur un autre poste depuis son chargement :\r\n" + f.ecart + " : ";
    // QPlainTextEdit hands line ends back as LF, so an untouched text must keep its stored bytes,
    // while an edited one takes the line ends it was loaded with: "un\r\ndeux" retyped as
    // "un\ndeux\ntrois" is stored as "un\r\ndeux\r\ntrois". A conflict needs a change on both
    // sides; the other station's text then stays.
    const struct Cas {
        const char *nom, *haut, *bas; // the rows as stored before the window loads them
        const char* autre;            // the other station's text of the top, nullptr: none
        const char* saisi;            // typed into the top, nullptr: left as loaded
        const char *hautStocke, *basStocke;
        QString message;
    } cas[] = {
        {"CR LF and LF", "un\r\ndeux", "un\ndeux", nullptr, nullptr, "un\r\ndeux", "un\ndeux", ""},
        {"mixed and a lone CR", "un\r\ndeux\ntrois\r\n", "un\rdeux", nullptr, nullptr,
         "un\r\ndeux\ntrois\r\n", "un\rdeux", ""},
        {"changed there, left here", "haut", "bas", "haut là-bas", nullptr, "haut là-bas", "bas", ""},
        {"changed there and here", "haut", "bas", "haut là-bas", "haut ici", "haut là-bas", "bas",
         ecart + "haut là-bas gardé, haut ici saisi ici non enregistré"},
        {"typed into a CR LF text", "un\r\ndeux", "bas\nfin", nullptr, "un\ndeux\ntrois",
         "un\r\ndeux\r\ntrois", "bas\nfin", ""},
    };
    const auto stocke = [&](const QString& arg) {
        return poste.db.Scalar("SELECT Txt FROM Tables WHERE Pos = ? AND Arg = ?", {f.pos, arg}).toString();
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Removes the rows left by the previous case, so the insert starts from a known state.
        poste.db.Execute("DELETE FROM Tables WHERE Pos = ? AND Arg IN (?, ?)", {f.pos, f.argHaut, f.argBas},
                         dao::dbFailOnError);
        poste.db.Execute(
            "INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES (?, ?, ?, 0, 0), (?, ?, ?, 0, 0)",
            {f.pos, f.argHaut, QString::fromUtf8(c.haut), f.pos, f.argBas, QString::fromUtf8(c.bas)},
            dao::dbFailOnError);
        // Opened before the other station writes, so that the window holds an outdated text.
        const std::unique_ptr<QWidget> w = f.ouvre();
        if (c.autre)
            poste.autrePoste([&] {
                ModVOLYRA::Db.Execute("UPDATE Tables SET Txt = ? WHERE Pos = ? AND Arg = ?",
                                      {QString::fromUtf8(c.autre), f.pos, f.argHaut}, dao::dbFailOnError);
            });
        if (c.saisi) f.haut(*w)->setPlainText(QString::fromUtf8(c.saisi));
        // Messages pile up over the cases; only those after this count belong to the current one.
        const qsizetype avant = poste.messages().size();
        f.ok(*w);
        EXPECT_EQ(stocke(f.argHaut), QString::fromUtf8(c.hautStocke));
        EXPECT_EQ(stocke(f.argBas), QString::fromUtf8(c.basStocke));
        EXPECT_EQ(poste.messages().mid(avant), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // The boxes show what is stored now: a second OK writes nothing more.
        f.ok(*w);
        // A conflict is reported once: the second OK leaves the count at avant + 1.
        EXPECT_EQ(stocke(f.argHaut), QString::fromUtf8(c.hautStocke));
        EXPECT_EQ(poste.messages().size(), avant + (c.message.isEmpty() ? 0 : 1));
    }
}

} // namespace testkit
