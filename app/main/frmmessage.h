#pragma once
// The program's own message box FrmMessage (the window behind ModVOLYRA::RepMsg) and the picture
// window frmImage of the races.
#include "platform/ui/dialogs.h"

#include <QDialog>
#include <QPixmap>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;

namespace VolyraMain {

class FrmMessage : public QDialog {
public:
    explicit FrmMessage(QWidget* parent = nullptr);

    // Buttons, answers and size for the style (0 "Ok", 4 "Oui"/"Non", 2 "Abandonner"/
    // "Réessayer"/"Ignorer"), the text and the title.
    void Prepare(const QString& message, const QString& titre, int style);
    // Shows the box modally; the answer of the button chosen, the style's safe answer when the
    // box is closed without one.
    int Montre();
    void Cmd_Click(int index);
    int Reponse() const { return reponse_; }

    QLabel* LblMes = nullptr;
    std::array<QPushButton*, 3> Cmd{};

protected:
    void showEvent(QShowEvent* event) override;

private:
    void place();
    int reponse_ = 0;
};

// The real dialogs, with the program's own message box in place of the plain one.
class DialoguesVolyra : public ui::QtDialogs {
public:
    int Message(const QString& text, const QString& title, int style) override;
};

// A race's picture at its own size from the top-left corner, maximised; a click closes it.
class frmImage : public QWidget {
public:
    explicit frmImage(QWidget* parent = nullptr);
    // Loads the picture and takes its path as caption; a file that is no picture raises error
    // 481 before the caption changes.
    void ChargeImage(const QString& chemin);
    const QPixmap& Image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap image_;
};
// The single default instance, loaded on first use.
frmImage* FrmImage();

} // namespace VolyraMain
