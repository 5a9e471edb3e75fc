#include "platform/ui/dialogs.h"

#include "platform/ui/appelant.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace ui {

Dialogs::~Dialogs() = default;

namespace {

// The last window the user worked in, kept as the windows are activated: a window that hides
// itself to print leaves no active window behind it until the platform activates another.
QPointer<QWidget>& derniereFenetre() {
    static QPointer<QWidget> fenetre;
    return fenetre;
}

} // namespace

void Appelant::SuitLesFenetres() {
    static bool suivies = false;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (suivies || !app) return;
    suivies = true;
    QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [] {
        if (QWidget* w = travail(QApplication::activeWindow())) derniereFenetre() = w;
    });
    if (QWidget* w = travail(QApplication::activeWindow())) derniereFenetre() = w;
}

namespace {

std::vector<const FenetreDuTravail*>& travaux() {
    static std::vector<const FenetreDuTravail*> enCours;
    return enCours;
}

} // namespace

FenetreDuTravail::FenetreDuTravail(QWidget* fenetre) : fenetre_(fenetre) {
    travaux().push_back(this);
}

FenetreDuTravail::~FenetreDuTravail() {
    std::erase(travaux(), this);
}

QWidget* FenetreDuTravail::Courante() {
    const auto& enCours = travaux();
    for (auto it = enCours.rbegin(); it != enCours.rend(); ++it)
        if (QWidget* w = Appelant::travail((*it)->fenetre_)) return w;
    return nullptr;
}

Appelant::Appelant(QWidget* owner) : focus_(QApplication::focusWidget()) {
    // A job's boxes come over its window (or over a dialog open on it), not over whichever window
    // the window manager has given the focus to meanwhile.
    if (QWidget* job = FenetreDuTravail::Courante()) {
        fenetre_ = travail(QApplication::activeModalWidget());
        if (!fenetre_) fenetre_ = job;
    }
    if (!fenetre_) fenetre_ = travail(QApplication::activeWindow());
    if (!fenetre_) fenetre_ = travail(QApplication::activeModalWidget());
    if (!fenetre_) fenetre_ = travail(derniereFenetre());
    if (!fenetre_) fenetre_ = owner;
}

Appelant::~Appelant() {
    if (!fenetre_ || !fenetre_->isVisible()) return;
    fenetre_->activateWindow();
    if (focus_ && focus_->window() == fenetre_ && focus_->isVisible() && focus_->isEnabled())
        focus_->setFocus(Qt::ActiveWindowFocusReason);
}

QWidget* Appelant::Fenetre() const {
    return fenetre_;
}

bool Appelant::utilisable(const QWidget* w) {
    return w && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
}

// A window that made way for its job (a list hidden while it prints) and the progress window of
// that job are not where the user goes back to: the window they were opened from is.
QWidget* Appelant::travail(QWidget* w) {
    if (w) w = w->window();
    while (w && (!utilisable(w) || w->property(ProprieteProgression).toBool())) {
        QWidget* parent = w->parentWidget();
        w = parent ? parent->window() : nullptr;
    }
    return w;
}

QWidget* FenetreDeTravail(QWidget* w) {
    return Appelant::Travail(w);
}

int LargeurTitre(const QString& titre) {
    // The window manager draws the title in the desktop's font, not in the program's (the
    // designs' fonts' narrower stand-ins): the wider of the two, in bold.
    int texte = 0;
    for (QFont police : {QApplication::font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont)}) {
        police.setBold(true);
        texte = std::max(texte, QFontMetrics(police).horizontalAdvance(titre));
    }
    const int barre = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The title, the window's icon and the three buttons of its frame.
    return texte + 4 * barre;
}

int SafeAnswer(int style) {
    switch (style & 7) {
    case vbOKOnly:
        return vbOK;
    case vbAbortRetryIgnore:
        return vbAbort;
    case vbYesNo:
        return vbNo;
    default:
        return vbCancel;
    }
}

