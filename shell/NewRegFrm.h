// TNewRegForm: the registration window. Each field is checked when the user leaves it and
// again by the register button; the account, mobile and e-mail are also checked for
// availability with the server. A three-bar meter rates the password as it is typed.
//
// Main thread. Created on demand by the login window and shown modally; it hears the
// availability and registration answers of the data service while it is open.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <array>

#include "core/DataNotify.h"
#include "core/Listeners.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataService;

class TNewRegForm : public QDialog, public TDataNotify {
    Q_OBJECT
  public:
    enum TField { fAccount, fPassword, fConfirm, fMobile, fEmail, kFieldCount };

    TNewRegForm(QWidget* owner, TDataService& ds);

    // Answers of the data service.
    void mDispAccUsed(int32_t kind, int32_t result) override;
    void mDispRegister(int32_t result) override;

    QString AccountText() const;
    QString PasswordText() const;

    // For the login window and tests.
    QLineEdit* Edit(TField f) const { return fields_[f].edit; }
    QLabel* ErrorLabel(TField f) const { return fields_[f].error; }
    QLabel* HintLabel(TField f) const { return fields_[f].hint; }
    bool Accepted(TField f) const { return fields_[f].accepted; }
    // 0 hidden, 1 weak, 2 medium, 3 strong.
    int Strength() const { return strength_; }
    QLabel* lblState() const { return lblState_; }
    QPushButton* lblRegister() const { return lblRegister_; }
    // Runs the register button.
    void mRegister();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct TRow {
        QLineEdit* edit = nullptr;
        QLabel* mark = nullptr;
        QLabel* error = nullptr;
        QLabel* hint = nullptr;
        QString hintText;
        bool accepted = false;
    };

    void BuildRow(TField f, const QString& caption, const QString& hint, int y);
    // Checks a field; `fromButton` takes the focus back on failure.
    bool Check(TField f, bool fromButton);
    void Fail(TField f, const QString& message, bool fromButton);
    void Pass(TField f, bool withMark);
    void UpdateMeter();
    void ShowAgreement();

    TDataService& ds_;
    std::array<TRow, kFieldCount> fields_;
    std::array<QFrame*, 3> shpPassWD_{};
    QLabel* lblState_ = nullptr;
    QPushButton* lblRegister_ = nullptr;
    QPixmap mBackBmp;
    int strength_ = 0;
    TListenerToken token_;  // while the window is open
};
