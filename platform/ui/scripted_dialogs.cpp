#include "scripted_dialogs.h"

namespace ui {

ScriptedDialogs::ScriptedDialogs() { previous_ = InstallDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() { InstallDialogs(previous_); }

ScriptedDialogs& ScriptedDialogs::Answer(int b) {
    Reply r;
    r.kind = Reply::Button;
    r.button = b;
    queue_.push_back(r);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::AnswerText(const QString& text) {
    Reply r;
    r.kind = Reply::Text;
    r.text = text;
    queue_.push_back(r);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::AnswerPrinter(const PrinterChoice& c) {
    Reply r;
    r.kind = Reply::Printer;
    r.printer = c;
    queue_.push_back(r);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::AnswerFont(const QFont& f) {
    Reply r;
    r.kind = Reply::Font;
    r.font = f;
    queue_.push_back(r);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::AnswerColor(const QColor& c) {
    Reply r;
    r.kind = Reply::Color;
    r.color = c;
    queue_.push_back(r);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::Cancel() {
    Reply r;
    r.kind = Reply::Cancelled;
    queue_.push_back(r);
    return *this;
}

std::vector<Question> ScriptedDialogs::Asked(Question::Kind kind) const {
    std::vector<Question> out;
    for (const Question& q : asked_)
        if (q.kind == kind) out.push_back(q);
    return out;
}

QStringList ScriptedDialogs::Texts() const {
    QStringList out;
    for (const Question& q : asked_) out << q.text;
    return out;
}

int ScriptedDialogs::Unanswered() const {
    int n = 0;
    for (const Question& q : asked_)
        if (!q.answered) ++n;
    return n;
}

void ScriptedDialogs::Clear() {
    queue_.clear();
    asked_.clear();
}

bool ScriptedDialogs::take(Reply& out) {
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

// A question answered by a button: the queued button, else the safe one.
int ScriptedDialogs::button(Question q, int safe) {
    Reply r;
    q.answer = safe;
    if (take(r)) {
        q.answered = true;
        if (r.kind == Reply::Button) q.answer = r.button;
    }
    asked_.push_back(q);
    return q.answer;
}

// A question answered by a choice: false when cancelled or when nothing was queued.
bool ScriptedDialogs::choice(Question q, Reply& out) {
    const bool got = take(out);
    q.answered = got;
    const bool chosen = got && out.kind != Reply::Cancelled;
    q.answer = chosen ? vbOK : vbCancel;
    asked_.push_back(q);
    return chosen;
}

int ScriptedDialogs::MsgBox(const QString& text, int style, const QString& title) {
    Question q;
    q.kind = Question::MsgBox;
    q.text = text;
    q.title = title;
    q.style = style;
    return button(q, SafeAnswer(style));
}

int ScriptedDialogs::ErrorBox(const QString& text, const QString& title, bool ask) {
    Question q;
    q.kind = Question::ErrorBox;
    q.text = text;
    q.title = title;
    q.style = ask ? 1 : 0;
    return button(q, ask ? vbAbort : vbOK);
}

int ScriptedDialogs::Message(const QString& text, const QString& title, int style) {
    Question q;
    q.kind = Question::Message;
    q.text = text;
    q.title = title;
    q.style = style;
    const int safe = style == MessageOuiNon ? vbNo : style == MessageAbandonnerReessayer ? vbAbort : vbYes;
    return button(q, safe);
}

bool ScriptedDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText, QString& out) {
    Question q;
    q.kind = Question::InputBox;
    q.text = prompt;
    q.title = title;
    q.defaultText = defaultText;
    Reply r;
    if (!choice(q, r)) return false;
    out = r.text;
    return true;
}

bool ScriptedDialogs::OpenFile(const FileRequest& request, QString& out) {
    Question q;
    q.kind = Question::OpenFile;
    q.title = request.title;
    q.file = request;
    Reply r;
    if (!choice(q, r)) return false;
    out = r.text;
    return true;
}

bool ScriptedDialogs::SaveFile(const FileRequest& request, QString& out) {
    Question q;
    q.kind = Question::SaveFile;
    q.title = request.title;
    q.file = request;
    Reply r;
    if (!choice(q, r)) return false;
    out = r.text;
    return true;
}

bool ScriptedDialogs::ChooseFolder(const QString& startFolder, const QString& title, QString& out) {
    Question q;
    q.kind = Question::ChooseFolder;
    q.text = title;
    q.title = title;
    q.defaultText = startFolder;
    Reply r;
    if (!choice(q, r)) return false;
    out = r.text;
    return true;
}

bool ScriptedDialogs::ChoosePrinter(PrinterChoice& c) {
    Question q;
    q.kind = Question::ChoosePrinter;
    q.printer = c;
    Reply r;
    if (!choice(q, r)) return false;
    if (r.kind == Reply::Printer) c = r.printer;
    return true;
}

bool ScriptedDialogs::ChooseFont(QFont& font) {
    Question q;
    q.kind = Question::ChooseFont;
    Reply r;
    if (!choice(q, r)) return false;
    if (r.kind == Reply::Font) font = r.font;
    return true;
}

bool ScriptedDialogs::ChooseColor(QColor& color) {
    Question q;
    q.kind = Question::ChooseColor;
    Reply r;
    if (!choice(q, r)) return false;
    if (r.kind == Reply::Color) color = r.color;
    return true;
}

} // namespace ui
