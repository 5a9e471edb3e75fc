#pragma once
// Dialogs for tests: answers come from a queue, every question is recorded. A question asked with
// the queue empty gets the safe answer (OK, Cancel, Abort, No, or cancelled) and is marked as
// unanswered, so a test can tell an unexpected question from an expected one.
#include "platform/ui/dialogs.h"

#include <deque>
#include <vector>

namespace ui {

struct Question {
    enum Kind {
        MsgBox,
        ErrorBox,
        Message,
        InputBox,
        OpenFile,
        SaveFile,
        ChooseFolder,
        ChoosePrinter,
        ChooseFont,
        ChooseColor
    };
    Kind kind = MsgBox;
    QString title;
    QString text;        // message, prompt; for the folder browser its title
    int style = 0;       // MsgBox and Message style; ErrorBox: 1 when asking, 0 otherwise
    QString defaultText; // InputBox default; the folder browser's start folder
    bool masked = false; // InputBox: the entry was masked (PasswordBox)
    FileRequest file;    // OpenFile, SaveFile
    PrinterChoice printer;
    bool answered = false;
    int answer = 0; // the button returned
};

class ScriptedDialogs : public Dialogs {
public:
    // Installs itself; the dialogs in use before come back when it is destroyed.
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Queue answers, in the order the questions will come.
    ScriptedDialogs& Answer(int button);              // a button of MsgBox, ErrorBox or Message
    ScriptedDialogs& AnswerText(const QString& text); // InputBox, OpenFile, SaveFile, ChooseFolder
    ScriptedDialogs& AnswerPrinter(const PrinterChoice& choice);
    ScriptedDialogs& AnswerFont(const QFont& font);
    ScriptedDialogs& AnswerColor(const QColor& color);
    ScriptedDialogs& Cancel(); // the next dialog is cancelled

    const std::vector<Question>& Asked() const { return asked_; }
    // The questions of one kind, and their texts.
    std::vector<Question> Asked(Question::Kind kind) const;
    QStringList Texts() const;
    int Unanswered() const; // questions asked with the queue empty
    int Pending() const { return static_cast<int>(queue_.size()); }
    void Clear();

    int MsgBox(const QString& text, int style, const QString& title) override;
    int ErrorBox(const QString& text, const QString& title, bool ask) override;
    int Message(const QString& text, const QString& title, int style) override;
    bool InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                  QString& out) override;
    bool PasswordBox(const QString& prompt, const QString& title, QString& out) override;
    bool OpenFile(const FileRequest& request, QString& out) override;
    bool SaveFile(const FileRequest& request, QString& out) override;
    bool ChooseFolder(const QString& startFolder, const QString& title, QString& out) override;
    bool ChoosePrinter(PrinterChoice& choice) override;
    bool ChooseFont(QFont& font) override;
    bool ChooseColor(QColor& color) override;

private:
    struct Reply {
        enum Kind { Button, Text, Printer, Font, Color, Cancelled } kind = Button;
        int button = 0;
        QString text;
        PrinterChoice printer;
        QFont font;
        QColor color;
    };
    ScriptedDialogs& queue(Reply r);
    bool take(Reply& out);
    int button(Question q, int safe);
    bool choice(Question q, Reply& out);
    bool textChoice(const Question& q, QString& out);

    std::deque<Reply> queue_;
    std::vector<Question> asked_;
    Dialogs* previous_ = nullptr;
};

} // namespace ui
