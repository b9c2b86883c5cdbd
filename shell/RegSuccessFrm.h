// TRegSuccessForm: shown once after a successful registration; its button returns to the
// login window, which already holds the new account.
//
// Main thread; created and shown modally by the login window.
#pragma once

#include <QDialog>
#include <QPixmap>

class TRegSuccessForm : public QDialog {
    Q_OBJECT
  public:
    explicit TRegSuccessForm(QWidget* owner);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap mBackBmp;
};
