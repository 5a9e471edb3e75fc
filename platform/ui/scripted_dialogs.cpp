/*
 * Answers dialogs from a queue of prepared replies instead of asking a user. The caller queues
 * replies in the order the dialogs will come up; each dialog call builds a Question, takes the
 * front reply whatever its kind, and records the question with its outcome. Message boxes go
 * through button, which falls back on a safe answer, and the other dialogs through choice, which
 * falls back on a cancel. The recorded questions can then be read back, including those that found
 * the queue empty.
 */
#include "platform/ui/scripted_dialogs.h"

namespace ui {

ScriptedDialogs::ScriptedDialogs() {
    // The dialogs in place before are kept for the destructor to put back, so nested objects must
    // be destroyed in reverse order of construction.
    previous_ = InstallDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    InstallDialogs(previous_);
}

ScriptedDialogs& ScriptedDialogs::queue(Reply r) {
    queue_.push_back(std::move(r));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::Answer(int b) {
    return queue({Reply::Button, b, {}, {}, {}, {}});
}
ScriptedDialogs& ScriptedDialogs::AnswerText(const QString& t) {
    return queue({Reply::Text, 0, t, {}, {}, {}});
}
ScriptedDialogs& ScriptedDialogs::AnswerPrinter(const PrinterChoice& c) {
    return queue({Reply::Printer, 0, {}, c, {}, {}});
}
ScriptedDialogs& ScriptedDialogs::AnswerFont(const QFont& f) {
    return queue({Reply::Font, 0, {}, {}, f, {}});
}
ScriptedDialogs& ScriptedDialogs::AnswerColor(const QColor& c) {
    return queue({Reply::Color, 0, {}, {}, {}, c});
}
ScriptedDialogs& ScriptedDialogs::Cancel() {
    return queue({Reply::Cancelled, 0, {}, {}, {}, {}});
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

// Counts the questions that came up with no reply queued; a queued Cancel counts as answered.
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

// On an empty queue out is left as the caller made it.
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
        // A reply of another kind, such as Cancel, is used up and counts as answered, but the safe
        // answer stands.
        if (r.kind == Reply::Button) q.answer = r.button;
    }
    asked_.push_back(q);
    return q.answer;
}

// A question answered by a choice: false when cancelled or when nothing was queued.
bool ScriptedDialogs::choice(Question q, Reply& out) {
    const bool got = take(out);
    q.answered = got;
    // With Cancel queued, answered is true and the result false; with nothing queued both are
    // false. The recorded answer is vbCancel in both cases, so only answered tells them apart.
    const bool chosen = got && out.kind != Reply::Cancelled;
    q.answer = chosen ? vbOK : vbCancel;
    asked_.push_back(q);
    return chosen;
}

namespace {

Question make(Question::Kind kind, const QString& title, const QString& text = QString(), int style = 0) {
    Question q;
    q.kind = kind;
    q.title = title;
    q.text = text;
    q.style = style;
    return q;
}

} // namespace

bool ScriptedDialogs::textChoice(const Question& q, QString& out) {
    Reply r;
    // On a cancel out keeps the caller's text.
    if (!choice(q, r)) return false;
    out = r.text;
    return true;
}

int ScriptedDialogs::MsgBox(const QString& text, int style, const QString& title) {
    return button(make(Question::MsgBox, title, text, style), SafeAnswer(style));
}

int ScriptedDialogs::ErrorBox(const QString& text, const QString& title, bool ask) {
    // The style recorded for an error box is only the ask flag, 1 or 0.
    return button(make(Question::ErrorBox, title, text, ask ? 1 : 0), ask ? vbAbort : vbOK);
}

int ScriptedDialogs::Message(const QString& text, const QString& title, int style) {
    const int safe = style == MessageOuiNon ? vbNo : style == MessageAbandonnerReessayer ? vbAbort : vbYes;
    return button(make(Question::Message, title, text, style), safe);
}

bool ScriptedDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                               QString& out) {
    Question q = make(Question::InputBox, title, prompt);
    q.defaultText = defaultText;
    return textChoice(q, out);
}

bool ScriptedDialogs::PasswordBox(const QString& prompt, const QString& title, QString& out) {
    // Recorded under the same kind as a plain input box; masked tells the two apart.
    Question q = make(Question::InputBox, title, prompt);
    q.masked = true;
    return textChoice(q, out);
}

bool ScriptedDialogs::OpenFile(const FileRequest& request, QString& out) {
    Question q = make(Question::OpenFile, request.title);
    q.file = request;
    return textChoice(q, out);
}

bool ScriptedDialogs::SaveFile(const FileRequest& request, QString& out) {
    Question q = make(Question::SaveFile, request.title);
    q.file = request;
    return textChoice(q, out);
}

bool ScriptedDialogs::ChooseFolder(const QString& startFolder, const QString& title, QString& out) {
    // The title is passed as the text too, so Texts shows it; file questions leave their text
    // empty.
    Question q = make(Question::ChooseFolder, title, title);
    q.defaultText = startFolder;
    return textChoice(q, out);
}

bool ScriptedDialogs::ChoosePrinter(PrinterChoice& c) {
    Question q = make(Question::ChoosePrinter, QString());
    // Copied before the reply overwrites c, so the record keeps the settings the caller proposed.
    q.printer = c;
    Reply r;
    if (!choice(q, r)) return false;
    if (r.kind == Reply::Printer) c = r.printer;
    return true;
}

bool ScriptedDialogs::ChooseFont(QFont& font) {
    Reply r;
    if (!choice(make(Question::ChooseFont, QString()), r)) return false;
    if (r.kind == Reply::Font) font = r.font;
    return true;
}

bool ScriptedDialogs::ChooseColor(QColor& color) {
    Reply r;
    if (!choice(make(Question::ChooseColor, QString()), r)) return false;
    if (r.kind == Reply::Color) color = r.color;
    return true;
}

} // namespace ui