namespace {

Dialogs* installed = nullptr;

QtDialogs& realDialogs() {
    static QtDialogs d;
    return d;
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

struct ButtonSpec {
    QString text;
    int answer;
    QMessageBox::ButtonRole role;
};

std::vector<ButtonSpec> buttonsOf(int style) {
    const auto ok = ButtonSpec{QStringLiteral("OK"), vbOK, QMessageBox::AcceptRole};
    const auto cancel = ButtonSpec{QStringLiteral("Annuler"), vbCancel, QMessageBox::RejectRole};
    const auto abort = ButtonSpec{QStringLiteral("Abandonner"), vbAbort, QMessageBox::RejectRole};
    const auto retry = ButtonSpec{QStringLiteral("Réessayer"), vbRetry, QMessageBox::AcceptRole};
    const auto ignore = ButtonSpec{QStringLiteral("Ignorer"), vbIgnore, QMessageBox::AcceptRole};
    const auto yes = ButtonSpec{QStringLiteral("Oui"), vbYes, QMessageBox::YesRole};
    const auto no = ButtonSpec{QStringLiteral("Non"), vbNo, QMessageBox::NoRole};
    switch (style & 7) {
    case vbOKCancel:
        return {ok, cancel};
    case vbAbortRetryIgnore:
        return {abort, retry, ignore};
    case vbYesNoCancel:
        return {yes, no, cancel};
    case vbYesNo:
        return {yes, no};
    case vbRetryCancel:
        return {retry, cancel};
    default:
        return {ok};
    }
}

// A message box whose answer is always one of its buttons: the close box and Escape give the
// style's safe answer when it has one, and are refused when `closable` is false.
int runBox(QWidget* owner, const QString& text, const QString& title, QMessageBox::Icon icon,
           const std::vector<ButtonSpec>& specs, int defaultIndex, int safe, bool closable) {
    const Appelant appelant(owner);
    QMessageBox box(appelant.Fenetre());
    box.setWindowTitle(title.isEmpty() ? QGuiApplication::applicationDisplayName() : title);
    box.setText(text);
    box.setIcon(icon);
    // As wide as the program's own box at least (4770 twips), and as its title needs: a short
    // text would make a box whose title bar cuts the title.
    if (auto* grille = qobject_cast<QGridLayout*>(box.layout()))
        grille->addItem(new QSpacerItem(std::max(Pixels(4770), LargeurTitre(box.windowTitle())), 0,
                                        QSizePolicy::Fixed, QSizePolicy::Minimum),
                        grille->rowCount(), 0, 1, grille->columnCount());
    std::vector<std::pair<QAbstractButton*, int>> made;
    QAbstractButton* escape = nullptr;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        // Without a reject role no escape button is detected, so the close box is refused.
        QPushButton* b = box.addButton(specs[i].text, closable ? specs[i].role : QMessageBox::ActionRole);
        made.emplace_back(b, specs[i].answer);
        if (static_cast<int>(i) == defaultIndex) box.setDefaultButton(b);
        if (specs[i].answer == safe) escape = b;
    }
    if (closable && escape) box.setEscapeButton(escape);
    if (!closable)
        box.setWindowFlags((box.windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    // Over a window kept in front (the progress window of a run), the box must be in front too,
    // or the run waits on an answer nobody can see.
    const QWidgetList fenetres = QApplication::topLevelWidgets();
    if (std::any_of(fenetres.begin(), fenetres.end(), [](const QWidget* w) {
            return w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        }))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    for (;;) {
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        for (const auto& [b, answer] : made)
            if (b == clicked) return answer;
        if (closable) return safe;
    }
}

} // namespace

Dialogs& dialogs() {
    Appelant::SuitLesFenetres();
    return installed ? *installed : realDialogs();
}

Dialogs* InstallDialogs(Dialogs* d) {
    Appelant::SuitLesFenetres();
    Dialogs* previous = installed;
    installed = d;
    return previous;
}

int QtDialogs::MsgBox(const QString& text, int style, const QString& title) {
    const int def = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    return runBox(Owner(), text, title, iconOf(style), buttonsOf(style), def, SafeAnswer(style), true);
}

int QtDialogs::ErrorBox(const QString& text, const QString& title, bool ask) {
    if (!ask) return runBox(Owner(), text, title, QMessageBox::Critical, buttonsOf(vbOKOnly), 0, vbOK, true);
    return runBox(Owner(), text, title, QMessageBox::NoIcon, buttonsOf(vbAbortRetryIgnore), 0, vbAbort,
                  false);
}

int QtDialogs::Message(const QString& text, const QString& title, int style) {
    std::vector<ButtonSpec> specs;
    int safe = vbYes;
    if (style == MessageOuiNon) {
        specs = {{QStringLiteral("Oui"), vbYes, QMessageBox::YesRole},
                 {QStringLiteral("Non"), vbNo, QMessageBox::NoRole}};
        safe = vbNo;
    } else if (style == MessageAbandonnerReessayer) {
        specs = buttonsOf(vbAbortRetryIgnore);
        safe = vbAbort;
    } else {
        specs = {{QStringLiteral("Ok"), vbYes, QMessageBox::AcceptRole}};
    }
    return runBox(Owner(), text, title, QMessageBox::NoIcon, specs, 0, safe, true);
}

bool QtDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                         QString& out) {
    bool ok = false;
    const Appelant appelant(Owner());
    const QString t =
        QInputDialog::getText(appelant.Fenetre(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (ok) out = t;
    return ok;
}

bool QtDialogs::PasswordBox(const QString& prompt, const QString& title, QString& out) {
    bool ok = false;
    const Appelant appelant(Owner());
    const QString t =
        QInputDialog::getText(appelant.Fenetre(), title, prompt, QLineEdit::Password, QString(), &ok);
    if (ok) out = t;
    return ok;
}

QStringList QtFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QLatin1String("*.*"), QLatin1String("*"));
        QString desc = parts[i];
        const int paren = desc.indexOf(QLatin1Char('('));
        if (paren >= 0) desc = desc.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(desc, patterns);
    }
    return out;
}

