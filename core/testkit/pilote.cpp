// The pilot: a library that a test preloads into a program started as a child process
// (LD_PRELOAD), so that the real program runs through its own event loop while the test acts on
// it as a user would. It reads a script (the file named by VOLYRA_PILOTE), one action a line, and
// does each one as soon as the program is ready for it; it writes what it did and saw to the file
// named by VOLYRA_PILOTE_RAPPORT. It never ends the program: the program ends itself or not, and
// the test sees which.
//
// Actions:
//   clic <objet>       a click on the visible, enabled button of that name, once no dialog is
//                      open over it
//   choisit <liste> <début>  a click on the first item of the list whose text starts so
//   fichier <chemin>   the open file dialog answered with that file
//   boite <bouton>     the message box answered with the button of that caption (without "&")
//   saisie <texte>     the input box (a password box too) answered with that text
//   ferme <fenêtre>    the window of that name closed as by its close box
//   attends <objet> <texte>  waits until the text of the control holds that text (a run's end)
// Every message box seen is written to the report ("boite <titre> | <texte>"), every other dialog
// by its class and title ("dialogue QFileDialog <titre>").
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

class Pilote : public QObject {
public:
    Pilote(QStringList actions, QString rapport)
        : QObject(QCoreApplication::instance()), actions_(std::move(actions)), rapport_(std::move(rapport)) {
        connect(&minuterie_, &QTimer::timeout, this, &Pilote::tic);
        minuterie_.start(20);
    }

private:
    void ecrit(const QString& ligne) {
        QFile f(rapport_);
        if (f.open(QIODevice::Append | QIODevice::Text)) f.write(ligne.toUtf8() + '\n');
    }

    static QWidget* visible(const QString& nom) {
        for (QWidget* haut : QApplication::topLevelWidgets()) {
            if (!haut->isVisible()) continue;
            if (haut->objectName() == nom) return haut;
            for (QWidget* w : haut->findChildren<QWidget*>(nom))
                if (w->isVisible()) return w;
        }
        return nullptr;
    }

    // A control can be used when no modal dialog is open, or when it lies in that dialog.
    static bool accessible(QWidget* w) {
        QWidget* modal = QApplication::activeModalWidget();
        return w->isEnabled() && (!modal || modal == w->window());
    }

    void noteBoites() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == vue_) return;
        vue_ = modal;
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            ecrit(QStringLiteral("dialogue %1 %2")
                      .arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle()));
            return;
        }
        QString texte = box->text();
        texte.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        ecrit(QStringLiteral("boite %1 | %2").arg(box->windowTitle(), texte));
    }

    static QString texte(QWidget* w) {
        if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
        return {};
    }

    // True when the action was done.
    bool fait(const QString& verbe, const QString& argument) {
        if (verbe == QLatin1String("clic")) {
            auto* b = qobject_cast<QAbstractButton*>(visible(argument));
            if (!b || !accessible(b)) return false;
            // Queued: the handler may open a modal dialog, whose loop must see the pilot again.
            QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
            return true;
        }
        if (verbe == QLatin1String("choisit")) {
            const QString nom = argument.section(QLatin1Char(' '), 0, 0);
            const QString debut = argument.section(QLatin1Char(' '), 1);
            auto* liste = qobject_cast<QListWidget*>(visible(nom));
            if (!liste || !accessible(liste)) return false;
            for (int i = 0; i < liste->count(); ++i) {
                QListWidgetItem* item = liste->item(i);
                if (!item->text().startsWith(debut)) continue;
                liste->setCurrentItem(item);
                QMetaObject::invokeMethod(
                    liste, [liste, item] { emit liste->itemClicked(item); }, Qt::QueuedConnection);
                return true;
            }
            return false;
        }
        if (verbe == QLatin1String("fichier")) {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg) return false;
            // Typed into the name box, as a user does: selectFile leaves the box alone while it
            // has the focus.
            auto* nom = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!nom) return false;
            nom->setText(argument);
            QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
            return true;
        }
        if (verbe == QLatin1String("boite")) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return false;
            for (QAbstractButton* b : box->buttons()) {
                if (b->text().remove(QLatin1Char('&')) != argument) continue;
                QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
                return true;
            }
            return false;
        }
        if (verbe == QLatin1String("saisie")) {
            auto* dlg = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dlg) return false;
            dlg->setTextValue(argument);
            QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
            return true;
        }
        if (verbe == QLatin1String("ferme")) {
            QWidget* w = visible(argument);
            if (!w || !w->isWindow() || !accessible(w)) return false;
            QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
            return true;
        }
        if (verbe == QLatin1String("attends")) {
            QWidget* w = visible(argument.section(QLatin1Char(' '), 0, 0));
            return w && texte(w).contains(argument.section(QLatin1Char(' '), 1));
        }
        ecrit(QStringLiteral("action inconnue : ") + verbe);
        return true;
    }

    void tic() {
        noteBoites();
        // One action a tick, so that what it started is under way before the next looks.
        if (prochaine_ >= actions_.size()) return;
        const QString& ligne = actions_.at(prochaine_);
        if (!fait(ligne.section(QLatin1Char(' '), 0, 0), ligne.section(QLatin1Char(' '), 1))) return;
        ecrit(QStringLiteral("fait ") + ligne);
        // Written at once: the last action may end the program.
        if (++prochaine_ == actions_.size()) ecrit(QStringLiteral("fin"));
    }

    QStringList actions_;
    QString rapport_;
    qsizetype prochaine_ = 0;
    QTimer minuterie_;
    QPointer<QWidget> vue_;
};

void demarre() {
    QFile script(qEnvironmentVariable("VOLYRA_PILOTE"));
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QStringList actions;
    for (const QByteArray& l : script.readAll().split('\n'))
        if (!l.trimmed().isEmpty()) actions << QString::fromUtf8(l.trimmed());
    // Started from the application's constructor: the pilot looks once the event loop runs.
    QTimer::singleShot(
        0, QCoreApplication::instance(),
        [actions, rapport = qEnvironmentVariable("VOLYRA_PILOTE_RAPPORT")] { new Pilote(actions, rapport); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(demarre)
