// TGlowButton: the flat, custom-painted button of the navigation bar and its tool bars: a
// caption with an optional picture on the left, a soft glow under the pointer, a pressed
// ("down") look for the button of a group that is selected, and an optional drop-down menu
// opened from the arrow at its right. It carries the command tag and the action index that
// decide what a click does.
//
// Main thread; owned by its parent widget.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QMenu;

class TGlowButton : public QWidget {
    Q_OBJECT
  public:
    TGlowButton(const QString& caption, QWidget* parent);

    const QString& Caption() const { return caption_; }
    void SetPicture(const QPixmap& picture);
    void SetColors(const QColor& normal, const QColor& selected);
    // Buttons of one group index > 0 show one of them down at a time.
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index) { groupIndex_ = index; }
    bool Down() const { return down_; }
    void SetDown(bool down);
    qint64 Tag() const { return tag_; }
    void SetTag(qint64 tag) { tag_ = tag; }
    int ActionIndex() const { return actionIndex_; }  // -1: none
    void SetActionIndex(int index) { actionIndex_ = index; }
    // A drop-down menu: the arrow zone at the right opens it; a button without a command of
    // its own opens it from anywhere.
    void SetDropDownMenu(QMenu* menu);
    QMenu* DropDownMenu() const { return menu_; }
    bool Hot() const { return hot_; }  // drawn with the hover glow
    void SetLargeFont(bool large);

    QSize sizeHint() const override;

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool InArrow(int x) const;

    QString caption_;
    QPixmap picture_;
    QColor color_;
    QColor selectedColor_;
    int groupIndex_ = 0;
    bool down_ = false;
    bool hot_ = false;
    bool pressed_ = false;
    qint64 tag_ = -1;
    int actionIndex_ = -1;
    QMenu* menu_ = nullptr;
};
