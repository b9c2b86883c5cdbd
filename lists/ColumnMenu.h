// TColumnMenu: a pop-up list of choices laid out in columns of twenty, for the set groups of
// the class tabs, which can hold more entries than fit under each other. Painted in the light
// look of the board's menus.
//
// Main thread. Shown with mPopup; it closes itself when a choice is made or focus leaves.
#pragma once

#include <QWidget>
#include <vector>

class TColumnMenu : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPerColumn = 20;
    static constexpr int kItemHeight = 22;

    struct TItem {
        QString text;
        int id = 0;
        bool checked = false;
    };

    explicit TColumnMenu(QWidget* parent);

    void SetItems(std::vector<TItem> items);
    const std::vector<TItem>& Items() const { return items_; }
    // Shows the menu with its bottom-left corner at `bottomLeft`, kept on the screen.
    void mPopup(const QPoint& bottomLeft);
    // Geometry of item `index` inside the menu.
    QRect ItemRect(int index) const;
    int Columns() const;

  signals:
    void triggered(int id);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    int ItemAt(const QPoint& p) const;

    std::vector<TItem> items_;
    int columnWidth_ = 100;
    int hover_ = -1;
};
