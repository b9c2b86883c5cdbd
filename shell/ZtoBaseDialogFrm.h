// TZtoBaseDialogForm: the shared look of the program's dialogs. A borderless window with a
// grey border line, a dark title panel (logo, caption, close button) and a content panel that
// subclasses fill. Pressing the left button on the title panel, the caption or the content
// panel drags the window.
//
// Main thread. Dialogs are created on demand by their caller, shown modally and freed by it.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QWidget;
class TImageButton;

class TZtoBaseDialogForm : public QDialog {
    Q_OBJECT
  public:
    TZtoBaseDialogForm(QWidget* owner, const QString& caption);

    void SetCaption(const QString& caption);
    const QString& mstrCaption() const { return caption_; }

    // Widgets of the frame, for subclasses and tests.
    QWidget* pnlTop() const { return pnlTop_; }
    QLabel* lblCaption() const { return lblCaption_; }
    TImageButton* btnClose() const { return btnClose_; }
    QWidget* pnlCenter() const { return pnlCenter_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void mMoveForm();

    QString caption_;
    QWidget* pnlTop_ = nullptr;
    QLabel* lblCaption_ = nullptr;
    QLabel* imgLogo_ = nullptr;
    TImageButton* btnClose_ = nullptr;
    QWidget* pnlCenter_ = nullptr;
};