namespace {

bool fileDialog(QWidget* owner, const FileRequest& r, bool save, QString& out) {
    const Appelant appelant(owner);
    QFileDialog dlg(appelant.Fenetre(), r.title, r.initDir);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save
                        ? QFileDialog::AnyFile
                        : ((r.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    const QStringList filters = QtFilters(r.filter);
    if (!filters.isEmpty()) dlg.setNameFilters(filters);
    QString ext = r.defaultExt;
    ext.remove(QLatin1Char('*')).remove(QLatin1Char('.'));
    if (!ext.isEmpty()) dlg.setDefaultSuffix(ext);
    if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
    if (save && !(r.flags & OFN_OVERWRITEPROMPT)) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    // The file dialog of the desktop can be slow to appear in offscreen sessions.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    out = QDir::toNativeSeparators(dlg.selectedFiles().constFirst());
    return true;
}

} // namespace

bool QtDialogs::OpenFile(const FileRequest& request, QString& out) {
    return fileDialog(Owner(), request, false, out);
}
bool QtDialogs::SaveFile(const FileRequest& request, QString& out) {
    return fileDialog(Owner(), request, true, out);
}

bool QtDialogs::ChooseFolder(const QString& startFolder, const QString& title, QString& out) {
    const Appelant appelant(Owner());
    const QString d = QFileDialog::getExistingDirectory(appelant.Fenetre(), title, startFolder);
    if (d.isEmpty()) return false;
    out = d;
    while (out.size() > 1 && out.endsWith(QLatin1Char('/'))) out.chop(1);
    return true;
}

bool QtDialogs::ChoosePrinter(PrinterChoice& choice) {
    QPrinter printer;
    if (!choice.printerName.isEmpty()) printer.setPrinterName(choice.printerName);
    printer.setPageOrientation(choice.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(choice.copies);
    if (!choice.outputFile.isEmpty()) printer.setOutputFileName(choice.outputFile);
    const Appelant appelant(Owner());
    QPrintDialog dlg(&printer, appelant.Fenetre());
    if (choice.setupOnly) dlg.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    if (dlg.exec() != QDialog::Accepted) return false;
    ChoiceFromPrinter(printer, choice);
    return true;
}

void ChoiceFromPrinter(const QPrinter& printer, PrinterChoice& choice) {
    choice.printerName = printer.printerName();
    choice.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    choice.copies = printer.copyCount();
    // Printing to a file leaves the printer's name as it was: the file is what was chosen.
    choice.outputFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

bool QtDialogs::ChooseFont(QFont& font) {
    // The dialog lists installed families only: a name that another family stands in for
    // ("Arial") is shown as that family, and keeps its own name when the user leaves it.
    QFont montree = font;
    montree.setFamily(QFontInfo(font).family());
    bool ok = false;
    const Appelant appelant(Owner());
    QFont f = QFontDialog::getFont(&ok, montree, appelant.Fenetre());
    if (!ok) return false;
    if (f.family() == montree.family()) f.setFamily(font.family());
    font = f;
    return true;
}

bool QtDialogs::ChooseColor(QColor& color) {
    const Appelant appelant(Owner());
    const QColor c = QColorDialog::getColor(color, appelant.Fenetre());
    if (!c.isValid()) return false;
    color = c;
    return true;
}

Sablier::Sablier() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

Sablier::~Sablier() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void PointeurNormal() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

void Beep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

} // namespace ui
