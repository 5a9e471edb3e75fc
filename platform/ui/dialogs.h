#pragma once
// Every modal question of the programs goes through one replaceable Dialogs object: the real
// one shows Qt dialogs, the scripted one (scripted_dialogs.h) answers from a queue in tests and
// records every question asked.
//
// Styles and answers keep the values of the message box of the original platform, since the
// code branches on them (3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No…).
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace ui {

// Buttons (add one icon and, optionally, a default button).
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
// Icons.
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
// Default button.
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;

// Answers.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// Styles of the program's own message box.
constexpr int MessageOk = 0;                  // "Ok" → 6
constexpr int MessageAbandonnerReessayer = 2; // "Abandonner" 3, "Réessayer" 4, "Ignorer" 5
constexpr int MessageOuiNon = 4;              // "Oui" 6, "Non" 7

// The answer that a box of this style gives when the user cannot or does not choose: the safe one
// (OK, Cancel, Abort or No).
int SafeAnswer(int style);

// The common file dialog as the programs set it up.
struct FileRequest {
    QString title;
    QString filter;     // "Base de Donnée (*.MDB)|*.MDB|Tous fichiers (*.*)|*.*"
    QString defaultExt; // "*.MDB" or "MDB"
    QString fileName;   // proposed name
    QString initDir;
    int flags = 0; // 0x1000 the file must exist, 0x800 the path must exist, 2 confirm overwrite
};
constexpr int OFN_OVERWRITEPROMPT = 0x2;
constexpr int OFN_PATHMUSTEXIST = 0x800;
constexpr int OFN_FILEMUSTEXIST = 0x1000;

// The printer dialog: what the caller sets and what it reads back.
struct PrinterChoice {
    bool setupOnly = false; // the printer set-up form rather than the print form
    QString printerName;    // "" = the system's default printer
    bool landscape = false;
    int copies = 1;
    QString outputFile; // the file chosen in place of a printer ("Print to File (PDF)"), else ""
};
// What the printer dialog left in its printer, read back into the choice.
void ChoiceFromPrinter(const QPrinter& printer, PrinterChoice& choice);

class Dialogs {
public:
    virtual ~Dialogs();

    // The plain message box: style = buttons + icon (+ default button); returns vbOK…vbNo.
    virtual int MsgBox(const QString& text, int style, const QString& title) = 0;
    // The central error dialog: with ask, Abort/Retry/Ignore (3, 4, 5) and no way to close it
    // without choosing; without ask, OK and the error icon (returns vbOK).
    virtual int ErrorBox(const QString& text, const QString& title, bool ask) = 0;
    // The program's own message box: style MessageOk, MessageOuiNon or MessageAbandonnerReessayer.
    virtual int Message(const QString& text, const QString& title, int style) = 0;
    // Input box: false when cancelled.
    virtual bool InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                          QString& out) = 0;
    // Input box whose entry is masked (a password): false when cancelled.
    virtual bool PasswordBox(const QString& prompt, const QString& title, QString& out) = 0;
    // Open and save dialogs: false when cancelled; out is the chosen path.
    virtual bool OpenFile(const FileRequest& request, QString& out) = 0;
    virtual bool SaveFile(const FileRequest& request, QString& out) = 0;
    // Folder browser: false when cancelled; out is the folder without a trailing separator.
    virtual bool ChooseFolder(const QString& startFolder, const QString& title, QString& out) = 0;
    virtual bool ChoosePrinter(PrinterChoice& choice) = 0;
    virtual bool ChooseFont(QFont& font) = 0;
    virtual bool ChooseColor(QColor& color) = 0;

    // The window that owns the dialogs when none of the program's windows is active (the main
    // window), or none. A box or dialog belongs to the active window, and gives it the focus back.
    void SetOwner(QWidget* owner) { owner_ = owner; }
    QWidget* Owner() const { return owner_; }

private:
    QWidget* owner_ = nullptr;
};

// The Dialogs in use: the real one unless another was installed.
Dialogs& dialogs();
// Installs d (not owned) in place of the current one and returns the one it replaces; nullptr
// goes back to the real dialogs.
Dialogs* InstallDialogs(Dialogs* d);

// The real dialogs, on Qt Widgets.
class QtDialogs : public Dialogs {
public:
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
};

// "Base de Donnée (*.MDB)|*.MDB|Tous fichiers (*.*)|*.*" as Qt's name filters
// ("Base de Donnée (*.MDB)", "Tous fichiers (*)").
QStringList QtFilters(const QString& filter);

// Busy pointer (hourglass) while a long step runs; the pointer comes back when it goes out of scope.
class Sablier {
public:
    Sablier();
    ~Sablier();
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};
// Sets the pointer back to normal at once, whatever number of busy pointers are in force.
void PointeurNormal();
// The system beep.
void Beep();

} // namespace ui
