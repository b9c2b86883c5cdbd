// A picture that acts as a button: one picture normally, another under the pointer, the
// first one dimmed while disabled, and a clicked() signal on a left-button release inside it. The
// title-bar buttons and the account windows' picture buttons are built from it.
//
// Main thread; owned by its parent widget.
#pragma once

#include <QLabel>
#include <QPixmap>

class TImageButton : public QLabel {
    Q_OBJECT
  public:
    TImageButton(const QPixmap& normal, const QPixmap& hot, QWidget* parent);
    void SetPictures(const QPixmap& normal, const QPixmap& hot);

  signals:
    void clicked();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QPixmap Shown() const;

    QPixmap normal_, hot_;
    bool pressed_ = false;
};
